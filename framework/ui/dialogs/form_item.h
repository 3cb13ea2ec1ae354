// The dialog item that shows a field form; see framework/ui/forms/form_view.h for what reaches the form.
#pragma once

#include "framework/ui/dialogs/dialog_object.h"
#include "framework/ui/forms/form_view.h"

/// The procedure that hears the form's fields. Install it at WLayout.
void WMSetFormFieldProc(DialogObject& dialog, ItemRef item, FieldProc procedure);

/// Shows another form in the item, and fits the window to it.
void WMSetFormNumber(DialogObject& dialog, ItemRef item, int number);

/// A row form and the scroll bar beside it follow each other: on a row hit in the form the bar shows the row, and a
/// move of the bar scrolls the form by as many rows. Other events are left alone.
void follow_row_scroll_bar(const DialogEvent& event, FourCharCode form, FourCharCode bar);
