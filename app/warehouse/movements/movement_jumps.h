// From the movement open in its window to the records it is tied to: the fiscal document that made it, the order of
// its current row and its lot movement. Each opens in its own archive's window; a record that is not there, or an
// archive that has no window yet, beeps.
#pragma once

struct MovementWindowState;

/// Ctrl+Up: the document that made the movement, by its number; for one entered by hand, by the date and number of its
/// delivery note, or of its invoice when it names no delivery note.
void open_movement_document(MovementWindowState& state);
/// Ctrl+Down: the order that the current row fulfils, a supplier's for a load and a customer's otherwise.
void open_movement_row_order(MovementWindowState& state);
/// Ctrl+Shift+Up: the lot movement tied to the movement.
void open_movement_lots(MovementWindowState& state);
