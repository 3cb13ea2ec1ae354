/*
 * Shows how far a long operation has come, either in a window that first waits for the user to
 * agree or in a box that opens at once. Each object keeps its State on the heap and stores a
 * pointer to it in the dialog; the window procedures write button presses and keys there, and the
 * running code polls is_cancelled(). That pointer has to be set before input can count and cleared
 * before the State goes. Totals are scaled down by a divisor, so a position given to a bar is
 * divided by it first. While a database transaction is open, input is held back from other
 * windows.
 */
#include "app/shell/progress.h"

#include "app/shell/member_window.h"
#include "app/shell/status_window.h"
#include "database/transaction.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/windows.h"
#include "resources/shell/progress.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr int annulla = 1;
constexpr int continua = 2;
/// Events are let through every so many steps, which keeps long loops fast.
constexpr int steps_between_events = 16;

// Waiting turns to Running only through the start button, while Cancelled can follow either of the
// two.
enum class RunState { Waiting = 0, Running = 1, Cancelled = 2 };

} // namespace

// Members are destroyed from last to first, so the menus come back before the status window does.
// The dialog is closed earlier still, in the destructor's body.
struct ProgressWindow::State {
    std::optional<StatusWindowHidden> status_hidden;
    std::shared_ptr<DialogObject> dialog;
    std::optional<MenusDisabled> menus;
    int total = 1;
    int divisor = 1;
    int steps = 0;
    RunState run = RunState::Waiting;
    std::string second_message; ///< given before the window opened, shown while it asks to start
};

struct ProgressBox::State {
    std::optional<StatusWindowHidden> status_hidden;
    std::unique_ptr<MemberWindow> window; ///< of its own, beside another box that is open
    std::shared_ptr<DialogObject> dialog;
    std::optional<MenusDisabled> menus;
    int divisor = 1;
    bool cancellable = false;
    bool cancelled = false;
};

namespace {

// Sharing ownership keeps the dialog object alive after its window has closed, so that its closed
// flag can still be read. Null means that the member did not open or has no dialog.
std::shared_ptr<DialogObject> open_member_window(int member, int window) {
    if (SHMemberSend(member, MemberMessage::Open, OpenFlags::ByNumber, window) < 0)
        return nullptr;
    DialogObject* dialog = SHMemberDialog(member);
    return dialog ? dialog->shared_from_this() : nullptr;
}

/// While a transaction is open only the progress window takes input, and the rest of the screen is painted: nobody's
/// work may join the procedure and be rolled back with it.
void let_events_through(const std::shared_ptr<DialogObject>& dialog) {
    if (!dialog || !db::is_in_transaction())
        return SHFlushEvents();
    // Buttons pressed in this window are handled here, so cancelling still works during a
    // transaction.
    SHFlushWindowEvents(dialog->window);
    SHFlushEvents(EventKinds::Paint);
}

// A dialog that has closed already is only let go. Since the pointer ends up null, a second call
// does nothing.
void close(std::shared_ptr<DialogObject>& dialog) {
    if (dialog && !dialog->closed)
        WMCloseDialog(*dialog);
    dialog.reset();
}

// A total of 100000 has the divisor 100000 / 32000 + 1 = 4, which gives the bar 25000 positions.
// The bar starts again from 0 whenever the total changes.
void set_bar(DialogObject& dialog, int total, int divisor) {
    Item(dialog, "INDI"_cc).set(std::max(total, 0) / divisor);
    Item(dialog, "INDI"_cc).select(0);
}

ErrorCode progress_window_proc(const DialogEvent& event) {
    // The window knows the progress that started it last.
    ProgressWindow::State* progress = event.dialog.state<ProgressWindow::State*>();
    if (!progress)
        return ok;
    // Changing the state is what ends the wait in start(). Disabling the button shows that the
    // choice has been made.
    if (event.pressed("butt"_cc, continua) && progress->run == RunState::Waiting) {
        progress->run = RunState::Running;
        Item(event.dialog, "butt"_cc).enable_button(continua, false);
    }
    // This only sets the state. The operation itself stops when its own loop asks is_cancelled().
    if (event.pressed("butt"_cc, annulla))
        progress->run = RunState::Cancelled;
    return ok;
}

ErrorCode progress_box_proc(const DialogEvent& event) {
    // Each box knows its own window: a second box may be open beside the shared one.
    ProgressBox::State* box = event.dialog.state<ProgressBox::State*>();
    if (box && box->cancellable && event.operation == WKey) {
        const std::int32_t key = event.b.integer();
        // Esc cancels, and so does W held with Control. The box stays open until its owner
        // destroys it.
        if (key_character(key) == '\x1b' || (key_character(key) == 'w' && has(key_modifiers(key), Modifiers::Control)))
            box->cancelled = true;
    }
    return ok;
}

} // namespace

ProgressWindow::ProgressWindow() : state_(std::make_unique<State>()) {}

namespace {

/// The window no longer reaches a progress that is gone, unless another has started it since.
void forget_progress(DialogObject* dialog, const ProgressWindow::State& progress) {
    // The comparison matters when two progresses share the dialog: the one that ends first must
    // not cut off the one that started later.
    if (dialog && dialog->state<ProgressWindow::State*>() == &progress)
        dialog->state<ProgressWindow::State*>() = nullptr;
}

} // namespace

ProgressWindow::~ProgressWindow() {
    forget_progress(state_->dialog.get(), *state_);
    close(state_->dialog);
}

bool ProgressWindow::start(std::string_view message, int total) {
    State& state = *state_;
    // Started again while open, it keeps what it holds.
    if (!state.status_hidden)
        state.status_hidden.emplace();
    if (!state.menus)
        state.menus.emplace();
    state.dialog = open_member_window(members::elbw, windows::elbw);
    if (!state.dialog) {
        // When nothing opened, the menus and the status window are given back at once instead of
        // when the object dies.
        state.menus.reset();
        state.status_hidden.reset();
        return false;
    }
    // Without this pointer the window procedure ignores both buttons, and the wait below could end
    // only by the window closing.
    state.dialog->state<ProgressWindow::State*>() = &state;
    state.run = RunState::Waiting;
    // The setters reach the window only when the dialog is set, so they come after the opening and
    // before the user is asked.
    set_total(total);
    set_message(message);
    set_second_message(state.second_message);
    // Closing the window also ends the wait. The state is then still Waiting, and the test below
    // treats that like a refusal.
    SHDispatchUntil([&] { return state.run != RunState::Waiting || state.dialog->closed; });
    if (state.run != RunState::Running) {
        forget_progress(state.dialog.get(), state);
        close(state.dialog);
        state.menus.reset();
        state.status_hidden.reset();
        return false;
    }
    Item(*state.dialog, "INDI"_cc).show();
    return true;
}

void ProgressWindow::step(int n) {
    State& state = *state_;
    if (state.dialog)
        Item(*state.dialog, "INDI"_cc).select(n / state.divisor);
    // Calls are counted here, not the value of n, so a caller that advances by 100 still lets
    // events through on its 16th call.
    if (++state.steps % steps_between_events == 0)
        let_events_through(state.dialog);
    SHRunTimerTasksNow();
}

void ProgressWindow::finish(int n) {
    const State& state = *state_;
    // From 20 of 100 the stride is (100 - 20) / 4 = 20 and the bar moves to 40, 60, 80 and 100.
    // From 97 the stride would be 0, so it is raised to 1, or the loop would never end. A position
    // at or past the end moves nothing.
    const int end = state.total / state.divisor;
    int position = n / state.divisor;
    const int stride = std::max((end - position) / 4, 1);
    while (position < end && state.dialog) {
        position = std::min(position + stride, end);
        Item(*state.dialog, "INDI"_cc).select(position);
        let_events_through(state.dialog);
    }
}

void ProgressWindow::set_total(int total) {
    State& state = *state_;
    state.total = std::max(total, 1);
    state.divisor = progress_divisor(state.total);
    if (state.dialog)
        set_bar(*state.dialog, state.total, state.divisor);
}

void ProgressWindow::set_message(std::string_view text) {
    if (state_->dialog)
        Item(*state_->dialog, "MESS"_cc).set(text.substr(0, 63));
}

void ProgressWindow::set_second_message(std::string_view text) {
    // Kept even without a dialog, because start() passes it on once the window is open.
    state_->second_message = text.substr(0, 63);
    if (state_->dialog)
        Item(*state_->dialog, "MES2"_cc).set(text.substr(0, 63));
}

void ProgressWindow::set_code_text(std::string_view text) {
    if (state_->dialog)
        Item(*state_->dialog, "CODE"_cc).set(text.substr(0, 31));
}

bool ProgressWindow::is_cancelled() const { return state_->run == RunState::Cancelled; }

ProgressBox::ProgressBox(std::string_view text, int total, Cancel cancel, Opening opening)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.cancellable = cancel == Cancel::ByEscape;
    state.status_hidden.emplace();
    state.window = std::make_unique<MemberWindow>(members::prbx, windows::prbx);
    // If no dialog opened, the box still works as an object: its setters and step() do nothing and
    // is_cancelled() stays false.
    if (DialogObject* opened = state.window->dialog())
        state.dialog = opened->shared_from_this();
    state.menus.emplace();
    // Set before events are let through below, so that a key pressed early already finds its box.
    if (state.dialog)
        state.dialog->state<ProgressBox::State*>() = &state;
    set_total(total);
    set_text(text);
    SHFlushEvents(opening == Opening::InputOnly ? EventKinds::Mouse | EventKinds::Keyboard : EventKinds::All);
}

ProgressBox::~ProgressBox() {
    // The State dies with this object, while the dialog may have other owners, so the pointer is
    // cleared before the close.
    if (state_->dialog && !state_->dialog->closed)
        state_->dialog->state<ProgressBox::State*>() = nullptr;
    close(state_->dialog);
}

void ProgressBox::step(int n) {
    if (state_->dialog)
        Item(*state_->dialog, "INDI"_cc).select(n / state_->divisor);
}

void ProgressBox::set_total(int total) {
    // A negative total counts as 0. The divisor is at least 1, so step() can never divide by zero.
    state_->divisor = progress_divisor(std::max(total, 0));
    if (state_->dialog)
        set_bar(*state_->dialog, total, state_->divisor);
}

void ProgressBox::set_text(std::string_view text) {
    if (state_->dialog)
        Item(*state_->dialog, "MESS"_cc).set(text);
}

bool ProgressBox::is_cancelled() const { return state_->cancelled; }

void hold_input_during_transactions() {
    SHSetInputFilter({.holds = [] { return db::is_in_transaction(); },
                      .lets_through =
                          [](WindowId window) {
                              // A window without data is refused, so input during a transaction
                              // needs one of the class codes listed below.
                              const std::optional<WindowData> data = WMGetWindowData(window);
                              if (!data)
                                  return false;
                              const FourCharCode kind = data->class_code;
                              return kind == "ELBW"_cc || kind == "PRBX"_cc || kind == "ALRT"_cc || kind == "SYER"_cc;
                          }});
}

void add_progress_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(79, "progress_window_proc", progress_window_proc);
    procedures.add_window_proc(80, "progress_box_proc", progress_box_proc);
}
