// The print windows, and the option windows of the procedures that work as they do: option pop-ups, check boxes and
// radio groups above an embedded selection form (`FM01`), the button "Altre Opzioni" (`otbt`) for the user's own
// conditions with the text "Altre Opzioni presenti" (`ACTI`), and "Annulla" and "Accetta" (`buts`). One window
// procedure serves every one of them: it knows a window by its code, which is also its menu command and the code of its
// conditions, and finds in one table what the window sets at its opening, how its form checks, how its options react
// and which report "Accetta" runs. Packages only add to it.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "framework/ui/dialogs/dialog_object.h"
#include "framework/ui/forms/form_view.h"

#include <any>
#include <functional>
#include <vector>

class ProcedureTable;

/// What an option item does while the user works, beyond what every print window does.
struct PrintWindowReaction {
    FourCharCode item;
    std::function<void(DialogObject& dialog)> react;
};

struct PrintWindow {
    FourCharCode code;
    int member = 0;
    int window = 0;
    /// Writes the defaults into the window's data record and its form's, before the items take their values.
    std::function<void(DialogObject& dialog)> defaults;
    /// The field procedure of the form `FM01`; none for a window without one.
    FieldProc form_fields;
    /// A control list that follows the value of an option item, applied when the window shows and when it changes.
    FourCharCode control_item = FourCharCode::None;
    int control_list = 0;
    std::vector<PrintWindowReaction> reactions;
    /// Asked when the window shows, after the form was reset: enabling items by the user's rights, say.
    std::function<void(DialogObject& dialog)> shown;
    /// Asked at idle time, beside "Altre Opzioni presenti": a text that shows a state kept outside the window.
    std::function<void(DialogObject& dialog)> idle;
    /// Runs on "Accetta" once the form has committed its input, with the packed conditions (empty when there are
    /// none, which passes every record).
    std::function<void(DialogObject& dialog, ByteView conditions)> report;
    bool closes_after_report = false;
    /// The option item whose value is the second value of the window's conditions (the archive that a list prints,
    /// say): the conditions start again, empty, when the user changes it.
    FourCharCode query_item = FourCharCode::None;
    /// A program-wide switch that Ctrl+* turns over in the window; the item `SPEC` shows while it is on.
    bool* special_filter = nullptr;
    /// Runs on the button "Aggiorna" of a window that has one, once the form has passed the same checks.
    std::function<void(DialogObject& dialog, ByteView conditions)> update;
};

/// Adds the window to the table, or replaces the one of the same code, and registers its command, which then opens
/// it where the user last left it.
void add_print_window(PrintWindow window);
/// Null for a code nobody added.
const PrintWindow* find_print_window(FourCharCode code);

/// The window procedure of every print window. Under its two names (accounting, sales) it is one procedure.
ErrorCode acc_prints_proc(const DialogEvent& event);
ErrorCode sales_prints_proc(const DialogEvent& event);

/// The code of the print window that is active; none while no print window is.
FourCharCode active_print_window();

/// What a print window keeps beyond its options while it is open, such as the list that its "Aggiorna" edits: empty
/// until its package puts something there, and gone with the window.
std::any& print_window_extra(DialogObject& dialog);

/// Locks the field of the form `FM01` against typing, or opens it again, and draws it as it now is.
void lock_form_field(DialogObject& dialog, FourCharCode field, bool locked);

/// The value of an option item: the number of the chosen radio button or pop-up entry, from 1; 0 when none.
int option_value(DialogObject& dialog, FourCharCode item);

/// "Importi in Euro" or "Importi in Lire" on the button `VALU`, following the program's display of amount pairs; a
/// press switches it and redraws the form. The window shows the selected year's currency at its opening and puts the
/// display back as it was when it closes.
void show_currency_toggle(DialogObject& dialog);

void add_print_windows_procedures(ProcedureTable& procedures);
