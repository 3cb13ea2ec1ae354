// The windows "Stampa dell'Inventario Fisico", with "Aggiorna" for the counted quantities, and "Stampa delle
// Rimanenze Finali": their options into a selection for the reports.
#include "app/warehouse/inventory/inventory_windows.h"

#include "app/print/print_windows.h"
#include "app/shell/field_options.h"
#include "app/warehouse/inventory/final_stock_valuation.h"
#include "app/warehouse/inventory/inventory_update_window.h"
#include "app/warehouse/inventory/physical_inventory.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/rules/codes.h"
#include "records/tables/tbde.h"
#include "resources/warehouse/inventory.h"
#include "resources/warehouse/stock_reports.h"

#include <memory>

namespace {

constexpr FourCharCode form_item = "FM01"_cc;

// ---- The physical inventory ----

enum InventoryKind { counting_sheet = 1, differences = 2 };
/// The bits of the radio buttons "Tutti i T.d.Dep." and "Merce Propria".
constexpr std::uint32_t all_titles = 2;
constexpr std::uint32_t own_goods = 1;
constexpr int goods_list = 11142;
/// The control list that follows the kind of inventory print.
constexpr int kind_controls = 11141;

bool chosen_one_title(DialogObject& dialog) { return option_value(dialog, "WHDP"_cc) == 1; }
// Both conditions are needed, because the adjustment option can stay on while the kind of print is
// changed back to the counting sheet, which makes no adjustments.
bool adjusts(DialogObject& dialog) {
    const PhysicalInventoryPrintData& data = dialog.data<PhysicalInventoryPrintData>();
    return data.kind == differences && data.adjustments.get() != 0;
}

// The defaults are the mildest choice: a counting sheet by code of all own goods, with no
// adjustments and no alignment to the book stock.
void set_inventory_defaults(DialogObject& dialog) {
    PhysicalInventoryPrintData& data = dialog.data<PhysicalInventoryPrintData>();
    data.kind = counting_sheet;
    data.order = static_cast<std::uint8_t>(InventoryOrder::Code);
    data.deposits = all_titles;
    data.goods = own_goods;
    data.adjustments = 0;
    data.align = 0;
}

// The date matters only for the adjustments, so it is locked whenever adjusts() is false. Anything
// that changes that answer must call this again, as both the kind and the adjustment option do.
void lock_date(DialogObject& dialog) { lock_form_field(dialog, "DATA"_cc, !adjusts(dialog)); }

// The reactions run only when a control changes, so the locks and dependent controls are first set
// here from the current options. The date is set to today each time the window is shown.
void inventory_shown(DialogObject& dialog) {
    WMApplyControlList(dialog, goods_list, option_value(dialog, "WHDP"_cc));
    lock_form_field(dialog, "DEPO"_cc, !chosen_one_title(dialog));
    lock_date(dialog);
    if (auto* range = WMGetFormRecord<PhysicalInventoryRangeForm>(dialog, form_item)) {
        range->data = DTToday();
        WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
    }
}

/// One title is typed, "01" to begin with; all titles leave the field empty.
void titles_changed(DialogObject& dialog) {
    WMApplyControlList(dialog, goods_list, option_value(dialog, "WHDP"_cc));
    // Input is closed before the title field is locked and rewritten, and resumes on that field
    // once the form has been updated.
    Item(dialog, form_item).end_accept();
    const bool one = chosen_one_title(dialog);
    lock_form_field(dialog, "DEPO"_cc, !one);
    if (auto* range = WMGetFormRecord<PhysicalInventoryRangeForm>(dialog, form_item)) {
        range->depo = Text<2>(one ? "01" : "");
        WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
    }
    Item(dialog, form_item).accept(physical_inventory_range_fields::depo);
}

void adjustments_changed(DialogObject& dialog) {
    Item(dialog, form_item).end_accept();
    lock_date(dialog);
    // Input resumes on the date when it has just become necessary, otherwise on the first field.
    Item(dialog, form_item).accept(adjusts(dialog) ? physical_inventory_range_fields::data : 1);
}

/// A title chosen must be in the table of deposit titles.
ErrorCode check_deposit_title(const Text<2>& code) {
    // The form of the code is checked first, so the table is searched only for a code that decodes
    // as a number. A failed search returns its own error and is not mistaken for an unknown title.
    if (!decode_two_char_number(code))
        return msg::deposit_title_unknown;
    const ErrorOr<bool> found = db::exists(DepositTitleKey::by_code, code);
    if (found.failed())
        return found.error();
    return found.value() ? ok : msg::deposit_title_unknown;
}

ErrorCode inventory_range_fields(FieldCall& call) {
    const auto* range = call.form<const PhysicalInventoryRangeForm>();
    DialogObject* dialog = call.view.dialog();
    if (!range || !dialog || !chosen_one_title(*dialog))
        return ok;
    // The title is checked when its field is entered or changed and again on leaving the form, so
    // that a title never touched is checked too. With all titles chosen the function has already
    // returned, as the field is then empty.
    if (call.n == field_event::leaving || call.code == "DEPO"_cc) {
        Text<2> code = range->depo;
        // During the field's own event the new value comes with the call; when leaving the form
        // the value is taken from the record.
        if (call.code == "DEPO"_cc && call.value.size() == sizeof(code))
            std::memcpy(&code, call.value.data(), sizeof(code));
        if (const ErrorCode checked = check_deposit_title(code); checked.failed()) {
            // Sends the input back to the title field, given as one less than its field number, so
            // the form is not left with a refused title.
            if (call.n == field_event::leaving)
                call.reenter = physical_inventory_range_fields::depo - 1;
            return checked;
        }
    }
    return ok;
}

// With one title chosen, the choice between own and third-party goods is not consulted: the
// title's index decides it. A code that does not decode would count as index 0, but
// inventory_range_fields() refuses such a code in the form.
CountedTitles counted_titles(DialogObject& dialog, const PhysicalInventoryRangeForm& range) {
    if (chosen_one_title(dialog))
        return CountedTitles::one(decode_two_char_number(range.depo).value_or(0));
    return CountedTitles::of_goods(option_value(dialog, "MERC"_cc) == 2);
}

InventoryRanges ranges_of(DialogObject& dialog, const PhysicalInventoryRangeForm& range) {
    const int order = option_value(dialog, "SORT"_cc);
    // The option is checked before the cast, because a number outside 1 to 6 would give an order
    // that the enum does not name; it becomes the order by code.
    return {.order = order >= 1 && order <= 6 ? static_cast<InventoryOrder>(order) : InventoryOrder::Code,
            .from_code = range.dcod,
            .to_code = range.acod,
            .from_category = range.dcat,
            .to_category = range.acat,
            .supplier = range.forn,
            .product_type = range.tipo};
}

void print_inventory(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<PhysicalInventoryRangeForm>(dialog, form_item);
    if (!range)
        return;
    // The selection is a copy of what the window shows, so the report does not depend on the
    // dialog. The deposit is blank for all titles, and the date has a meaning only when
    // `adjustments` is true.
    const PhysicalInventorySelection selection{
        .differences = dialog.data<PhysicalInventoryPrintData>().kind == differences,
        .ranges = ranges_of(dialog, *range),
        .titles = counted_titles(dialog, *range),
        .deposit = chosen_one_title(dialog) ? range->depo : Text<2>(),
        .adjustments = adjusts(dialog),
        .adjustment_date = range->data,
    };
    (void)print_physical_inventory(selection, conditions);
}

/// "Aggiorna": the list of the window, made anew from the book, in the window of the counted quantities.
void update_inventory(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<PhysicalInventoryRangeForm>(dialog, form_item);
    if (!range)
        return;
    // The list is kept with the print window, created at the first use and then refilled. An
    // update window still open on it holds the same object, so the rebuild replaces the entries
    // there too, with any quantities not yet accepted.
    std::any& kept = print_window_extra(dialog);
    if (!kept.has_value())
        kept = std::make_shared<InventoryList>();
    // The cast throws if the slot holds another type, so nothing but a shared pointer to
    // InventoryList may be kept there for this window.
    const auto list = std::any_cast<std::shared_ptr<InventoryList>>(kept);
    const InventoryListOptions options{.ranges = ranges_of(dialog, *range),
                                       .titles = counted_titles(dialog, *range),
                                       .aligned = dialog.data<PhysicalInventoryPrintData>().align.get() != 0};
    // A scan that fails part way leaves an incomplete list; it is reported and not handed to the
    // update window, where it could pass for the whole inventory.
    if (const ErrorCode built = build_inventory_list(options, conditions, *list); built.failed()) {
        report_error(built, "DDSC"_cc);
        return;
    }
    open_inventory_update(list);
}

// Ties the window's controls to the functions above: each reaction refreshes what depends on its
// control. The kind of print has lock_date() because adjusts() depends on it as well as on the
// adjustment option.
void register_physical_inventory_window() {
    add_print_window({
        .code = "INFI"_cc,
        .member = members::infi,
        .window = windows::physical_inventory_print,
        .defaults = set_inventory_defaults,
        .form_fields = inventory_range_fields,
        .control_item = "TIPO"_cc,
        .control_list = kind_controls,
        .reactions = {{"TIPO"_cc, lock_date}, {"WHDP"_cc, titles_changed}, {"MOVS"_cc, adjustments_changed}},
        .shown = inventory_shown,
        .report = print_inventory,
        .update = update_inventory,
    });
}

// ---- The final stock ----

void set_final_stock_defaults(DialogObject& dialog) {
    FinalStockPrintData& data = dialog.data<FinalStockPrintData>();
    // Kind 1 is the print that is not definitive; print_final_stock() takes only 2 as definitive,
    // so closing the year needs a deliberate choice.
    data.kind = 1;
    data.method = static_cast<std::uint8_t>(FinalStockMethod::Lifo);
}

/// The year shown is the one the report values, as the company's status has it now.
void final_stock_shown(DialogObject& dialog) {
    if (auto* range = WMGetFormRecord<FinalStockRangeForm>(dialog, form_item)) {
        range->anno = static_cast<std::int16_t>(final_stock_year());
        WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
    }
}

// The conditions are not used, and the year in the form is not passed on: it is only shown, while
// the valuation takes its year from the company's status.
void print_final_stock(DialogObject& dialog, ByteView) {
    const auto* range = WMGetFormRecord<FinalStockRangeForm>(dialog, form_item);
    if (!range)
        return;
    const int method = dialog.data<FinalStockPrintData>().method;
    const FinalStockSelection selection{
        .definitive = option_value(dialog, "TIPO"_cc) == 2,
        .method = method >= 1 && method <= 4 ? static_cast<FinalStockMethod>(method) : FinalStockMethod::Lifo,
        .movements_date = range->adat,
    };
    (void)print_final_stock_valuation(selection);
    // A definitive run can advance the company's year, so the year shown is read again for the
    // next print.
    final_stock_shown(dialog);
}

// This window has no reactions, field checks or update function, so its only ways into this code
// are the defaults, the showing and the report.
void register_final_stock_window() {
    add_print_window({
        .code = "RIMF"_cc,
        .member = members::rimf,
        .window = windows::final_stock_print,
        .defaults = set_final_stock_defaults,
        .shown = final_stock_shown,
        .report = print_final_stock,
    });
}

} // namespace

void register_inventory_windows() {
    register_physical_inventory_window();
    register_final_stock_window();
}

// Only the update window has a procedure to add here; the two print windows are set up through
// register_inventory_windows(), so both functions are needed.
void add_inventory_procedures(ProcedureTable& procedures) { add_inventory_update_procedures(procedures); }
