// The five option windows of the sales utilities, on the print windows' table and procedure: what each sets at its
// opening, how its options react, and which run "Accetta" starts. The runs of later packages are hooks of the program's
// registry; a window is added, and its command offered, once its run is installed.
#include "app/print/print_state.h"
#include "app/print/print_windows.h"
#include "app/sales/utilities/sales_utilities.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/procedure_table.h"

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
/// The control list that follows the statistic's second grouping.
constexpr int grouping_controls = 11601;

/// The runs that later packages install.
struct SalesUtilityHooks {
    SalesStatisticsRun one_level_statistics;
    SalesStatisticsRun two_level_statistics;
    CommissionGenerationRun commission_generation;
    CommissionDeletionRun commission_deletion;
    LotCheckRun lot_check;
};

SalesUtilityHooks& hooks_to_fill() {
    return program_registry().to_fill<SalesUtilityHooks>("a hook of the sales utilities");
}
const SalesUtilityHooks& hooks() { return program_registry().part<SalesUtilityHooks>(); }

/// The bit of a radio group's button, from 1, as the window's data record keeps it.
constexpr std::uint32_t button_bit(int button) { return 1u << (button - 1); }

/// The company's status block as the server holds it now: another workstation may have generated or listed
/// commissions since the login.
const SystemStatus& refreshed_status() {
    (void)QRMUpdate_Local_Systatus(session().status);
    return session().status;
}

// ---- The sales statistics ----

enum class Grouping : std::uint8_t { None = 1, Articles = 3 };
enum class WarehouseMode : std::uint8_t { AllWarehouses = 1, OneWarehouse };
/// "Normale" and "Dettaglio"; "Riassuntiva" too for a second grouping by article.
constexpr std::uint32_t one_level_details = 0x3, article_details = 0x7;
/// "Scarico a Cliente"; and every kind of document.
constexpr std::uint32_t customer_unloads = 0x2, all_document_types = 0x7F;

void set_statistics_defaults(DialogObject& dialog) {
    SalesStatisticsData& data = dialog.data<SalesStatisticsData>();
    data.first_grouping = 1;
    data.second_grouping = static_cast<std::uint8_t>(Grouping::None);
    data.ranking = 0;
    data.ranking_basis = 1;
    data.detail = 1;
    data.warehouse_mode = static_cast<std::uint8_t>(WarehouseMode::AllWarehouses);
    data.goods = 1;
    data.movement_kinds = customer_unloads;
    data.document_types = all_document_types;
}

/// A ranking, and so its basis, belongs to a statistic of one level.
void enable_ranking_basis(DialogObject& dialog) {
    const SalesStatisticsData& data = dialog.data<SalesStatisticsData>();
    const bool one_level = data.second_grouping == static_cast<std::uint8_t>(Grouping::None);
    Item(dialog, "BASE"_cc).enable(one_level && data.ranking != 0);
}

/// The summary of the second level's lines is offered only for a second grouping by article, which has margins.
void offer_details(DialogObject& dialog) {
    SalesStatisticsData& data = dialog.data<SalesStatisticsData>();
    const bool articles = data.second_grouping == static_cast<std::uint8_t>(Grouping::Articles);
    if (!articles && data.detail == 3) {
        data.detail = 1;
        Item(dialog, "DETT"_cc).load();
    }
    Item(dialog, "DETT"_cc).enable_only(articles ? article_details : one_level_details);
}

/// The form's warehouse is typed only for the statistics of one warehouse.
void follow_warehouse_mode(DialogObject& dialog) {
    const bool all =
        dialog.data<SalesStatisticsData>().warehouse_mode == static_cast<std::uint8_t>(WarehouseMode::AllWarehouses);
    Item(dialog, form_item).end_accept();
    lock_form_field(dialog, "MAGA"_cc, all);
    Item(dialog, form_item).accept();
}

void statistics_shown(DialogObject& dialog) {
    enable_ranking_basis(dialog);
    const bool all =
        dialog.data<SalesStatisticsData>().warehouse_mode == static_cast<std::uint8_t>(WarehouseMode::AllWarehouses);
    lock_form_field(dialog, "MAGA"_cc, all);
    Item(dialog, "DETT"_cc).enable_only(one_level_details);
}

void run_statistics(DialogObject& dialog, ByteView conditions) {
    const auto* selection = WMGetFormRecord<SalesStatisticsSelectionForm>(dialog, form_item);
    if (selection == nullptr)
        return;
    const SalesStatisticsData& data = dialog.data<SalesStatisticsData>();
    const bool one_level = data.second_grouping == static_cast<std::uint8_t>(Grouping::None);
    const SalesStatisticsRun& run = one_level ? hooks().one_level_statistics : hooks().two_level_statistics;
    if (run)
        run(data, *selection, conditions);
}

PrintWindow statistics_window() {
    return {
        .code = "STVE"_cc,
        .member = members::stve,
        .window = windows::sales_statistics,
        .defaults = set_statistics_defaults,
        .control_item = "GRP2"_cc,
        .control_list = grouping_controls,
        .reactions = {{"GRP2"_cc,
                       [](DialogObject& dialog) {
                           enable_ranking_basis(dialog);
                           offer_details(dialog);
                       }},
                      {"CLAS"_cc, enable_ranking_basis},
                      {"MAGA"_cc, follow_warehouse_mode}},
        .shown = statistics_shown,
        .report = run_statistics,
    };
}

// ---- The commissions ----

void propose_generation_start(DialogObject& dialog) {
    auto* form = WMGetFormRecord<CommissionGenerationForm>(dialog, form_item);
    const DayNumber last_end = refreshed_status().commissions_updated;
    if (form == nullptr || !last_end.is_set())
        return;
    form->ddat = last_end + 1;
    WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
}

void run_generation(DialogObject& dialog, ByteView) {
    const auto* form = WMGetFormRecord<CommissionGenerationForm>(dialog, form_item);
    if (form == nullptr || !hooks().commission_generation)
        return;
    const std::uint32_t source = dialog.data<CommissionGenerationData>().source;
    hooks().commission_generation(
        {.source = static_cast<CommissionRateSource>(source == 0 ? 1 : source), .from = form->ddat, .to = form->adat});
}

PrintWindow generation_window() {
    return {
        .code = "GEPR"_cc,
        .member = members::gepr,
        .window = windows::commission_generation,
        .defaults = [](DialogObject& dialog) { dialog.data<CommissionGenerationData>().source = button_bit(1); },
        .shown = propose_generation_start,
        .report = run_generation,
    };
}

void propose_last_listed_day(DialogObject& dialog) {
    auto* form = WMGetFormRecord<CommissionDeletionForm>(dialog, form_item);
    if (form == nullptr)
        return;
    form->data = refreshed_status().commissions_printed;
    WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
}

PrintWindow deletion_window() {
    return {
        .code = "CLPR"_cc,
        .member = members::clpr,
        .window = windows::commission_deletion,
        .shown = propose_last_listed_day,
        .report =
            [](DialogObject& dialog, ByteView) {
                const auto* form = WMGetFormRecord<CommissionDeletionForm>(dialog, form_item);
                if (form != nullptr && hooks().commission_deletion)
                    hooks().commission_deletion(form->data);
            },
    };
}

// ---- The lots ----

constexpr std::uint32_t provisional = button_bit(1), definitive = button_bit(2);

PrintWindow lot_check_window() {
    return {
        .code = "VERL"_cc,
        .member = members::verl,
        .window = windows::lot_check,
        .defaults = [](DialogObject& dialog) { dialog.data<LotCheckData>().processing = provisional; },
        .report =
            [](DialogObject& dialog, ByteView) {
                if (hooks().lot_check)
                    hooks().lot_check(dialog.data<LotCheckData>().processing == definitive);
            },
    };
}

// ---- The bills ----

/// The company's own bank that it proposes, and the presentation subject to collection, also when the company's
/// record cannot be read.
void propose_company_bank(DialogObject& dialog) {
    auto* form = WMGetFormRecord<BillAssignmentForm>(dialog, form_item);
    if (form == nullptr)
        return;
    TBUTRecord company;
    if (db::read(company, session().company_number()).succeeded())
        form->bank = company.bank;
    form->pres = static_cast<std::int16_t>(BillPresentation::SubjectToCollection);
    WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
}

void run_assignment(DialogObject& dialog, ByteView conditions) {
    const auto* form = WMGetFormRecord<BillAssignmentForm>(dialog, form_item);
    if (form == nullptr)
        return;
    const BillAssignmentData& data = dialog.data<BillAssignmentData>();
    assign_bills_to_bank({.kinds = data.bills, .definitive = data.processing == definitive, .form = *form}, conditions);
}

PrintWindow assignment_window() {
    return {
        .code = "ASEF"_cc,
        .member = members::asef,
        .window = windows::bill_assignment,
        .defaults =
            [](DialogObject& dialog) {
                BillAssignmentData& data = dialog.data<BillAssignmentData>();
                data.bills = all_bill_kinds;
                data.processing = provisional;
            },
        .shown = propose_company_bank,
        .report = run_assignment,
    };
}

} // namespace

void set_sales_statistics(SalesStatisticsRun one_level, SalesStatisticsRun two_level) {
    hooks_to_fill().one_level_statistics = std::move(one_level);
    hooks_to_fill().two_level_statistics = std::move(two_level);
    add_print_window(statistics_window());
}

void set_commission_generation(CommissionGenerationRun run) {
    hooks_to_fill().commission_generation = std::move(run);
    add_print_window(generation_window());
}

void set_commission_deletion(CommissionDeletionRun run) {
    hooks_to_fill().commission_deletion = std::move(run);
    add_print_window(deletion_window());
}

void set_lot_check(LotCheckRun run) {
    hooks_to_fill().lot_check = std::move(run);
    add_print_window(lot_check_window());
}

ErrorCode sales_utilities_proc(const DialogEvent& event) { return sales_prints_proc(event); }

void register_sales_utilities() { add_print_window(assignment_window()); }

void add_sales_utilities_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(members::asef, "sales_utilities_proc", sales_utilities_proc);
}
