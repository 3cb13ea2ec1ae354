// The registers on the preset company: the journal register's lines and pages, the checks made before the journal
// is printed, and the open items taken off the entries that a definitive journal has printed.
#include "app/fiscal/registers/register_prints.h"
#include "app/fiscal/registers/registers.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/folders.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/tables/tbai.h"
#include "records/tables/tbpi.h"
#include "records/tables/tbrv.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/database/support/general_entries.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Drives the program through a Driver and checks each outcome either in the database or in the
// text file that a print leaves behind. The fixture starts on the preset archive, stores three
// journal entries and keeps their ids, so the tests can point further records at them. Program
// calls run inside driver.call; when one raises an alert, its result is checked only after
// driver.answer, so the result variables live outside the lambdas. The printed text is cut into
// trimmed fields, and assertions address them by column.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    // Padding blanks are cut from the end of each field. For a field of blanks alone
    // find_last_not_of gives npos, and npos + 1 wraps to 0, so the field becomes empty. A line
    // that ends in a tab yields no last empty field, so callers must check the size before they
    // read a trailing column.
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field.substr(0, field.find_last_not_of(' ') + 1));
    return fields;
}

class RegistersProgram : public testing::Test {
protected:
    // The year has to be read before the first entry is built, because day() takes it from year_.
    // Using the company's own VAT year keeps the dates in step with the archive instead of with
    // the clock.
    RegistersProgram() {
        start_on_preset_archive(driver);
        driver.call([this] {
            SystemStatus status;
            must(db::read(status, db::current_company()));
            year_ = status.vat_year.get();
            // January: a cost paid in cash and a transfer of one side only; February: cash from the bank.
            january_ =
                must(general_entry("GIR", day(20, 1), {{"21.01.001", "300.00", "05.01.001", "300.00"}}).insert());
            // Two rows, each with "#" on one side: the entry balances at 80.00 against 80.00
            // although neither row does by itself. This gives the journal test its sides that must
            // not print.
            transfer_ = must(
                general_entry("GIR", day(25, 1), {{"05.01.001", "80.00", "#", ""}, {"#", "", "05.02.001", "80.00"}})
                    .insert());
            february_ =
                must(general_entry("GIR", day(10, 2), {{"05.01.001", "500.00", "05.02.001", "500.00"}}).insert());
        });
    }

    // Takes the day first and the month second. The optional is dereferenced unchecked, so callers
    // must pass a date that exists in any year; that is why February ends on the 28th here.
    DayNumber day(int d, int month) const { return *day_from_calendar({year_, month, d}); }

    std::filesystem::path list_file() const {
        std::string path;
        must(native_path(program_folder(), path));
        return std::filesystem::path(path) / "giornale.txt";
    }

    /// The fields of each line of the journal register as tab-separated text.
    std::vector<std::vector<std::string>> journal_lines(DayNumber from, DayNumber to) {
        // Starts from a value other than the expected one, so a call that never assigns the
        // outcome fails the check below.
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_journal_register({.from = from, .to = to}, list_file().string()); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        std::vector<std::vector<std::string>> lines;
        std::istringstream text(read_file(list_file()));
        // Lines of the printed text end in a carriage return alone. Lines with fewer than nine
        // fields or a blank first column are dropped, which leaves the numbered lines and makes
        // index 8, the debit, valid on each line returned.
        for (std::string line; std::getline(text, line, '\r');)
            if (const auto fields = fields_of(line); fields.size() > 8 && !fields[0].empty())
                lines.push_back(fields);
        return lines;
    }

    // Declared first, so it is built before the constructor body uses it and destroyed after the
    // other members.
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
        // A blank credit is the last field of its line and vanishes when the line is split, so a
        // debit line may hold nine fields instead of ten.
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

// Goes through the two checks in turn, changing the stored books between calls. Later steps rely
// on the earlier ones: the one-sided row stays in February, so the VAT register check is called by
// itself and not through the print, which would stop at the balance first.
TEST_F(RegistersProgram, TheJournalIsCheckedForItsBalanceAndForVatRegistersBehind) {
    bool problem = false;
    ErrorCode checked = ok;
    driver.call([&] { checked = check_journal_balance(day(1, 1), day(28, 2), problem); });
    EXPECT_EQ(checked, ok);
    EXPECT_FALSE(problem);

    // A row of one side only, as a damaged journal may hold: the user may go on, which marks the print as one that
    // stores nothing.
    driver.call([&] {
        // Appended straight to the February entry. It brings that month to 510.00 in debit against
        // 500.00 in credit.
        DBRNRow row;
        row.head.master = Int32(static_cast<std::int32_t>(february_));
        row.date = day(15, 2);
        row.debit = "05.01.001";
        row.credit = "#";
        row.debit_amount = entry_amount("10.00");
        must(db::append(row));
    });
    // The call comes back to the test with the alert still open; the result is final once the
    // button is pressed.
    driver.call([&] { checked = check_journal_balance(day(1, 2), day(28, 2), problem); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non quadra"));
    driver.answer("Prosegui");
    EXPECT_EQ(checked, ok);
    EXPECT_TRUE(problem);
    // The journal asks the same before it prints; correcting drops the print, and its file with it.
    PrintOutcome outcome = PrintOutcome::Completed;
    // The outcome starts as Completed, so Cancelled can only come from the answer given to the
    // alert.
    driver.call([&] { outcome = print_journal_register({.from = day(1, 2), .to = day(28, 2)}, list_file().string()); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non quadra"));
    driver.answer("Correggi");
    EXPECT_EQ(outcome, PrintOutcome::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(list_file()));
    // January alone balances.
    problem = false;
    // The damaged row is dated 15 February and falls outside this range, where both sides come to
    // 380.00. The flag was put back to false first, since a true left by the earlier check would
    // hide what this one finds.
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
        // This is the very date of the entry, so the check below also fixes the boundary: an entry
        // dated on the last printed day counts as printed.
        sales.last_printed_date = day(10, 2);
        must(db::put(sales, id));
    });
    problem = false;
    driver.call([&] { checked = check_vat_registers_for_journal(day(1, 2), day(28, 2), problem); });
    EXPECT_EQ(checked, ok);
    EXPECT_FALSE(problem);
}

// Three references are set up: an item on the January entry, an item on the February one, and an
// item row on the January transfer. The update to 31 January must clear the first and the third
// and leave the second.
TEST_F(RegistersProgram, OpenItemsLeaveTheEntriesOfThePeriodAndTheDayIsStored) {
    RecordId in_range = 0, later = 0, row = 0;
    driver.call([&] {
        DBPARecord item;
        item.party = "C00001";
        item.journal_entry = Int32(static_cast<std::int32_t>(january_));
        in_range = must(db::append(item));
        // The same record is appended again with another entry, so the two items differ in nothing
        // but the reference under test.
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
        // Zero is the value of an item that no longer refers to an entry.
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

/// An invoice to the customer in the sales register: a revenue row for each VAT code, and the VAT on its account.
ErrorCode
store_sale(DayNumber date, std::string_view number, std::int32_t protocol,
           const std::vector<std::pair<std::string_view, std::pair<std::string_view, std::string_view>>>& lines) {
    db::Request<DBPNRecord> sale;
    sale.record.type = EntryType::VatDocument;
    sale.record.date = sale.record.document_date = date;
    sale.record.document_number = Text<10>(number);
    sale.record.protocol = Int32(protocol);
    sale.record.causal = "FV";
    sale.record.vat_register = "V1";
    sale.record.vat_handling = VatHandling::Immediate;
    sale.record.flags = EntryFlags::VatDocument | EntryFlags::SalesSide;
    constexpr EntryRowFlags flags = EntryRowFlags::VatDocument | EntryRowFlags::SalesSide;
    Amount total, vat_total;
    // Place 0 is kept for the customer's row, which can be filled only after the loop has added up
    // the document total.
    std::vector<DBRNRow> rows(1);
    for (const auto& [code, amounts] : lines) {
        DBRNRow row;
        row.debit = "#";
        row.credit = "30.01.001";
        row.credit_amount = row.taxable = entry_amount(amounts.first);
        row.vat = entry_amount(amounts.second);
        row.vat_code = Text<4>(code);
        row.party = "C00001";
        row.flags = flags | EntryRowFlags::VatRow;
        // DNAdd adds its first amount into its last one. With 1000.00 + 220.00 and 500.00 + 50.00
        // the total becomes 1770.00 and the VAT total 270.00.
        must(DNAdd(ScaleRule::Larger, Rounding::Cut, row.taxable, total));
        must(DNAdd(ScaleRule::Larger, Rounding::Cut, row.vat, total));
        must(DNAdd(ScaleRule::Larger, Rounding::Cut, row.vat, vat_total));
        rows.push_back(row);
    }
    rows[0].debit = "C00001";
    rows[0].credit = "#";
    rows[0].debit_amount = total;
    rows[0].party = "C00001";
    rows[0].flags = flags;
    // Needs at least one pair in lines, since rows[1] is the first row that the loop adds.
    rows[1].flags = rows[1].flags | EntryRowFlags::FirstVatRow;
    // Carries the whole VAT as a credit and leaves its own VAT fields blank, as the code rows
    // already hold them. It closes the balance: 1770.00 in debit against 1500.00 of revenues and
    // 270.00 here.
    DBRNRow vat_row;
    vat_row.debit = "#";
    vat_row.credit = "13.01.001";
    vat_row.credit_amount = vat_total;
    vat_row.party = "C00001";
    vat_row.flags = flags | EntryRowFlags::SkipsVatTotals;
    rows.push_back(vat_row);
    for (DBRNRow& row : rows)
        row.date = date;
    sale.rows = rows;
    return sale.insert();
}

// The February sale of 9000.00 lies outside the printed period, so its amounts would show at once
// in the totals if the range were not kept.
TEST_F(RegistersProgram, AVatRegisterPrintsItsRowsAndTheTotalsOfEachCodeOfThePeriod) {
    driver.call([&] {
        db::Request<DBCFRecord> customer;
        // The customer is stored before the sales; the register's first line is expected to show
        // this name beside the code.
        customer.record.code = "C00001";
        customer.record.name = Text<40>("Ferramenta Alfa Srl");
        customer.record.summary_account = 1;
        must(customer.insert());
        must(store_sale(day(15, 1), "15", 1, {{"22", {"1000.00", "220.00"}}, {"10", {"500.00", "50.00"}}}));
        must(store_sale(day(20, 1), "16", 2, {{"22", {"100.00", "22.00"}}}));
        must(store_sale(day(3, 2), "17", 3, {{"22", {"9000.00", "1980.00"}}}));
    });
    PrintOutcome outcome = PrintOutcome::Refused;
    driver.call([&] {
        outcome = print_vat_register({.vat_register = "V1", .from = day(1, 1), .to = day(31, 1)}, list_file().string());
    });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    std::vector<std::vector<std::string>> lines;
    std::istringstream text(read_file(list_file()));
    for (std::string line; std::getline(text, line, '\r');)
        if (const auto fields = fields_of(line); fields.size() >= 3)
            lines.push_back(fields);
    ASSERT_EQ(lines.size(), 3u + 2 + 1) << "three VAT rows, a line for each code and the total";
    // The entry's date, protocol, document and party stand on its first row only.
    EXPECT_THAT(lines[0], testing::IsSupersetOf({"15", "C00001 Ferramenta Alfa Srl", "22", "1.000,00", "220,00"}));
    // The second row of the first invoice, where the first column is blank.
    EXPECT_EQ(lines[1][0], "");
    EXPECT_THAT(lines[1], testing::IsSupersetOf({"10", "500,00", "50,00"}));
    EXPECT_THAT(lines[3], testing::IsSupersetOf({"10", "IVA 10%", "500,00", "50,00"}));
    // Adds code 22 over both January invoices: 1000.00 + 100.00 taxable and 220.00 + 22.00 VAT.
    // Code 10 comes before it, though it was entered second.
    EXPECT_THAT(lines[4], testing::IsSupersetOf({"22", "IVA 22%", "1.100,00", "242,00"}));
    // The closing line adds the two codes: 1100.00 + 500.00 and 242.00 + 50.00.
    EXPECT_THAT(lines[5], ElementsAre("1.600,00", "292,00", "0,00"));
    // A register that does not exist is refused before any print.
    driver.call([&] {
        outcome = print_vat_register({.vat_register = "Z9", .from = day(1, 1), .to = day(31, 1)}, list_file().string());
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("registro IVA da stampare"));
    driver.answer("Correggi");
    EXPECT_EQ(outcome, PrintOutcome::Refused);
}

// The sale is stored while code 10 still exists and the code is deleted afterwards, which leaves a
// row whose code can no longer be looked up when the summary is written.
TEST_F(RegistersProgram, ADefinitiveVatRegisterCountsACodeNoLongerThereInTheListsTaxable) {
    driver.call([&] {
        db::Request<DBCFRecord> customer;
        customer.record.code = "C00001";
        customer.record.name = Text<40>("Ferramenta Alfa Srl");
        customer.record.summary_account = 1;
        must(customer.insert());
        // A code since deleted from the VAT codes.
        must(store_sale(day(15, 1), "15", 1, {{"10", {"1000.00", "100.00"}}}));
        TBAIRecord code;
        const RecordId id = must(db::find(code, VatCodeKey::by_code, Text<4>("10")));
        ASSERT_NE(id, 0);
        must(QRMKillArchFromRecID(TBAIRecord::archive_code, id));
    });
    PrintOutcome outcome = PrintOutcome::Refused;
    driver.call([&] {
        // An empty path brings up the print dialog, where the other tests pass a file name and go
        // without it. The call is therefore finished by the presses and answers that follow.
        outcome =
            print_vat_register({.definitive = true, .vat_register = "V1", .from = day(1, 1), .to = day(31, 1)}, {});
    });
    // To a file in the print dialog's diagnostic mode, which lets a print that is not on the printer update.
    DialogDriver dialog(driver, driver.window("Stampa"));
    dialog.press("Disco");
    dialog.choose("DIMO", "PDF");
    // The keys must be down while "Stampa" is pressed, and are released before the next answer so
    // that they do not affect it.
    driver.hold(ModifierKeys::Control | ModifierKeys::Shift);
    dialog.press("Stampa");
    driver.hold(ModifierKeys::None);
    driver.answer("Continua");
    driver.choose_file(sandbox_path("vendite").string());
    ASSERT_TRUE(driver.alert());
    driver.answer("Sì");
    EXPECT_EQ(outcome, PrintOutcome::Completed);
    driver.call([&] {
        TBPIRecord summary;
        ASSERT_NE(must(db::find(summary, VatSummaryKey::by_settlement, Int32(0), Text<2>("V1"), Text<4>("10"))), 0);
        EXPECT_EQ(summary.period_taxable.second, 1000_dec);
        EXPECT_TRUE(summary.period_out_of_scope.second.is_zero())
            << "as the settlement stores it: a code that is not there is not out of the lists";
    });
}

TEST(RegisterRules, AccountListsAndTheUpdateRule) {
    // The blank in the middle matters twice: the search must go past it to find the third account,
    // and a blank code must not match it.
    const std::array<Text<10>, 3> list{Text<10>("60.01.001"), Text<10>(), Text<10>("60.01.002")};
    EXPECT_TRUE(find_account_in_list(list, Text<10>("60.01.002")));
    EXPECT_FALSE(find_account_in_list(list, Text<10>("60.01.003")));
    EXPECT_FALSE(find_account_in_list(list, Text<10>())) << "a blank code is in no list";
    EXPECT_TRUE(is_printer_destination(PrintDestination::Printer | PrintDestination::Disk));
    EXPECT_FALSE(is_printer_destination(PrintDestination::Preview));
    // The diagnostic mode is state shared by the whole program, so the test sets it before each
    // expectation that depends on it and leaves it off at the end.
    print_state().diagnostic = false;
    EXPECT_TRUE(register_update_allowed(false));
    EXPECT_FALSE(register_update_allowed(true));
    print_state().diagnostic = true;
    EXPECT_TRUE(register_update_allowed(true)) << "the diagnostic mode lets a print to the screen update";
    print_state().diagnostic = false;
}

} // namespace
