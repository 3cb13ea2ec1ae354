#include "app/shell/config_forms.h"

#include "app/archives/amounts.h"
#include "app/archives/program_helpers.h"
#include "app/archives/utilities.h"
#include "app/shell/coded_fields.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/windows/windows.h"

#include <array>
#include <map>

namespace {

constexpr int config_forms_slot = 83;

namespace button {
constexpr int cancel = 1;
constexpr int confirm = 2;
} // namespace button

using ConfigFormBranches = std::map<FourCharCode, ConfigFormBranch>;

ConfigFormBranches& branches() { return program_registry().part<ConfigFormBranches>(); }

FourCharCode& active_window() {
    static FourCharCode active = FourCharCode::None;
    return active;
}

/// A window whose code has no branch gets an empty one, which leaves it all to the common part.
const ConfigFormBranch& branch_of(const DialogObject& dialog) {
    static const ConfigFormBranch none{};
    const auto found = branches().find(dialog.code());
    return found == branches().end() ? none : found->second;
}

void close_without_saving(DialogObject& dialog, const ConfigFormBranch& branch) {
    if (branch.cancel)
        branch.cancel(dialog);
    // What was changed is dropped on purpose: nothing is left to ask about.
    (void)WMSetModified(dialog, Modified::None);
    dialog.request_close();
}

/// Leaving the program asks before it drops what was changed and not stored; the window stays while the user keeps it.
/// A window whose buttons are always there stores nothing of its own, and closes.
ErrorCode may_close(const DialogEvent& event, const ConfigFormBranch& branch) {
    if (branch.keeps_buttons_enabled || WMGetModified(event.dialog) == Modified::None)
        return ok;
    const std::string question = WMGetTitle(event.window) + ": " + program_text("ULCF"_cc);
    return show_message_box(question, 1, ButtonSet::Confirm) == 0 ? ErrorCode(ok) : ErrorCode(1);
}

void key_event(const DialogEvent& event, const ConfigFormBranch& branch) {
    const auto key = event.b.mask();
    if (is_cancel_key(key))
        close_without_saving(event.dialog, branch);
    else if (is_ctrl_key(key, key_word::up) && branch.unlock)
        branch.unlock(event.dialog);
}

void activate_event(const DialogEvent& event) {
    const bool activated = event.b.integer() != 0;
    active_window() = activated ? event.dialog.code() : FourCharCode::None;
    restore_cursor_on_activate(activated ? 1 : 0);
    // Another window may have switched the currency of amount pairs meanwhile.
    if (activated)
        show_second_currency_caption(event.dialog);
}

/// The buttons: "Annulla" always, the second only while there is something to store, unless the branch wants both.
void idle_event(const DialogEvent& event, const ConfigFormBranch& branch) {
    const bool changed = WMGetModified(event.dialog) != Modified::None;
    const std::uint32_t mask = branch.keeps_buttons_enabled || changed ? 3 : 1;
    Item(event.dialog, "buts"_cc).enable_only(mask);
    if (branch.idle)
        branch.idle(event);
}

void set_event(const DialogEvent& event, const ConfigFormBranch& branch) {
    DialogObject& dialog = event.dialog;
    set_shows_second_currency(get_selected_year_currency() == AccountCurrency::Euro);
    show_second_currency_caption(dialog);
    if (branch.presets_subforms)
        for (const FourCharCode form : {"FM01"_cc, "FM02"_cc, "FM03"_cc, "FM04"_cc, "FM05"_cc, "FM06"_cc})
            Item(dialog, form).send(WPreset);
    if (branch.set)
        branch.set(event);
    activate_config_subforms(event.window, dialog);
}

void confirm(const DialogEvent& event, const ConfigFormBranch& branch) {
    DialogObject& dialog = event.dialog;
    // A field that refuses what was typed has already said why, and keeps the caret.
    if (WMGetSelection(dialog) >= 1)
        return;
    if (branch.save && !branch.save(event))
        return;
    if (branch.closes_after_save) {
        (void)WMSetModified(dialog, Modified::None);
        dialog.request_close();
        return;
    }
    WMSetModified(dialog, Modified::None);
    activate_config_subforms(event.window, dialog);
}

void changed_event(const DialogEvent& event, const ConfigFormBranch& branch) {
    if (event.code == "buts"_cc) {
        if (event.b.integer() == button::cancel)
            close_without_saving(event.dialog, branch);
        else if (event.b.integer() == button::confirm)
            confirm(event, branch);
        return;
    }
    if (branch.item_changed)
        branch.item_changed(event);
}

ErrorCode config_forms_proc(const DialogEvent& event) {
    // Copied, since a branch may register another while it runs.
    const ConfigFormBranch branch = branch_of(event.dialog);
    switch (event.operation) {
        case WKey:
        case WAutoKey: key_event(event, branch); break;
        case WActivate: activate_event(event); break;
        case WIdle: idle_event(event, branch); break;
        case WMayClose: return may_close(event, branch);
        case WLayout:
            if (branch.layout)
                branch.layout(event.dialog);
            break;
        case WSet:
            if (!event.item)
                set_event(event, branch);
            break;
        case WTextChanged: changed_event(event, branch); break;
        case WClose:
            if (!event.item) {
                if (active_window() == event.dialog.code())
                    active_window() = FourCharCode::None;
                if (branch.close)
                    branch.close(event.dialog);
            }
            break;
        default: break;
    }
    return ok;
}

} // namespace

void register_config_form(ConfigFormBranch branch) {
    const FourCharCode code = branch.window_code;
    program_registry()
        .to_fill<ConfigFormBranches>("the configuration window " + code_to_text(code))
        .insert_or_assign(code, std::move(branch));
}

void add_config_forms_procedure(ProcedureTable& procedures) {
    procedures.add_window_proc(config_forms_slot, "config_forms_proc", config_forms_proc);
}

void activate_config_subforms(WindowId, DialogObject& dialog) {
    for (const FourCharCode form : branch_of(dialog).subforms)
        Item(dialog, form).accept(1);
}

FourCharCode active_config_window() { return active_window(); }

void show_second_currency_caption(DialogObject& dialog) {
    Item(dialog, "VALU"_cc).set_caption(1, shows_second_currency() ? "Valori in Euro" : "Valori in Lire");
}
