// Window 1645: the subject of the communication, edited in a modal form and kept for the rest of the run.
#include "app/fiscal/telematic/comm_subject.h"

#include "app/archives/layout_windows.h"
#include "framework/runtime/program_state.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"

#include <array>
#include <optional>

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
constexpr int cancel_button = 1;
constexpr int accept_button = 2;
constexpr int window_slot = 73;

/// What the program keeps of the subject between one opening of the window and the next.
struct SavedSubject {
    // Empty until a subject is accepted, which tells "never accepted" from a subject accepted with
    // blank fields.
    std::optional<CommunicationSubject> subject;
};

SavedSubject& saved() { return program_state().part<SavedSubject>(); }

constexpr std::array natural_person_fields = {"STCO"_cc, "STNO"_cc, "STSE"_cc, "STDN"_cc, "STLN"_cc, "STPN"_cc};
constexpr FourCharCode legal_person_field = "STDE"_cc;

// A closed field is both protected and dimmed; its content is not cleared.
void set_open(FormView& view, FourCharCode field, bool open) {
    (void)view.set_field_options(field, SlotFlags::Protected | SlotFlags::Dimmed, !open);
    (void)view.update_field(field);
}

/// Only the names of the kind of person chosen can be typed.
void enable_subject_fields(FormView& view, const CommunicationSubject& subject) {
    // With `STPF` at 2 the six personal fields open and `STDE` closes; any other value does the
    // opposite.
    const bool natural = subject.stpf.get() == natural_person_subject;
    for (const FourCharCode field : natural_person_fields)
        set_open(view, field, natural);
    set_open(view, legal_person_field, !natural);
}

// Follows the choice of the kind of person while the form is being edited. It returns ok in every
// case, so it does not hold the user in a field.
ErrorCode subject_form_field_proc(FieldCall& call) {
    CommunicationSubject* subject = call.form<CommunicationSubject>();
    if (subject && call.code == "STPF"_cc && call.n > 0)
        enable_subject_fields(call.view, *subject);
    return ok;
}

/// The subject accepted before, or a fresh one: office 1, a legal person, female.
void fill_form(DialogObject& dialog) {
    CommunicationSubject* subject = WMGetFormRecord<CommunicationSubject>(dialog, form_item);
    if (!subject)
        return;
    // The form works on a copy, so edits given up with the cancel button leave the saved subject
    // as it was.
    if (saved().subject) {
        *subject = *saved().subject;
    } else {
        *subject = CommunicationSubject{};
        subject->stcc = 1;
        subject->stpf = 1;
        subject->stse = female_subject;
    }
    WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
    // The loaded kind of person may differ from the one the fields were last set for, so they are
    // switched here too, once the record is filled.
    if (FormView* view = WMGetFormView(dialog, form_item))
        enable_subject_fields(*view, *subject);
}

// False when the dialog yields no form record; the window then stays open and nothing is saved.
bool accept_subject(DialogObject& dialog) {
    const CommunicationSubject* subject = WMGetFormRecord<CommunicationSubject>(dialog, form_item);
    if (!subject)
        return false;
    saved().subject = *subject;
    return true;
}

/// What the window keeps while it is open.
struct SubjectWindow {
    // Held from WSet to WClose, so the menus are disabled for as long as the window is open.
    std::optional<MenusDisabled> menus;
};

ErrorCode communication_subject_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    SubjectWindow& window = dialog.state<SubjectWindow>();
    switch (event.operation) {
        case WLayout: WMSetFormFieldProc(dialog, form_item, subject_form_field_proc); break;
        case WSet:
            window.menus.emplace();
            fill_form(dialog);
            Item(dialog, form_item).accept();
            break;
        case WClose: window.menus.reset(); break;
        default: break;
    }
    if (event.pressed("buts"_cc, cancel_button))
        dialog.request_close();
    // The order of the conditions matters: the subject is saved only after the selection check has
    // passed, and the window closes only after the save.
    if (event.pressed("buts"_cc, accept_button) && WMGetSelection(dialog) <= 0 && accept_subject(dialog))
        dialog.request_close();
    return ok;
}

} // namespace

// Points into the kept subject, not to a copy: a later acceptance changes what the caller sees
// through it.
const CommunicationSubject* saved_communication_subject() { return saved().subject ? &*saved().subject : nullptr; }

// A subject accepted with a blank `STCF` gives null here, though the window still shows it when
// opened again.
const CommunicationSubject* communication_subject_to_write() {
    const CommunicationSubject* subject = saved_communication_subject();
    return subject && !subject->stcf.is_blank() ? subject : nullptr;
}

void open_communication_subject_window() { (void)open_layout_window(members::comm_subject, windows::comm_subject); }

void add_comm_subject_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(window_slot, "communication_subject_window_proc", communication_subject_window_proc);
}
