// The dialog in which an IBAN is typed: it finds the branch that the IBAN names, or proposes a free code for a new one,
// and hands the result to the window that opened it.
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/sub_dialogs.h"
#include "app/ledger/banks/bank_branches.h"
#include "app/ledger/banks/bank_windows.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/menus/menu_bar.h"
#include "resources/ledger/banks.h"

#include <optional>

namespace {

constexpr int window_slot = 86;

static_assert(sizeof(IbanEntryForm) == sizeof(IbanDialogRecord));

/// Who opened the dialog and where its result goes, which its opener's window keeps.
struct IbanDialogOpener {
    std::weak_ptr<ArchiveDesc> owner;
    std::shared_ptr<IbanDialogRecord> result;
    Text<6> proposed;
};

DialogHandOver<IbanDialogOpener>& hand_over() {
    static DialogHandOver<IbanDialogOpener> channel;
    return channel;
}

struct IbanDialogWindow {
    std::optional<MenusDisabled> menus;
    std::optional<IbanDialogOpener> opener;
    /// The proposal is made once, when the form first shows its record; later redraws keep what the user typed.
    bool proposal_made = false;
};

IbanDialogWindow& window_of(DialogObject& dialog) {
    IbanDialogWindow& window = dialog.state<IbanDialogWindow>();
    hand_over().take(window.opener);
    return window;
}

Text<6> proposed_code(IbanDialogWindow& window) { return window.opener ? window.opener->proposed : Text<6>(); }

/// "Banca " and the code: the description of a branch that is still to be made.
Text<40> new_branch_description(const Text<6>& code) { return Text<40>("Banca " + std::string(code.view())); }

/// The free code from the one the form holds, with its description; false when none is free.
bool propose_new_branch(IbanEntryForm& form) {
    Text<6> code = form.bacd;
    if (!next_free_bank_code(code))
        return false;
    form.bacd = code;
    form.bade = new_branch_description(code);
    return true;
}

/// The proposal is made once, on the code that the owner proposed.
bool propose_once(IbanDialogWindow& window, IbanEntryForm& form) {
    if (window.proposal_made || form.bacd != proposed_code(window))
        return false;
    window.proposal_made = true;
    return propose_new_branch(form);
}

void show_branch_fields(FormView& view) {
    (void)view.update_field("BACD"_cc);
    (void)view.update_field("BADE"_cc);
}

void show_dialog(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    IbanDialogWindow& window = window_of(dialog);
    window.menus.emplace();
    set_form_colors(event.window, dialog, "FM01"_cc);
    WMItemOp(dialog, "FM01"_cc, WPreset);
    if (auto* form = WMGetFormRecord<IbanEntryForm>(dialog, "FM01"_cc)) {
        form->bacd = proposed_code(window);
        (void)propose_once(window, *form);
        WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_UPDATE_FIELD, 0);
    }
    Item(dialog, "FM01"_cc).accept();
}

/// The branch that the form holds goes to the owner.
bool accept(DialogObject& dialog) {
    const auto* form = WMGetFormRecord<IbanEntryForm>(dialog, "FM01"_cc);
    const IbanDialogWindow& window = window_of(dialog);
    if (form && window.opener && window.opener->result)
        *window.opener->result = {.iban = form->iban, .bank_code = form->bacd, .description = form->bade};
    return true;
}

} // namespace

ErrorCode iban_dialog_field_proc(FieldCall& call) {
    IbanEntryForm* shown = call.form<IbanEntryForm>();
    if (!shown)
        return ok;
    IbanEntryForm& form = *shown;
    if (call.n == field_event::reformatted) {
        if (call.view.dialog() && propose_once(window_of(*call.view.dialog()), form))
            show_branch_fields(call.view);
        return ok;
    }
    if (call.n <= 0 || call.code != "IBAN"_cc)
        return ok;
    const std::string_view iban = call.value.empty() ? form.iban.view() : text_of(call.value);
    DBBARecord branch;
    if (find_bank_of_iban(iban, branch)) {
        form.bacd = branch.code;
        form.bade = branch.description;
    } else if (!propose_new_branch(form)) {
        return ok;
    }
    show_branch_fields(call.view);
    return ok;
}

ErrorCode iban_dialog_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    IbanDialogWindow& window = window_of(dialog);
    switch (event.operation) {
        case WLayout: WMSetFormFieldProc(dialog, "FM01"_cc, iban_dialog_field_proc); break;
        case WSet:
            if (!event.item)
                show_dialog(event);
            break;
        case WIdle: enable_accept_when_changed(dialog); break;
        case WClose: window.menus.reset(); break;
        default: break;
    }
    const std::weak_ptr<ArchiveDesc> owner = window.opener ? window.opener->owner : std::weak_ptr<ArchiveDesc>();
    sub_dialog_buttons(event, owner, "IBAN"_cc, [&] { return accept(dialog); });
    return ok;
}

ErrorCode open_iban_dialog(ArchiveDesc& owner, std::shared_ptr<IbanDialogRecord> result, const Text<6>& proposed_code) {
    IbanDialogOpener opener{.owner = keep_archive_desc(&owner), .result = std::move(result), .proposed = proposed_code};
    const int opened =
        hand_over().hand(std::move(opener), [] { return open_layout_window(members::niba, windows::niba); });
    return opened != 0 ? ok : ER_NOT_FOUND;
}

void add_iban_dialog_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(window_slot, "iban_dialog_proc", iban_dialog_proc);
}
