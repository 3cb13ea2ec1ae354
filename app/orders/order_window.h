// What the record windows of both kinds of order share beyond their state: telling a refusal, the caption of the
// description button under Ctrl, and the save of what the window shows before it is printed.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <cstdint>

/// A refusal in the program's words, or what the system said of a file that could not be written.
void tell_order_failure(ErrorCode failure);

/// The description button (`button` of the window's buttons) reads as the list button while Ctrl is held.
void show_order_description_caption(ArchiveDesc& archive, std::uint32_t modifiers, int button);

/// What the window holds unsaved is saved through it, as its "Accetta" would. The stored order's id, 0 when there is
/// nothing to print: the save failed (it said why), or a new order was never stored.
RecordId save_shown_order(ArchiveDesc& archive);

/// The user, allowed to run `confirm_command`, takes the printed number for the order.
bool confirms_printed_number(FourCharCode confirm_command);
