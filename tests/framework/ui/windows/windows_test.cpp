/*
 * Checks how windows open, take focus, receive input, draw and go away, mostly by comparing the
 * exact log of a Probe with the events expected. The driver plays the user, while direct WM, SH
 * and GX calls play the program, and some tests rest on that difference. A log covers everything
 * since it was last taken, so tests discard the opening events before the action they study.
 * Handlers set through on_event run inside the dispatch of an event, which lets the later tests
 * close windows, track the mouse or run a nested loop from there. Each Driver is declared before
 * its windows and so is destroyed after them.
 */
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/shell/idle_tasks.h"
#include "framework/ui/windows/simple_controls.h"
#include "framework/ui/windows/update.h"
#include "tests/framework/ui/windows/probe.h"
#include "tests/support/testing.h"

using namespace std::chrono_literals;

TEST(Windows, OpenActivateAndClose) {
    Driver driver;
    int last_window_calls = 0;
    WMInitWindowList([&] { ++last_window_calls; });
    Probe tools(driver, "Tools", ordinary_window | NewWindowFlags::Floating);
    Probe first(driver, "First");
    EXPECT_EQ(first.take_log(), (Log{"opened", "activate 1 1", "update", "activate 1 1"}));

    Probe second(driver, "Second");
    // The list runs from front to back: the floating window stays ahead of the others although it
    // was opened first.
    EXPECT_EQ(driver.titles(), (Log{"Tools", "Second", "First"}));
    driver.click(first.id, {5, 6});
    // The first entry dates from the opening of Second, which took the focus away. The click then
    // activates the window before the press itself is delivered.
    EXPECT_EQ(first.take_log(), (Log{"activate 0 0", "activate 0 1", "down 5 6", "up 5 6"}));

    // The comparison yields 1 for Close, which refuses it, so the window must still exist after
    // driver.close. Clearing the handler lets the next attempt through.
    first.on_event = [](WindowEvent event, Arg, Arg) { return event == WindowEvent::Close; };
    driver.close(first.id);
    EXPECT_TRUE(WMWindowExists(first.id));
    first.on_event = nullptr;
    // The earlier click made First active, so it is the one closed. Focus then passes to Second
    // and not to the floating window in front of it.
    driver.key("Ctrl+F4");
    EXPECT_EQ(driver.active_window(), second.id);
    EXPECT_EQ(last_window_calls, 0);

    driver.close(second.id);
    driver.close(tools.id);
    EXPECT_EQ(last_window_calls, 1);
}

TEST(Windows, KeysReachTheActiveWindow) {
    Driver driver;
    Probe other(driver, "Other");
    Probe window(driver, "Active");
    window.take_log();

    // Characters arrive as single Windows-1252 bytes: è is 232, € is 128. The composed e and
    // combining accent arrive as one key, é, 233.
    driver.type("è€@");
    driver.compose("e\u0301");
    EXPECT_EQ(window.take_log(), (Log{"key 232 0", "key 128 0", "key 64 0", "key 233 0"}));

    // The second number holds the modifiers, 1 for Shift and 2 for Ctrl. For a letter, Shift shows
    // only in the code, 97 against 65, and Ctrl with Alt counts as typing the character, so
    // neither is reported. Arrows are heard as keys, Home and Delete as edit keys.
    const std::pair<const char*, const char*> keys[] = {{"Ctrl+A", "key 97 2"},     {"Ctrl+Shift+A", "key 65 2"},
                                                        {"Shift+Tab", "key 9 1"},   {"Tab", "key 9 0"},
                                                        {"Ctrl+Tab", "key 9 2"},    {"Up", "key 30 0"},
                                                        {"Enter", "key 13 0"},      {"Ctrl+Alt+#", "key 35 0"},
                                                        {"Shift+Left", "key 28 1"}, {"Shift+Home", "edit key 1 1"},
                                                        {"Delete", "edit key 3 0"}};
    for (const auto& [name, heard] : keys) {
        driver.key(name);
        EXPECT_EQ(window.take_log(), Log{heard}) << name;
    }

    // This letter has no place in the one-byte character set, so the window hears nothing and the
    // user gets a beep.
    driver.type("Ж");
    EXPECT_EQ(window.take_log(), Log{});
    EXPECT_EQ(driver.take_beeps(), 1);
}

TEST(Windows, CtrlF6GoesRoundThemAll) {
    Driver driver;
    Probe a(driver, "A"), b(driver, "B"), c(driver, "C");
    std::string visited;
    // C is active at the start. Three steps forward visit B, A and then C again, and one step back
    // from C goes to A.
    for (const char* key : {"Ctrl+F6", "Ctrl+F6", "Ctrl+F6", "Ctrl+Shift+F6"}) {
        driver.key(key);
        visited += driver.title(driver.active_window());
    }
    EXPECT_EQ(visited, "BACA");
}

TEST(Windows, AModalWindowKeepsTheUserButNotTheProgram) {
    Driver driver;
    Probe other(driver, "Other", ordinary_window | NewWindowFlags::Resizable);
    Probe modal(driver, "Modal", ordinary_window | NewWindowFlags::Modal);
    other.take_log();

    // Six attempts follow, each refused with one beep: click, activation, resize, close, keyboard
    // switch and a click on the frame. None of them may reach the other window's log.
    driver.click(other.id, {5, 5});
    driver.activate(other.id);
    driver.resize(other.id, 500, 400);
    driver.close(other.id);
    driver.key("Ctrl+F6");
    driver.click(WindowId::Frame, {5, 5});
    EXPECT_EQ(driver.take_beeps(), 6);
    EXPECT_EQ(other.take_log(), Log{});
    EXPECT_EQ(driver.active_window(), modal.id);

    // The same change of window asked for by the program is granted, although the modal window is
    // still open.
    WMSelectWindow(other.id);
    EXPECT_EQ(driver.active_window(), other.id);
}

TEST(Windows, APopUpLeavesItsModalOwnerActive) {
    Driver driver;
    Probe owner(driver, "Owner", ordinary_window | NewWindowFlags::Modal);
    Probe list;
    // The pop-up is made by a different call from the one in Probe's constructor, so the probe
    // starts empty, lends its procedure, and the settling is done by hand.
    list.id = WMNewPopUpWindow(owner.id, {10, 180, 110, 280}, "DROP"_cc, list.procedure());
    driver.settle();
    owner.take_log();

    driver.click(list.id, {3, 90});
    driver.wheel(list.id, {3, 3}, -2);
    driver.key("Down");
    driver.click(owner.id, {1, 1});
    // The pop-up takes the mouse but logs no activation, and the Down key goes to its owner. The
    // click on the owner both dismisses the pop-up and is delivered to the owner as usual.
    EXPECT_EQ(list.take_log(), (Log{"opened", "update", "down 3 90", "up 3 90", "wheel -2", "dismiss"}));
    EXPECT_EQ(owner.take_log(), (Log{"key 31 0", "down 1 1", "up 1 1"}));
    EXPECT_EQ(driver.take_beeps(), 0);

    driver.close(owner.id);
    EXPECT_FALSE(WMWindowExists(list.id));
}

TEST(Windows, OneThatClosesItselfLivesUntilItsEventReturns) {
    Driver driver;
    // The count is moved into the window's procedure below, which becomes its only owner. The weak
    // pointer therefore expires exactly when that procedure is destroyed.
    auto state = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = state;
    WindowId port_after = WindowId::None;
    const auto procedure = [&port_after](const std::shared_ptr<int>& presses) {
        return [presses, &port_after](WindowId window, const WindowData&, WindowEvent event, Arg, Arg) {
            if (event == WindowEvent::MouseDown) {
                WMDisposeWindow(window);
                port_after = current_port().window();
                // This touches the procedure's own captures after the window has been disposed of,
                // so the procedure must stay alive until it returns.
                ++*presses;
            }
            return 0;
        };
    };
    const WindowId id = WMNewWindow({50, 50, 200, 200}, "", ordinary_window, {}, procedure(std::exchange(state, {})));
    const IdleTaskId task = SHIdleTaskAdd(id, "TIME"_cc, 60);

    driver.click(id, {5, 5});
    EXPECT_TRUE(watch.expired());
    // By the time WMDisposeWindow returns, the current port must have moved from the dying window
    // to the frame.
    EXPECT_EQ(port_after, WindowId::Frame);
    // The idle task belonged to the window and went with it, so there is nothing left to remove.
    EXPECT_EQ(SHIdleTaskRemove(task), ER_NOT_FOUND);
}

TEST(Windows, ADeferredDisposalWaitsForItsOwnEvent) {
    Driver driver;
    Probe window(driver, "", NewWindowFlags::Visible);
    bool released = false;
    window.on_event = [&](WindowEvent event, Arg, Arg) {
        released |= event == WindowEvent::MouseUp;
        if (event == WindowEvent::Key) {
            SHDeferWindowDisposal(window.id);
            // The Key handler stays in this nested loop until a mouse release is heard, so the
            // input below is handled while the handler is still running. The disposal asked for
            // above may happen only after the handler returns.
            SHDispatchUntil([&] { return released; });
        }
        return 0;
    };
    driver.type("x");
    driver.key("Ctrl+F4"); // it has no close box
    EXPECT_TRUE(WMWindowExists(window.id));
    driver.click(window.id, {5, 5});
    EXPECT_FALSE(WMWindowExists(window.id));
}

TEST(Windows, PlacesAndSizes) {
    Driver driver;
    const Rect desk = WMGetDeskRect(DeskFlags::ClientOnly);
    // New windows are placed in coordinates that include the menu's height, while positions in the
    // parent leave it out. A top of 100 is thus read back as 100 - menu_height.
    const int menu_height = WMGetDeskRect().bottom - desk.bottom;
    Probe window(driver, "", ordinary_window | NewWindowFlags::Resizable, {10, 100, 410, 400});
    EXPECT_EQ(WMGetClientRectInParent(window.id), Rect::at({10, 100 - menu_height}, {400, 300}));

    window.take_log();
    driver.resize(window.id, 500, 320);
    // KeepPosition makes the two zeros count for nothing, AddWidth takes 20 as an increase, from
    // 500 to 520, and the default coordinate leaves the height at 320. The log is read without
    // settling, so the second resize must be sent during the call.
    WMMoveWindow(window.id, 0, 0, 20, default_coordinate, MoveFlags::KeepPosition | MoveFlags::AddWidth);
    EXPECT_EQ(window.take_log(), (Log{"resize 500 320", "update", "resize 520 320"}));
    EXPECT_EQ(WMGetClientRectInParent(window.id).top_left(), (Point{10, 100 - menu_height}));

    // This rectangle lies far off the desk and is 4000 high. The window must be brought wholly
    // inside, keeping its width of 300.
    const Probe far(driver, "", ordinary_window, {5000, 5000, 5300, 9000});
    EXPECT_TRUE(desk.contains(WMGetClientRectInParent(far.id)));
    EXPECT_EQ(WMGetClientRect(far.id).width(), 300);

    WMSetTitleF(far.id, "%s%s", std::string(200, 'a'), std::string(200, 'b'));
    // The formatted title has 400 characters and is cut to 259.
    EXPECT_EQ(WMGetTitle(far.id).size(), 259u);
}

TEST(Windows, AnUpdateTouchesOnlyWhatIsInvalid) {
    constexpr Color red{255, 0, 0};
    Driver driver;
    Probe window(driver, "");
    // The colour is read before the handler that paints red is set, so it serves as the untouched
    // reference.
    const Color background = driver.pixel(window.id, {5, 5});
    Rect updated;
    window.on_event = [&](WindowEvent event, Arg, Arg) {
        if (event == WindowEvent::Update) {
            updated = WMGetUpdateRect(window.id);
            // The fill covers far more than the invalid part, so only clipping can keep the rest
            // of the window unpainted.
            GXFillRect(wide_rect, red);
        }
        return 0;
    };

    WMInvalRect(window.id, Rect{10, 10, 50, 30});
    // Validating from x = 30 onwards cuts the invalid area from 10..50 to 10..30 across. The right
    // edge is exclusive: pixel 29 turns red and pixel 30 keeps the background.
    WMInvalRect(window.id, Rect{30, 0, 60, 60}, InvalFlags::Validate);
    driver.settle();
    EXPECT_EQ(updated, (Rect{10, 10, 30, 30}));
    EXPECT_EQ(driver.pixel(window.id, {29, 29}), red);
    EXPECT_EQ(driver.pixel(window.id, {30, 29}), background);
}

TEST(Windows, TheMouseIsFollowedOutsideTheWindow) {
    Driver driver;
    Probe window(driver, "");
    window.take_log();
    // Positions stay relative to the window when the mouse leaves it, so they can be negative or
    // larger than its size.
    driver.drag(window.id, {5, 5}, {-20, 900});
    driver.double_click(window.id, {7, 8});
    EXPECT_EQ(window.take_log(),
              (Log{"down 5 5", "move -20 900", "up -20 900", "down 7 8", "up 7 8", "double 7 8", "up 7 8"}));

    Point last;
    window.on_event = [&](WindowEvent event, Arg, Arg) {
        // The handler keeps the press to itself and polls until tracking ends, so the last point
        // read must be where the drag finished.
        while (event == WindowEvent::MouseDown && WMTrackMouse())
            last = GXGetMouse();
        return 0;
    };
    driver.drag(window.id, {5, 5}, {40, 50});
    EXPECT_EQ(last, (Point{40, 50}));
}

TEST(ScrollBars, StepRepeatAndDragOverMillionsOfPositions) {
    Driver driver;
    Probe window(driver, "");
    // The closing 7 comes back as the first argument of the bar's Command events, which is how the
    // handler recognises them.
    auto bar = WMNewScrollBar(window.id, ControlFlags::Vertical, {284, 0, 300, 200}, true, true, 0, 0, 5'000'000, 7);
    std::vector<ControlAction> actions;
    window.on_event = [&](WindowEvent event, Arg a, Arg b) {
        if (event == WindowEvent::Command && a == 7) {
            actions.push_back(b.get<ControlEvent>().action);
            bar->set_position(b.get<ControlEvent>().position);
        }
        return 0;
    };

    // The press is on the arrow at the bottom end. Held for 500 ms it steps once at the press and
    // once by repeating, and the release adds EndScroll.
    driver.mouse_down(window.id, {290, 195});
    driver.advance(500ms);
    driver.mouse_up(window.id, {290, 195});
    driver.click(window.id, {290, 150});
    // The thumb's place is asked of the layout because the steps above have moved the position.
    // The drag ends at y = 600, far below the bar's end at 200, so the position must stop at the
    // maximum.
    driver.drag(window.id, bar->layout().part_rect(ScrollPart::Thumb).center(), {290, 600});
    using enum ControlAction;
    EXPECT_EQ(actions, (std::vector{LineDown, LineDown, EndScroll, PageDown, EndScroll, Thumb, EndScroll}));
    EXPECT_EQ(bar->position(), 5'000'000);

    // The handler destroys the bar while the bar is still reporting its own event. A further
    // Command would find the pointer empty, where reset does nothing.
    window.on_event = [&](WindowEvent event, Arg, Arg) {
        if (event == WindowEvent::Command)
            bar.reset();
        return 0;
    };
    driver.click(window.id, {290, 5});
    EXPECT_EQ(bar, nullptr);
}
