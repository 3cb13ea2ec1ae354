// What the rows page and the handler of the window of the orders from customers ask of its descriptive rows and kits,
// beyond the parts that customer_order_state.h declares: a long text as text rows below the current row, a text row
// made in place, the rows that the description dialog took, and the dialogs of a row's quantity as base times height
// and of a kit's quantity. Every row of an order is on its one page of 100: what does not fit changes nothing.
#pragma once

#include "app/orders/customer/customer_order_state.h"

#include <string_view>

/// The text, 40 characters a row, as text rows right after the current row, the rows below moving down to make room.
/// msg::rows_not_changed when the page has not room enough, with the rows as they were.
ErrorCode insert_order_description_rows(CustomerOrderWindowState& state, std::string_view text);
/// The row a text row with that text (40 characters at most) and those print flags: code sixteen '#', no article,
/// in use.
void make_order_text_row(CustomerOrderWindowState& state, int row, std::string_view text,
                         std::int32_t row_flags = window_row_flags);

/// The rows that the description dialog took as it opened: the row it was opened for and how many (the current row,
/// with Ctrl the text rows below it too), for its lines to go back over. The record window keeps them.
struct OrderDescriptionDialogRows {
    int row = -1;
    int taken = 1;
};
OrderDescriptionDialogRows& order_description_dialog_rows(CustomerOrderWindowState& state);

/// "Base x Altezza" for the current row: its area becomes the row's quantity.
void open_base_height_window(CustomerOrderWindowState& state);
/// "Kit" for the current row, whose code names a kit: the number of kits that replace it by their components.
void open_kit_window(CustomerOrderWindowState& state);

/// Installs the descriptive rows and the kits in the window's parts.
void register_customer_order_kits();
