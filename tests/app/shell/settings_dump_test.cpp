// The company's settings saved to three files and restored from them: whole, or not at all.
#include "app/shell/commands.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/files/folders.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "records/core/tbxf.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/reported_errors.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

fs::path dump_path(std::string_view name) {
    std::string path;
    EXPECT_OK(native_path(program_folder().with_name(name), path));
    return path;
}

class SettingsDump : public EmptyArchiveProgram {
protected:
    struct Stored {
        TBUTRecord company;
        SystemStatus status;
        CompanyFixedData fixed;
    };

    Stored stored() {
        Stored now;
        driver.call([&] {
            must(db::read(now.company, 1));
            must(QRMUpdate_Local_Systatus(now.status));
            must(QRMUpdate_Local_CoFix(now.fixed));
        });
        return now;
    }

    /// Every block changed on the database after the dump.
    void change_everything() {
        driver.call([] {
            must(db::modify<TBUTRecord>(1, [](TBUTRecord& company) { company.name = "Cambiata"; }));
            must(db::modify<SystemStatus>(1, [](SystemStatus& status) { status.vat_year = 1999; }));
            must(db::modify<CompanyFixedData>(1, [](CompanyFixedData& fixed) { fixed.takings_cash_account = "X"; }));
        });
    }
};

TEST_F(SettingsDump, ARestoreAfterTheDumpGivesBackEveryBlockAndTheSessionSeesThem) {
    const Stored before = stored();
    driver.call([] { run_command("DUMP"_cc); });
    for (const auto& [name, size] : {std::pair("tbut.dump", 876u), {"syst.dump", 946u}, {"cofix.dump", 1086u}})
        EXPECT_EQ(fs::file_size(dump_path(name)), size) << name;
    change_everything();
    driver.call([] { run_command("RDUM"_cc); });
    const Stored after = stored();
    EXPECT_EQ(std::memcmp(&after.company, &before.company, sizeof before.company), 0);
    EXPECT_EQ(after.status.vat_year, before.status.vat_year);
    EXPECT_EQ(after.fixed.takings_cash_account, before.fixed.takings_cash_account);
    EXPECT_EQ(session().company.name, before.company.name);
    EXPECT_EQ(session().status.vat_year, before.status.vat_year);
}

TEST_F(SettingsDump, AMissingOrShortFileIsToldAndChangesNothing) {
    driver.call([] { run_command("DUMP"_cc); });
    const fs::path saved = sandbox_path("saved");
    fs::create_directories(saved);
    for (const char* name : {"tbut.dump", "syst.dump", "cofix.dump"})
        fs::copy_file(dump_path(name), saved / name);
    change_everything();
    const Stored changed = stored();
    struct Case {
        std::string_view file;
        bool missing;
    };
    for (const Case& c : {Case{"cofix.dump", true}, Case{"syst.dump", false}}) {
        SCOPED_TRACE(c.file);
        for (const char* name : {"tbut.dump", "syst.dump", "cofix.dump"})
            fs::copy_file(saved / name, dump_path(name), fs::copy_options::overwrite_existing);
        if (c.missing)
            fs::remove(dump_path(c.file));
        else
            fs::resize_file(dump_path(c.file), 100);
        driver.call([] { run_command("RDUM"_cc); });
        ASSERT_TRUE(driver.alert());
        EXPECT_THAT(driver.alert()->text, HasSubstr(std::string(c.file)));
        EXPECT_THAT(driver.alert()->text, HasSubstr("non sono cambiate"));
        driver.answer("Correggi");
        const Stored after = stored();
        EXPECT_EQ(std::memcmp(&after.company, &changed.company, sizeof changed.company), 0);
        EXPECT_EQ(after.status.vat_year, changed.status.vat_year);
        EXPECT_EQ(after.fixed.takings_cash_account, changed.fixed.takings_cash_account);
    }
}

TEST_F(SettingsDump, ADumpThatCannotBeWrittenIsReportedAndLeavesTheEarlierFileWhole) {
    driver.call([] { run_command("DUMP"_cc); });
    const std::uintmax_t earlier = fs::file_size(dump_path("tbut.dump"));
    // A folder where the status block's file should go.
    fs::remove(dump_path("syst.dump"));
    fs::create_directories(dump_path("syst.dump"));
    std::vector<std::string> reported;
    const ErrorReporter previous = set_error_reporter(collecting_errors(reported));
    driver.call([] { run_command("DUMP"_cc); });
    set_error_reporter(previous);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_THAT(reported[0], testing::EndsWith(" DUMP"));
    EXPECT_EQ(fs::file_size(dump_path("tbut.dump")), earlier);
}

TEST_F(SettingsDump, ADumpWhoseCompanyRecordCannotBeReadIsReportedAndWritesNoFile) {
    std::vector<std::string> reported;
    const ErrorReporter previous = set_error_reporter(collecting_errors(reported));
    driver.call([] {
        // A company that the database does not hold: its record cannot be read.
        const int held = std::exchange(session().company_index, 4);
        run_command("DUMP"_cc);
        session().company_index = held;
    });
    set_error_reporter(previous);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_THAT(reported[0], testing::EndsWith(" DUMP"));
    for (const char* name : {"tbut.dump", "syst.dump", "cofix.dump"})
        EXPECT_FALSE(fs::exists(dump_path(name))) << name;
}

} // namespace
