// The registers on the preset company: the journal register's lines and pages, the checks made before the journal
// is printed, and the open items taken off the entries that a definitive journal has printed.
#include "app/fiscal/registers/register_prints.h"
#include "app/fiscal/registers/registers.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/folders.h"
#include "records/ledger/dbpa.h"
#include "records/tables/tbrv.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/database/support/general_entries.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field.substr(0, field.find_last_not_of(' ') + 1));
    return fields;
}

class RegistersProgram : public testing::Test {
protected:
    RegistersProgram() {
        start_on_preset_archive(driver);
        driver.call([this] {
            SystemStatus status;
            must(db::read(status, db::current_company()));
            year_ = status.vat_year.get();
            // January: a cost paid in cash and a transfer of one side only; February: cash from the bank.
            january_ =
                must(general_entry("GIR", day(20, 1), {{"21.01.001", "300.00", "05.01.001", "300.00"}}).insert());
            transfer_ = must(
                general_entry("GIR", day(25, 1), {{"05.01.001", "80.00", "#", ""}, {"#", "", "05.02.001", "80.00"}})
                    .insert());
            february_ =
                must(general_entry("GIR", day(10, 2), {{"05.01.001", "500.00", "05.02.001", "500.00"}}).insert());
        });
    }

    DayNumber day(int d, int month) const { return *day_from_calendar({year_, month, d}); }

    std::filesystem::path list_file() const {
        std::string path;
        must(native_path(program_folder(), path));
        return std::filesystem::path(path) / "giornale.txt";
    }

    /// The fields of each line of the journal register as tab-separated text.
    std::vector<std::vector<std::string>> journal_lines(DayNumber from, DayNumber to) {
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_journal_register({.from = from, .to = to}, list_file().string()); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        std::vector<std::vector<std::string>> lines;
        std::istringstream text(read_file(list_file()));
        for (std::string line; std::getline(text, line, '\r');)
            if (const auto fields = fields_of(line); fields.size() > 8 && !fields[0].empty())
                lines.push_back(fields);
        return lines;
    }

    Driver driver{moxal_main_proc};
    int year_ = 0;
    RecordId january_ = 0, transfer_ = 0, february_ = 0;
};

TEST_F(RegistersProgram, TheJournalPrintsEachSideALineNumberedAgainInEachMonth) {
    const auto lines = journal_lines(day(1, 1), day(28, 2));
    std::vector<std::string> numbers, accounts, debits, credits;
    for (const auto& line : lines) {
        numbers.push_back(line[0]);
        accounts.push_back(line[6]);
        debits.push_back(line[8]);
        credits.push_back(line.size() > 9 ? line[9] : "");
    }
    // The sides of "#" are no line; February starts again from 1.
    EXPECT_THAT(numbers, ElementsAre("1", "2", "3", "4", "1", "2"));
    EXPECT_THAT(accounts, ElementsAre("21.01.001", "05.01.001", "05.01.001", "05.02.001", "05.01.001", "05.02.001"));
    EXPECT_THAT(debits, ElementsAre("300,00", "", "80,00", "", "500,00", ""));
    EXPECT_THAT(credits, ElementsAre("", "300,00", "", "80,00", "", "500,00"));
    // A provisional print stores nothing.
    driver.call([] {
        SystemStatus status;
        must(db::read(status, db::current_company()));
        EXPECT_FALSE(status.last_closed_day.is_set());
        EXPECT_EQ(status.last_journal_page.get(), 0);
    });
}

TEST_F(RegistersProgram, TheJournalIsCheckedForItsBalanceAndForVatRegistersBehind) {
    bool problem = false;
    ErrorCode checked = ok;
    driver.call([&] { checked = check_journal_balance(day(1, 1), day(28, 2), problem); });
    EXPECT_EQ(checked, ok);
    EXPECT_FALSE(problem);

    // A row of one side only, as a damaged journal may hold: the user may go on, which marks the print as one that
    // stores nothing.
    driver.call([&] {
        DBRNRow row;
        row.head.master = Int32(static_cast<std::int32_t>(february_));
        row.date = day(15, 2);
        row.debit = "05.01.001";
        row.credit = "#";
        row.debit_amount = entry_amount("10.00");
        must(db::append(row));
    });
    driver.call([&] { checked = check_journal_balance(day(1, 2), day(28, 2), problem); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non quadra"));
    driver.answer("Prosegui");
    EXPECT_EQ(checked, ok);
    EXPECT_TRUE(problem);
    // January alone balances.
    problem = false;
    driver.call([&] { checked = check_journal_balance(day(1, 1), day(31, 1), problem); });
    EXPECT_FALSE(problem);

    // An entry of the sales register after its last definitive print.
    driver.call([&] { must(db::modify<DBPNRecord>(february_, [](DBPNRecord& entry) { entry.vat_register = "V1"; })); });
    problem = false;
    driver.call([&] { checked = check_vat_registers_for_journal(day(1, 2), day(28, 2), problem); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Registro IVA vendite"));
    driver.answer("Correggi");
    EXPECT_EQ(checked, ER_CANCELLED);
    EXPECT_TRUE(problem);

    // Printed up to that day, the register is no longer behind.
    driver.call([&] {
        TBRVRecord sales;
        const RecordId id = must(db::find(sales, VatRegisterKey::by_code, Text<2>("V1")));
        sales.last_printed_date = day(10, 2);
        must(db::put(sales, id));
    });
    problem = false;
    driver.call([&] { checked = check_vat_registers_for_journal(day(1, 2), day(28, 2), problem); });
    EXPECT_EQ(checked, ok);
    EXPECT_FALSE(problem);
}

TEST_F(RegistersProgram, OpenItemsLeaveTheEntriesOfThePeriodAndTheDayIsStored) {
    RecordId in_range = 0, later = 0, row = 0;
    driver.call([&] {
        DBPARecord item;
        item.party = "C00001";
        item.journal_entry = Int32(static_cast<std::int32_t>(january_));
        in_range = must(db::append(item));
        item.journal_entry = Int32(static_cast<std::int32_t>(february_));
        later = must(db::append(item));
        DBRPRow item_row;
        item_row.head.master = Int32(static_cast<std::int32_t>(in_range));
        item_row.journal_entry = Int32(static_cast<std::int32_t>(transfer_));
        row = must(db::append(item_row));
    });
    ErrorCode updated = ok;
    driver.call([&] { updated = update_open_items_to_date(day(1, 1), day(31, 1), 3); });
    EXPECT_EQ(updated, ok);
    driver.call([&] {
        DBPARecord item;
        must(db::read(item, in_range));
        EXPECT_EQ(item.journal_entry.get(), 0);
        must(db::read(item, later));
        EXPECT_EQ(item.journal_entry.get(), static_cast<std::int32_t>(february_));
        DBRPRow item_row;
        must(db::read(item_row, row));
        EXPECT_EQ(item_row.journal_entry.get(), 0);
        SystemStatus status;
        must(db::read(status, db::current_company()));
        EXPECT_EQ(status.open_items_taken_over, day(31, 1));
    });
}

TEST(RegisterRules, AccountListsAndTheUpdateRule) {
    const std::array<Text<10>, 3> list{Text<10>("60.01.001"), Text<10>(), Text<10>("60.01.002")};
    EXPECT_TRUE(find_account_in_list(list, Text<10>("60.01.002")));
    EXPECT_FALSE(find_account_in_list(list, Text<10>("60.01.003")));
    EXPECT_FALSE(find_account_in_list(list, Text<10>())) << "a blank code is in no list";
    EXPECT_TRUE(is_printer_destination(PrintDestination::Printer | PrintDestination::Disk));
    EXPECT_FALSE(is_printer_destination(PrintDestination::Preview));
    print_state().diagnostic = false;
    EXPECT_TRUE(register_update_allowed(false));
    EXPECT_FALSE(register_update_allowed(true));
    print_state().diagnostic = true;
    EXPECT_TRUE(register_update_allowed(true)) << "the diagnostic mode lets a print to the screen update";
    print_state().diagnostic = false;
}

} // namespace
