/*
 * Turns a test's actions into toolkit events and lets the program run on them until it waits
 * again. An action first checks that the program can take it, then sends its events with the
 * modifiers held in the session, and mostly ends in settle(), which runs the session. Queries read
 * windows, menus and surfaces directly without running the program. Toolkit alerts and the
 * program's own boxes are merged by any_alert(), on which the checks, alert() and answer() rely.
 * Flags in the session remember whether an alert or exit code has been looked at, and so decide
 * what counts as a surprise.
 */
#include "tests/driver/driver.h"

#include "framework/platform/menus.h"
#include "framework/platform/windows.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item_kind.h"
#include "framework/ui/graphics/port.h"
#include "framework/ui/graphics/toolbox.h"
#include "tests/driver/session.h"
#include "tests/driver/toolkit.h"

#include <gtest/gtest.h>

#include <utility>

using toolkit::MenuAction;
using toolkit::Mouse;

namespace {

// In client coordinates, whose origin lies below the title bar: the negative y is a point 8 above
// the client area.
constexpr Point on_title_bar{8, -8};

/// The program's own message and error boxes: their class, a text MESG and the buttons that show.
std::shared_ptr<DialogObject> box_dialog(WindowId window) {
    // WindowId::None is sorted out first, so the lookup runs on a real id only. A result other
    // than null has a MESG item, which lets any_alert() dereference it unchecked, and shares
    // ownership, so the dialog object outlives its use by the caller.
    const std::optional<WindowData> data = window != WindowId::None ? WMGetWindowData(window) : std::nullopt;
    if (!data || (data->class_code != "ALRT"_cc && data->class_code != "SYER"_cc) || !WMIsWindowVisible(window))
        return nullptr;
    DialogObject* dialog = data->user_value.get_if<DialogObject>();
    if (!dialog || dialog->closed || !dialog->find("MESG"_cc))
        return nullptr;
    return dialog->shared_from_this();
}

/// The active box, or else the topmost: a box shown while the program is in the background is not active.
std::shared_ptr<DialogObject> own_alert_dialog() {
    if (std::shared_ptr<DialogObject> active = box_dialog(WMGetActiveWindow()))
        return active;
    for (const WindowId window : WMGetWindows())
        if (std::shared_ptr<DialogObject> box = box_dialog(window))
            return box;
    return nullptr;
}

// An item shows only if it and each of its ancestors are not hidden: a button that is itself
// visible in a hidden group does not count. The climb ends at an item whose parent is not found.
bool shows(DialogObject& dialog, const DialogItem& item) {
    const DialogItem* parent = dialog.find(item.parent);
    return !item.is_hidden() && (!parent || shows(dialog, *parent));
}

/// Each shown button of the box with its item.
std::vector<std::pair<const DialogItem*, ItemPart>> own_alert_buttons(DialogObject& dialog) {
    // The parts are copies, but the item pointers lead into dialog.items, so the result may be
    // used only while the dialog lives and its items stay as they are.
    std::vector<std::pair<const DialogItem*, ItemPart>> buttons;
    for (const DialogItem& item : dialog.items)
        if (item.def.kind == ItemKindNumber::Buttons && shows(dialog, item))
            for (const ItemPart& part : item.kind->read().parts)
                buttons.emplace_back(&item, part);
    return buttons;
}

std::string own_caption(const ItemPart& part) { return to_utf8(part.caption); }

/// An alert of the toolkit, or one of the program's own boxes, whichever is in front.
std::optional<toolkit::Alert> any_alert() {
    if (std::optional<toolkit::Alert> open = toolkit::alert())
        return open;
    const std::shared_ptr<DialogObject> dialog = own_alert_dialog();
    if (!dialog)
        return std::nullopt;
    std::string text = to_utf8(dialog->find("MESG"_cc)->kind->read().text);
    // Only the text and the buttons are filled in for the program's own boxes; their default
    // button stays empty.
    toolkit::Alert state{std::move(text), {}, {}};
    for (const auto& [item, part] : own_alert_buttons(*dialog))
        state.buttons.push_back(own_caption(part));
    return state;
}

/// False when the alert has no such button.
bool press_any_alert_button(std::string_view wanted, ModifierKeys held) {
    // The same precedence as in any_alert(), so that the button pressed belongs to the alert that
    // was reported. The held modifiers reach the program's own boxes only.
    if (toolkit::alert())
        return toolkit::press_alert_button(wanted);
    const std::shared_ptr<DialogObject> dialog = own_alert_dialog();
    if (!dialog)
        return false;
    for (const auto& [item, part] : own_alert_buttons(*dialog)) {
        if (own_caption(part) != wanted)
            continue;
        // A part's rectangle is relative to its item, so it is converted to window coordinates
        // before its centre is taken as the point to click.
        const Point where = WMItemRectToWindow(*dialog, item->number, part.rect).center();
        toolkit::send_mouse(dialog->window, Mouse::Press, where, held);
        toolkit::send_mouse(dialog->window, Mouse::Release, where, held);
        return true;
    }
    return false;
}

// Quotes each text and separates them by spaces, for failure messages: Yes and No become "Yes"
// "No".
std::string quoted_list(const std::vector<std::string>& texts) {
    std::string list;
    for (const std::string& text : texts)
        list += (list.empty() ? "\"" : " \"") + text + '"';
    return list;
}

// Answers a copy of the first match, because callers pass a temporary list that is gone when their
// statement ends.
template <class Predicate>
std::optional<MenuAction> find_action(const std::vector<MenuAction>& actions, Predicate matches) {
    const auto found = std::ranges::find_if(actions, matches);
    return found != actions.end() ? std::optional(*found) : std::nullopt;
}

// Looks the code up in the menu bar, then finds the toolkit's entry for it by command number.
// Without a menu bar, or with a code that is not in it, there is no action.
std::optional<MenuAction> menu_action(FourCharCode code) {
    const MenuBar* const bar = shell_globals().menu_bar.get();
    const MenuLocation place = bar ? MNFindItem(*bar, code) : MenuLocation();
    if (!place.menu)
        return std::nullopt;
    // Menus and items share one number range in the toolkit's entries: a menu has its number
    // negated, an item has its own. An item that opens submenu 130 becomes -130, while item 5
    // without a submenu stays 5.
    const int menu = place.item ? place.item->sub_menu : place.menu->number;
    const int command = menu != 0 ? -menu : place.item->number;
    return find_action(toolkit::menu_bar_actions(), [&](const MenuAction& entry) { return entry.command == command; });
}

// The path must match in full length, so {"File"} finds the menu itself and none of its items. On
// each level the given caption may lack the final "...": "Open" finds "Open...", but "Open..."
// does not find "Open".
std::optional<MenuAction> menu_action(const std::vector<std::string>& path) {
    const auto same = [](const std::string& shown, const std::string& given) {
        return shown == given || shown == given + "...";
    };
    return find_action(toolkit::menu_bar_actions(),
                       [&](const MenuAction& entry) { return std::ranges::equal(entry.path, path, same); });
}

MenuItemState state_of(const MenuAction& action) { return {action.path.back(), action.enabled, action.checked}; }

std::optional<MenuItemState> state_of(const std::optional<MenuAction>& action) {
    return action ? std::optional(state_of(*action)) : std::nullopt;
}

// An entry that only opens a submenu is refused like a missing one, since it has no command to
// carry out. The lines after each check rely on the failure throwing.
void choose_command(const std::optional<MenuAction>& action, const std::string& name) {
    if (!action || action->is_menu)
        fail_with_screenshot("the menus have no command " + name);
    if (!action->enabled)
        fail_with_screenshot("the command " + name + " is disabled");
    toolkit::choose_from_menu_bar(action->command);
}

// The leading one bits of the first byte give the length of a UTF-8 character: 0x41 has none and
// counts as 1, 0xC3 has two, 0xE2 has three. The minimum of 1 also guarantees that type() moves on
// with every step.
std::size_t utf8_length(char lead) { return std::max(1, std::countl_one(static_cast<std::uint8_t>(lead))); }

const Surface& surface_of(WindowId window) {
    const Port* const port = find_port(window);
    if (!port)
        fail_with_screenshot("the window has closed");
    return port->surface();
}

} // namespace

int bare_main_proc(MainSelector selector, ShellGlobals& shell) {
    switch (selector) {
        case MainSelector::Name: shell.application_name = "moxal"; break;
        case MainSelector::Initialise:
            WMInitWindowList();
            GXInitToolbox(ToolboxParts::All);
            SHTimerQueuesInit();
            // The start of the timers decides the answer: 1 when it succeeds, 0 when it fails.
            // Selectors not handled here answer 1, which is how a request to quit is agreed to.
            return SHTimersStart().succeeded();
        case MainSelector::MenuCommand: MNDoMenuCommand(*shell.menu_bar, shell.menu_command); break;
        default: break;
    }
    return 1;
}

// If the first run throws, the language does not call ~Driver(); the session is then cleaned up by
// its own destructor through session_.
Driver::Driver(MainProc main, std::vector<std::string> arguments)
    : session_(std::make_unique<Session>(std::move(main), std::move(arguments))) {
    session_->run();
}

Driver::~Driver() {
    // A destructor must not let an exception out, so a failure is recorded with the test framework
    // instead. While another exception is already unwinding the test, the check is skipped, so
    // that it does not add a second report to the first cause.
    try {
        if (std::uncaught_exceptions() == 0)
            check_for_surprises();
    } catch (const DriverFailure& failure) {
        ADD_FAILURE() << failure.what();
    }
}

void Driver::check_for_surprises() {
    session_->throw_failure();
    // Setting the flag while testing it makes each surprise fail once: a second check, such as the
    // destructor's, stays quiet about the same alert. The exit code below works alike, and a
    // program that still runs counts as code 0.
    if (const auto open = any_alert(); open && !std::exchange(session_->alert_read, true))
        fail("unexpected alert: " + open->text);
    if (session_->exit_code.value_or(0) != 0 && !std::exchange(session_->exit_code_read, true))
        fail("the program has ended with code " + std::to_string(*session_->exit_code));
}

void Driver::fail(const std::string& reason) const { fail_with_screenshot(reason); }

void Driver::require_running() const {
    if (session_->exit_code)
        fail("the program has ended with code " + std::to_string(*session_->exit_code));
}

// Checks for whatever would take the input instead of the frame. A program that has ended is
// reported first, then an alert, a file dialog and an open menu, so that the message names the
// obstacle and not a later symptom.
void Driver::require_frame_in_front() const {
    require_running();
    if (const auto open = any_alert())
        fail("unexpected alert: " + open->text);
    if (const auto title = toolkit::file_dialog())
        fail("unexpected file dialog: " + *title);
    if (platform::menu_is_open())
        fail("a menu is open");
}

void Driver::require_within_reach(WindowId window) const {
    require_frame_in_front();
    // The frame is exempt from the visibility check, which is made for the program's other
    // windows.
    if (window != WindowId::Frame && !WMIsWindowVisible(window))
        fail("the window is hidden or has closed");
}

void Driver::call(std::function<void()> work) {
    require_running();
    // What the test itself registers in the started program is its own affair; the program's registrations after its
    // start still fail.
    session_->run([work = std::move(work)] { program_registry().amend(work); });
}

// The answer comes back through a reference to a local string, so `work` has to finish before
// call() returns. The failure is thrown here, on the test's side, and not from within the program.
void Driver::call_checked(const std::function<std::string()>& work) {
    std::string failure;
    call([&] { failure = work(); });
    if (!failure.empty())
        fail(failure);
}

void Driver::settle() { session_->run(); }
void Driver::pause_at_flush(int count) { session_->flushes_to_pause = count; }

void Driver::pause_long_runs(std::chrono::milliseconds after, std::function<bool()> when) {
    session_->long_run = after;
    session_->pauses_long_run = std::move(when);
}

bool Driver::is_paused() const { return session_->is_paused(); }

std::optional<int> Driver::exit_code() const {
    // Asking for a code marks it as looked at, so a test that expects a failing exit must call
    // this before the driver is destroyed. While the program runs, the mark is cleared.
    session_->exit_code_read = session_->exit_code.has_value();
    return session_->exit_code;
}

void Driver::hold(ModifierKeys keys) {
    require_running();
    // The keys are kept for later mouse and key events as well as announced now. The program is
    // not run here, so it handles the change during the next action.
    session_->held = keys;
    toolkit::send_modifiers(keys);
}

void Driver::type(std::string_view text) {
    while (!text.empty()) {
        const std::string_view character = text.substr(0, utf8_length(text.front()));
        text.remove_prefix(character.size());
        // Checked before each character, because the one before may have opened an alert or ended
        // the program; the rest of the text must not go there.
        require_frame_in_front();
        toolkit::send_character(character, session_->held);
        settle();
    }
}

void Driver::compose(std::string_view text) {
    require_frame_in_front();
    toolkit::send_composed(text);
    settle();
}

void Driver::key(std::string_view name) {
    require_running();
    // Unlike most actions, a key may go to an open alert, a file dialog or a menu. For an alert it
    // uses up the mark that alert() has set: one reading allows one key, and the next key needs
    // another reading if an alert is still open.
    if (const auto open = any_alert(); open && !std::exchange(session_->alert_read, false))
        fail("unexpected alert: " + open->text);
    if (!toolkit::send_key(name, session_->held))
        fail("there is no key " + std::string(name));
    // The name may bring modifiers of its own, such as "Ctrl+"; this puts back the state that
    // hold() has set.
    toolkit::send_modifiers(session_->held);
    settle();
}

// Shared by single and double clicks; `second` marks the press that completes a double click. The
// point must lie in the client area, so that a wrong coordinate fails here instead of hitting
// nothing.
void Driver::press(WindowId window, Point where, bool second) {
    require_within_reach(window);
    if (!WMGetClientRect(window).contains(where))
        fail(TXFormat("the point %d, %d is outside the window", where.x, where.y));
    toolkit::send_mouse(window, second ? Mouse::SecondPress : Mouse::Press, where, session_->held);
    // A paused operation would run to its end before the release.
    if (!session_->is_paused())
        settle();
}

void Driver::mouse_down(WindowId window, Point where) { press(window, where, false); }

// There is no check of the point or of the window's reach, since a drag may leave the window while
// the button is down.
void Driver::mouse_move(WindowId window, Point where) {
    require_running();
    toolkit::send_mouse(window, Mouse::Move, where, session_->held);
    settle();
}

void Driver::mouse_up(WindowId window, Point where) {
    // The press alone may have ended the program, and then the release has nowhere to go.
    // Returning quietly lets click() finish, and the exit code remains for the test to look at.
    if (session_->exit_code)
        return;
    toolkit::send_mouse(window, Mouse::Release, where, session_->held);
    settle();
}

void Driver::click(WindowId window, Point where) {
    mouse_down(window, where);
    mouse_up(window, where);
}

// Sends press, release, second press and release, with the program run in between, so it handles
// the first click in full before the second press arrives. If that click hides the window, the
// second press fails.
void Driver::double_click(WindowId window, Point where) {
    click(window, where);
    press(window, where, true);
    mouse_up(window, where);
}

void Driver::drag(WindowId window, Point from, Point to) {
    mouse_down(window, from);
    mouse_move(window, to);
    mouse_up(window, to);
}

void Driver::wheel(WindowId window, Point where, int notches) {
    require_within_reach(window);
    toolkit::send_wheel(window, where, notches, session_->held);
    settle();
}

void Driver::close(WindowId window) {
    require_within_reach(window);
    toolkit::close(window);
    settle();
}

void Driver::resize(WindowId window, int width, int height) {
    require_within_reach(window);
    if (!has(WMGetWindowFlags(window), WindowFlags::Resizable))
        fail("the window cannot be resized");
    // Client coordinates start at 0, 0, so the wanted size is also the new position of the bottom
    // right corner: for 640 by 480 the drag ends at 640, 480. All three events are sent before the
    // program runs.
    const Point corner{width, height};
    toolkit::send_mouse(window, Mouse::Press, WMGetClientRect(window).bottom_right(), session_->held, true);
    toolkit::send_mouse(window, Mouse::Move, corner, session_->held, true);
    toolkit::send_mouse(window, Mouse::Release, corner, session_->held, true);
    settle();
}

void Driver::activate(WindowId window) {
    require_within_reach(window);
    toolkit::send_mouse(window, Mouse::Press, on_title_bar, session_->held, true);
    toolkit::send_mouse(window, Mouse::Release, on_title_bar, session_->held, true);
    settle();
}

void Driver::menu(FourCharCode command) {
    require_frame_in_front();
    // The program gets a turn after the announcement and before the lookup, so that it can bring
    // its menus up to date. Searching earlier could find a command still disabled. menu_state()
    // leaves this out and reads the menus as they stand.
    toolkit::announce_bar_menu();
    settle();
    choose_command(menu_action(command), to_utf8(code_to_text(command)));
    settle();
}

void Driver::menu(const std::vector<std::string>& path) {
    require_frame_in_front();
    toolkit::announce_bar_menu();
    settle();
    choose_command(menu_action(path), quoted_list(path));
    settle();
}

std::optional<MenuItemState> Driver::menu_state(FourCharCode code) const { return state_of(menu_action(code)); }

std::optional<MenuItemState> Driver::menu_state(const std::vector<std::string>& path) const {
    return state_of(menu_action(path));
}

void Driver::open_menu(std::string_view title) {
    require_frame_in_front();
    // A path of one caption finds the menu itself, which must be enabled before the toolkit is
    // asked to open it.
    const std::optional<MenuItemState> menu = menu_state({std::string(title)});
    if (!menu || !menu->enabled || !toolkit::open_bar_menu(title))
        fail("the menu bar has no menu \"" + std::string(title) + "\" to open");
    settle();
}

bool Driver::menu_open() const { return platform::menu_is_open(); }

std::vector<MenuItemState> Driver::popup_entries() const {
    std::vector<MenuItemState> entries;
    for (const MenuAction& action : toolkit::pop_up_actions())
        entries.push_back(state_of(action));
    return entries;
}

void Driver::choose_popup(std::string_view text) {
    // Compares the last caption of an entry's path only, exactly and including a final "...".
    // Among equal captions the first one counts.
    const auto action =
        find_action(toolkit::pop_up_actions(), [text](const MenuAction& entry) { return entry.path.back() == text; });
    if (!action || !action->enabled)
        fail("no open menu offers \"" + std::string(text) + '"');
    toolkit::choose_from_pop_up(action->command);
    settle();
}

std::optional<AlertState> Driver::alert() const {
    const std::optional<toolkit::Alert> open = any_alert();
    // Reading is what makes an alert expected: it keeps check_for_surprises() quiet and permits
    // the next key(). With no alert open the mark is cleared, so an old reading does not cover a
    // later alert.
    session_->alert_read = open.has_value();
    return open ? std::optional(AlertState{open->text, open->buttons, open->default_button}) : std::nullopt;
}

void Driver::answer(std::string_view button) {
    const std::optional<toolkit::Alert> open = any_alert();
    if (!open)
        fail("no alert is open");
    if (!press_any_alert_button(button, session_->held))
        fail("the alert \"" + open->text + "\" has the buttons " + quoted_list(open->buttons));
    // Cleared before the program runs on, so that an alert which follows this answer counts as
    // unread.
    session_->alert_read = false;
    settle();
}

std::optional<std::string> Driver::file_dialog() const { return toolkit::file_dialog(); }

// When the dialog is missing, an obstacle such as an alert or an ended program is reported first,
// as the likelier cause.
void Driver::require_file_dialog() const {
    if (file_dialog())
        return;
    require_frame_in_front();
    fail("no file dialog is open");
}

void Driver::choose_file(std::string_view path) {
    require_file_dialog();
    toolkit::confirm_file_dialog(path);
    settle();
}

void Driver::cancel_file_dialog() {
    require_file_dialog();
    toolkit::cancel_file_dialog();
    settle();
}

void Driver::advance(std::chrono::milliseconds time) {
    session_->ticks.advance(time.count());
    settle();
}

void Driver::set_clock(int year, int month, int day, int hour, int minute, int second) {
    session_->set_clock({.year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second});
}

std::vector<WindowId> Driver::windows() const {
    std::vector<WindowId> ids = WMGetWindows();
    std::erase_if(ids, std::not_fn(WMIsWindowVisible));
    return ids;
}

std::vector<std::string> Driver::titles() const {
    std::vector<std::string> texts;
    for (const WindowId id : windows())
        texts.push_back(title(id));
    return texts;
}

std::string Driver::title(WindowId window) const { return to_utf8(WMGetTitle(window)); }

// Goes through the visible windows from the top and tests title and class code together, so a
// higher window with a matching class code wins over a lower one with that title.
std::optional<WindowId> Driver::find_window(std::string_view name) const {
    for (const WindowId id : windows())
        if (title(id) == name || to_utf8(code_to_text(WMGetWindowData(id)->class_code)) == name)
            return id;
    return std::nullopt;
}

WindowId Driver::window(std::string_view name) const {
    if (const std::optional<WindowId> id = find_window(name))
        return *id;
    // Reached only when nothing was found: an open alert or an ended program explains a missing
    // window better than the list of titles does.
    require_frame_in_front();
    fail("there is no window \"" + std::string(name) + "\"; open are: " + quoted_list(titles()));
}

WindowId Driver::active_window() const {
    if (WMGetActiveWindow() != WindowId::None)
        return WMGetActiveWindow();
    require_frame_in_front();
    fail("no window is active");
}

std::vector<std::string> Driver::texts(WindowId window, std::optional<Rect> area) const {
    const Surface& surface = surface_of(window);
    std::vector<std::string> shown;
    for (const DrawnText& drawn : surface.texts_in(area.value_or(surface.bounds())))
        shown.push_back(to_utf8(drawn.text));
    return shown;
}

Color Driver::pixel(WindowId window, Point where) const { return surface_of(window).pixel(where); }

void Driver::screenshot(const std::string& path, WindowId window) const {
    // Thrown directly, because fail() would try to take a screenshot itself.
    if (!toolkit::save_screenshot(path, window))
        throw DriverFailure("the screenshot " + path + " could not be taken");
}

int Driver::take_beeps() { return std::exchange(session_->beeps, 0); }
std::string Driver::clipboard() const { return toolkit::clipboard(); }
void Driver::set_clipboard(std::string_view text) { toolkit::set_clipboard(text); }
const std::vector<std::vector<std::string>>& Driver::started_programs() const { return session_->started_programs; }
