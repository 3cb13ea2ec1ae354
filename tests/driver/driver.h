// Runs the program without a display and uses it as a person would. Texts are UTF-8.
//
// The program runs on a stack of its own in the test's thread. Every action returns when the program waits for input
// again, however deep in modal loops that is; time stands still but for advance(). Between actions a test may call the
// framework directly, and must use call() only for what may wait. Whatever goes wrong throws a DriverFailure, which
// fails the test and names a screenshot.
#pragma once

#include "framework/ui/shell/shell.h"
#include "framework/ui/windows/windows.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct DriverFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct AlertState {
    std::string text;
    std::vector<std::string> buttons;
    std::string default_button;
};

struct MenuItemState {
    std::string text; ///< without mnemonic and shortcut
    bool enabled = false;
    bool checked = false;
};

/// A main procedure with no menus that prepares the toolbox, the window list and the timers, and agrees to quit.
int bare_main_proc(MainSelector selector, ShellGlobals& shell);

class Driver {
public:
    /// Starts the program and lets it run until it first waits. One at a time.
    explicit Driver(MainProc main = bare_main_proc, std::vector<std::string> arguments = {});
    /// Unwinds the program from wherever it waits. What check_for_surprises() finds fails the test.
    ~Driver();

    /// Fails on an error report, and on an alert or a failing exit that nobody has looked at.
    void check_for_surprises();

    /// Runs `work` in the program's innermost wait. It may itself wait; then it must not capture what dies before it.
    /// What `work` registers joins the program's frozen registry.
    void call(std::function<void()> work);
    /// Runs `work` as call() does, and fails with what it answers unless that is empty: a check made inside the
    /// program.
    void call_checked(const std::function<std::string()>& work);
    /// Lets the program handle what direct calls have left pending, such as updates.
    void settle();
    /// The next action returns early, at the program's `count`th SHFlushEvents, so that a long operation can be
    /// looked at or cancelled. The action after it lets the operation go on.
    void pause_at_flush(int count);
    /// From now on an action that keeps the program busy longer than `after` by the clock on the wall returns early,
    /// at a SHFlushEvents while `when` holds, as pause_at_flush() makes it return: so that a long operation can be
    /// cancelled before the step's watchdog gives up on it. Zero: never.
    void pause_long_runs(std::chrono::milliseconds after, std::function<bool()> when);
    /// Whether the last action returned early, with the program in the middle of an operation.
    bool is_paused() const;
    /// None while the program runs.
    std::optional<int> exit_code() const;

    /// Holds these keys during every action from now on.
    void hold(ModifierKeys keys);

    void type(std::string_view text);
    /// As a dead key or an input method delivers it.
    void compose(std::string_view text);
    /// "Tab", "Return", "Enter" (keypad), "Escape", "Backspace", "Delete", "Home", "End", "PageUp", "PageDown", "Left",
    /// "Right", "Up", "Down", "Space", "F6" or a character, after any of "Ctrl+", "Shift+" and "Alt+".
    void key(std::string_view name);

    // Points are in the window's client coordinates. A click makes an inactive window active, as a real one does.
    void click(WindowId window, Point where);
    void double_click(WindowId window, Point where);
    void drag(WindowId window, Point from, Point to);
    void mouse_down(WindowId window, Point where);
    void mouse_move(WindowId window, Point where);
    void mouse_up(WindowId window, Point where);
    /// Positive is towards the user.
    void wheel(WindowId window, Point where, int notches);

    /// The close box of a window, or of WindowId::Frame.
    void close(WindowId window);
    /// Drags the corner until the client area has that size.
    void resize(WindowId window, int width, int height);
    /// Clicks its title bar.
    void activate(WindowId window);

    /// Fails when the command is absent or disabled.
    void menu(FourCharCode command);
    /// By captions, from the bar down. A final "..." may be left out.
    void menu(const std::vector<std::string>& path);
    /// None for a menu or item that is not shown.
    std::optional<MenuItemState> menu_state(FourCharCode code) const;
    std::optional<MenuItemState> menu_state(const std::vector<std::string>& path) const;

    /// Opens a menu of the bar and leaves it open, as a click on its title does; choose_popup() or a key goes on.
    void open_menu(std::string_view title);
    /// The entries of the open pop-up menu; none when none is open.
    std::vector<MenuItemState> popup_entries() const;
    /// Whether a menu or a pop-up is open, even one whose only entries are separators.
    bool menu_open() const;
    void choose_popup(std::string_view text);

    /// While an alert is open every action fails but answer(), call(), advance() and, once it has been read, key().
    /// The program's own message and error boxes (windows of class ALRT and SYER) count as alerts.
    std::optional<AlertState> alert() const;
    void answer(std::string_view button);

    /// The title of the open file dialog.
    std::optional<std::string> file_dialog() const;
    /// Types a name or a path into it and confirms.
    void choose_file(std::string_view path);
    void cancel_file_dialog();

    /// Moves the ticks and the clock on in one step, then gives the program one tick.
    void advance(std::chrono::milliseconds time);
    void set_clock(int year, int month, int day, int hour = 9, int minute = 0, int second = 0);

    /// The visible windows, topmost first.
    std::vector<WindowId> windows() const;
    std::vector<std::string> titles() const;
    std::string title(WindowId window) const;
    /// By title or class code. Fails when there is none.
    WindowId window(std::string_view name) const;
    std::optional<WindowId> find_window(std::string_view name) const;
    /// Fails when there is none.
    WindowId active_window() const;

    /// The texts that show in an area of the window (all of it by default), in reading order.
    std::vector<std::string> texts(WindowId window, std::optional<Rect> area = {}) const;
    Color pixel(WindowId window, Point where) const;
    /// A PNG of a window, or of the frame with all that is open over it.
    void screenshot(const std::string& path, WindowId window = WindowId::Frame) const;

    /// How many since the last call.
    int take_beeps();
    std::string clipboard() const;
    void set_clipboard(std::string_view text);
    /// The command lines that the program would have started.
    const std::vector<std::vector<std::string>>& started_programs() const;

    /// For helpers built on the driver: throws the failure, with a screenshot.
    [[noreturn]] void fail(const std::string& reason) const;

private:
    class Session;

    void require_running() const;
    void require_frame_in_front() const;
    void require_within_reach(WindowId window) const;
    void require_file_dialog() const;
    void press(WindowId window, Point where, bool second);

    std::unique_ptr<Session> session_;
};
