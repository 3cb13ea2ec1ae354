/*
 * Exercises the life of the shell from start to exit: documents, timers, idle tasks, queued
 * events, the clipboard, other programs and cursors. A driver plays the user and the clock. It
 * hands a piece of code to the shell with call() and gets control back while a dialog, a menu or a
 * paused loop inside it is still waiting. A recording main procedure shows which selectors the
 * shell sent, and probe windows log the events they got. The last two tests check that the driver
 * itself turns surprises and hangs into failures.
 */
#include "framework/platform/events.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "framework/runtime/traps.h"
#include "framework/ui/graphics/pictures.h"
#include "framework/ui/menus/popup_menu.h"
#include "framework/ui/shell/clipboard.h"
#include "framework/ui/shell/cursors.h"
#include "framework/ui/shell/idle_tasks.h"
#include "framework/ui/shell/system.h"
#include "framework/ui/windows/alerts.h"
#include "framework/ui/windows/file_dialogs.h"
#include "framework/ui/windows/update.h"
#include "tests/framework/ui/windows/probe.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

/// A main procedure that writes down its selectors and may answer some itself.
struct Application {
    // Holds everything but the idle selector, which comes too often to be listed and is counted
    // below.
    std::vector<int> selectors;
    int idle_steps = 0;
    // The answer to a request to quit: 1 agrees and 0 refuses.
    std::function<int()> on_quit = [] { return 1; };

    // The procedure keeps a pointer to this object, so each test declares its Application before
    // the Driver that calls it.
    MainProc main() {
        return [this](MainSelector selector, ShellGlobals& shell) {
            if (selector == MainSelector::Idle)
                ++idle_steps;
            else
                selectors.push_back(to_underlying(selector));
            return selector == MainSelector::Quit ? on_quit() : bare_main_proc(selector, shell);
        };
    }
};

} // namespace

TEST(Shell, StartsOpensDocumentsAndQuitsOnce) {
    write_file(sandbox_path("miei dati/azienda.moxl"), "");
    Application application;
    Driver driver(application.main(), {"miei dati/azienda.moxl", "assente"});
    // The 10 comes only when documents were given at the start; the other tests see 3, 1 and 9.
    EXPECT_THAT(application.selectors, ElementsAre(3, 1, 9, 10));

    DocumentList documents = SHTakeDocumentList();
    // One missing file makes the check report an error, but both entries stay in the list, and the
    // flags tell which one failed. Entries count from 1.
    EXPECT_EQ(SHCheckDocuments(documents), ER_FILE_NOT_FOUND);
    EXPECT_EQ(SHDocListEntry(documents, 1)->flags, ShellDocumentFlags::File);
    EXPECT_TRUE(FASpecToPath(SHDocListEntry(documents, 1)->spec).ends_with("\\miei dati\\azienda.moxl"));
    EXPECT_EQ(SHDocListEntry(documents, 2)->flags, ShellDocumentFlags::CheckFailed);

    application.on_quit = [] { return 0; };
    driver.close(WindowId::Frame);
    EXPECT_EQ(driver.exit_code(), std::nullopt);
    application.on_quit = [] {
        // Asking to quit while answering that very question must not ask again, so the log below
        // grows by one 2 for each closing.
        SHRequestQuit(0);
        return 1;
    };
    driver.close(WindowId::Frame);
    EXPECT_THAT(application.selectors, ElementsAre(3, 1, 9, 10, 2, 2));
    EXPECT_EQ(driver.exit_code(), 0);
}

TEST(Shell, FailuresNeverLookLikeSuccess) {
    // An exit status has eight bits. The low byte of -256 and of -512 is 0, which would read as
    // success, so they become 255, while -2 keeps its low byte, 254.
    const std::pair<std::function<void()>, int> endings[] = {{[] { SHExitProcess(-256); }, 255},
                                                             {[] { SHExitProcess(3); }, 3},
                                                             {[] { ERThrowFatal(-512); }, 255},
                                                             {[] { ERThrow(-2); }, 254}};
    for (const auto& [ending, status] : endings) {
        Application application;
        Driver driver(application.main());
        driver.call(ending);
        EXPECT_EQ(driver.exit_code(), status);
        EXPECT_THAT(application.selectors, ElementsAre(3, 1, 9, 2));
    }
    // A main procedure that answers 0 from the beginning ends the program with a failure as well.
    EXPECT_EQ(Driver([](MainSelector, ShellGlobals&) { return 0; }).exit_code(), 255);
}

TEST(Shell, QuittingEndsModalLoopsAndIsNotAskedAgain) {
    Application application;
    Driver driver(application.main());
    driver.call([] {
        // The condition never comes true, so only quitting can end this loop, and false tells the
        // caller that it did not get what it waited for.
        EXPECT_FALSE(SHDispatchUntil([] { return false; }));
        SHExitProcess(0);
    });
    driver.close(WindowId::Frame);
    EXPECT_EQ(driver.exit_code(), 0);
    // There is one 2 although the exit is asked for twice, first by closing the frame and then by
    // the code after the loop.
    EXPECT_THAT(application.selectors, ElementsAre(3, 1, 9, 2));
}

TEST(Shell, TimerTasksGoOnWhileTheToolkitWaitsAndTheIdleStepDoesNot) {
    Application application;
    Driver driver(application.main());
    // Thirty seconds before midnight at the end of a year, so the first round of 61 seconds
    // crosses into the next day.
    driver.set_clock(2024, 12, 31, 23, 59, 30);
    MenuBar& bar = *(shell_globals().menu_bar = MNNewMenuBar(100));
    ASSERT_OK(MNInsertMenu(bar, "&Archivio", {}, "ARCH"_cc));
    MNAppendItems(bar, "ARCH"_cc, {{"APRI"_cc, "&Apri..."}});
    MNInstallMenuBar(bar);
    int menu_idle = 0, dialog_idle = 0;
    SHSetMenuIdleProc([&] { ++menu_idle; });
    SHSetDialogIdleProc([&] { ++dialog_idle; });
    TimerTask task, once;
    int runs = 0, single_runs = 0;
    ASSERT_OK(SHTimerTaskInstall(task, 2, 300, {}, TaskEvents::Work, {}, [&](TimerTask&, TaskEvents) { ++runs; }));

    const PopUpMenuEntry entries[] = {{"Codice"}};
    // Each row opens something that waits and says which hook should run meanwhile. The first
    // opens nothing and shows the ordinary idle step for comparison.
    const struct {
        std::function<void()> open, close;
        int* idle_hook_calls;
    } waits[] = {
        {nullptr, nullptr, nullptr},
        {[&] { driver.call([] { WMAlert(AlertFlags::None, "Attendere"); }); }, [&] { driver.answer("OK"); },
         &dialog_idle},
        {[&] {
             driver.call([] {
                 FileReply reply;
                 GXGetFile(reply, all_files, GetFileFlags::File, "Apri");
             });
         },
         [&] { driver.cancel_file_dialog(); }, &dialog_idle},
        {[&] { driver.call([&] {
                   MNTrackPopUpMenu(WindowId::Frame, {50, 50}, entries);
               }); },
         [&] { driver.key("Escape"); }, &menu_idle},
        {[&] { driver.open_menu("Archivio"); }, [&] { driver.key("Escape"); }, &menu_idle},
    };
    for (const auto& wait : waits) {
        if (wait.open)
            wait.open();
        // Installed while the toolkit waits, and removed from inside its own call, which must
        // neither upset the timer nor let it run a second time. The next round can then install it
        // again.
        ASSERT_OK(SHTimerTaskInstall(once, 1, 0, {}, {}, {}, [&](TimerTask& self, TaskEvents) {
            ++single_runs;
            EXPECT_OK(SHTimerTaskRemove(self));
        }));
        // Opening may itself cause idle steps, so counting starts here.
        runs = single_runs = application.idle_steps = menu_idle = dialog_idle = 0;
        for (int second = 0; second < 61; ++second)
            driver.advance(1s);
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(single_runs, 1);
        EXPECT_EQ(application.idle_steps, wait.open ? 0 : 61);
        // The sum shows that the other hook stayed silent, and the check after it that the right
        // one ran.
        EXPECT_EQ(menu_idle + dialog_idle, wait.open ? 61 : 0);
        if (wait.idle_hook_calls) {
            EXPECT_EQ(*wait.idle_hook_calls, 61);
        }
        if (wait.close)
            wait.close();
    }
    EXPECT_EQ(DTToday(), DTDayFromYMD(2025, 1, 1));
    // Of the waits above only opening the menu bar asks for the set-up; a pop-up menu does not.
    EXPECT_EQ(std::ranges::count(application.selectors, to_underlying(MainSelector::MenuSetUp)), 1);
}

TEST(Shell, IdleTasksMayRemoveEachOther) {
    Driver driver;
    Probe window(driver, "");
    window.take_log();
    // The task below needs the number of one that is added after it, so it refers to this variable
    // and reads it when it runs.
    IdleTaskId victim{};
    SHIdleTaskAdd(
        WindowId::None, "KILL"_cc, [&](IdleTask&) { EXPECT_OK(SHIdleTaskRemove(victim)); }, 60, true);
    victim = SHIdleTaskAdd(window.id, "XDBG"_cc, 60);
    SHIdleTaskAdd(window.id, "TIME"_cc, 60);
    // The tasks share a period of 60, one second, so they fall due together, twice in these 2.5
    // seconds. The first removes the second while the shell is going through them, and the third
    // must not be skipped for it.
    for (int step = 0; step < 5; ++step)
        driver.advance(500ms);
    EXPECT_EQ(window.take_log(), (Log{"timer TIME", "timer TIME"}));
}

TEST(Shell, AFlushByKindLeavesTheRestQueued) {
    Application application;
    Driver driver(application.main());
    Probe window(driver, "");
    window.take_log();
    application.idle_steps = 0;
    // The key and the tick are queued before the window needs painting, yet the first flush must
    // pass over them and leave them waiting.
    platform::post_event({.kind = platform::EventKind::Character, .value = 'x'});
    platform::post_event({.kind = platform::EventKind::Tick});
    WMInvalRect(window.id);

    SHFlushEvents(EventKinds::Paint | EventKinds::Activation);
    EXPECT_EQ(window.take_log(), Log{"update"});
    EXPECT_TRUE(WMEventAvail(EventKinds::Keyboard));
    SHFlushEvents();
    // 120 is the code of the letter x.
    EXPECT_EQ(window.take_log(), Log{"key 120 0"});
    EXPECT_EQ(application.idle_steps, 1);
}

TEST(Shell, WhileTheFilterHoldsOnlyTheWindowsItNamesHearInputAndNothingIdles) {
    Application application;
    Driver driver(application.main());
    Probe work(driver, "Lavoro");
    Probe progress(driver, "Avanzamento");
    bool holds = true;
    // Both functions are asked again for each decision, so changing the variable is enough to lift
    // the filter.
    SHSetInputFilter(
        {.holds = [&] { return holds; }, .lets_through = [&](WindowId window) { return window == progress.id; }});
    int task_runs = 0;
    SHIdleTaskAdd(
        WindowId::None, "TASK"_cc, [&](IdleTask&) { ++task_runs; }, 1);
    driver.take_beeps();
    work.take_log();
    progress.take_log();
    application.idle_steps = 0;

    using platform::EventKind;
    platform::post_event({.kind = EventKind::MouseDown, .window = work.id, .value = 1, .where = {5, 5}});
    platform::post_event({.kind = EventKind::MouseUp, .window = work.id, .where = {5, 5}});
    platform::post_event({.kind = EventKind::CloseRequest, .window = work.id});
    platform::post_event({.kind = EventKind::MouseDown, .window = progress.id, .value = 1, .where = {6, 6}});
    platform::post_event({.kind = EventKind::MouseUp, .window = progress.id, .where = {6, 6}});
    platform::post_event({.kind = EventKind::Tick});
    // Painting is not input: the window that is held back must still be redrawn.
    WMInvalRect(work.id);
    driver.advance(100ms);
    SHFlushEvents();
    EXPECT_EQ(work.take_log(), Log{"update"});
    EXPECT_THAT(progress.take_log(), ElementsAre("down 6 6", "up 6 6"));
    // The request to close was dropped and is not kept for later.
    EXPECT_TRUE(WMWindowExists(work.id));
    // Three events for this window were refused, with two beeps between them.
    EXPECT_EQ(driver.take_beeps(), 2);
    EXPECT_EQ(application.idle_steps, 0);
    EXPECT_EQ(task_runs, 0);

    holds = false;
    driver.advance(100ms);
    EXPECT_GT(application.idle_steps, 0);
    EXPECT_GT(task_runs, 0);
    driver.click(work.id, {5, 5});
    EXPECT_THAT(work.take_log(), testing::Contains("down 5 5"));
    // The filter refers to variables of this test and would outlive them if it stayed set.
    SHSetInputFilter({});
}

TEST(Shell, ALongOperationCanBeCancelled) {
    Driver driver;
    Probe progress(driver, "");
    bool cancelled = false;
    // Once set, the flag stays set through later events.
    progress.on_event = [&](WindowEvent event, Arg, Arg) { return cancelled |= event == WindowEvent::MouseUp; };
    int records = 0;
    // The fortieth flush gives control back to the driver in the middle of the loop, so the click
    // arrives during that flush. The loop still counts that record and then stops at 40.
    driver.pause_at_flush(40);
    driver.call([&] {
        for (; records < 1000 && !cancelled; ++records)
            SHFlushEvents();
    });
    driver.click(progress.id, {5, 5});
    EXPECT_EQ(records, 40);
}

TEST(Shell, TheClipboardConvertsBothWays) {
    Driver driver;
    EXPECT_TRUE(put_clipboard_text("Società\r\n€"_w));
    // Lines end with a return and a line feed inside the program and with a line feed alone on the
    // system's clipboard.
    EXPECT_EQ(driver.clipboard(), "Società\n€");

    const Color pixels[] = {{255, 0, 0}, {0, 0, 255}};
    // Add keeps the text that is already there beside the picture. The two pixels differ, so an
    // image that came back in the wrong order would show.
    EXPECT_TRUE(SHPutScrap(picture_scrap, GXPictureFromBitmap(Image({1, 2}, pixels)), ScrapFlags::Add));
    ByteVector picture;
    ASSERT_GT(SHGetScrap(picture_scrap, &picture), 0);
    EXPECT_EQ(bitmap_from_picture(picture)->pixel({0, 0}), pixels[0]);
    // Seven letters, the two characters of the line break and the euro sign, one byte each.
    EXPECT_EQ(SHGetScrap(text_scrap), 10);

    driver.set_clipboard("più Ж");
    // A letter that the program's character set lacks becomes a question mark.
    EXPECT_EQ(clipboard_text(), "più ?"_w);
}

TEST(Shell, OnlyProgramsAreStartedDirectly) {
    const std::string script = sandbox_path("invia.sh");
    const std::string document = sandbox_path("a; b.pdf");
    write_file(script, "#!/bin/sh\n");
    write_file(document, "%PDF");
    // Both files may be executed, so permission alone must not decide whether a file is started or
    // handed to xdg-open.
    for (const std::string& path : {script, document})
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);

    Driver driver;
    EXPECT_OK(SHOpenDocument(spec_from_native_path(script), {"a b"}));
    EXPECT_OK(SHOpenDocument(spec_from_native_path(document)));
    EXPECT_EQ(SHOpenDocument(spec_from_native_path(document + "x")), ER_FILE_NOT_FOUND);
    // The argument with a blank and the path with a semicolon arrive whole, which they would not
    // if a shell took the command apart. The missing file started nothing.
    EXPECT_THAT(driver.started_programs(), ElementsAre(Log{script, "a b"}, Log{"xdg-open", document}));
}

TEST(Shell, TheSpinningCursorTurnsAtItsInterval) {
    Driver driver;
    EXPECT_EQ(GXShowCursor(Cursor{64}), ER_PARAM);
    EXPECT_EQ(GXAddCursorResource(700), 6);
    const CursorScope wait;
    AnimCursor spinning;
    ASSERT_OK(GXNewAnimCursor(spinning, {}, to_underlying(Cursor::FirstSpinning), spinning_cursor_frames, 1));
    GXBeginAnimCursor(spinning);
    std::vector<int> shown;
    for (int call = 0; call < 9; ++call) {
        GXAnimateCursor(spinning);
        shown.push_back(to_underlying(GXGetCursor()));
        driver.advance(50ms);
    }
    // The calls are 50 ms apart and a frame lasts for two of them. After the fourth frame, 19, the
    // cursor begins again at 16.
    EXPECT_THAT(shown, ElementsAre(16, 16, 17, 17, 18, 18, 19, 19, 16));
    GXEndAnimCursor(spinning);
    // Ending the animation brings back the cursor of the scope around it.
    EXPECT_EQ(GXGetCursor(), Cursor::Wait);
}

TEST(TestDriver, SurprisesFailTheTest) {
    // An alert waits for an answer that no test gives here, so it has to become a failure instead
    // of a hang.
    const auto alert = [] { WMAlert(AlertFlags::None, "Sorpresa"); };
    // Some of these fail at once and others only when the driver is asked for surprises, so the
    // test below does both with a new driver for each.
    const std::pair<std::function<void(Driver&)>, const char*> surprises[] = {
        {[&](Driver& driver) { driver.call(alert); }, "unexpected alert: Sorpresa\nscreenshot: "},
        {[&](Driver&) { alert(); }, "through Driver::call"},
        {[](Driver& driver) { driver.call([] { report_fatal("Guasto"); }); }, "Guasto"},
        {[](Driver& driver) { driver.call(SHAbortProgram); }, "ended with code 255"}};
    for (const auto& surprise : surprises) {
        const auto test = [&] {
            Driver driver;
            surprise.first(driver);
            driver.check_for_surprises();
        };
        EXPECT_THAT(test, ThrowsMessage<DriverFailure>(HasSubstr(surprise.second)));
    }
}

TEST(TestDriver, AStepThatNeverReturnsEndsTheTest) {
    // This style runs the test again in a new process instead of only forking, which is what a
    // program with threads needs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto hang = [] {
        Driver driver;
        // The statement runs in the child process of the death test, so the short limit does not
        // reach the other tests.
        setenv("MOXAL_STEP_SECONDS", "1", 1);
        // pause() sleeps until a signal comes, so only the limit on a step can end it.
        driver.call([] { pause(); });
    };
    EXPECT_EXIT(hang(), testing::ExitedWithCode(EXIT_FAILURE), "did not come back");
}
