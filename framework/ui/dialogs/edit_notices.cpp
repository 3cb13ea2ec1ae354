/*
 * Compares a field's selection before and after some input and sends the dialog procedure the
 * wanted notices.
 */
#include "framework/ui/dialogs/edit_notices.h"

#include "framework/ui/dialogs/engine.h"

void FMNotifyRowChanges(DialogObject& dialog, DialogItem& item, EditNotices notices, int row,
                        const std::optional<EditSelection>& before, const EditSelection& after) {
    using enum EditNotices;
    // A notice may lead the procedure to close the dialog; this keeps the object alive through the
    // remaining ones.
    const auto keep = dialog.shared_from_this();
    const auto tell = [&](ItemOp notice, Arg value = {}) { (void)dialogs::tell(dialog, &item, notice, row, value); };
    const EditSelection was = before.value_or(EditSelection{});

    if (has(notices, Filled) && was.text_length == 0 && after.text_length != 0)
        tell(WFieldFilled);
    if (has(notices, Emptied) && was.text_length != 0 && after.text_length == 0)
        tell(WFieldEmptied);
    if (has(notices, Edited) && has(notices, WasEdited))
        tell(WFieldEdited);
    if (has(notices, Entered) && has(notices, WasEntered))
        tell(WFieldEntered);
    // Compares lengths alone: a bare caret moving within the text sends nothing.
    if (has(notices, Selection) && was.length != after.length)
        tell(WSelectionChanged, after.length);
}
