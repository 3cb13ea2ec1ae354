// Opening a database from the running program: where the program looks for it, what the user is told when it cannot
// be opened, and what a login sets up.
#include "app/program.h"
#include "app/shell/commands.h"
#include "app/shell/connection.h"
#include "app/shell/database_opening.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "app/shell/session_steps.h"
#include "app/shell/shell_state.h"
#include "app/shell/wizard.h"
#include "database/administration.h"
#include "database/database.h"
#include "database/engine/lock_file.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/grow_buffer.h"
#include "framework/ui/shell/documents.h"
#include "records/core/tbpu.h"
#include "records/core/tbva.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/postgres_server.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using testing::HasSubstr;

fs::path data_folder() {
    std::string path;
    EXPECT_OK(native_path(program_folder(), path));
    return path;
}

fs::path database_file() { return data_folder() / "DATI-MOXAL.moxl"; }

class DatabaseOpening : public testing::Test {
protected:
    DatabaseOpening() {
        // The first start makes an empty archive with the wizard.
        make_empty_archive_with_wizard(driver);
    }
    ~DatabaseOpening() override { program_prefs() = default_program_prefs(); }

    /// Opens the database again and gives the one message that the user was shown; the driver fails the test on any
    /// error report besides it.
    std::string message_at_reopening() {
        driver.call([] { open_database(); });
        if (!driver.alert())
            return {};
        const std::string text = driver.alert()->text;
        driver.answer(driver.alert()->buttons.front());
        EXPECT_FALSE(driver.alert()) << driver.alert()->text;
        return text;
    }

    Driver driver{moxal_main_proc};
};

TEST_F(DatabaseOpening, ADatabaseThatCannotBeOpenedGivesOneMessageAndIsLeftAsItWas) {
    driver.call([] { (void)close_database(); });
    const std::string intact = read_file(database_file());

    {
        // Another workstation holds it alone.
        db::LockFile holder;
        ASSERT_OK(holder.open(database_file().string()));
        ASSERT_EQ(holder.try_lock({db::LockFile::gate_byte}), 1);
        EXPECT_THAT(message_at_reopening(), HasSubstr("aperto in modo esclusivo"));
        EXPECT_FALSE(shell_state().connected);
    }

    write_file(database_file(), intact.substr(0, 5000));
    EXPECT_THAT(message_at_reopening(), HasSubstr("danneggiato"));
    EXPECT_FALSE(shell_state().connected);
    EXPECT_EQ(read_file(database_file()).size(), 5000u);

    write_file(database_file(), intact);
    const ProgramResult newer = run_program(
        {"sqlite3", database_file().string(), "UPDATE facts SET value = X'FFFFFF7F' WHERE name = CAST('F' AS BLOB)"});
    ASSERT_EQ(newer.exit_code, 0) << newer.errors;
    const std::string upgraded = read_file(database_file());
    EXPECT_THAT(message_at_reopening(), HasSubstr("versione più recente"));
    EXPECT_FALSE(shell_state().connected);
    EXPECT_TRUE(read_file(database_file()) == upgraded);
}

TEST_F(DatabaseOpening, AFixedServerAddressIsUsedWithoutLookingForDatabases) {
    driver.call([] { (void)close_database(); });
    // Nothing listens on port 1 of this machine, and the database of the data folder is not taken in its place.
    program_prefs().fixed_server_address = 0x7F000001;
    program_prefs().fixed_server_port = 1;
    EXPECT_THAT(message_at_reopening(), HasSubstr("non è raggiungibile"));
    EXPECT_FALSE(shell_state().connected);

    program_prefs().fixed_server_address = 0;
    EXPECT_EQ(message_at_reopening(), "");
    EXPECT_TRUE(shell_state().connected);
}

TEST_F(DatabaseOpening, AUserBoundToACompanyLogsInToItAndCannotLeaveIt) {
    RecordId rossi = 0;
    driver.call([&] {
        ASSERT_EQ(add_company(), 2);
        TBPURecord user;
        user.name = "ROSSI";
        rossi = db::append(user).value();
        const UserSetting bound{.code = "AZIE"_cc, .sub_code = "AZIE"_cc, .value = 2};
        GrowBuffer notes(0);
        ASSERT_OK(BFAppend(notes, bytes_of(bound)));
        ASSERT_OK(QRMWrite_Notes(TBPURecord::archive_code, rossi, {}, rossi, 0, notes));
        ASSERT_OK(QRMSetTBPUMode(true));
        (void)close_database();
        open_database();
    });
    DialogDriver login(driver);
    FormDriver(driver, login).enter("Utente", "ROSSI");
    login.press("Accetta");
    if (driver.alert()) // a company's first login asks about its accounting
        driver.answer("No");
    ASSERT_TRUE(shell_state().connected);
    EXPECT_EQ(session().user_id, rossi);
    EXPECT_EQ(session().user_settings.size(), 1u);
    EXPECT_EQ(session().company_number(), 2);

    ErrorCode switched;
    driver.call([&] { switched = switch_company(1); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non abilitato"));
    driver.answer("Correggi");
    EXPECT_EQ(switched, -2353);
    EXPECT_EQ(session().company_number(), 2);
}

TEST_F(DatabaseOpening, ALostConnectionIsToldOnceAndClosesTheDatabase) {
    PostgresServer server;
    const std::string address = server.add_database();
    ASSERT_OK(create_database(db::Location::server(address)));
    driver.call([&] { open_database(address); });
    ASSERT_TRUE(driver.alert()); // a new database offers the balance-sheet groupings
    EXPECT_THAT(driver.alert()->text, HasSubstr("raggruppamenti"));
    driver.answer("No");
    if (driver.alert()) // a company's first login asks about its accounting
        driver.answer("No");
    ASSERT_TRUE(shell_state().connected);

    server.crash();
    std::vector<ErrorCode> reported;
    const ErrorReporter previous =
        set_error_reporter([&](ErrorCode code, FourCharCode, std::string_view, Severity) { reported.push_back(code); });
    driver.call([] {
        TBVARecord currency;
        currency.code = "US";
        EXPECT_TRUE(db::append(currency).failed());
    });
    for (int i = 0; i < 4 && shell_state().connected; ++i)
        driver.advance(std::chrono::seconds(default_polling_seconds + 1));
    set_error_reporter(previous);
    EXPECT_EQ(reported, std::vector{ER_CONNECTION_LOST});
    EXPECT_FALSE(shell_state().connected);
    EXPECT_FALSE(driver.alert()) << driver.alert()->text;
}

TEST(DataDictionary, WithoutItTheProgramSaysWhyItEnds) {
    write_file(data_folder() / "MoxalDic.tdic", "rovinato");
    try {
        Driver driver{moxal_main_proc};
        ADD_FAILURE() << "the program has started";
    } catch (const DriverFailure& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("LPDC"));
    }
}

TEST_F(DatabaseOpening, MakingAnotherDatabaseAsksTheRightOnceAUserIsIn) {
    driver.call([] {
        TBPURecord& user = session().user;
        user.right_codes[0] = "NUAR"_cc;
        user.right_masks[0] = UserRights(6);
        run_command("NUAR"_cc);
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non ha il permesso"));
    driver.answer("Correggi");
    EXPECT_THAT(driver.titles(), testing::Not(testing::Contains("Configurazione Guidata")));

    driver.call([] {
        session().user.right_masks[0] = UserRights(1);
        run_command("NUAR"_cc);
    });
    EXPECT_EQ(driver.title(driver.active_window()), "Configurazione Guidata");
    DialogDriver(driver).press("Annulla");
    ASSERT_TRUE(driver.alert()); // whether to offer it at the next start
    driver.answer(driver.alert()->buttons.front());

    // With the database closed nobody is logged in, and the wizard opens as at the first start.
    driver.call([] {
        (void)close_database();
        run_command("NUAR"_cc);
    });
    EXPECT_EQ(driver.title(driver.active_window()), "Configurazione Guidata");
    DialogDriver(driver).press("Annulla");
    ASSERT_TRUE(driver.alert()); // whether to offer it at the next start
    driver.answer(driver.alert()->buttons.front());
}

TEST_F(DatabaseOpening, ADatabaseHandedToTheRunningProgramIsOpenedWhateverTheCaseOfItsExtension) {
    // With the log beside it, which holds what the first login wrote.
    fs::copy_file(database_file(), data_folder() / "Copia.MOXL");
    if (fs::exists(data_folder() / "DATI-MOXAL.moxl-wal"))
        fs::copy_file(data_folder() / "DATI-MOXAL.moxl-wal", data_folder() / "Copia.MOXL-wal");
    driver.call([] {
        SHNewDocumentList();
        SHAddDocument({.flags = ShellDocumentFlags::File,
                       .spec = spec_from_native_path((data_folder() / "Copia.MOXL").string())});
        (void)moxal_main_proc(MainSelector::OpenDocuments, shell_globals());
    });
    ASSERT_TRUE(shell_state().connected);
    EXPECT_EQ(session().company_name, "Copia");
}

TEST(DatabaseDocuments, TheDatabaseNamedAtStartIsOpenedOnce) {
    db::Location created;
    ASSERT_OK(create_company_archive(default_wizard_settings(2026), program_folder(), created));
    int logins = 0;
    register_session_step(SessionStep::CashRegister, [&logins] {
        ++logins;
        return ErrorCode(ok);
    });
    {
        // The same file, named in another way than the shell names its documents.
        Driver driver{moxal_main_proc, {(data_folder() / "." / "DATI-MOXAL.moxl").string()}};
        ASSERT_TRUE(shell_state().connected);
        driver.settle();
    }
    EXPECT_EQ(logins, 1);
}

} // namespace
