// The dialog item that holds a list. WSet gives it its number of rows, and WSelect selects one.
#pragma once

#include "framework/ui/controls/list_control.h"
#include "framework/ui/dialogs/dialog_object.h"

/// From WLayout on.
void WMSetListRowProc(DialogObject& dialog, ItemRef item, ListRowProc procedure);
/// Null when the item is not a list, or is not created.
ListControl* WMGetListControl(DialogObject& dialog, ItemRef item);

/// The second argument of WListSetRowBuffer; see LSSetRowBuffer.
struct ListRowBuffer {
    GrowBuffer* buffer = nullptr;
    int row_size = 0;
    BufferRowProc procedure;
    RowBufferFlags flags = RowBufferFlags::None;
};
