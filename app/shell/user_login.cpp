/*
 * Asks for a user's name and password, at login or to confirm who is at the keyboard, and takes a
 * new password. Each run function hands a shared object to its window's procedure through a
 * hand-over channel, and run_modal_window dispatches events until the window has a result. The
 * procedure leaves its answer in that object and sets 0 for accepted or 1 for cancelled or
 * refused. The run function reads the object afterwards, and login mode alone changes the
 * session's user.
 */
#include "app/shell/user_login.h"

#include "app/archives/layout_windows.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_options.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/record_lock.h"
#include "framework/runtime/grow_buffer.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/members.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/shell/system.h"
#include "resources/database/messages.h"
#include "resources/shell/login.h"
#include "resources/shell/shell.h"

#include <string.h>

#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr int cancel_button = 1;
constexpr int accept_button = 2;
/// The help on the window in front, which the help package registers.
constexpr FourCharCode help_command = "COSA"_cc;
// The third refusal closes the window; the first two let the user try again.
constexpr int refusals_allowed = 3;

/// What the open login window works with, and what it gives back to run_user_login.
struct LoginRun {
    UserLoginMode mode = UserLoginMode::Login;
    // Set when a password is accepted, and meaningful only when the window's result is 0.
    RecordId user = 0;
    int refusals = 0;
};

DialogHandOver<std::shared_ptr<LoginRun>>& login_hand_over() {
    static DialogHandOver<std::shared_ptr<LoginRun>> channel;
    return channel;
}

struct LoginWindow {
    std::shared_ptr<LoginRun> run;
};

// The first event takes the run out of the channel and keeps it in the dialog's own state, where
// later events find it. Null means that the window was opened without a hand-over, and
// user_login_proc then ignores the event.
LoginRun* login_run_of(DialogObject& dialog) {
    LoginWindow& window = dialog.state<LoginWindow>();
    if (std::optional<std::shared_ptr<LoginRun>> handed = login_hand_over().take())
        window.run = std::move(*handed);
    return window.run.get();
}

/// A password that leaves no copy behind once it goes.
class TypedPassword {
public:
    TypedPassword() { text_.fill('\0'); }
    // A plain memset on an object about to go may be dropped by the compiler as having no effect;
    // explicit_bzero is not.
    ~TypedPassword() { explicit_bzero(text_.data(), text_.size()); }
    // Copying is forbidden because a copy would be a second buffer holding the password.
    TypedPassword(const TypedPassword&) = delete;
    TypedPassword& operator=(const TypedPassword&) = delete;

    // Gives out the buffer itself for the form to fill, so the typed text passes through no other
    // variable.
    ByteSpan bytes() { return {reinterpret_cast<std::uint8_t*>(text_.data()), text_.size()}; }
    // A view into the buffer, which must not be kept longer than the object.
    std::string_view text() const { return without_padding({text_.data(), text_.size()}); }

private:
    std::array<char, 16> text_{};
};

FormView* form_of(DialogObject& dialog) { return WMGetFormView(dialog, "FM01"_cc); }

/// Empties a password field, so that what was typed stays nowhere on the screen or in the form.
void wipe_field(FormView& view, FourCharCode field) {
    const int index = view.field_index(field);
    // A form without this field is left as it is.
    if (index < 0)
        return;
    const FormField& entry = view.descriptor_entry(index);
    // The bytes in the form's record are overwritten first; setting the field to an empty value
    // afterwards brings the form into line with them.
    explicit_bzero(view.record().data() + entry.offset, entry.size);
    (void)view.set_field(field, Arg());
}

std::string field_text(FormView& view, FourCharCode field) {
    // One byte more than the 40 offered to the form, so the last one stays zero whatever the field
    // holds.
    std::array<char, 41> text{};
    (void)view.get_field(field, ByteSpan(reinterpret_cast<std::uint8_t*>(text.data()), 40));
    return std::string(without_padding({text.data(), 40}));
}

/// Opens a modal window of a member and waits for its result.
int run_modal_window(int member, int window) {
    MenusDisabled menus;
    // A window that cannot be opened gives 1, the same as a cancelled one, so callers need to test
    // for 0 alone.
    if (SHMemberSend(member, MemberMessage::Open, OpenFlags::ByNumber, window) < 0)
        return 1;
    DialogObject* dialog = SHMemberDialog(member);
    if (!dialog)
        return 1;
    // Holds the dialog object while events are dispatched: the window may be closed in the
    // meantime, and its result and closed flag are still read afterwards.
    const std::shared_ptr<DialogObject> kept = dialog->shared_from_this();
    // Minus one stands for no result yet. It has to be set before the loop, or a result left from
    // earlier would end the wait at once.
    WMSetDialogResult(*kept, -1);
    // A window that closed without a result was cancelled.
    SHDispatchUntil([&] { return WMGetDialogResult(*kept) >= 0 || kept->closed; });
    const int result = WMGetDialogResult(*kept);
    WMCloseDialog(*kept);
    // A window closed without a result still has -1 here, which becomes 1.
    return result < 0 ? 1 : result;
}

ErrorCode try_password(DialogObject& dialog, FormView& view, LoginRun& run) {
    TypedPassword password;
    (void)view.get_field("PUKW"_cc, password.bytes());
    // Wiped as soon as it is copied and before it is checked, so the field is empty whether the
    // password is accepted or refused.
    wipe_field(view, "PUKW"_cc);
    const std::string name = field_text(view, "PUUT"_cc);
    RecordId user = 0;
    const ErrorCode accepted = QRMAuthenticateUser(name, password.text(), user);
    // When the current user is to be confirmed, a valid name and password of somebody else count
    // as a refusal: with user 5 in the session, an answer of user 7 is not accepted.
    if (accepted.succeeded() && (run.mode != UserLoginMode::CurrentUser || user == session().user_id)) {
        run.user = user;
        WMSetDialogResult(dialog, 0);
        return ok;
    }
    // The count lives in the run, so it starts from 0 with each opening of the window.
    if (++run.refusals >= refusals_allowed) {
        (void)show_message_box(TXFormat(program_text("FAIL"_cc), run.refusals), 1, ButtonSet::Continue);
        WMSetDialogResult(dialog, 1);
        return ok;
    }
    (void)show_message_by_code(msg::wrong_user_or_password);
    Item(dialog, "FM01"_cc).accept(2);
    return ok;
}

// Shows the heading that suits the mode and fills in the name: the system's user name or nothing
// for a login, the fixed administrator name, or the session's user.
void preset_login(DialogObject& dialog, FormView& view, UserLoginMode mode) {
    std::string name;
    switch (mode) {
        case UserLoginMode::Login:
            Item(dialog, "T000"_cc).show();
            name = SHGetUserName().value_or("");
            break;
        case UserLoginMode::Administrator:
            Item(dialog, "T001"_cc).show();
            name = program_text("ADMI"_cc);
            break;
        case UserLoginMode::CurrentUser:
            Item(dialog, "T002"_cc).show();
            name = std::string(session().user.name.trimmed());
            break;
    }
    Text<40> padded(name);
    (void)view.set_field("PUUT"_cc, padded);
    (void)view.update_field(0);
    // Outside a login the name is given by the mode, so its field is protected and the password is
    // what remains to be typed.
    if (mode != UserLoginMode::Login)
        WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_FIELD_OPT, "PUUT"_cc, field_options_word(SlotFlags::Protected, true));
    Item(dialog, "FM01"_cc).accept(2);
}

ErrorCode user_login_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    LoginRun* run = login_run_of(dialog);
    FormView* view = form_of(dialog);
    if (!run || !view)
        return ok;
    if (event.operation == WSet) {
        preset_login(dialog, *view, run->mode);
        // Without the help package there is no help to offer.
        Item(dialog, "HELP"_cc).show(is_command_registered(help_command));
    }
    if (event.pressed("HELP"_cc, 1))
        run_command(help_command);
    // The close box cancels, as the button does; the window is closed by whoever opened it.
    if (event.pressed("butt"_cc, cancel_button) || event.operation == WCloseRequest) {
        // The password typed so far must not stay in the form while the window waits to be closed.
        wipe_field(*view, "PUKW"_cc);
        WMSetDialogResult(dialog, 1);
        return event.operation == WCloseRequest ? ErrorCode(1) : ok;
    }
    if (event.pressed("butt"_cc, accept_button) && WMGetSelection(dialog) <= 0)
        return try_password(dialog, *view, *run);
    return ok;
}

/// Where the window puts the new password, taken twice; empty until the window has been accepted. The window only
/// reaches it: no copy of it outlives run_new_password_form.
DialogHandOver<std::weak_ptr<TypedPassword>>& password_hand_over() {
    static DialogHandOver<std::weak_ptr<TypedPassword>> channel;
    return channel;
}

struct NewPasswordWindow {
    std::weak_ptr<TypedPassword> password;
};

ErrorCode new_password_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    NewPasswordWindow& window = dialog.state<NewPasswordWindow>();
    if (std::optional<std::weak_ptr<TypedPassword>> handed = password_hand_over().take())
        window.password = std::move(*handed);
    FormView* view = form_of(dialog);
    // The lock succeeds only while run_new_password_form is still running. An event that arrives
    // after that finds no password object and does nothing.
    const std::shared_ptr<TypedPassword> new_password = window.password.lock();
    if (!view || !new_password)
        return ok;
    if (event.operation == WSet)
        Item(dialog, "FM01"_cc).accept(1);
    if (event.pressed("butt"_cc, cancel_button) || event.operation == WCloseRequest) {
        wipe_field(*view, "NEW1"_cc);
        wipe_field(*view, "NEW2"_cc);
        WMSetDialogResult(dialog, 1);
        return event.operation == WCloseRequest ? ErrorCode(1) : ok;
    }
    if (event.pressed("butt"_cc, accept_button) && WMGetSelection(dialog) <= 0) {
        TypedPassword second;
        (void)view->get_field("NEW1"_cc, new_password->bytes());
        (void)view->get_field("NEW2"_cc, second.bytes());
        // Both fields are emptied before the comparison, so two different entries leave the user
        // with blank fields to fill again.
        wipe_field(*view, "NEW1"_cc);
        wipe_field(*view, "NEW2"_cc);
        // On a difference no result is set and the window stays open. The first entry is already
        // in the shared object, but it is not given out unless the window ends with 0.
        if (new_password->text() != second.text()) {
            (void)show_message_by_code(msg::passwords_differ);
            Item(dialog, "FM01"_cc).accept(1);
            return ok;
        }
        WMSetDialogResult(dialog, 0);
    }
    return ok;
}

/// The user's settings are the notes of the user's record; the last one coded AZIE binds the user to a company.
void read_user_settings() {
    SessionArea& area = session();
    // Settings and bound company are reset before the notes are read, so a failed read cannot
    // leave those of an earlier user in force.
    area.user_settings.clear();
    shell_state().bound_company = 0;
    GrowBuffer notes(0);
    if (read_notes_by_number("TBPU"_cc, area.user.head.number.get(), notes).failed())
        return;
    area.user_settings = user_settings_from_notes(std::as_const(notes).bytes());
    // The loop runs to the end on purpose: with two such entries of values 2 and 5, the company is
    // 5.
    for (const UserSetting& setting : area.user_settings)
        if (setting.code.get() == "AZIE"_cc && setting.sub_code.get() == "AZIE"_cc)
            shell_state().bound_company = static_cast<int>(setting.value.get());
}

} // namespace

int run_user_login(UserLoginMode mode) {
    SessionArea& area = session();
    // Without user names, or when unattended, a login opens no window and takes user 1. The other
    // modes still ask.
    if (mode == UserLoginMode::Login && (QRMNeedsUserName() == UserNames::NotNeeded || shell_state().unattended)) {
        area.user_settings.clear();
        area.user_id = 1;
        return db::read(area.user, area.user_id).succeeded() ? 0 : 1;
    }
    // Shared with the window's state, so the answer can be read here after the window has closed.
    const auto run = std::make_shared<LoginRun>(LoginRun{.mode = mode});
    const int result = login_hand_over().hand(run, [] { return run_modal_window(members::uspw, windows::uspw); });
    if (result == 0 && mode == UserLoginMode::Login) {
        if (db::read(area.user, run->user).failed())
            return 1;
        // Set after the user's record has been read, so a failed read leaves the session's user id
        // unchanged.
        area.user_id = run->user;
        // Needs the record just read, as the notes are found by its number.
        read_user_settings();
    }
    return result;
}

ErrorCode toggle_user_names() {
    if (run_user_login(UserLoginMode::Administrator) != 0)
        return 1;
    // The new mode is the opposite of the present one, read after the administrator's password was
    // accepted.
    const bool switch_on = QRMNeedsUserName() == UserNames::NotNeeded;
    TRY(QRMSetTBPUMode(switch_on));
    // Reached only when the switch succeeded, so the menus do not show a mode that was not stored.
    refresh_menu_texts();
    return ok;
}

// `typed` is the owning reference and the window gets a weak one, so the buffer is wiped on
// return. The password leaves as an ordinary string, which the caller has to wipe; it is empty
// unless the result is 0.
int run_new_password_form(std::string& password) {
    const auto typed = std::make_shared<TypedPassword>();
    const int result =
        password_hand_over().hand(std::weak_ptr(typed), [] { return run_modal_window(members::newp, windows::newp); });
    password = result == 0 ? std::string(typed->text()) : std::string();
    return result;
}

ErrorCode change_password() {
    if (run_user_login(UserLoginMode::CurrentUser) != 0)
        return 1;
    std::string password;
    if (const int result = run_new_password_form(password); result != 0)
        return result;
    const RecordId user = session().user_id;
    // Locked after both windows are done, so the user's record is not held while somebody types,
    // and released when the function returns.
    db::RecordLock lock("TBPU"_cc, user);
    if (lock.status().failed()) {
        (void)show_message_by_code(msg::record_locked);
        return msg::record_locked;
    }
    const ErrorCode changed = set_password(user, password);
    // The outcome is kept in a variable first, so the string is wiped after a successful change
    // and after a failed one.
    explicit_bzero(password.data(), password.size());
    return changed;
}

void add_login_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(75, "user_login_proc", user_login_proc);
    procedures.add_window_proc(76, "new_password_proc", new_password_proc);
}
