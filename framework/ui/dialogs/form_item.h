// The dialog item that shows a field form; see framework/ui/forms/form_view.h for what reaches the form.
#pragma once

#include "framework/ui/dialogs/dialog_object.h"
#include "framework/ui/forms/form_view.h"

/// The procedure that hears the form's fields. Install it at WLayout.
void WMSetFormFieldProc(DialogObject& dialog, ItemRef item, FieldProc procedure);

/// Shows another form in the item, and fits the window to it.
void WMSetFormNumber(DialogObject& dialog, ItemRef item, int number);
