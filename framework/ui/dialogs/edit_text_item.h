// The dialog item of one or more plain text fields. What is typed is in the data record at once; `WSet` with no text
// shows what the record holds, and with one puts it in the first field.
#pragma once

#include "framework/ui/controls/edit_field.h"
#include "framework/ui/dialogs/dialog_object.h"

/// The field is named by its number from 1, or by its code. Null when there is no such field.
EditField* WMGetEditField(DialogObject& dialog, ItemRef item, ItemRef field = 1);

/// The second argument of WEditSetReadOnly.
enum class FieldLock { None, ReadOnly, Hatched };
