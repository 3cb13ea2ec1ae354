// Text rows and kits in an order to a supplier: the description dialog's lines written back over the rows it took
// and as text rows below them; a long text split into rows of 40 characters below the current row; and a kit typed
// into a row replaced by its components, as many of each as the kits given, under two header rows where the company
// wants them. Text rows make room by moving the rows below down and growing the store; a kit must fit its page, or
// the page stays as it was.
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/archives/sub_dialogs.h"
#include "app/orders/order_kits.h"
#include "app/orders/order_price_lists.h"
#include "app/orders/supplier/supplier_order_row_work.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/kits.h"
#include "database/database.h"
#include "database/errors.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/amounts.h"
#include "records/rules/order_rows.h"
#include "resources/sales/document_window.h"
#include "resources/warehouse/movement_rows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

/// Pages are added to the store, the page shown staying where it is.
bool add_pages(SupplierOrderWindowState& state, int pages) {
    // No pages to add counts as success and leaves the store alone. Otherwise the new size is the
    // present row count plus whole pages: 2 pages ask for the count plus twice order_page_rows.
    return pages <= 0 || ensure_order_rows(state, order_row_count(*state.archive) + pages * order_page_rows);
}

// Grows the store before moving rows, so that a failure to grow returns false with every row still
// in its place. Callers write their text only after a true.
bool make_room(SupplierOrderWindowState& state, const RowRoom& room) {
    if (!add_pages(state, room.pages_added))
        return false;
    if (room.shift.by > 0)
        shift_supplier_order_rows(state, room.shift.first, room.shift.end, room.shift.by);
    return true;
}

using KitPart = KitComponent;

/// Whether the component's price in the kit is -1 in the currency of the prices: it takes its article's price.
bool takes_article_price(const AmountPair& price) {
    // Only exactly -1 is the marker; a price of zero is a price the kit gives, and goes on to
    // order_list_price.
    return half_of(price, session().status.reference_currency.get()) == Amount::from_units(-1, 0);
}

// Fills two rows, the kit's description and then the rule; expand_supplier_order_row_kit steps its
// next row by 2 to match.
void write_header_rows(SupplierOrderWindowState& state, int row, const DBMGRecord& kit) {
    make_supplier_order_text_row(state, row, kit.description.view());
    order_row_entry(*state.archive, row).shown.raca = kit_header_code;
    make_supplier_order_text_row(state, row + 1, kit_parts_rule);
    order_row_entry(*state.archive, row + 1).shown.raca = kit_parts_code;
}

/// A component on its row: filled from its article, so many as the kits ask, at the kit's price where it gives one.
void write_component(SupplierOrderWindowState& state, int row, const KitPart& part, const Quantity& kits,
                     const OrderKitSettings& settings) {
    const CompanyRules& rules = company_rules();
    const DBMGRecord& article = *part.article;
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    clear_order_row_entry(entry);
    fill_supplier_order_row_from_article(state, article, entry);
    Quantity quantity = part.row.quantity;
    // The product replaces the component's own quantity: 2 of a part in each kit and 3 kits give
    // 6, written to both quantity fields below.
    mul_quantity(rules, kits, quantity);
    entry.shown.raqt = quantity;
    entry.shown.raqv = quantity;
    if (!takes_article_price(part.row.price)) {
        // Fixed prices pass list 0 instead of the list in the order's head.
        const int list = settings.fixed_prices ? 0 : shown_order_head(state).price_list.get();
        entry.shown.rapu = order_list_price(list, part.id, part.row.price, shown_order_head(state).currency);
        // The kit's own discount stands when the supplier has no discount class (loading an order
        // sets -1 when it finds no supplier) or when prices are fixed; otherwise the class
        // decides.
        if (state.discount_class <= 0 || settings.fixed_prices)
            entry.shown.rasc = part.row.discount;
        else
            take_supplier_class_price(state, entry);
    }
    fill_supplier_order_row_entry_from_article(state, article, part.id, row);
}

/// The store's row of a page's row.
int store_row(const SupplierOrderWindowState& state, int page_row) {
    // Both numbers count from zero: row 3 of page 2 is store row 2 * supplier_order_page_rows + 3.
    return state.archive->window.current_page * supplier_order_page_rows + page_row;
}

} // namespace

SupplierOrderRowDialogs& supplier_order_row_dialogs(SupplierOrderWindowState& state) {
    return window_state<SupplierOrderRowDialogs>(*state.archive);
}

// One flag for each row of the whole store, not just the page shown: 1 where the entry holds
// something, 0 where it is blank. The room calculations read these flags to find where text or
// components can go.
std::vector<std::uint8_t> supplier_order_rows_in_use(const SupplierOrderWindowState& state) {
    const int count = order_row_count(*state.archive);
    std::vector<std::uint8_t> used(static_cast<std::size_t>(count), 0);
    for (int n = 0; n < count; ++n)
        used[static_cast<std::size_t>(n)] = order_row_entry(*state.archive, n).is_blank() ? 0 : 1;
    return used;
}

void shift_supplier_order_rows(SupplierOrderWindowState& state, int first, int end, int by) {
    // The last row moved lands on end + by - 1, so the store must reach end + by before anything
    // is copied.
    if (by <= 0 || end <= first || !ensure_order_rows(state, end + by))
        return;
    ArchiveDesc& archive = *state.archive;
    // Copies from the last row up, so that no row is overwritten before it has been read. With
    // first 3, end 6 and by 2, row 5 goes to 7, 4 to 6 and 3 to 5; rows 3 and 4 are then cleared.
    // What stood in rows 6 and 7 is lost, so the caller must pick a range followed by free rows.
    for (int n = end - 1; n >= first; --n)
        order_row_entry(archive, n + by) = order_row_entry(archive, n);
    for (int n = first; n < std::min(first + by, end + by); ++n)
        clear_order_row_entry(order_row_entry(archive, n));
}

void make_supplier_order_text_row(SupplierOrderWindowState& state, int row, std::string_view text) {
    // Row numbers start at zero, so writing row n needs n + 1 rows. When the store cannot grow,
    // the text is not written.
    if (!ensure_order_rows(state, row + 1))
        return;
    make_text_row_entry<SupplierOrderSide>(order_row_entry(*state.archive, row), text, window_row_flags);
}

// Brings the page shown back in line with the store after entries were changed there; with no
// window open there is nothing to draw.
void redraw_supplier_order_rows_page(SupplierOrderWindowState& state) {
    if (const OpenRecordWindow open = open_record_window(*state.archive); open.dialog) {
        load_rows_page(*state.archive, open.window, *open.dialog, false);
        show_rows_page_label(*state.archive, open.window, *open.dialog);
    }
}

// Writes the pieces from the row after the current one: with row 4 current, three pieces fill rows
// 5, 6 and 7. False means that room could not be made and no text was written. The page is not
// redrawn here.
bool insert_supplier_order_description_rows(SupplierOrderWindowState& state, std::string_view text) {
    if (!state.archive)
        return true;
    const int lines = count_order_text_rows(text.size());
    const int current = current_store_row(state);
    if (!make_room(state, room_for_text_rows(supplier_order_rows_in_use(state), current, lines)))
        return false;
    for (int line = 0; line < lines; ++line)
        make_supplier_order_text_row(state, current + 1 + line, order_text_piece(text, line));
    return true;
}

void open_supplier_order_description_window(SupplierOrderWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    // What is typed on the page goes into the store first, because the dialog's lines are taken
    // from the store's entries.
    if (const OpenRecordWindow open = open_record_window(archive); open.dialog)
        store_rows_page(archive, *open.dialog);
    const bool several = has(WMGetModifiers(), ModifierKeys::Control);
    const int first = current_store_row(state);
    SupplierOrderRowDialogs& dialogs = supplier_order_row_dialogs(state);
    // The row and the count are kept for insert_supplier_order_description_lines, which runs after
    // the dialog and must write back over the same rows even if the current row has changed. One
    // row is the count until the lines have really been taken.
    dialogs.description_row = first;
    dialogs.description_rows_taken = 1;
    if (!ensure_order_rows(state, first + 1))
        return;
    dialogs.description_rows_taken = take_description_lines<SupplierOrderSide>(
        sub_dialogs(archive), first, order_row_count(archive), several,
        [&archive](int row) -> const SupplierOrderRowEntry& { return order_row_entry(archive, row); });
    (void)open_sub_dialog(archive, several ? SubDialog::DescriptionText : SubDialog::DescriptionRows);
}

ErrorCode insert_supplier_order_description_lines(SupplierOrderWindowState& state) {
    if (!state.archive)
        return ok;
    ArchiveDesc& archive = *state.archive;
    const SubDialogState& shared = sub_dialogs(archive);
    SupplierOrderRowDialogs& dialogs = supplier_order_row_dialogs(state);
    const int lines = description_line_count(shared);
    // At least the starting row is written over, and never more rows than the dialog can hold.
    const int taken = std::clamp(dialogs.description_rows_taken, 1, description_rows);
    // A negative row means that no dialog left its starting row here, so the lines go to the
    // current row.
    const int current = dialogs.description_row >= 0 ? dialogs.description_row : current_store_row(state);
    if (!make_room(state, room_for_description_lines(supplier_order_rows_in_use(state), current, taken, lines)))
        return ER_NO_MEMORY;
    // The store must cover the longer of the two spans: 2 lines written over 5 taken rows from row
    // 10 need 15 rows, not 12.
    if (!ensure_order_rows(state, current + std::max(lines, taken)))
        return ER_NO_MEMORY;
    write_description_lines<SupplierOrderSide>(
        shared, current, lines, taken,
        [&archive](int row) -> SupplierOrderRowEntry& { return order_row_entry(archive, row); },
        [&state](int row, std::string_view text, std::int32_t flags) {
            make_supplier_order_text_row(state, row, text);
            // The text row was just made with window_row_flags; the flags handed in for this line
            // replace them, so this must come second.
            order_row_entry(*state.archive, row).row_flags = flags;
        });
    // The starting row serves for one insertion. The error returns above leave it set, so another
    // attempt would write to the same rows.
    dialogs.description_row = -1;
    redraw_supplier_order_rows_page(state);
    return ok;
}

// Replaces the kit typed in the current row by its rows, on that page alone. It returns ok without
// a change when the row lies outside the store or its code is no kit, and an error when the kit
// cannot be read or does not fit. The steps that can refuse come before the first change to the
// rows.
ErrorCode expand_supplier_order_row_kit(SupplierOrderWindowState& state) {
    if (!state.archive)
        return ok;
    ArchiveDesc& archive = *state.archive;
    (void)QRMUpdate_Local_Systatus(session().status);
    const int page_row = std::clamp(state.current_row, 0, supplier_order_page_rows - 1);
    const int row = store_row(state, page_row);
    if (row >= order_row_count(archive))
        return ok;
    const Warehouse warehouse = supplier_order_warehouse(state);
    const ErrorOr<std::optional<TypedKit>> typed = read_typed_kit(order_row_entry(archive, row).shown.raca, warehouse);
    if (typed.failed())
        return typed.error();
    if (!typed.value())
        return ok;
    // The kit and its parts are held by the result read above, not by the row, so they outlast the
    // clearing of the row.
    const DBMGRecord& kit = typed.value()->kit;
    const std::vector<KitPart>& parts = typed.value()->parts;

    // The room is counted on the page as it stands: a kit that does not fit changes nothing, its code included.
    const int page_start = row - page_row;
    std::vector<std::uint8_t> page = supplier_order_rows_in_use(state);
    page.erase(page.begin(), page.begin() + page_start);
    // Cuts the flags at the end of the page, so that rows of later pages are neither counted nor
    // moved. Where the store ends before the page does, the missing rows count as free.
    page.resize(supplier_order_page_rows, 0);
    const OrderKitSettings settings = order_kit_settings();
    // The count of rows must agree with what the loop below writes for the same parts and
    // settings: headers, components and their texts.
    const std::optional<RowShift> room = room_for_kit_rows(page, page_row, count_order_kit_rows(parts, settings));
    if (!room)
        return msg::rows_not_changed;
    // The shift is counted within the page, the store from its first row: with the page starting
    // at 20, a shift of rows 3 to 5 begins at store row 23.
    if (room->by > 0)
        shift_supplier_order_rows(state, page_start + room->first, page_start + room->end, room->by);
    clear_order_row_entry(order_row_entry(archive, row));

    // The kit's own row is the first one reused. With headers and a kit on row 10, the headers
    // take 10 and 11, the first component 12, its two texts 13 and 14, and the next component 15.
    int next = row;
    if (settings.header_rows) {
        write_header_rows(state, next, kit);
        next += 2;
    }
    const Quantity kits = sub_dialogs(archive).result_quantity;
    for (const KitPart& part : parts) {
        const int target = next++;
        // A component that the articles lack leaves its row blank.
        if (!part.article)
            continue;
        write_component(state, target, part, kits, settings);
        if (settings.part_texts)
            next += write_part_texts(*part.article, next, [&state](int row, std::string_view text) {
                make_supplier_order_text_row(state, row, text);
            });
    }
    // The number of kits is used up here, so that it does not carry over to a later kit.
    sub_dialogs(archive).result_quantity = Quantity{};
    redraw_supplier_order_rows_page(state);
    refresh_supplier_order_row_detail(state, row);
    (void)refresh_supplier_order_totals(state);
    return ok;
}

// Empties the row whose kit was given up, then shows the row, its detail and the totals again. The
// rows below keep their places.
void cancel_supplier_order_kit_row(SupplierOrderWindowState& state) {
    if (!state.archive)
        return;
    const int row = current_store_row(state);
    if (row >= order_row_count(*state.archive))
        return;
    clear_order_row_entry(order_row_entry(*state.archive, row));
    show_order_row(state, row);
    show_supplier_order_row_detail(state, row);
    (void)refresh_supplier_order_totals(state);
}
