// The windows of the warehouse's stock reports: the stock cards, the lists, the stock situation, the warehouse
// journal and the inventory utility; and the cards that the article's and the customer's windows print.
#include "app/ledger/accounts/account_reports.h"
#include "app/print/print_windows.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_hooks.h"
#include "app/warehouse/reports/stock_cards.h"
#include "app/warehouse/reports/stock_reports.h"
#include "app/warehouse/reports/stock_situation.h"
#include "app/warehouse/reports/warehouse_journal.h"
#include "app/warehouse/reports/warehouse_lists.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "resources/warehouse/stock_reports.h"

#include <cstring>

namespace {

// The stock cards, the lists, the stock situation and the journal read their form record under
// this one item code, and switch_changed works on it too, so a window that uses them must carry
// its form under it.
constexpr FourCharCode range_form = "FM01"_cc;
constexpr std::uint32_t first_button = 1;
/// The pop-ups' first entry: every warehouse, every deposit title.
constexpr int every_one = 1;
/// The control lists that follow the goods of the stock cards, the kind of stock situation and the kind of inventory
/// utility.
constexpr int goods_controls = 11031, situation_controls = 11041, utility_controls = 11101;

/// The value that the call commits for its own field, or what the form shows for another.
template <class Value>
Value committed_value(const FieldCall& call, const Value& shown) {
    // Fewer bytes than a Value mean that the call brings no value of this kind, so the form's own
    // value stands and the copy below stays within the bytes of the call.
    if (call.value.size() < sizeof(Value))
        return shown;
    // Copying avoids reading the bytes through a pointer that may not be aligned for a Value.
    Value typed;
    std::memcpy(&typed, call.value.data(), sizeof typed);
    return typed;
}

/// The field of the same code as the pop-up is typed only once the pop-up asks for one alone.
void switch_changed(DialogObject& dialog, FourCharCode item) {
    // The form's input ends before the lock changes and starts again after the redraw, so that the
    // field open for typing agrees with the pop-up. For MAGA, entry 1 locks the field and another
    // entry opens it.
    Item(dialog, range_form).end_accept();
    lock_form_field(dialog, item, option_value(dialog, item) == every_one);
    Item(dialog, range_form).redraw();
    Item(dialog, range_form).accept();
}

/// An until-day must be later than the take-over of the selected year, which a blank day is not.
ErrorCode until_day_field(FieldCall& call, DayNumber shown) {
    // Other fields of the form, and calls whose n is zero or less, pass unchecked.
    if (call.code != "DATA"_cc || call.n <= 0)
        return ok;
    // The day comes from the call, because the form may still hold the earlier one while the field
    // is committed. The comparison is strict: with the take-over on day 100, day 100 is refused
    // and day 101 passes.
    const DayNumber day = committed_value(call, shown);
    return day > stock_take_over_day() ? ok : msg::stock_day_not_after_take_over;
}

// ---- Stock cards ----

void set_card_defaults(DialogObject& dialog) {
    // The places start on every warehouse and every title, the state for which cards_shown locks
    // the two fields; a change to one needs the other. The first kind is the print that is not
    // definitive, since card_selection takes 2 for the definitive one.
    StockCardsPrintData& data = dialog.data<StockCardsPrintData>();
    data.kind = first_button;
    data.warehouses = every_one;
    data.deposits = every_one;
    data.goods = static_cast<std::uint8_t>(CardGoods::Both);
}

// Both fields start locked so that they agree with the pop-ups' defaults before the first
// reaction; switch_changed opens them later. The stock situation's window uses this too and has
// the same defaults for the places.
void cards_shown(DialogObject& dialog) {
    lock_form_field(dialog, "MAGA"_cc, true);
    lock_form_field(dialog, "DEPO"_cc, true);
}

// Turns the pop-ups and the form into a selection where a blank code stands for all. A code left
// in a locked field is therefore dropped: with MAGA on entry 1, a typed 02 still gives a blank
// warehouse.
StockCardSelection card_selection(DialogObject& dialog, const StockCardRangeForm& range) {
    // A value outside 1 to 3 falls back to both goods below, so that a 0 or a 4 is not cast to a
    // kind that does not exist.
    const int goods = option_value(dialog, "MERC"_cc);
    StockCardSelection selection{
        .definitive = option_value(dialog, "TIPO"_cc) == 2,
        .from_code = range.dcod,
        .to_code = range.acod,
        .from_day = range.ddat,
        .to_day = range.adat,
        .warehouse = option_value(dialog, "MAGA"_cc) == every_one ? Text<2>() : range.maga,
        .goods = goods >= 1 && goods <= 3 ? static_cast<CardGoods>(goods) : CardGoods::Both,
    };
    // A goods of one kind lists all its titles: the pop-up of the title is closed then.
    if (selection.goods == CardGoods::Both && option_value(dialog, "DEPO"_cc) != every_one)
        selection.deposit = range.depo;
    return selection;
}

void register_stock_cards_window() {
    add_print_window({
        .code = "SCHE"_cc,
        .member = members::sche,
        .window = windows::stock_cards_print,
        .defaults = set_card_defaults,
        .control_item = "MERC"_cc,
        .control_list = goods_controls,
        .reactions = {{"MAGA"_cc, [](DialogObject& dialog) { switch_changed(dialog, "MAGA"_cc); }},
                      {"DEPO"_cc, [](DialogObject& dialog) { switch_changed(dialog, "DEPO"_cc); }}},
        .shown = cards_shown,
        .report =
            [](DialogObject& dialog, ByteView conditions) {
                const auto* range = WMGetFormRecord<StockCardRangeForm>(dialog, range_form);
                if (!range)
                    return;
                // The selection cannot tell one warehouse left blank from every warehouse, as both
                // are blank in it. The check therefore asks the pop-ups again, with the same test
                // for the title as card_selection, and a blank code is refused instead of printing
                // all.
                const StockCardSelection selection = card_selection(dialog, *range);
                // A place that is not there would print empty cards: the form keeps it for the user to correct.
                if (const ErrorCode refused = check_chosen_places(
                        option_value(dialog, "MAGA"_cc) != every_one, selection.warehouse,
                        selection.goods == CardGoods::Both && option_value(dialog, "DEPO"_cc) != every_one,
                        selection.deposit);
                    refused.failed()) {
                    (void)show_message_by_code(refused);
                    return;
                }
                (void)print_stock_cards(selection, conditions);
            },
    });
}

// ---- Lists ----

void set_list_defaults(DialogObject& dialog) {
    // These values are in place when apply_list_controls runs on showing the window: the average
    // cost method makes it start with the row detail's entry 1.
    WarehouseListsPrintData& data = dialog.data<WarehouseListsPrintData>();
    data.kind = static_cast<std::uint8_t>(ArticleListKind::BelowMinimum);
    data.order = static_cast<std::uint8_t>(ArticleOrder::ByCode);
    data.layout = static_cast<std::uint8_t>(ValuationLayout::Standard);
    data.method = static_cast<std::uint8_t>(ValuationMethod::AverageAndLastCost);
}

/// The detail of the rows belongs to the standard LIFO/FIFO valuation only; it follows the list of the kind.
void apply_list_controls(DialogObject& dialog) {
    // Both lists are worked out anew from the current pop-ups, whichever of the three changed, so
    // the order of the user's choices does not matter. The standard layout with LIFO/FIFO gives
    // entry 2 of the second list; the same method in another layout gives entry 1.
    WMApplyControlList(dialog, 11021, option_value(dialog, "TIPO"_cc));
    const bool detail = option_value(dialog, "STAN"_cc) == static_cast<int>(ValuationLayout::Standard) &&
                        option_value(dialog, "METH"_cc) == static_cast<int>(ValuationMethod::LifoFifo);
    WMApplyControlList(dialog, 11022, detail ? 2 : 1);
}

// A call without the form's record has no shown day to fall back on, and passes.
ErrorCode list_fields(FieldCall& call) {
    const auto* range = call.form<const WarehouseListRangeForm>();
    return range ? until_day_field(call, range->data) : ok;
}

// A kind, layout or method outside its range falls back to the window's default, such as a kind of
// 5 to BelowMinimum. The three switches at the end come from the dialog's data instead of the
// pop-ups.
WarehouseListSelection list_selection(DialogObject& dialog, const WarehouseListRangeForm& range) {
    const WarehouseListsPrintData& data = dialog.data<WarehouseListsPrintData>();
    const int kind = option_value(dialog, "TIPO"_cc);
    const int layout = option_value(dialog, "STAN"_cc);
    return {
        .kind = kind >= 1 && kind <= 4 ? static_cast<ArticleListKind>(kind) : ArticleListKind::BelowMinimum,
        .layout = layout >= 1 && layout <= 3 ? static_cast<ValuationLayout>(layout) : ValuationLayout::Standard,
        .method =
            option_value(dialog, "METH"_cc) == 2 ? ValuationMethod::LifoFifo : ValuationMethod::AverageAndLastCost,
        .range = {.order = article_order(option_value(dialog, "SORT"_cc)),
                  .from_code = range.dcod,
                  .to_code = range.acod,
                  .category = range.mgct,
                  .supplier = range.mgcf,
                  .product_type = range.mgtp},
        .until = range.data,
        .with_zero = data.with_zero.get() != 0,
        .update_articles = data.update_articles.get() != 0,
        .detail = data.detail.get() != 0,
    };
}

// The method is tested together with the kind, because its pop-up can still hold LIFO/FIFO when
// another list is chosen: BelowMinimum with that method goes to print_warehouse_list.
void run_list(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<WarehouseListRangeForm>(dialog, range_form);
    if (!range)
        return;
    const WarehouseListSelection selection = list_selection(dialog, *range);
    if (selection.kind == ArticleListKind::Valuation && selection.method == ValuationMethod::LifoFifo)
        (void)print_warehouse_list_lifo_fifo(selection, conditions);
    else
        (void)print_warehouse_list(selection, conditions);
}

// The three pop-ups that decide the controls share one reaction, which also runs when the window
// is shown, so that the controls fit the defaults from the start.
void register_warehouse_lists_window() {
    add_print_window({
        .code = "LIMG"_cc,
        .member = members::limg,
        .window = windows::warehouse_lists_print,
        .defaults = set_list_defaults,
        .form_fields = list_fields,
        .reactions = {{"TIPO"_cc, apply_list_controls},
                      {"STAN"_cc, apply_list_controls},
                      {"METH"_cc, apply_list_controls}},
        .shown = apply_list_controls,
        .report = run_list,
    });
}

// ---- Stock situation ----

void set_situation_defaults(DialogObject& dialog) {
    // Layout 1 starts without values, as situation_selection takes 2 for them.
    StockSituationPrintData& data = dialog.data<StockSituationPrintData>();
    data.kind = static_cast<std::uint8_t>(SituationKind::ByWarehouse);
    data.order = static_cast<std::uint8_t>(ArticleOrder::ByDescription);
    data.layout = 1;
    data.warehouses = every_one;
    data.deposits = every_one;
}

ErrorCode situation_fields(FieldCall& call) {
    const auto* range = call.form<const StockSituationRangeForm>();
    return range ? until_day_field(call, range->data) : ok;
}

// Unlike the stock cards' selection, this one passes the typed codes on whatever the pop-ups say,
// and one_warehouse and one_deposit tell whether they count. A code whose flag is not set must not
// be used as a limit.
StockSituationSelection situation_selection(DialogObject& dialog, const StockSituationRangeForm& range) {
    const int kind = option_value(dialog, "TIPO"_cc);
    return {
        .kind = kind >= 1 && kind <= 3 ? static_cast<SituationKind>(kind) : SituationKind::ByWarehouse,
        .order = article_order(option_value(dialog, "SORT"_cc)),
        .from_code = range.dcod,
        .to_code = range.acod,
        .values = option_value(dialog, "STAN"_cc) == 2,
        .warehouse = range.maga,
        .deposit = range.depo,
        .one_warehouse = option_value(dialog, "MAGA"_cc) != every_one,
        .one_deposit = option_value(dialog, "DEPO"_cc) != every_one,
        .with_zero = dialog.data<StockSituationPrintData>().with_zero.get() != 0,
        .until = range.data,
    };
}

void register_stock_situation_window() {
    add_print_window({
        .code = "SITD"_cc,
        .member = members::sitd,
        .window = windows::stock_situation_print,
        .defaults = set_situation_defaults,
        .form_fields = situation_fields,
        .control_item = "TIPO"_cc,
        .control_list = situation_controls,
        .reactions = {{"MAGA"_cc, [](DialogObject& dialog) { switch_changed(dialog, "MAGA"_cc); }},
                      {"DEPO"_cc, [](DialogObject& dialog) { switch_changed(dialog, "DEPO"_cc); }}},
        .shown = cards_shown,
        .report =
            [](DialogObject& dialog, ByteView conditions) {
                auto* range = WMGetFormRecord<StockSituationRangeForm>(dialog, range_form);
                if (!range)
                    return;
                StockSituationSelection selection = situation_selection(dialog, *range);
                // Empties the day in the form's own record, which is why the record is not const,
                // and has the form show it. It holds the dialog and the record by address, so it
                // must not be called once this action has ended. The selection has its own copy of
                // the day, so the print under way keeps the typed one.
                selection.clear_until = [&dialog, range] {
                    range->data = DayNumber();
                    WMItemOp(dialog, range_form, WMFORM_MSG_UPDATE_FIELD, 0);
                };
                (void)print_stock_situation(selection, conditions);
            },
    });
}

// ---- Warehouse journal and inventory utility ----

void register_journal_and_utility_windows() {
    // The journal takes its two days from the form and does not pass the conditions on; without a
    // form record nothing is printed.
    add_print_window({
        .code = "GIOM"_cc,
        .member = members::giom,
        .window = windows::warehouse_journal_print,
        .report =
            [](DialogObject& dialog, ByteView) {
                if (const auto* range = WMGetFormRecord<WarehouseJournalRangeForm>(dialog, range_form))
                    (void)print_warehouse_journal({.from_day = range->ddat, .to_day = range->adat});
            },
    });
    // No form record is read here: the pop-up alone decides, entry 2 giving true and the default
    // entry 1 false.
    add_print_window({
        .code = "UTIN"_cc,
        .member = members::utin,
        .window = windows::inventory_utility,
        .defaults = [](DialogObject& dialog) { dialog.data<InventoryUtilityData>().kind = first_button; },
        .control_item = "TIPO"_cc,
        .control_list = utility_controls,
        .report = [](DialogObject& dialog,
                     ByteView) { (void)run_inventory_utility(option_value(dialog, "TIPO"_cc) == 2); },
    });
}

} // namespace

// Registers the windows and sets the two hooks through which the article's and the customer's
// windows print their cards, so it must run before these are used.
void register_stock_reports() {
    register_journal_and_utility_windows();
    register_stock_situation_window();
    register_stock_cards_window();
    register_warehouse_lists_window();
    // The hook answers ok whatever the print came to, so a caller that needs the outcome must call
    // the print itself.
    set_article_card([](const Text<16>& article) -> ErrorCode {
        (void)print_article_stock_card(article);
        return ok;
    });
    set_movement_card_print([](std::string_view party) -> ErrorCode {
        (void)print_customer_movement_card(party);
        return ok;
    });
}
