// The rows of the stock movement window and the detail of the current row: an article found by any of its codes
// fills its row with the price that the causal asks for, units become the article's own, the totals follow what is
// typed, a repeated article adds to its row, and the movement is checked before it is saved.
#include "resources/warehouse/movement_rows.h"

#include "app/archives/amounts.h"
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/percentages.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/agreements.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "app/warehouse/lots/lot_dialog.h"
#include "app/warehouse/movements/movement_row_work.h"
#include "database/database.h"
#include "database/errors.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/discounts.h"
#include "records/rules/document_totals.h"
#include "resources/archives/lookups.h"
#include "resources/archives/rules.h"
#include "resources/tables/sales_tables.h"
#include "resources/warehouse/lot_messages.h"
#include "resources/warehouse/messages.h"

#include <algorithm>
#include <utility>

namespace {

// A quantity of 1 held at the session's number of quantity decimals, so that it can be added to a
// row's quantity as it stands.
Quantity one_unit() {
    Quantity one;
    (void)DNFromLong(session().status.quantity_decimals.get(), 1, one);
    return one;
}

// Page rows and pages count from 0. If a page held ten rows, row 3 of page 2 would be entry 2 * 10
// + 3 = 23 of the store.
int store_index(const MovementWindowState& state, int page_row) {
    return state.archive->window.current_page * rows_per_page + page_row;
}

/// The row of the page shown that holds the entry of the store; -1 when the entry is on another page.
int page_row_of(const MovementWindowState& state, int row) {
    // The reverse of store_index(). With ten rows to a page and page 2 shown, entry 23 gives 3,
    // while entry 19 gives -1 and entry 30 gives 10, both off the page.
    const int on_page = row - state.archive->window.current_page * rows_per_page;
    return on_page >= 0 && on_page < rows_per_page ? on_page : -1;
}

// FMRowField() counts rows from 1 and this file from 0, hence the + 1. A field that the form does
// not have is passed over.
void show_row_field(FormView& rows, FourCharCode field, int page_row) {
    if (const ErrorCode number = FMRowField(rows, field, page_row + 1); number.succeeded())
        (void)rows.update_field(number.value());
}

// With the window closed there is no detail form: nothing is drawn, and the value lives on in the
// row's entry.
void show_detail_value(MovementWindowState& state, FourCharCode field, const auto& value) {
    if (FormView* detail = movement_detail_form(state))
        show(*detail, field, value);
}

// Loads and unloads have a starting date each; a type other than a load gets the unloads' one.
DayNumber lot_start(const MovementWindowState& state) {
    const SystemStatus& status = session().status;
    return state.type() == MovementType::Load ? status.lot_loads_since : status.lot_unloads_since;
}

/// The earlier row of the store with the article, before `row`; -1 when there is none.
int earlier_row_of(const MovementWindowState& state, int row, const Text<16>& code) {
    // The search covers the store and not just the page shown, so the row found may be on another
    // page. With the article on rows 1 and 4, row 1 is the answer.
    for (int n = 0; n < row; ++n)
        if (row_entry(*state.archive, n).shown.rmca == code)
            return n;
    return -1;
}

/// What a row does once it names an article: the whole row, merged into an earlier one or waiting for the kit.
ErrorCode article_typed(MovementWindowState& state, FieldCall& call, int page_row) {
    ArchiveDesc& archive = *state.archive;
    SystemStatus& status = session().status;
    (void)QRMUpdate_Local_Systatus(status);
    // From here on `row` is the place in the store and `page_row` the place on the page: the entry
    // functions take the first, show_row_detail() and current_row the second.
    const int row = store_index(state, page_row);
    MovementRowEntry& entry = row_entry(archive, row);
    // Both belong to the article that the row had before, so they go as soon as a code is typed,
    // even if that code is then refused.
    entry.shown.rmno = 0;
    entry.order_row = 0;

    Text<16> code = entry.shown.rmca;
    // Emptying the code is how a row is cleared: the whole entry goes, and both the row and the
    // detail are drawn again to match.
    if (code.is_blank()) {
        clear_row_entry(state, row);
        show_entry_row(state, row);
        show_row_detail(state, page_row, true);
        return ok;
    }
    if (is_description_row(code))
        return msg::article_code_reserved;
    // The search may replace `code` with the article's own, so what the user typed is kept apart
    // for the choice of alternatives below.
    const Text<16> typed = code;
    DBMGRecord article;
    if (!find_dbmg_by_any_code(code, article))
        return msg::code_not_found;
    // Shown before the primary article is looked up, so a failure there leaves the row with the
    // code that was found.
    entry.shown.rmca = code;
    show_entry_row(state, row);
    // An associated article is a second code of the one it stands for, which the row takes.
    TRY(follow_primary_articles(code, article));
    entry.shown.rmca = code;
    show_entry_row(state, row);

    // The article is read again by its final code, this time for the movement's warehouse, and the
    // id comes from this read.
    const RecordId id = db::value_or_reported(db::find(article, movement_warehouse(state), ArticleKey::by_code, code));
    if (id < 1) {
        // No page row is -1, so row_entered() will draw the detail afresh the next time the caret
        // enters any row, this one included.
        state.current_row = -1;
        return ok;
    }
    if (offer_row_alternatives(archive, state.alternatives, typed, code)) {
        // The row waits for the choice, which types the code of the article chosen or of the one found here.
        FMSetFieldReply(call.view, 0);
        state.current_row = -1;
        return ok;
    }

    // With the scanner on, each code read counts as one unit: a new article starts at 1, and a
    // repeated one adds 1 to its earlier row.
    const bool merges = has(status.scanner.get(), ScannerFlags::Enabled);
    int target = row;
    Quantity target_quantity = one_unit();
    if (merges) {
        // An earlier row becomes the target. If it holds 3, target_quantity becomes 3 + 1 = 4 and
        // is stored at the end; this row keeps no code.
        if (const int earlier = earlier_row_of(state, row, code); earlier >= 0) {
            SHBeep();
            // Only the code goes: what the row held before stays, so its stored quantity still goes back to stock.
            entry.shown.rmca = Text<16>();
            show_entry_row(state, row);
            target = earlier;
            target_quantity = row_entry(archive, earlier).shown.rmqt;
            add_quantity(one_unit(), target_quantity);
            FMSetFieldReply(call.view, 0);
        }
    }
    // True unless the code was merged into an earlier row, in which case the article's data are
    // already there and must not be filled in again.
    if (target == row) {
        if (article.type.get() == ArticleType::Kit) {
            // The kit becomes its components once the user has said how many kits: the row waits for it.
            state.current_row = page_row;
            (void)open_sub_dialog(archive, SubDialog::Kit);
            FMSetFieldReply(call.view, 0);
            return ok;
        }
        // The order matters: new_row_from_article() sets unit, quantity and price but not the lot
        // mark, which init_lot_mark() adds; fill_row_from_article() comes last because its totals
        // need the unit and quantity already in place.
        const bool lots_due = lots_active(state, movement_date(state));
        entry.lot_flag = static_cast<std::int32_t>(article.has_lots.get());
        new_row_from_article(state, article, entry);
        init_lot_mark(state, row, lots_due);
        entry.article_id = id;
        fill_row_from_article(state, row, article, true);
        show_entry_row(state, row);
        show_row_detail(state, page_row, true);
    }
    // The row was filled with quantity 0, so the scanner's quantity goes in now and everything
    // that depends on it is worked out again. Without the scanner the row stays at 0 until a
    // quantity is typed.
    if (merges) {
        row_entry(archive, target).shown.rmqt = target_quantity;
        quantity_changed(state, target);
        show_entry_row(state, target);
        // The earlier row may be on a page that is not shown; its entry is then updated without
        // touching the detail.
        if (const int target_on_page = page_row_of(state, target); target_on_page >= 0)
            show_row_detail(state, target_on_page, true);
    }
    // Forgets the current row, so that the next row entered has its detail drawn.
    state.current_row = -1;
    return ok;
}

// rows_proc() has already copied the typed quantity into the entry; what is left is to work out
// the figures that follow from it, then draw them.
ErrorCode quantity_typed(MovementWindowState& state, int page_row) {
    const int row = store_index(state, page_row);
    quantity_changed(state, row);
    show_entry_row(state, row);
    show_row_detail(state, page_row, true);
    return ok;
}

// The value with VAT has to be renewed before the totals, because compute_row_totals() multiplies
// it by the quantity.
ErrorCode value_typed(MovementWindowState& state, int page_row) {
    const int row = store_index(state, page_row);
    MovementRowEntry& entry = row_entry(*state.archive, row);
    entry.value_with_vat = calc_vat_inclusive(entry.shown.rmva, entry.vat_rate);
    compute_row_totals(entry);
    show_entry_row(state, row);
    show_row_detail(state, page_row, true);
    return ok;
}

/// A total typed gives the unit value that it is the total of; with no quantity there is none to give.
ErrorCode total_typed(MovementWindowState& state, int page_row) {
    const int row = store_index(state, page_row);
    MovementRowEntry& entry = row_entry(*state.archive, row);
    // Tested before the division below, which needs a quantity other than zero.
    if (entry.shown.rmqt.is_zero()) {
        // The total refused is not kept: the row's total stays its quantity times its value.
        entry.shown.rmvt = calc_pair_times_quantity(entry.shown.rmqt, entry.shown.rmva);
        show_entry_row(state, row);
        return msg::total_without_quantity;
    }
    // The unit value starts as the total and is divided in place: a total of 30 for a quantity of
    // 4 gives 7.5. The total itself is not worked out again, so rounding in the division cannot
    // change what the user typed.
    entry.shown.rmva = entry.shown.rmvt;
    div_price_pair_by_qty(entry.shown.rmqt, entry.shown.rmva);
    entry.value_with_vat = calc_vat_inclusive(entry.shown.rmva, entry.vat_rate);
    // The total with VAT follows the row's quantity, in the unit that the row is typed in, as the total does.
    entry.total_with_vat = calc_pair_times_quantity(entry.shown.rmqt, entry.value_with_vat);
    show_entry_row(state, row);
    show_row_detail(state, page_row, true);
    return ok;
}

ErrorCode unit_typed(MovementWindowState& state, int page_row) {
    const int row = store_index(state, page_row);
    MovementRowEntry& entry = row_entry(*state.archive, row);
    if (entry.shown.rmum != entry.article_unit && entry.shown.rmum != entry.second_unit)
        return msg::unit_not_of_article;
    // Only the quantity in the article's unit follows the new unit; the quantity, value and totals
    // typed in the row keep their numbers.
    entry.fiscal_quantity = compute_fiscal_quantity(entry.shown.rmum, entry.shown.rmqt, entry);
    show_detail_value(state, "MVQF"_cc, entry.fiscal_quantity);
    return ok;
}

/// A warning asked where it arises: "Correggi" keeps the caret in the rows, "Prosegui" goes on.
bool corrects(ErrorCode warning) { return show_message_by_code(warning) > 0; }

/// The checks before the movement is stored, then the checking request, then what it leaves unsaid.
ErrorCode validate_movement(MovementWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    const MovementType type = state.type();
    const DayNumber date = movement_date(state);
    // Lots are checked for loads and unloads alone, not for opening stock, and only when lots are
    // active at the movement's date. This comes first, so incomplete lots stop the movement before
    // the form is saved.
    if ((type == MovementType::Load || type == MovementType::Unload) &&
        movement_causal_type(state) != static_cast<int>(StockCausalType::OpeningStock) && lots_active(state, date))
        TRY(check_movement_lots_complete(state));
    if (type == MovementType::WarehouseTransfer)
        return msg::function_not_available;
    // Without an open dialog there is no form to save, and the checks go on with the rows.
    const OpenRecordWindow open = open_record_window(archive);
    if (open.dialog) {
        std::vector<ErrorCode> warnings;
        const ErrorCode checked = save_archive_form(open.window, *open.dialog, archive.code, &warnings);
        // Several warnings are put in one message, where -1 is the one answer that goes on; a
        // single warning is asked through corrects(). Warnings are tested before the plain
        // non-zero case, which returns its code as an error and ends the checks.
        if (is_warning(checked) && warnings.size() > 1) {
            if (show_warnings(warnings) != -1)
                return field_answer::refused;
        } else if (is_warning(checked)) {
            if (corrects(checked))
                return field_answer::refused;
        } else if (checked.value() != 0) {
            return checked;
        }
    }
    // Looks for rows that have figures but no article. Rows with a code, and rows that are blank
    // throughout, raise nothing.
    const int store = row_entry_count(archive);
    for (int n = 0; n < store; ++n) {
        const MovementRowEntry& entry = row_entry(archive, n);
        if (!entry.shown.rmca.is_blank())
            continue;
        // The quantity is looked at first, so a row with both a quantity and a value gets the
        // warning about its quantity.
        const ErrorCode warning = !entry.shown.rmqt.is_zero()                ? msg::row_quantity_without_article
                                  : is_amount_pair_nonzero(entry.shown.rmva) ? msg::row_value_without_article
                                                                             : ok;
        if (warning.value() == 0)
            continue;
        if (corrects(warning))
            return field_answer::refused;
        // One "Prosegui" answers for the remaining rows too: the user is not asked again for each
        // row without an article.
        break;
    }
    // A date outside the fiscal year may be a warning, which the user can accept, or an error,
    // which is returned as it is.
    if (const ErrorCode outside = check_date_in_fiscal_year(date); outside.value() != 0)
        return is_warning(outside) ? (corrects(outside) ? ErrorCode(field_answer::refused) : ok) : outside;
    return ok;
}

/// The caret entered a row: its detail, when another row was shown, and the lots button for it.
void row_entered(MovementWindowState& state, int field) {
    // Fields are numbered from 1 through all the rows of the page. If a row had 8 fields, field 8
    // would give (8 - 1) / 8 = 0, the first row, and field 9 would give 1, the second.
    const int page_row = (field - 1) / movement_row_fields;
    if (page_row != state.current_row) {
        state.current_row = page_row;
        show_row_detail(state, page_row, true);
    }
    // Done even when the caret stays in the same row, whose lots may be due or not after an edit.
    if (state.type() == MovementType::Load || state.type() == MovementType::Unload)
        update_lot_button(state, lot_start(state));
}

// Events of the whole form are answered first; a call that remains is about one field, whose
// number gives the row.
ErrorCode rows_proc(MovementWindowState& state, FieldCall& call) {
    if (!state.archive)
        return ok;
    switch (call.n) {
        case field_event::entered: row_entered(state, call.selection[0]); return ok;
        case field_event::reformatted: show_movement_totals(state, true); return ok;
        // Leaving the rows and the selection event both run the full checks. The totals are drawn
        // again whatever the answer, also when the movement is refused.
        case field_event::leaving:
        case field_event::selection: {
            const ErrorCode answer = validate_movement(state);
            show_movement_totals(state, true);
            return answer;
        }
        default: break;
    }
    MovementRowsForm* form = call.form<MovementRowsForm>();
    const int page_row = (call.n - 1) / movement_row_fields;
    if (call.n < 0 || !form || page_row >= rows_per_page)
        return ok;
    const int row = store_index(state, page_row);
    // The page can show more rows than the store has entries; a call for one of those has no entry
    // to write to.
    if (row >= row_entry_count(*state.archive))
        return ok;
    // What was typed goes into the row's entry, which the rest works on and gives back to the page.
    row_entry(*state.archive, row).shown = form->rows[page_row];
    // The whole row has been taken over, so a field with no case below, such as RMDE, needs
    // nothing more. The five listed ones have other figures that depend on them.
    ErrorCode answer = ok;
    switch (call.code) {
        case "RMCA"_cc: answer = article_typed(state, call, page_row); break;
        case "RMQT"_cc: answer = quantity_typed(state, page_row); break;
        case "RMVA"_cc: answer = value_typed(state, page_row); break;
        case "RMVT"_cc: answer = total_typed(state, page_row); break;
        case "RMUM"_cc: answer = unit_typed(state, page_row); break;
        default: break;
    }
    show_movement_totals(state, true);
    return answer;
}

// Takes what is typed in the detail into the entry of the row it shows. The fields here are not
// part of the row on the page, so that row is not drawn again.
ErrorCode detail_proc(MovementWindowState& state, FieldCall& call) {
    if (!state.archive)
        return ok;
    if (call.n == field_event::reformatted) {
        // Agent and commissions are a sale's.
        const bool unload = state.type() == MovementType::Unload;
        for (const FourCharCode field : {"MVAG"_cc, "MVPC"_cc, "MVPV"_cc})
            (void)call.view.set_field_options(field, SlotFlags::Protected, !unload);
        return ok;
    }
    // detail_row is a row of the page, turned into a store entry with the page now shown; the next
    // test rejects it when no row is in the detail, which is a negative detail_row.
    const int row = store_index(state, state.detail_row);
    if (call.n <= 0 || state.detail_row < 0 || row >= row_entry_count(*state.archive))
        return ok;
    MovementRowEntry& entry = row_entry(*state.archive, row);
    switch (call.code) {
        // A value or total with VAT typed by hand is kept as it is, until a change of quantity,
        // value or rate works it out again.
        case "MVVI"_cc: entry.value_with_vat = shown<AmountPair>(call.view, call.code); break;
        case "MVTI"_cc: entry.total_with_vat = shown<AmountPair>(call.view, call.code); break;
        // A rate typed by hand no longer comes from a VAT code, so the code is cleared. The
        // figures then follow the new rate: a value of 100 at 22 percent becomes 122, and a
        // quantity of 3 gives a total of 366.
        case "MVPI"_cc:
            entry.vat_code = Text<4>();
            entry.vat_rate = shown<Percent>(call.view, call.code);
            entry.value_with_vat = calc_vat_inclusive(entry.shown.rmva, entry.vat_rate);
            entry.total_with_vat = calc_pair_times_quantity(entry.shown.rmqt, entry.value_with_vat);
            show(call.view, "MVVI"_cc, entry.value_with_vat);
            show(call.view, "MVTI"_cc, entry.total_with_vat);
            break;
        case "MVRO"_cc: entry.order_row = shown<Int16>(call.view, call.code); break;
        case "MVAG"_cc: entry.agent = shown<Text<4>>(call.view, call.code); break;
        case "MVPC"_cc: entry.fixed_commission = shown<Percent>(call.view, call.code); break;
        case "MVPV"_cc: entry.variable_commission = shown<Percent>(call.view, call.code); break;
        case "MVRI"_cc: entry.reference = shown<Text<30>>(call.view, call.code); break;
        case "RMGS"_cc: entry.agreement = shown<Text<16>>(call.view, call.code); break;
        // Other fields change nothing in the entry, so the totals need no drawing.
        default: return ok;
    }
    show_movement_totals(state, true);
    return ok;
}

} // namespace

// ---- Units, prices and values with VAT ----

bool in_second_unit(const MovementRowEntry& entry) {
    // When both units are the same the row counts as being in the article's unit, and a factor of
    // zero also gives false, since there is nothing to convert by.
    return entry.shown.rmum != entry.article_unit && !entry.second_unit.is_blank() &&
           entry.shown.rmum == entry.second_unit && !entry.conversion_factor.is_zero();
}

Quantity compute_fiscal_quantity(const Text<4>& unit, const Quantity& quantity, const MovementRowEntry& entry) {
    // A factor that was never set would count no goods at all: the row then counts in the article's unit.
    if (unit == entry.article_unit || entry.conversion_factor.is_zero())
        return quantity;
    return calc_quantity_in_unit(company_rules(), unit, quantity, entry.article_unit, entry.conversion_factor);
}

// The tax is rounded before it is added, so each half is the value plus an already rounded VAT:
// 10.00 at 22 percent is 10.00 + 2.20 = 12.20.
AmountPair calc_vat_inclusive(const AmountPair& value, const Percent& rate) {
    AmountPair result = value;
    const AmountPair vat{calc_rounded_percent_c1(rate, value.first, Precision::Prices),
                         calc_rounded_percent_c2(rate, value.second, Precision::Prices)};
    add_price_pair(vat, result);
    return result;
}

// A blank discount leaves the stored sale price as it is.
AmountPair net_sale_price(const DBMGRecord& article) {
    if (article.promotional_discount.is_blank())
        return article.sale_price;
    return price_less_discount(company_rules(), article.sale_price, article.promotional_discount.view());
}

AmountPair purchase_price(const DBMGRecord& article) {
    // Suppliers are numbered from 1 to 3: an active supplier of 2 reads suppliers[1]. A number
    // outside that range, such as 0, falls back on the first supplier.
    const int active = article.active_supplier.get();
    return article.suppliers[active >= 1 && active <= 3 ? active - 1 : 0].price;
}

AmountPair price_for_causal(const DBMGRecord& article, int causal_type, MovementType type) {
    switch (causal_type) {
        case 3:
        case 5:
        case 6: return net_sale_price(article);
        // With no causal read the movement's type decides; a type that is not listed gives a zero
        // price.
        case 0:
            switch (type) {
                case MovementType::Unload: return net_sale_price(article);
                case MovementType::Load:
                case MovementType::DepositTransfer:
                case MovementType::WarehouseTransfer: return purchase_price(article);
                default: return {};
            }
        // The other types from 1 to 12 take the purchase price; a number outside that range
        // proposes zero.
        default: return causal_type >= 1 && causal_type <= 12 ? purchase_price(article) : AmountPair{};
    }
}

int movement_causal_type(const MovementWindowState& state) {
    return state.causal ? static_cast<int>(state.causal->type.get()) : 0;
}

// Values are per unit as typed in the row, so they are multiplied by the typed quantity and not by
// the fiscal one: 3 at 12.50 makes 37.50.
void compute_row_totals(MovementRowEntry& entry) {
    entry.shown.rmvt = calc_pair_times_quantity(entry.shown.rmqt, entry.shown.rmva);
    entry.total_with_vat = calc_pair_times_quantity(entry.shown.rmqt, entry.value_with_vat);
}

// Shared by a typed quantity and by the scanner's merge. It does not draw the row, which callers
// do afterwards with show_entry_row().
void quantity_changed(MovementWindowState& state, int row) {
    MovementRowEntry& entry = row_entry(*state.archive, row);
    entry.fiscal_quantity = compute_fiscal_quantity(entry.shown.rmum, entry.shown.rmqt, entry);
    compute_row_totals(entry);
    update_lot_mark(state, row, lots_active(state, movement_date(state)));
}

// The row's totals are not set here; they are worked out at the end of fill_row_from_article().
void new_row_from_article(const MovementWindowState& state, const DBMGRecord& article, MovementRowEntry& entry) {
    entry.shown.rmca = article.code;
    entry.shown.rmde = article.description;
    entry.shown.rmum = article.unit;
    entry.shown.rmqt = {};
    entry.shown.rmva = price_for_causal(article, movement_causal_type(state), state.type());
    entry.article_unit = article.unit;
    entry.conversion_factor = article.unit_factor;
}

void fill_row_from_article(MovementWindowState& state, int row, const DBMGRecord& article, bool with_prices) {
    MovementRowEntry& entry = row_entry(*state.archive, row);
    entry.article_unit = article.unit;
    entry.second_unit = article.second_unit;
    entry.alternative_code = article.alternative_code;
    // The session's setting decides whether commissions go to the article's agent or to the
    // customer's.
    entry.agent = session().status.agent_link.get() == AgentLink::Article ? article.agent : state.customer_agent;
    entry.conversion_factor = article.unit_factor;
    // Needs the article's unit and conversion factor, which is why they are copied above.
    entry.fiscal_quantity = compute_fiscal_quantity(entry.shown.rmum, entry.shown.rmqt, entry);
    entry.category = article.category;
    entry.product_type = article.product_type;
    entry.vat_code = article.vat_code;
    const Percent rate = get_vat_rate(article.vat_code);
    // A rate of zero or less is stored as zero, so VAT can add to a value but not lower it.
    entry.vat_rate = rate.is_positive() ? rate : Percent{};
    take_article_stock(state, entry, article);
    if (with_prices) {
        const int causal_type = movement_causal_type(state);
        // Prices are taken here for own goods with a causal type below 11; otherwise the row's
        // value stays as it was.
        const bool own_goods = !state.causal || static_cast<int>(state.causal->goods.get()) < 2;
        if (own_goods && causal_type < 11) {
            entry.shown.rmva = article.sale_price;
            entry.value_with_vat = article.price_with_vat;
            // Types up to 4, and 7, take the active supplier's price and work out its VAT; 5, 6
            // and 8 to 10 keep the article's stored sale price and price with VAT.
            if (causal_type < 5 || causal_type == 7) {
                entry.shown.rmva = purchase_price(article);
                entry.value_with_vat = calc_vat_inclusive(entry.shown.rmva, entry.vat_rate);
            }
        }
    }
    // Comes after the prices, since the totals are made from them.
    compute_row_totals(entry);
    if (const int page_row = page_row_of(state, row); page_row >= 0)
        show_row_detail(state, page_row, false);
}

void show_entry_row(MovementWindowState& state, int row) {
    // An entry on another page, or a closed window, needs no drawing: the entry in the store
    // already holds the data.
    const int page_row = page_row_of(state, row);
    FormView* rows = movement_rows_form(state);
    if (page_row < 0 || !rows)
        return;
    MovementRowsForm* form = rows->form<MovementRowsForm>();
    if (!form)
        return;
    // The form's copy is replaced before the fields are drawn, so that the page and the store
    // agree.
    form->rows[page_row] = row_entry(*state.archive, row).shown;
    for (const FourCharCode field :
         {"RMCA"_cc, "RMDE"_cc, "RMUM"_cc, "RMNO"_cc, "RMQT"_cc, "RMVA"_cc, "RMVT"_cc, "RMSL"_cc})
        show_row_field(*rows, field, page_row);
}

// ---- The field procedures ----

FieldProc movement_rows_field_proc(MovementWindowState& state) {
    // The procedure keeps a pointer and not a copy, so the state must outlive the form that calls
    // it.
    MovementWindowState* shared = &state;
    return [shared](FieldCall& call) { return rows_proc(*shared, call); };
}

FieldProc movement_detail_field_proc(MovementWindowState& state) {
    MovementWindowState* shared = &state;
    // The detail's answer is dropped: a field of the detail does not refuse what was typed.
    return [shared](FieldCall& call) {
        (void)detail_proc(*shared, call);
        return ok;
    };
}
