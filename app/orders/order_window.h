// What the record windows of both kinds of order share beyond their state: telling a refusal, the caption of the
// description button under Ctrl, the check of the rows before a save, and the save of what the window shows before it
// is printed.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <cstdint>
#include <vector>

/// A refusal in the program's words, or what the system said of a file that could not be written.
void tell_order_failure(ErrorCode failure);

/// The description button (`button` of the window's buttons) reads as the list button while Ctrl is held.
void show_order_description_caption(ArchiveDesc& archive, std::uint32_t modifiers, int button);

/// What the window holds unsaved is saved through it, as its "Accetta" would. The stored order's id, 0 when there is
/// nothing to print: the save failed (it said why), or a new order was never stored.
RecordId save_shown_order(ArchiveDesc& archive);

/// The user, allowed to run `confirm_command`, takes the printed number for the order.
bool confirms_printed_number(FourCharCode confirm_command);

/// The check of an order's rows before a save, counted row by row: every row with a code, where a text row needs
/// nothing and an article row a quantity and a price.
class OrderRowsCheck {
public:
    void count(bool text_row, const Quantity& quantity, const AmountPair& price);
    /// An order without rows stops the save; the rows without a quantity or a price give warnings, asked together.
    ErrorCode result(std::vector<ErrorCode>& warnings) const;

private:
    bool any_row_ = false;
    bool without_quantity_ = false;
    bool without_price_ = false;
};
