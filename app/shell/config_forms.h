// The configuration windows of the company and of this workstation. One window procedure serves them all: it takes
// the keys, the buttons "Annulla" and "Configura" (or "Accetta"), the idle state and the embedded forms, and hands the
// rest to the branch of the window's code.
#pragma once

#include "framework/runtime/four_char_code.h"
#include "framework/ui/dialogs/dialog_object.h"

#include <functional>
#include <vector>

class ProcedureTable;

/// What one configuration window adds to the common behaviour. Every hook may be left empty.
struct ConfigFormBranch {
    FourCharCode window_code;           ///< the window's class code: XAZI, PROJ, ETKF, RIEU, IEXP
    std::vector<FourCharCode> subforms; ///< the embedded forms that take the caret in turn (activate_config_subforms)
    bool keeps_buttons_enabled = false; ///< both buttons always; else the second only while something was changed
    bool closes_after_save = false;     ///< the window ends once its action has run
    bool presets_subforms = false;      ///< its embedded forms start empty, and its `set` fills them

    /// WLayout: the data record is filled from the settings.
    std::function<void(DialogObject& dialog)> layout;
    /// WSet of the whole dialog: the items receive their values, after the common part.
    std::function<void(const DialogEvent& event)> set;
    /// WIdle, after the buttons were set.
    std::function<void(const DialogEvent& event)> idle;
    /// WTextChanged of any item but the buttons `buts`.
    std::function<void(const DialogEvent& event)> item_changed;
    /// The second button, once no item holds a value it refuses: checks and stores. True when the settings were
    /// stored; false leaves the window as it was, changed and open, after the branch has said why.
    std::function<bool(const DialogEvent& event)> save;
    /// Ctrl+Up: the protected settings may be changed while the window stays open.
    std::function<void(DialogObject& dialog)> unlock;
    /// "Annulla", Esc or Ctrl-W, before the window closes.
    std::function<void(DialogObject& dialog)> cancel;
    /// WClose.
    std::function<void(DialogObject& dialog)> close;
};

/// A window whose class code has no branch is served by the common behaviour alone.
void register_config_form(ConfigFormBranch branch);

/// Adds `config_forms_proc`, which the configuration windows name in their resources.
void add_config_forms_procedure(ProcedureTable& procedures);

/// Sends each embedded form of the branch WAccept with 1, so that the caret can enter it.
void activate_config_subforms(WindowId window, DialogObject& dialog);

/// The class code of the configuration window that is active; 0 when none is.
FourCharCode active_config_window();

/// The caption of the item VALU: the currency in which amount pairs are shown now.
void show_second_currency_caption(DialogObject& dialog);
