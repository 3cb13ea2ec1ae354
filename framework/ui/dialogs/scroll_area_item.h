// The container whose items scroll. They are laid out, drawn and clicked in the coordinates of its content.
#pragma once

#include "framework/ui/controls/scroll_grid.h"
#include "framework/ui/dialogs/dialog_object.h"

/// The grid of the scrolling area that the operation under way is in, if any.
inline ScrollGrid* WMCurrentGrid(const DialogObject& dialog) { return dialog.current_grid; }
/// Null when the item is not a scrolling area.
ScrollGrid* WMGetItemGrid(DialogObject& dialog, ItemRef item);
/// Scrolls the current grid until that rectangle of its content is in view, and gives the distance. The port's origin
/// follows, so that the caller can go on drawing.
Point WMGridShowRect(DialogObject& dialog, const Rect& rect);
