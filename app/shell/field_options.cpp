/*
 * Packs the options and the choice to set or clear into one message.
 */
#include "app/shell/field_options.h"

#include "framework/ui/dialogs/dialog.h"

void set_field_options(DialogObject& dialog, FourCharCode form, Arg field, SlotFlags options, bool set) {
    WMItemOp(dialog, form, WMFORM_MSG_FIELD_OPT | WSync, field, field_options_word(options, set));
}
