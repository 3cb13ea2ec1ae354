// The VAT returns: a new one is numbered after the last and filled from the company, and the figures of its
// settlement follow each amount typed.

#include "app/archives/amounts.h"
#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/tables/tables.h"
#include "app/archives/tables/vat_tables.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/core/types.h"
#include "records/rules/causals.h"
#include "records/tables/tbdp.h"
#include "resources/tables/vat.h"

namespace {

/// What is left, as a debit or as a credit: one of the two is always zero.
void split_balance(const Amount& balance, Amount& debit, Amount& credit) {
    // A balance of -30 gives debit 0 and credit 30, and zero leaves both at zero. The balance is
    // tested again after debit is written, so it must not be the same object as debit: the -30
    // would already be 0 and the credit would be lost. The callers pass a result or a local copy.
    debit = balance.is_negative() ? Amount{} : balance;
    credit = balance.is_negative() ? -balance : Amount{};
}

void redraw(FormView& view, std::initializer_list<FourCharCode> fields) {
    for (const FourCharCode field : fields)
        (void)FMUpdateField(view, field);
}

/// Without telling the procedure that the form was refreshed, which would number the return again.
void redraw_every_field(FormView& view) {
    for (int field = 1; field <= view.total_fields(); ++field)
        (void)FMUpdateField(view, field);
}

ReturnCurrency currency_of_amounts() {
    // The currency is that of the year selected in the company's rules, and whatever is not Euro
    // there counts as Lire.
    const CompanyRules rules = company_rules();
    return rules.currency_of(rules.selected_year) == AccountCurrency::Euro ? ReturnCurrency::Euro
                                                                           : ReturnCurrency::Lire;
}

/// The number, the taxpayer and the year of a new return, from the company's records.
template <class Form>
void fill_new_return(Form& model) {
    // This call goes first because it refreshes session().status, from which the year below and,
    // in periodic_return_defaults, the last settlement date are then read.
    model.numi = next_vat_model_number();
    // A local copy, so that the session's own company is not touched. It starts from the session's
    // data because the result of the read is ignored, and there must be something to fill from.
    TBUTRecord company = session().company;
    (void)QRMGetRecordFromRecID("TBUT"_cc, session().company_number(), writable_bytes_of(company));
    model.dp01 = company.tax_code.view();
    model.dp08 = company.vat_number.view();
    if (company.is_natural_person == YesNo::Yes) {
        model.dp06 = company.surname.view();
        model.dp07 = company.first_name.view();
    } else {
        model.dp05 = company.name.view();
    }
    model.dp09 = static_cast<std::int16_t>(session().status.vat_year.get());
}

void periodic_return_defaults(PeriodicVatReturnForm& model) {
    // The return proposes the period that holds the day after the last settlement: with one dated
    // 31 March, the day looked up is 1 April.
    const DayNumber next_day = session().status.last_settlement_date + 1;
    const VatPeriodOfDay period = get_vat_period_of_date(company_rules(), next_day);
    model.dp10 = static_cast<std::int16_t>(period.month);
    model.dp11 = static_cast<std::int16_t>(period.quarter);
    const auto currency = static_cast<std::int16_t>(currency_of_amounts());
    model.dp12 = model.dp42 = model.dp53 = currency;
    constexpr auto no = static_cast<std::int16_t>(YesNo::No);
    // A copy of a return passes through here too, so its answers go back to No instead of keeping
    // those of the return copied. dp55 is left out of the list because it starts at Yes.
    for (Int16* answer : {&model.dp02, &model.dp13, &model.dp14, &model.dp15, &model.dp16, &model.dp17, &model.dp46,
                          &model.dp47, &model.dp48, &model.dp49, &model.dp50, &model.dp51, &model.dp61, &model.dp62,
                          &model.dp63, &model.dp65, &model.dp66})
        *answer = no;
    model.dp55 = static_cast<std::int16_t>(YesNo::Yes);
}

// Sets only the answers: unlike the periodic form, no period and no currency are proposed here.
void yearly_return_defaults(YearlyVatReturnForm& model) {
    constexpr auto no = static_cast<std::int16_t>(YesNo::No);
    for (Int16* answer : {&model.dp02, &model.dp17, &model.dp61, &model.dp62, &model.dp63})
        *answer = no;
    model.dp55 = static_cast<std::int16_t>(YesNo::Yes);
}

constexpr FourCharCode print_button = "xbut"_cc;

// The print may be empty, and calling an empty std::function throws, so it is tested before use.
struct VatModelPrints {
    VatModelPrint print;
};

const VatModelPrint& vat_model_print() { return program_registry().part<VatModelPrints>().print; }

/// The button prints a stored return, while it is not being changed, once a print is there.
void enable_print_button(bool stored) {
    if (DialogObject* dialog = table_window_slot("TBDP"_cc).dialog)
        Item(*dialog, print_button).enable(stored && vat_model_print() != nullptr);
}

// tables_archive_handler runs these after the common selectors on the same event, so where both
// set the button the state given here is the last. They answer ok, which lets the common answer
// stand.
class VatReturnEvents : public ArchiveSelectors {
public:
    ErrorCode window_created(ArchiveDesc&, ByteSpan) override {
        enable_print_button(false);
        return ok;
    }
    ErrorCode new_record(ArchiveDesc&, ByteSpan) override {
        enable_print_button(false);
        return ok;
    }
    ErrorCode edit_started(ArchiveDesc&) override {
        enable_print_button(false);
        return ok;
    }
    ErrorCode saved(ArchiveDesc&, bool) override {
        enable_print_button(true);
        return ok;
    }
    ErrorCode item(ArchiveDesc& archive, int, FourCharCode item) override {
        const TBDPRecord* model = archive.record_as<TBDPRecord>();
        // The print is tested here as well, whatever state the button shows. Another item or no
        // shown record also ends quietly with ok.
        if (item != print_button || !model || !vat_model_print())
            return ok;
        vat_model_print()(model->head.number.get(),
                          archive.record_type == 2 ? VatReturnKind::Yearly : VatReturnKind::Periodic);
        return ok;
    }
};

// A copy not yet saved counts as new, as does every state other than stored.
bool is_new_record() { return get_record_state("TBDP"_cc) != record_state::stored; }

ErrorCode save_return() { return save_table_form("TBDP"_cc); }

ErrorCode periodic_return(FieldCall& call) {
    PeriodicVatReturnForm* model = call.form<PeriodicVatReturnForm>();
    if (!model)
        return ok;
    const CompanyRules rules = company_rules();
    // Each result feeds the next: dp24 and dp25 give dp26 and dp27, these give dp35 and dp36, and
    // these give dp40 and dp41. A typed amount enters the chain at its own step and falls through
    // the later ones, so the order of the cases matters. Typing DP30, for example, leaves dp26 and
    // dp27 as they stand but works out the due and the amount to pay again.
    switch (call.code) {
        case "DP24"_cc:
        case "DP25"_cc: settle_period_vat(rules, *model); [[fallthrough]];
        case "DP28"_cc:
        case "DP29"_cc:
        case "DP30"_cc:
        case "DP31"_cc:
        case "DP32"_cc:
        case "DP33"_cc:
        case "DP34"_cc: settle_vat_due(rules, *model); [[fallthrough]];
        case "DP37"_cc:
        case "DP38"_cc:
        case "DP39"_cc:
            settle_vat_to_pay(rules, *model);
            // The six results are redrawn together wherever the chain was entered.
            redraw(call.view, {"DP26"_cc, "DP27"_cc, "DP35"_cc, "DP36"_cc, "DP40"_cc, "DP41"_cc});
            return ok;
        default: return ok;
    }
}

ErrorCode yearly_return(FieldCall& call) {
    YearlyVatReturnForm* model = call.form<YearlyVatReturnForm>();
    if (!model || (call.code != "DP24"_cc && call.code != "DP25"_cc))
        return ok;
    settle_period_vat(company_rules(), *model);
    redraw(call.view, {"DP26"_cc, "DP27"_cc});
    return ok;
}

template <class Form>
ErrorCode vat_model_field_proc(FieldCall& call, void (*defaults)(Form&), ErrorCode (*field)(FieldCall&)) {
    switch (call.n) {
        case field_event::reformatted:
            // A new return, or a copy of one, takes the next number and the company's data of today.
            if (Form* model = call.form<Form>(); model && is_new_record()) {
                fill_new_return(*model);
                defaults(*model);
                redraw_every_field(call.view);
            }
            return ok;
        case field_event::entered: return ok;
        // The result of the save is handed back to the form, so a failed save is not hidden.
        case field_event::leaving:
        case field_event::selection: return save_return();
        default: return field(call);
    }
}

} // namespace

void settle_period_vat(const CompanyRules& rules, PeriodicVatReturnForm& model) {
    // With dp24 at 100 and dp25 at 130 the difference is -30, so dp26 becomes 0 and dp27 becomes
    // 30.
    split_balance(diff_amounts(rules, model.dp24, model.dp25), model.dp26, model.dp27);
}

void settle_period_vat(const CompanyRules& rules, YearlyVatReturnForm& model) {
    split_balance(diff_amounts(rules, model.dp24, model.dp25), model.dp26, model.dp27);
}

void settle_vat_due(const CompanyRules& rules, PeriodicVatReturnForm& model) {
    // Works on a copy, so running it again starts afresh from dp26 instead of adding the
    // variations twice. dp26 and dp27 must already be up to date. With dp26 at 100, dp28 at 20,
    // dp29 at 50 and the rest zero, the balance is 70: dp35 takes 70 and dp36 zero.
    Amount balance = model.dp26;
    for (const Amount* debit : {&model.dp28, &model.dp30, &model.dp32})
        add_amount_cur(rules, *debit, balance);
    for (const Amount* credit : {&model.dp27, &model.dp29, &model.dp31, &model.dp33, &model.dp34})
        subtract_amount_cur(rules, *credit, balance);
    split_balance(balance, model.dp35, model.dp36);
}

void settle_vat_to_pay(const CompanyRules& rules, PeriodicVatReturnForm& model) {
    // Starts from the debit alone: when the period closed with a credit, dp35 is zero and only
    // dp38 can raise the amount. With dp35 at 70, dp37 at 10, dp38 at 1 and dp39 at 88 the result
    // is -27, so zero is shown.
    Amount to_pay = model.dp35;
    subtract_amount_cur(rules, model.dp37, to_pay);
    add_amount_cur(rules, model.dp38, to_pay);
    subtract_amount_cur(rules, model.dp39, to_pay);
    if (to_pay.is_negative())
        to_pay = Amount{};
    // dp41 is only a proposal: an amount typed there lasts until one of the figures before it
    // changes.
    model.dp40 = model.dp41 = to_pay;
}

// Proposes a number without reserving it: with last_vat_return at 7, each call gives 8 until the
// status record changes.
std::int32_t next_vat_model_number() {
    (void)QRMUpdate_Local_Systatus(session().status);
    return session().status.last_vat_return.get() + 1;
}

std::int32_t next_vat_settlement_number() {
    (void)QRMUpdate_Local_Systatus(session().status);
    return session().status.last_vat_settlement.get() + 1;
}

ErrorCode vat_model1_field_proc(FieldCall& call) {
    return vat_model_field_proc<PeriodicVatReturnForm>(call, periodic_return_defaults, periodic_return);
}

ErrorCode vat_model2_field_proc(FieldCall& call) {
    return vat_model_field_proc<YearlyVatReturnForm>(call, yearly_return_defaults, yearly_return);
}

template <class Form>
bool renumber_copy(FormView& view, void (*defaults)(Form&)) {
    // A null model means that the page shows the other kind of form; the false returned tells
    // load_return to try that one.
    Form* model = view.shows<Form>() ? view.form<Form>() : nullptr;
    if (!model)
        return false;
    fill_new_return(*model);
    defaults(*model);
    redraw_every_field(view);
    return true;
}

/// A copy of a return is a new return: it takes the next number, and the company's data as a new one does.
ErrorCode load_return(ArchiveDesc& /*archive*/, ArchiveEvent event) {
    const TableWindowSlot slot = table_window_slot("TBDP"_cc);
    FormView* view = slot.dialog ? table_form_page(*slot.dialog) : nullptr;
    enable_print_button(event != ArchiveEvent::Duplicated);
    // Load arrives here too, and stops after the button: only a duplicate is renumbered.
    if (event != ArchiveEvent::Duplicated || !view)
        return ok;
    if (!renumber_copy<PeriodicVatReturnForm>(*view, periodic_return_defaults))
        (void)renumber_copy<YearlyVatReturnForm>(*view, yearly_return_defaults);
    return ok;
}

/// The kind of the return is its record type, which the record layout does not carry.
ErrorCode collect_return_kind(ArchiveDesc& archive) {
    // The number is taken over unchanged, so the values of VatReturnKind have to agree with the
    // record types 1 and 2 registered below.
    if (TBDPRecord* stored = archive.record_as<TBDPRecord>())
        stored->kind = static_cast<VatReturnKind>(archive.record_type);
    return ok;
}

void set_vat_model_print(VatModelPrint print) {
    program_registry().to_fill<VatModelPrints>("the print of the VAT returns").print = std::move(print);
}

void register_vat_returns() {
    register_table_events("TBDP"_cc, std::make_shared<VatReturnEvents>());
    register_table_record_moves("TBDP"_cc, {.load = load_return, .collect = collect_return_kind});
    // Type 1 is the periodic return and type 2 the yearly one, as item() also assumes when it
    // chooses the kind to print.
    register_table_field_proc("TBDP"_cc, 1, vat_model1_field_proc);
    register_table_field_proc("TBDP"_cc, 2, vat_model2_field_proc);
    declare_archive(table_declaration("TBDP"_cc));
}

void register_vat_tables() {
    register_vat_returns();
    register_vat_settlements();
    register_vat_nomenclature();
    register_vat_summaries();
}
