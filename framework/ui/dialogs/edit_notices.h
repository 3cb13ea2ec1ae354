// What edit items and forms tell the dialog procedure about the field with the caret.
#pragma once

#include "framework/ui/controls/edit_field.h"
#include "framework/ui/dialogs/dialog_object.h"

enum class EditNotices : std::uint16_t {
    None = 0,
    // Which notices are wanted.
    Edited = 0x01,
    Selection = 0x02,
    Filled = 0x04,
    Emptied = 0x08,
    Entered = 0x10,
    // What has happened.
    WasEntered = 0x4000,
    WasEdited = 0x8000,
};
FLAG_ENUM(EditNotices);

/// `row` is the field or the row, from 1. With no `before`, the field counts as having been empty.
void FMNotifyRowChanges(DialogObject& dialog, DialogItem& item, EditNotices notices, int row,
                        const std::optional<EditSelection>& before, const EditSelection& after);
