// The real program on an empty data folder, driven as a user would.
#include "app/procedures.h"
#include "app/program.h"
#include "app/shell/archive_desc.h"
#include "app/shell/coded_fields.h"
#include "app/shell/commands.h"
#include "app/shell/company_codes.h"
#include "app/shell/connection.h"
#include "app/shell/database_opening.h"
#include "app/shell/form_codes.h"
#include "app/shell/menus.h"
#include "app/shell/popup_lists.h"
#include "app/shell/program_prefs.h"
#include "app/shell/progress.h"
#include "app/shell/record_io.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "app/shell/session_steps.h"
#include "app/shell/shell_state.h"
#include "app/shell/status_window.h"
#include "app/shell/user_login.h"
#include "database/administration.h"
#include "database/database.h"
#include "database/transaction.h"
#include "framework/platform/events.h"
#include "framework/platform/graphics/style.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/international.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/event_loop.h"
#include "records/core/tbma.h"
#include "records/core/tbva.h"
#include "resources/declared_archives.h"
#include "resources/resources.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/program_registry.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {

using testing::HasSubstr;

// Each test starts with the program running and logged in to company 1. Work that may open a
// dialog goes through driver.call, which returns while the dialog is still up, so that the test
// can answer it from outside. Variables that such a call fills must therefore be declared before
// it, and are read only after the answer.
class Program : public testing::Test {
protected:
    Program() {
        // The first start offers the new-company wizard, whose empty archive serves these tests.
        make_empty_archive_with_wizard(driver);
    }

    Driver driver{moxal_main_proc};
};

// Two starts in one process, as two tests make, each fill a registry of their own: the second registers the same
// commands and handlers again without finding those of the first, and both freeze theirs before the login.
TEST(ProgramStarts, EachStartInOneProcessFillsItsOwnRegistryAndFreezesIt) {
    for (int start = 1; start <= 2; ++start) {
        // The registry is renewed before the driver starts the program, because the start
        // registers into whichever registry is current.
        renew_program_registry();
        Driver driver{moxal_main_proc};
        // Only the first start finds an empty data folder; the second opens the archive that the
        // first one made.
        if (start == 1)
            make_empty_archive_with_wizard(driver);
        EXPECT_TRUE(program_registry().is_frozen()) << start;
        EXPECT_TRUE(is_command_registered("APRI"_cc)) << start;
        EXPECT_NE(get_archive_handler("DBCF"_cc), nullptr) << start;
        // Closing the frame ends the program, which must be over before the next round renews the
        // registry.
        driver.close(WindowId::Frame);
        EXPECT_TRUE(driver.exit_code()) << start;
    }
}

// Each subsystem registers the handlers that its archives' declarations name: one that did not would leave those
// archives without windows and their commands out of the menus.
TEST_F(Program, EveryArchiveDeclaredWithWindowsHasItsHandler) {
    for (const DeclaredArchive& archive : declared::archives)
        if (archive.has_windows()) {
            EXPECT_NE(get_archive_handler(archive.archive), nullptr) << code_to_text(archive.archive);
        }
}

TEST_F(Program, ACommandThatTheUserMayNotRunIsRefused) {
    int runs = 0;
    driver.call([&] {
        register_command("LIDI"_cc, [&runs](FourCharCode) { ++runs; });
        register_command("PECE"_cc, [&runs](FourCharCode) { ++runs; });
        // This is a reference to the session's own user, so the rights set here count for the very
        // next command.
        TBPURecord& user = session().user;
        user.right_codes[0] = "LIDI"_cc;
        user.right_masks[0] = UserRights(6);
        run_command("LIDI"_cc);
    });
    EXPECT_THAT(driver.alert()->text, HasSubstr("non ha il permesso"));
    driver.answer("Correggi");
    // Answering the alert does not let the command through afterwards: the refusal is final.
    EXPECT_EQ(runs, 0);
    // PECE is not the code restricted above, so it runs without an alert.
    driver.call([] { run_command("PECE"_cc); });
    EXPECT_EQ(runs, 1);
}

TEST_F(Program, FormsShowCodedFieldsAndRunCheckProgramsWithTheProgramsOwnProcedures) {
    int warehouses = 0;
    // The offset of the warehouse look-up is searched for instead of written down, so a change in
    // the pool's layout does not break the test. The search begins at 2 because 0 stands for not
    // found, and it accepts only an offset with exactly one look-up, into the warehouse archive.
    for (int offset = 2; offset < 0x7FFF && warehouses == 0; offset += 2) {
        const std::vector<PoolLookup> lookups = get_common_pool_lookups(offset, 4);
        if (lookups.size() == 1 && lookups[0].archive == TBMARecord::archive_code)
            warehouses = offset;
    }
    ASSERT_NE(warehouses, 0);
    const FieldFormat format = FieldFormat(4).with_pool_offset(static_cast<std::uint16_t>(warehouses));
    ByteVector code{'0', '1'};
    // The two stored characters are padded to the format's width of four.
    EXPECT_EQ(FVValueToText({code, FieldType::CodedText}, format), "01  ");
    std::string typed = "77  ";
    // A code that the archive lacks is refused, and the value must keep its old 01 instead of the
    // typed 77.
    EXPECT_TRUE(FVParseText({code, FieldType::CodedText}, typed, format).failed());
    EXPECT_EQ(text_of(code), "01");

    ASSERT_TRUE(FMGetLookupProc());
    ExpressionMachine machine;
    // The procedure finds its arguments on the machine's stack and leaves its answer there. The
    // order of the pushes matters, and the 1 popped at the end says that key 01 exists.
    EXPushInteger(machine, 1);
    EXPush(machine, ExpressionValue("TBMA"));
    EXPushInteger(machine, 2);
    FMGetLookupProc()(machine, {ExpressionRequest::Selector::CallFunction, key_exists_function, {}},
                      {{code, FieldType::Text}, {}});
    EXPECT_EQ(EXPop(machine).integer(), 1);
}

TEST_F(Program, AUserBoundToACompanyCannotSwitchToAnother) {
    ErrorCode switched;
    driver.call([&] {
        // Company 2 does not exist here either, but the text about permission shows that the
        // user's binding is what gets reported.
        shell_state().bound_company = 1;
        switched = switch_company(2);
    });
    EXPECT_THAT(driver.alert()->text, HasSubstr("non abilitato"));
    driver.answer("Correggi");
    EXPECT_EQ(switched, -2353);
    // Zero asks for no particular company, so even a bound user gets ok and stays in company 1.
    driver.call([&] { switched = switch_company(0); });
    EXPECT_EQ(switched, ok);
    EXPECT_EQ(session().company_number(), 1);
}

TEST_F(Program, TheProgressWindowAsksFirstAndCanBeCancelled) {
    // Starts as true, so that the false expected below can only come from start itself.
    bool started = true;
    driver.call([&] {
        ProgressWindow progress;
        started = progress.start("Ricalcolo dei saldi", 0);
    });
    DialogDriver(driver).press("Annulla");
    EXPECT_FALSE(started);

    driver.call([&] {
        ProgressWindow progress;
        if (!progress.start("Ricalcolo dei saldi", 100000))
            return;
        // The loop has to ask is_cancelled itself on each round; step only reports how far the
        // work has come.
        for (int n = 0; n < 100000 && !progress.is_cancelled(); n += 1000)
            progress.step(n);
        progress.finish(100000);
    });
    DialogDriver window(driver);
    window.press("Continua");

    // Inside a transaction only the window itself hears the user; the idle step waits.
    std::size_t left_queued = 0;
    driver.call([&] {
        db::Transaction transaction;
        ProgressWindow progress;
        if (!progress.start("Ricalcolo dei saldi", 1000))
            return;
        // The count is taken before the tick is posted, so the difference of 1 at the end means
        // that this tick is still waiting after a hundred steps. Had a step handled it, idle work
        // would have run in the middle of the transaction.
        const std::size_t queued = platform::queued_event_count();
        platform::post_event({.kind = platform::EventKind::Tick});
        for (int n = 0; n < 1000 && !progress.is_cancelled(); n += 10)
            progress.step(n);
        left_queued = platform::queued_event_count() - queued;
        ASSERT_OK(transaction.commit());
    });
    DialogDriver(driver).press("Continua");
    EXPECT_EQ(left_queued, 1u);

    // 100000 is scaled down to 25000 and 32000 to 16000. A total of zero gives 1, so that dividing
    // by the result is always defined.
    EXPECT_EQ(progress_divisor(100000), 4);
    EXPECT_EQ(progress_divisor(32000), 2);
    EXPECT_EQ(progress_divisor(0), 1);
}

} // namespace

namespace {

TEST_F(Program, TheServerSpeaksToTheUserAndCanCloseTheDatabaseOnce) {
    driver.call([] { (void)QRMSendMessage("Chiudere il programma alle 13", all_clients); });
    // A message is not shown when it is sent but when the workstation next polls the server. Each
    // round passes one full interval and a second more, and the loop stops at the first alert.
    for (int i = 0; i < 4 && !driver.alert(); ++i)
        driver.advance(std::chrono::seconds(default_polling_seconds + 1));
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->text, "Chiudere il programma alle 13");
    driver.answer("Continua");

    // The workstation removes its own login on the server, and its own state changes only when a
    // later poll tells it so.
    driver.call([] { (void)QRMRemoveClient(session().login_handle); });
    for (int i = 0; i < 4 && shell_state().connected; ++i)
        driver.advance(std::chrono::seconds(default_polling_seconds + 1));
    EXPECT_FALSE(shell_state().connected);
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("scollegato questa postazione"));
    driver.answer("Continua");
}

} // namespace

namespace {

TEST_F(Program, TheSessionFollowsASwitchOfCompany) {
    ErrorCode switched;
    driver.call([&] {
        // Company 1 exists already, so the number of an added one is above 1; the first addition
        // gets 2.
        ASSERT_GT(add_company(), 1);
        switched = switch_company(2);
    });
    if (driver.alert()) // a company's first login asks about its accounting
        driver.answer("No");
    // The switch may have been waiting for the answer above, so its result is checked only now.
    EXPECT_EQ(switched, ok);
    EXPECT_EQ(session().company_number(), 2);
    EXPECT_FALSE(session().catalogue.empty());
    driver.call([&] { switched = switch_company(1); });
    EXPECT_EQ(session().company_number(), 1);
}

} // namespace

namespace {

TEST_F(Program, ArchivesWithAHandlerGetADescriptorAtLoginAndAreReleasedAtLogout) {
    std::vector<ArchiveEvent> heard;
    driver.call([&] {
        // Only the test's own handler: the program's tables would have descriptors too.
        renew_program_registry();
        // The handler must be registered before the database is opened again, because login is
        // when descriptors are made. It writes to the local vector, so it must not be called once
        // the test is over.
        register_archive_handler("TBVA"_cc, [&heard](ArchiveDesc& archive, ArchiveEvent event, Arg, Arg) {
            heard.push_back(event);
            // The handler fills in the descriptor during Describe; these flags have to be set by
            // the time login goes on to count the records.
            if (event == ArchiveEvent::Describe)
                archive.flags = ArchiveFlags::Page1 | ArchiveFlags::TableList;
            return ErrorCode(ok);
        });
        (void)close_database();
        open_database();
    });
    const ArchiveDesc* currencies = find_archive_desc("TBVA"_cc);
    ASSERT_NE(currencies, nullptr);
    // No handler was registered for this archive, so it has no descriptor at all, not an empty
    // one.
    EXPECT_EQ(find_archive_desc("TBAI"_cc), nullptr);
    EXPECT_EQ(currencies->list.record_count, 1); // the euro
    EXPECT_EQ(currencies->largest_record, 102);
    // The window's buffer is as long as the largest record, 102 bytes, so a whole record can be
    // copied into it.
    EXPECT_EQ(currencies->window.record.size(), 102u);
    EXPECT_EQ(currencies->list.selection, std::nullopt);
    driver.call([] { (void)close_database(); });
    // Logout releases the descriptor, so the pointer obtained above must not be used any more; the
    // archive is looked up anew.
    EXPECT_EQ(find_archive_desc("TBVA"_cc), nullptr);
    // The close before the second login adds no Release here: the handler hears just its own login
    // and the logout after it.
    EXPECT_EQ(heard, (std::vector{ArchiveEvent::Describe, ArchiveEvent::Release}));
}

// A window or a member whose procedure nobody adds would open dead, or not at all, with nothing said.
TEST(ProgramProcedures, EveryProcedureThatTheResourcesNameIsAdded) {
    // No driver runs in this test, so the resources have to be registered by hand before their
    // procedures can be compared.
    register_program_resources();
    EXPECT_THAT(program_procedures().missing_procedures(), testing::IsEmpty());
}

TEST(ArchiveDescriptors, AHiddenFieldSettingHidesTheFieldAndAProtectedOneProtectsIt) {
    // The stored number is a level and not a set of bits: 0 and 1 show as 0, 2 as 1, and 3, 4 and
    // 6 all as 0x1801, although 6 contains the bit of 2.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0},      {1, 0},      {2, 1},
                                                             {3, 0x1801}, {4, 0x1801}, {6, 0x1801}};
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(field_setting_value(stored), shown) << stored;
}

} // namespace

namespace {

TEST_F(Program, RecordsTravelBetweenTheDatabaseAndTheirDescriptor) {
    ArchiveDesc& currencies = *find_archive_desc("TBVA"_cc);
    TBVARecord currency;
    ErrorCode result;
    RecordId euro = 0;
    driver.call([&] {
        // Positions in the list count from 1, while records are read and saved by their record id.
        ASSERT_OK(read_list_record(currencies, 1));
        // The entry is plain bytes, copied into a typed record so that its fields can be read.
        std::memcpy(&currency, list_entry(currencies).data(), sizeof currency);
        euro = get_list_record_id(currencies, 1);
        ASSERT_GT(euro, 0);
        ASSERT_OK(read_archive_record(currencies, euro));
        EXPECT_EQ(currencies.window.record_id, euro);

        TBVARecord dollar{};
        dollar.code = "US";
        dollar.description = "Dollaro";
        // The new record is laid over the euro's in the window's buffer. The window still carries
        // the euro's id, so it is the true passed to the save that makes a new record of it
        // instead of overwriting the euro.
        std::memcpy(currencies.window.record.data(), &dollar, sizeof dollar);
        result = save_archive_record(currencies, true);
        // The list's record count is taken again after the save, and goes from 1 to 2.
        ASSERT_OK(count_archive_records(currencies));
    });
    EXPECT_EQ(currency.code, "EU");
    EXPECT_EQ(result, ok);
    EXPECT_EQ(currencies.list.record_count, 2);
    EXPECT_GT(currencies.window.head.number.get(), 0);
    // With two records in the archive, position 3 is just past the end.
    EXPECT_EQ(read_list_record(currencies, 3), ER_NOT_FOUND);
    // Reading the euro again makes it the current record, so that the save with false has an
    // existing record to rewrite.
    ASSERT_OK(read_archive_record(currencies, euro));
    EXPECT_EQ(save_archive_record(currencies, false), ok);
    // Without a record id there is nothing to rewrite, and the save says so instead of adding a
    // record.
    currencies.window.record_id = 0;
    EXPECT_EQ(save_archive_record(currencies, false), no_current_record);
}

} // namespace

namespace {

TEST_F(Program, ACodeSettingOfASharedGroupIsWrittenForAllCompanies) {
    ErrorCode where;
    driver.call([&] { where = set_code_setting(CodeSetting::AccountLength, 4); });
    EXPECT_EQ(where, ok); // the accounts are shared in a new database
    EXPECT_EQ(get_code_setting(CodeSetting::AccountLength), 4);
    EXPECT_EQ(session().status.account_length.get(), 4);
    EXPECT_EQ(session().common.account_length.get(), 4);

    driver.call([&] {
        // From here on the company keeps its accounts apart. The flag is also written to the
        // database, so that the stored status agrees with the session's.
        session().status.separation = SeparationFlags::Accounts;
        ASSERT_OK(QRMWrite_Systatus(session().status));
        where = set_code_setting(CodeSetting::AccountLength, 5);
    });
    // Here -1 is no failure: it tells that the setting went to the company alone. The company now
    // has 5, while the common data keeps the 4 written before.
    EXPECT_EQ(where, -1);
    EXPECT_EQ(get_code_setting(CodeSetting::AccountLength), 5);
    EXPECT_EQ(session().common.account_length.get(), 4);
}

} // namespace

namespace {

TEST_F(Program, ARecordsNotesAreWrittenOnlyWhenChangedAndReadBack) {
    ArchiveDesc& currencies = *find_archive_desc("TBVA"_cc);
    driver.call([&] {
        // Notes belong to the record in the window, so one must be read before notes can be
        // written or fetched.
        ASSERT_OK(read_archive_record(currencies, get_list_record_id(currencies, 1)));
        currencies.window.notes = {'c', 'a', 'm', 'b', 'i', 'o'};
        ASSERT_OK(write_record_notes(currencies)); // not marked as changed: nothing is written
        ASSERT_OK(read_record_notes(currencies));
        EXPECT_TRUE(currencies.window.notes.empty());
        currencies.window.notes = {'c', 'a', 'm', 'b', 'i', 'o'};
        // This flag, and not the presence of text, decides whether the notes are written.
        currencies.flags = currencies.flags | ArchiveFlags::NotesChanged;
        ASSERT_OK(write_record_notes(currencies));
        // Notes typed and not yet saved stay as they are, still to be written.
        currencies.window.notes = {'n', 'u', 'o', 'v', 'e'};
        currencies.flags = currencies.flags | ArchiveFlags::NotesChanged;
        ASSERT_OK(read_record_notes(currencies));
        EXPECT_EQ(std::string(currencies.window.notes.begin(), currencies.window.notes.end()), "nuove");
        EXPECT_TRUE(has(currencies.flags, ArchiveFlags::NotesChanged));
        // Dropping the flag gives up the typed text, so the next read may replace it with the
        // stored one.
        currencies.flags = currencies.flags & ~ArchiveFlags::NotesChanged;
        currencies.window.notes.clear();
        ASSERT_OK(read_record_notes(currencies));
    });
    EXPECT_EQ(std::string(currencies.window.notes.begin(), currencies.window.notes.end()), "cambio");
}

} // namespace

namespace {

TEST_F(Program, LoginAndLogoutRunTheStepsThatSubsystemsRegistered) {
    std::vector<std::string> ran;
    driver.call([&] {
        // The steps write to a local vector, and each returns ok so that login or logout carries
        // on.
        register_session_step(SessionStep::DataUpgrades, [&] {
            ran.push_back("upgrades");
            return ErrorCode(ok);
        });
        register_session_step(SessionStep::BatchExport, [&] {
            ran.push_back("export");
            return ErrorCode(ok);
        });
        (void)close_database();
        open_database();
    });
    EXPECT_TRUE(shell_state().connected);
    driver.call([&] {
        // A second step is added beside the first and does not replace it: the earlier upgrade
        // still runs, and then this one fails the login.
        register_session_step(SessionStep::DataUpgrades, [&] { return ErrorCode(-1); });
        (void)close_database();
        open_database();
    });
    // A failed upgrade leaves the database closed, and says nothing more.
    EXPECT_FALSE(shell_state().connected);
    // Each close runs the export and each open the upgrades. Two rounds give export, upgrades,
    // export, upgrades, and the second upgrades entry is there because that step ran before the
    // failing one.
    EXPECT_EQ(ran, (std::vector<std::string>{"export", "upgrades", "export", "upgrades"}));
}

} // namespace

namespace {

int preset_decimals(FourCharCode code) {
    // Starts at -1, so that a setting which could not be read is not taken for zero decimals.
    int value = -1;
    EXPECT_OK(TXIntlGet(code, value));
    return value;
}

TEST_F(Program, TheCompanysDecimalsAreSetAtLoginAndAtASwitchOfYear) {
    driver.call([] {
        (void)close_database();
        // 7 is a value that the company does not use. Set while the database is closed, it can
        // turn into 2 only if the login sets the decimals again.
        ASSERT_OK(TXIntlSet("pcl2"_cc, 7));
        open_database();
    });
    EXPECT_EQ(preset_decimals("pcl2"_cc), 2) << "the quantities of the new company";
    EXPECT_EQ(preset_decimals("pcl1"_cc), 2);
    driver.call([] {
        // The same marker again, so that the 2 below has to come from the switch of year and is
        // not left over from the login.
        ASSERT_OK(TXIntlSet("pcl2"_cc, 7));
        switch_fiscal_year();
    });
    EXPECT_EQ(session().fiscal_year, FiscalYear::Previous);
    EXPECT_EQ(preset_decimals("pcl2"_cc), 2);
}

TEST_F(Program, EachLoginTakesTheModulesOfThePreferencesAndForgetsTheLastUsersCompany) {
    driver.call([] {
        (void)close_database();
        // Login copies the modules from the preferences into the shell's state, so they are
        // changed while the database is closed.
        program_prefs().modules = 0x1;
        shell_state().bound_company = 2; // as a user bound to a company would leave it
        open_database();
    });
    EXPECT_EQ(shell_state().menu_state, MenuState::Open);
    EXPECT_EQ(shell_state().modules, 0x1u);
    // A binding left at 2 would keep the next user out of company 1; login has to clear it.
    EXPECT_EQ(shell_state().bound_company, 0);
    EXPECT_EQ(session().company_number(), 1);
}

TEST_F(Program, TheStatusFormHasTheColoursOfTheRecordPages) {
    FormView* view = nullptr;
    // The form sits inside a member of the main window and is reached by a message that puts its
    // address in view. The pointer stays null when nothing answers, hence the assertion.
    driver.call([&] { WMItemOp(SHMemberDialog(main_member), "FM01"_cc, WMFORM_MSG_GET_FMDESC, {}, &view); });
    ASSERT_NE(view, nullptr);
    Color grey{}, white{};
    // An empty colour is passed in, and the form's present colour comes back through the last
    // argument.
    ASSERT_OK(FMSetColor(*view, 11, {}, &grey));
    ASSERT_OK(FMSetColor(*view, 5, {}, &white));
    EXPECT_EQ(grey, (Color{171, 171, 171}));
    EXPECT_EQ(white, white_color);
}

TEST_F(Program, AMenuCommandAndAnIdleJobWaitUntilTheTransactionEnds) {
    int commands = 0;
    int idle_jobs = 0;
    driver.call([&] {
        register_command("LIDI"_cc, [&commands](FourCharCode) { ++commands; });
        register_session_step(SessionStep::IdleJob, [&idle_jobs] {
            ++idle_jobs;
            return ErrorCode(ok);
        });
        // The command was registered after the menus were built, so they are refreshed before it
        // can be chosen.
        refresh_menus();
    });
    driver.advance(std::chrono::seconds(1));
    // The job must be seen to run outside a transaction first; otherwise its silence inside one
    // would prove nothing.
    ASSERT_GT(idle_jobs, 0);

    // Somebody's work pumps events in the middle of a transaction, and the user chooses a command meanwhile.
    std::pair<int, int> inside{-1, -1};
    // The call is held at a flush inside the loop, so that the menu choice below falls while the
    // transaction is still open.
    driver.pause_at_flush(1);
    driver.call([&] {
        db::Transaction transaction;
        const int idle_before = idle_jobs;
        for (int i = 0; i < 20; ++i) {
            // As the idle timer would, while a long procedure pumps events.
            platform::post_event({.kind = platform::EventKind::Tick});
            SHFlushEvents();
        }
        // Counted before the commit, while neither the command nor the idle job may have run.
        inside = {commands, idle_jobs - idle_before};
        // The database's own progress paints the screen and leaves the rest queued.
        const std::size_t queued = platform::queued_event_count();
        platform::post_event({.kind = platform::EventKind::Tick});
        (void)client_library_callback(ClientNotice::StepProgress, 0, 1, 0, 0);
        // The posted tick is still in the queue, so reporting progress did not dispatch it.
        EXPECT_EQ(platform::queued_event_count(), queued + 1);
        ASSERT_OK(transaction.commit());
    });
    driver.pause_at_flush(2);
    driver.menu("LIDI"_cc);
    driver.advance(std::chrono::seconds(1));
    EXPECT_EQ(inside, (std::pair{0, 0}));
    driver.advance(std::chrono::seconds(1));
    // The command was put off and not dropped, and it ran exactly once after the transaction.
    EXPECT_EQ(commands, 1);
    EXPECT_GT(idle_jobs, 1);
}

} // namespace

namespace {

TEST_F(Program, ASwitchToACompanyThatTheDatabaseLacksIsToldAndStaysOnTheCompanyThatWorked) {
    // The name is copied into a string of its own, because a failed switch may overwrite the
    // session's company before putting it back.
    const std::string name(session().company.name.trimmed());
    std::vector<FourCharCode> reported;
    ErrorReporter previous =
        set_error_reporter([&](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
    ErrorCode switched;
    driver.call([&] { switched = switch_company(9); });
    set_error_reporter(std::move(previous));
    EXPECT_TRUE(switched.failed());
    EXPECT_EQ(reported, std::vector{"AZIE"_cc});
    EXPECT_EQ(session().company_number(), 1);
    // The number alone would not be enough: the company's data in the session must also be those
    // of company 1 again.
    EXPECT_EQ(std::string(session().company.name.trimmed()), name);
}

TEST_F(Program, ServerTextsComeAtTheWorkstationsIntervalAndGoToAnImportsLogWhenItHasOne) {
    program_prefs().status_request_seconds = 30;
    // Passes the given time, then up to three single seconds more, and stops as soon as an alert
    // is up so that it can be examined.
    const auto advance_until_alert = [&](int seconds) {
        driver.advance(std::chrono::seconds(seconds));
        for (int i = 0; i < 3 && !driver.alert(); ++i)
            driver.advance(std::chrono::seconds(1));
    };
    // The poll that is due now still comes at the old interval; the later ones at the new.
    advance_until_alert(default_polling_seconds + 1);
    driver.call([] { (void)QRMSendMessage("Primo avviso", all_clients); });
    // 15 seconds are within the new interval of 30, so nothing may show yet; the 20 that follow
    // make 35 and take the clock past it.
    driver.advance(std::chrono::seconds(15));
    EXPECT_FALSE(driver.alert());
    advance_until_alert(20);
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->text, "Primo avviso");
    driver.answer("Continua");

    FileSpec spec;
    ASSERT_OK(FAPathToSpec(spec, sandbox_path("import.log").string()));
    FileHandle log = FACreateAndOpen(spec, FileMode::ReadWrite | FileMode::Open);
    ASSERT_TRUE(log);
    // The session only points to this local handle, so the pointer is cleared before the file is
    // closed.
    session().message_log = &log;
    driver.call([] { (void)QRMSendMessage("Secondo avviso", all_clients); });
    advance_until_alert(35);
    EXPECT_FALSE(driver.alert());
    session().message_log = nullptr;
    ASSERT_OK(FACloseFile(log));
    // The text is written with a line end of its own, and no alert was shown for it.
    EXPECT_EQ(read_file(sandbox_path("import.log")), "Secondo avviso\r\n");
    // The preferences are shared by the whole process, so they are put back for the tests that
    // follow.
    program_prefs() = default_program_prefs();
}

} // namespace

namespace {

TEST_F(Program, APasswordIsKeptOnTheRecordOfTheUserWhoseNumberItIsNot) {
    RecordId rossi = 0;
    driver.call([&] {
        TBPURecord user;
        // The number 7 is chosen to differ from the record id that the append returns, so that a
        // mix-up of the two would show.
        user.head.number = 7;
        user.name = "ROSSI";
        rossi = db::append(user).value();
        // The mode counts from the next login, so the database is closed and opened again, and
        // this time it asks for the user.
        EXPECT_OK(QRMSetTBPUMode(true));
        (void)close_database();
        open_database();
    });
    DialogDriver login(driver);
    FormDriver(driver, login).enter("Utente", "ROSSI");
    login.press("Accetta");
    ASSERT_TRUE(shell_state().connected);
    EXPECT_EQ(session().user_id, rossi);

    driver.call([] { (void)change_password(); });
    // The first dialog is accepted as it stands; the next one takes the new password, typed twice.
    DialogDriver(driver).press("Accetta");
    DialogDriver password(driver);
    FormDriver words(driver, password);
    words.enter("Nuova Parola Chiave (1)", "Rossi2026");
    words.enter("Nuova Parola Chiave (2)", "Rossi2026");
    password.press("Accetta");
    EXPECT_TRUE(has_password(rossi));
    // Were the two equal, the check above could not tell the record's id from the user's number.
    EXPECT_NE(rossi, 7);
}

} // namespace

namespace {

TEST_F(Program, ACompanyWithoutANameIsListedByItsNumber) {
    std::vector<std::string> companies;
    driver.call([&] {
        ASSERT_EQ(add_company("TBUT name=Beta"), 2);
        // The session's common data are brought up to date before the lists are rebuilt, so that
        // both see the added company.
        ASSERT_OK(QRMUpdate_Local_CmmnData(session().common));
        build_popup_lists();
        companies = popup_list_entries("lazi"_cc);
    });
    // Company 1 has no name and is listed as 1; company 2 shows its name and not its number.
    EXPECT_EQ(companies, (std::vector<std::string>{"1", "Beta"}));
}

} // namespace

namespace {

TEST_F(Program, ADeliveryTermShowsItsTextsInTheFieldsNamed) {
    std::string first, second;
    ErrorCode missing = ok;
    driver.call([&] {
        // The main status window lends one of its fields as a target, so no other form has to be
        // opened.
        DialogObject& status = *SHMemberDialog(main_member);
        FormView* view = nullptr;
        WMItemOp(status, "FM01"_cc, WMFORM_MSG_GET_FMDESC, {}, &view);
        ASSERT_NE(view, nullptr);
        Text<12> text;
        ASSERT_OK(show_delivery_terms(Text<4>("02"), status, "FM01"_cc, "ESER"_cc));
        ASSERT_OK(view->get_field("ESER"_cc, writable_bytes_of(text)));
        first = text.trimmed();
        ASSERT_OK(show_delivery_terms(Text<4>(), status, "FM01"_cc, "ESER"_cc));
        ASSERT_OK(view->get_field("ESER"_cc, writable_bytes_of(text)));
        // Taken untrimmed, to show that an empty code fills all twelve characters with blanks and
        // does not leave Franco standing.
        second = text.view();
        missing = show_delivery_terms(Text<4>("99"), status, "FM01"_cc, "ESER"_cc);
        // Draws the status window's own values again over the field that the test has used.
        update_main_status_window();
    });
    EXPECT_EQ(first, "Franco");
    EXPECT_EQ(second, std::string(12, ' '));
    EXPECT_EQ(missing, ER_NO_KEY);
}

} // namespace

namespace {

TEST_F(Program, TheWorkstationsLeaveWhenTheDelayRunsOut) {
    int refreshed = 0;
    driver.call([&] {
        register_session_step(SessionStep::SelfDisconnected, [&] {
            ++refreshed;
            return ErrorCode(ok);
        });
        // The delay is in tenths of a second: 600 are the minute mentioned below. After 30 seconds
        // it is still running, and the further 31 make 61 and take it past its end.
        request_delayed_disconnect(600);
        request_exit_when_alone(PendingExit::KeepOpen);
    });
    // A minute to go: nothing yet, and keeping the database open does not wait for the others.
    driver.advance(std::chrono::seconds(30));
    EXPECT_TRUE(delayed_disconnect_pending());
    EXPECT_TRUE(shell_state().connected);
    EXPECT_EQ(refreshed, 0);
    driver.advance(std::chrono::seconds(31));
    EXPECT_FALSE(delayed_disconnect_pending());
    // The step runs once, when the delay runs out, even before this workstation learns that it has
    // been disconnected.
    EXPECT_EQ(refreshed, 1);
    // Removed with the others, this workstation hears of it from the server.
    for (int i = 0; i < 4 && shell_state().connected; ++i)
        driver.advance(std::chrono::seconds(default_polling_seconds + 1));
    EXPECT_FALSE(shell_state().connected);
    if (driver.alert())
        driver.answer("Continua");
}

TEST_F(Program, AnExitLeftForWhenAloneComesAtTheNextIdleStepAndCancelsTheDelay) {
    driver.call([] {
        // This delay would last a minute, yet a single second is passed below, so the closing can
        // only come from the exit request.
        request_delayed_disconnect(600);
        request_exit_when_alone(PendingExit::CloseDatabase);
    });
    driver.advance(std::chrono::seconds(1));
    EXPECT_FALSE(shell_state().connected);
    // Closing the database drops the delay as well, so it cannot run out later against a new
    // login.
    EXPECT_FALSE(delayed_disconnect_pending());
    EXPECT_EQ(pending_exit(), PendingExit::None);
}

} // namespace
