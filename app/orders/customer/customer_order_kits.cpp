// Text rows and kits in an order from a customer: the description dialog's lines written back over the rows it took
// and as text rows below them; a long text split into rows of 40 characters below the current row; one text row in
// the first blank row; and a kit typed into a row replaced by its components, as many of each as the kits given,
// under two header rows where the company wants them or where kits are sold as one article at their total. An order
// has one page of 100 rows: what does not fit leaves the page as it was.
#include "app/orders/customer/customer_order_kits.h"

#include "app/archives/archive_windows.h"
#include "app/archives/sub_dialogs.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/order_rows.h"
#include "resources/sales/document_window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

/// With Ctrl the description dialog also takes the text rows below the current one, up to this many lines in all.
constexpr int most_taken_lines = 12;

std::vector<RowInUse> rows_in_use(CustomerOrderWindowState& state) {
    std::vector<RowInUse> used(static_cast<std::size_t>(customer_order_rows), 0);
    for (int row = 0; row < customer_order_rows; ++row)
        used[static_cast<std::size_t>(row)] = order_row_entry(state, row).is_blank() ? 0 : 1;
    return used;
}

/// The rows from `first` up to `end` (not included) move down by `by`, with their entries; the rows they leave are
/// cleared. The room has been counted: nothing passes the page's last row.
void shift_rows(CustomerOrderWindowState& state, const RowShift& shift) {
    if (shift.by <= 0 || shift.end <= shift.first)
        return;
    for (int row = std::min(shift.end, customer_order_rows - shift.by) - 1; row >= shift.first; --row)
        order_row_entry(state, row + shift.by) = order_row_entry(state, row);
    for (int row = shift.first; row < std::min(shift.first + shift.by, customer_order_rows); ++row)
        clear_customer_order_row_entry(order_row_entry(state, row));
}

std::string_view piece_of(std::string_view text, int piece) {
    const std::size_t from = static_cast<std::size_t>(piece) * order_text_width;
    return from < text.size() ? text.substr(from, order_text_width) : std::string_view{};
}

/// The page and the detail of the current row shown again after the rows changed.
void show_changed_rows(CustomerOrderWindowState& state) {
    redraw_order_rows_page(state);
    show_order_row_detail(state, order_row_entry(state, current_order_row(state)));
}

void open_description(CustomerOrderWindowState& state) {
    if (!state.archive)
        return;
    ArchiveDesc& archive = *state.archive;
    take_order_rows_from_page(state);
    const bool several = has(WMGetModifiers(), ModifierKeys::Control);
    SubDialogState& shared = sub_dialogs(archive);
    shared.rows.fill(Text<description_width>());
    shared.row_flags.fill(static_cast<PrintOn>(window_row_flags));
    const int first = current_order_row(state);
    OrderDescriptionDialogRows& dialog = order_description_dialog_rows(state);
    dialog.row = first;
    dialog.taken = 1;
    const CustomerOrderRowEntry& current = order_row_entry(state, first);
    shared.rows[0] = current.shown.rode;
    shared.row_flags[0] = static_cast<PrintOn>(current.row_flags.get() & window_row_flags);
    for (int line = 1; several && line < most_taken_lines && first + line < customer_order_rows; ++line) {
        const CustomerOrderRowEntry& next = order_row_entry(state, first + line);
        if (!next.is_text())
            break;
        shared.rows[static_cast<std::size_t>(line)] = next.shown.rode;
        dialog.taken = line + 1;
    }
    (void)open_sub_dialog(archive, several ? SubDialog::DescriptionText : SubDialog::DescriptionRows);
}

ErrorCode insert_description_lines(CustomerOrderWindowState& state) {
    if (!state.archive)
        return ok;
    take_order_rows_from_page(state);
    const SubDialogState& shared = sub_dialogs(*state.archive);
    OrderDescriptionDialogRows& dialog = order_description_dialog_rows(state);
    // The first blank line ends the lines.
    int lines = 0;
    while (lines < description_rows && !shared.rows[static_cast<std::size_t>(lines)].is_blank())
        ++lines;
    const int current = dialog.row >= 0 ? dialog.row : current_order_row(state);
    const int taken = std::clamp(dialog.taken, 1, customer_order_rows - current);
    const std::optional<RowShift> room =
        within_one_page(room_for_description_lines(rows_in_use(state), current, taken, lines));
    if (!room)
        return msg::rows_not_changed;
    shift_rows(state, *room);
    for (int line = 0; line < lines; ++line) {
        const int row = current + line;
        const Text<40>& text = shared.rows[static_cast<std::size_t>(line)];
        const std::int32_t flags =
            static_cast<std::int32_t>(shared.row_flags[static_cast<std::size_t>(line)]) & window_row_flags;
        CustomerOrderRowEntry& entry = order_row_entry(state, row);
        if (line < taken && !entry.is_blank()) {
            // A row that the dialog took keeps its code: an article row only changes its description.
            entry.shown.rode = text;
            entry.description = text;
            entry.row_flags = flags;
            continue;
        }
        make_order_text_row(state, row, text.view(), flags);
    }
    // The rows of the old group that no line took are blanked where they stand, nothing moving up; an article row
    // loses only its description.
    for (int row = current + lines; row < current + taken; ++row) {
        CustomerOrderRowEntry& entry = order_row_entry(state, row);
        if (entry.is_article()) {
            entry.shown.rode = Text<40>();
            entry.description = Text<40>();
        } else {
            clear_customer_order_row_entry(entry);
        }
    }
    dialog.row = -1;
    show_changed_rows(state);
    return ok;
}

} // namespace

OrderDescriptionDialogRows& order_description_dialog_rows(CustomerOrderWindowState& state) {
    return window_state<OrderDescriptionDialogRows>(*state.archive);
}

void make_order_text_row(CustomerOrderWindowState& state, int row, std::string_view text, std::int32_t row_flags) {
    if (row < 0 || row >= customer_order_rows)
        return;
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    clear_customer_order_row_entry(entry);
    entry.shown.roca = order_text_row_code;
    // A short text is padded with blanks: nothing past its end is read.
    entry.shown.rode = Text<40>(text.substr(0, std::min<std::size_t>(text.size(), order_text_width)));
    entry.description = entry.shown.rode;
    entry.article_id = -1;
    entry.row_flags = row_flags;
    entry.flags = OrderEntryFlags::InUse;
}

ErrorCode insert_order_description_rows(CustomerOrderWindowState& state, std::string_view text) {
    if (!state.archive)
        return ok;
    take_order_rows_from_page(state);
    const int lines = count_order_text_rows(text.size());
    const int current = current_order_row(state);
    const std::optional<RowShift> room = within_one_page(room_for_text_rows(rows_in_use(state), current, lines));
    if (!room)
        return msg::rows_not_changed;
    shift_rows(state, *room);
    for (int line = 0; line < lines; ++line)
        make_order_text_row(state, current + 1 + line, piece_of(text, line));
    show_changed_rows(state);
    return ok;
}

ErrorOr<int> append_order_description_row(CustomerOrderWindowState& state, std::string_view text) {
    take_order_rows_from_page(state);
    const std::optional<int> row = first_blank_row_after(rows_in_use(state), current_order_row(state));
    if (!row)
        return msg::rows_not_changed;
    make_order_text_row(state, *row, text);
    show_order_row(state, *row);
    return *row;
}

void open_base_height_window(CustomerOrderWindowState& state) {
    if (state.archive)
        (void)open_sub_dialog(*state.archive, SubDialog::BaseHeight);
}

void open_kit_window(CustomerOrderWindowState& state) {
    if (state.archive)
        (void)open_sub_dialog(*state.archive, SubDialog::Kit);
}

void register_customer_order_kits() {
    CustomerOrderParts& parts = customer_order_parts_to_fill();
    parts.open_description = open_description;
    parts.insert_description_lines = insert_description_lines;
}
