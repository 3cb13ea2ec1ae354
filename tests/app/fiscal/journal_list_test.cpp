// The journal list on the preset company: which entries it prints, the flat file that the causal "$$$$$$" writes
// beside it, and the print of one entry with the cost-centre movement made from it.
#include "app/fiscal/account_movements.h"
#include "app/fiscal/journal_list/flat_file.h"
#include "app/fiscal/journal_list/journal_list.h"
#include "app/shell/archive_desc.h"
#include "app/shell/database_opening.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbcf.h"
#include "tests/app/support/damaged_records.h"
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
using testing::Not;

// The whole record is taken by its size, padding and line end included, so the tests can check
// columns by position.
std::string text_of(const FlatFileRecord& record) { return std::string(record.data(), record.size()); }

/// The twelve fields of a line, without their padding.
std::vector<std::string> fields_of(std::string line) {
    std::vector<std::string> fields;
    // Everything from the first CR on is dropped; a line with no CR is split whole, since find
    // then gives npos and substr runs to the end.
    std::istringstream in(line.substr(0, line.find('\r')));
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field.substr(0, field.find_last_not_of(' ') + 1));
    // A field of blanks becomes an empty string, because find_last_not_of gives npos and npos + 1
    // is 0. A tab at the very end opens no further field: "a\tb\t" gives two fields, "a\t\t" gives
    // "a" and one empty field.
    return fields;
}

// In the record the fields stand side by side with no separator, unlike the lines read back from
// the file, so they are cut by flat_file_widths and joined with tabs for the other overload to
// trim. The tab after the last field adds none, and the bytes after the last width are never
// looked at.
std::vector<std::string> fields_of(const FlatFileRecord& record) {
    std::string line;
    std::size_t start = 0;
    for (const std::size_t width : flat_file_widths) {
        line += std::string(record.data() + start, width) + '\t';
        start += width;
    }
    return fields_of(line);
}

// An empty amount leaves that side at zero, and the flat file test takes a zero side as absent.
// Callers pass "#" as the account of such a side. Date and flags stay at their initial values: a
// row that goes into the database gets them from its caller.
DBRNRow journal_row(std::string_view debit, std::string_view debit_amount, std::string_view credit,
                    std::string_view credit_amount, std::string_view party = {}) {
    DBRNRow row{};
    row.debit = Text<10>(debit);
    row.credit = Text<10>(credit);
    if (!debit_amount.empty())
        row.debit_amount = entry_amount(debit_amount);
    if (!credit_amount.empty())
        row.credit_amount = entry_amount(credit_amount);
    row.party = Text<6>(party);
    return row;
}

// The entry's date and the document's date differ on purpose, 20 and 18 February, so that a line
// with the two swapped fails its comparison. The record is only built in memory and needs no open
// archive.
DBPNRecord entry_head(std::int32_t number, std::string_view document) {
    DBPNRecord entry{};
    entry.head.number = number;
    entry.date = *day_from_calendar({2026, 2, 20});
    entry.document_date = *day_from_calendar({2026, 2, 18});
    entry.document_number = Text<10>(document);
    entry.causal = "GIR";
    return entry;
}

/// Accounts of costs and revenues begin with 2 or 3 in these cases.
bool income_statement(const Text<10>& account) { return account.view()[0] == '2' || account.view()[0] == '3'; }

// The sixth field is debit minus credit for a balance-sheet account or a customer, and credit
// minus debit for costs and revenues. So 300,00 from cash to a cost gives 0 - 300 on both lines,
// while 80,00 credited to a revenue gives +80,00. The side without an amount reads "0", not
// "0,00", and the eleventh field is empty in each case.
TEST(JournalFlatFile, EachSideIsALineWithItsSignedBalanceAndTheRowsCustomer) {
    const struct {
        const char* what;
        DBRNRow row;
        std::vector<std::vector<std::string>> lines;
    } cases[] = {
        {"a cost debited: its balance is negative",
         journal_row("21.01.001", "100.00", "#", ""),
         {{"7", "DOC 1", "21.01.001", "100,00", "0", "-100,00", "20022026", "20022026", "18022026", "GIR", "", ""}}},
        {"a customer debited: positive, and its code in the last field",
         journal_row("C00001", "100.00", "#", ""),
         {{"7", "DOC 1", "C00001", "100,00", "0", "100,00", "20022026", "20022026", "18022026", "GIR", "", "C00001"}}},
        {"cash against a cost on one row: two lines, each with 0 in the other column, the same sign",
         journal_row("21.01.001", "300.00", "05.01.001", "300.00"),
         {{"7", "DOC 1", "21.01.001", "300,00", "0", "-300,00", "20022026", "20022026", "18022026", "GIR", "", ""},
          {"7", "DOC 1", "05.01.001", "0", "300,00", "-300,00", "20022026", "20022026", "18022026", "GIR", "", ""}}},
        {"a balance-sheet account on both sides: opposite signs",
         journal_row("05.01.001", "50.00", "05.02.001", "50.00"),
         {{"7", "DOC 1", "05.01.001", "50,00", "0", "50,00", "20022026", "20022026", "18022026", "GIR", "", ""},
          {"7", "DOC 1", "05.02.001", "0", "50,00", "-50,00", "20022026", "20022026", "18022026", "GIR", "", ""}}},
        {"a revenue credited is positive; the credit line keeps the customer of the debit line",
         journal_row("C00002", "80.00", "30.01.001", "80.00"),
         {{"7", "DOC 1", "C00002", "80,00", "0", "80,00", "20022026", "20022026", "18022026", "GIR", "", "C00002"},
          {"7", "DOC 1", "30.01.001", "0", "80,00", "80,00", "20022026", "20022026", "18022026", "GIR", "", "C00002"}}},
        {"the row's own customer stands on a line whose account is not one",
         journal_row("05.01.001", "10.00", "#", "", "C00003"),
         {{"7", "DOC 1", "05.01.001", "10,00", "0", "10,00", "20022026", "20022026", "18022026", "GIR", "", "C00003"}}},
    };
    const DBPNRecord entry = entry_head(7, "DOC 1");
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> lines;
        // The sides to write are passed in as two flags, not found by flat_file_records from the
        // "#"; here they follow from the amounts of the row.
        const bool debit = !c.row.debit_amount.is_zero(), credit = !c.row.credit_amount.is_zero();
        for (const FlatFileRecord& record : flat_file_records(entry, c.row, debit, credit, income_statement))
            lines.push_back(fields_of(record));
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(JournalFlatFile, FieldsKeepTheirWidthsAndNoTextBreaksTheLine) {
    // The number has ten digits, as many as the field holds, so nothing separates it from the
    // document that follows. The document carries a tab, a CR and an LF, which would each split a
    // line or a field if copied as they are.
    DBPNRecord entry = entry_head(1234567890, "A\tB\rC\nD");
    const std::vector<FlatFileRecord> records =
        flat_file_records(entry, journal_row("05.01.001", "1.00", "#", ""), true, false, income_statement);
    ASSERT_EQ(records.size(), 1u);
    // Ten digits fill the number's field; the document's tab and line ends are blanks.
    EXPECT_EQ(text_of(records[0]).substr(0, 20), "1234567890A B C D   ");

    // With its sign the number takes eleven characters in a field of ten: the last digit is lost
    // and the next field is not overrun.
    entry.head.number = -1234567890;
    const std::vector<FlatFileRecord> negative =
        flat_file_records(entry, journal_row("05.01.001", "1.00", "#", ""), true, false, income_statement);
    EXPECT_EQ(text_of(negative[0]).substr(0, 10), "-123456789");

    // The returned length is that of the text kept. "-12345,67" needs nine places and is cut to
    // six, so 6 comes back; 42 gives 2, and the other four places are filled with blanks, which
    // also wipes what the amount left in the same buffer.
    std::array<char, 6> narrow{};
    EXPECT_EQ(format_amount_field(entry_amount("-12345.67"), narrow), 6u);
    EXPECT_EQ(std::string(narrow.data(), 6), "-12345");
    EXPECT_EQ(format_number_field(42, narrow), 2u);
    EXPECT_EQ(std::string(narrow.data(), 6), "42    ");
}

// ---- On the program ----

/// Each line with its end; the flat file's end in CR LF, those of tab-separated text in CR.
std::vector<std::string> lines_of(const std::string& text, char end_of_line = '\n') {
    std::vector<std::string> lines;
    // The end character stays on its line, so callers can measure whole lines. Text after the last
    // end counts as a line too, while a final end opens no empty one: "a\nb" gives "a\n" and "b",
    // "a\n" gives only "a\n".
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(end_of_line, start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::filesystem::path data_folder() {
    std::string path;
    must(native_path(program_folder(), path));
    return path;
}

// Starts the program on the preset archive for each test and stores three entries there: an
// invoice, a cost and a cash receipt. Prints, database work and changes of session state run
// inside driver.call. The list is printed to a file and read back from it, so the tests check what
// was really written.
class JournalListProgram : public testing::Test {
protected:
    JournalListProgram() {
        // The archive must be open before the entries are stored, since store_entries begins by
        // reading the company's record.
        start_on_preset_archive(driver);
        driver.call([this] { store_entries(); });
    }

    // Takes the day first and the month second, the reverse of the calendar value it builds. It
    // relies on year_, which store_entries sets before its first use of day; until then the year
    // is 0.
    DayNumber day(int d, int month) const { return *day_from_calendar({year_, month, d}); }

    /// The invoice of 15 January, 1,000.00 and 220.00 of VAT; cash from the customer on 10 February; a cost paid in
    /// cash on 20 February.
    void store_entries() {
        // The year comes from the company's record, not from a constant, so the expected dates in
        // the tests are built from year_ as well.
        SystemStatus status;
        must(db::read(status, db::current_company()));
        year_ = status.vat_year.get();
        db::Request<DBCFRecord> customer;
        customer.record.code = "C00001";
        customer.record.name = Text<40>("Ferramenta Alfa Srl");
        customer.record.summary_account = 1;
        must(customer.insert());

        db::Request<DBPNRecord> sale;
        sale.record.type = EntryType::VatDocument;
        sale.record.date = sale.record.document_date = day(15, 1);
        sale.record.document_number = "15";
        sale.record.causal = "FV";
        sale.record.vat_register = "V1";
        sale.record.vat_handling = VatHandling::Immediate;
        sale.record.flags = EntryFlags::VatDocument | EntryFlags::SalesSide;
        sale.record.taxable = entry_amount("1000.00");
        sale.record.vat = entry_amount("220.00");
        constexpr EntryRowFlags sale_flags = EntryRowFlags::VatDocument | EntryRowFlags::SalesSide;
        // The invoice balances: 1220.00 on the customer's debit side against 1000.00 of revenue
        // and 220.00 of VAT on the credit side. Each row has one side only, so the invoice gives
        // three sides in the list, not six.
        sale.rows = {journal_row("C00001", "1220.00", "#", "", "C00001"),
                     journal_row("#", "", "30.01.001", "1000.00", "C00001"),
                     journal_row("#", "", "13.01.001", "220.00", "C00001")};
        sale.rows[0].flags = sale_flags;
        // Only the revenue row carries the taxable amount and the VAT. The row of the VAT account
        // is marked to stay out of the VAT totals, or the same 220.00 could count twice.
        sale.rows[1].flags = sale_flags | EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow;
        sale.rows[1].taxable = entry_amount("1000.00");
        sale.rows[1].vat = entry_amount("220.00");
        sale.rows[1].vat_code = "22";
        sale.rows[1].description = Text<24>("Merce");
        sale.rows[2].flags = sale_flags | EntryRowFlags::SkipsVatTotals;
        for (DBRNRow& row : sale.rows)
            row.date = sale.record.date;
        // The id that the insert gives back is also the number the list prints for the entry, so
        // the tests compare printed numbers with sale_, cost_ and cash_.
        sale_ = must(sale.insert());

        // Typed after the day: the numbers and the days of the two go opposite ways.
        cost_ = must(general("GIR", day(20, 2), journal_row("21.01.001", "300.00", "05.01.001", "300.00")));
        cash_ = must(general("GIR", day(10, 2), journal_row("05.01.001", "500.00", "C00001", "500.00")));
    }

    // Stores an entry of a single row, whose date and flags are set here on the function's own
    // copy. The document's number and date are left unset; the flat file then shows an empty field
    // and "00000000". The insert's result goes back unchecked, for the caller to pass through
    // must.
    ErrorCode general(std::string_view causal, DayNumber date, DBRNRow row) {
        db::Request<DBPNRecord> entry;
        entry.record.type = EntryType::General;
        entry.record.date = date;
        entry.record.causal = Text<4>(causal);
        entry.record.flags = EntryFlags::General;
        row.date = date;
        row.flags = EntryRowFlags::General;
        entry.rows = {row};
        return entry.insert();
    }

    /// The list as tab-separated text: a line for each entry and for each side of its rows.
    std::vector<std::string> list(const JournalListSelection& selection) {
        // The print runs inside the driver and leaves its result in outcome_. A print that does
        // not complete fails the test here, so cases that expect an alert or a cancellation call
        // print_journal_list themselves.
        driver.call([&] { outcome_ = print_journal_list(selection, {}, list_file().string()); });
        EXPECT_EQ(outcome_, PrintOutcome::Completed);
        return listed();
    }

    /// The first field of each line of the list: an entry's number, or the account of a side.
    std::vector<std::string> listed() const {
        // Lines with an empty first field are passed over, so the result holds nothing empty;
        // entries_listed depends on this, as an empty string would pass its test for digits.
        std::vector<std::string> numbers;
        for (const std::string& line : lines_of(read_file(list_file()), '\r'))
            if (const std::vector<std::string> fields = fields_of(line); !fields.empty() && !fields[0].empty())
                numbers.push_back(fields[0]);
        return numbers;
    }

    /// The numbers of the entries listed, in their order.
    std::vector<std::string> entries_listed(const JournalListSelection& selection) {
        // An entry's number is told from an account by its characters: "2" is all digits, while
        // "05.01.001" has dots and "C00001" a letter.
        std::vector<std::string> entries;
        for (const std::string& first : list(selection))
            if (first.find_first_not_of("0123456789") == std::string::npos)
                entries.push_back(first);
        return entries;
    }

    std::filesystem::path list_file() const { return data_folder() / "lista.txt"; }
    std::filesystem::path flat_file() const { return data_folder() / std::string(flat_file_name); }

    Driver driver{moxal_main_proc};
    // Starts as Refused so that a print that never sets it cannot pass for a completed one.
    PrintOutcome outcome_ = PrintOutcome::Refused;
    int year_ = 0;
    RecordId sale_ = 0, cash_ = 0, cost_ = 0;
};

TEST_F(JournalListProgram, TheCausalOfDollarsWritesEverySidePrintedAsALineOfTheFlatFile) {
    JournalListSelection selection;
    selection.causal = "$$$$$$";
    (void)list(selection);
    const std::vector<std::string> lines = lines_of(read_file(flat_file()));
    ASSERT_EQ(lines.size(), 1u + 3 + 2 + 2);
    // By number: the invoice, the cost, the cash.
    EXPECT_THAT(lines[0], HasSubstr("MOPN \\ Numero interno\tMOND \\ Numero Documento\t"));
    // The heading is left out of the check, as it does not keep the columns' widths in this count.
    // The 138 characters include the CR and LF, because lines_of keeps them.
    for (std::size_t n = 1; n < lines.size(); ++n)
        EXPECT_EQ(lines[n].size(), 138u) << lines[n];
    const std::string cost = std::to_string(cost_);
    // Day and month come first: "2002" is 20 February, the day of the cost, with the year added
    // after it.
    const std::string date = "2002" + std::to_string(year_);
    EXPECT_THAT(fields_of(lines[4]),
                ElementsAre(cost, "", "21.01.001", "300,00", "0", "-300,00", date, date, "00000000", "GIR", "", ""));
    EXPECT_THAT(fields_of(lines[5]),
                ElementsAre(cost, "", "05.01.001", "0", "300,00", "-300,00", date, date, "00000000", "GIR", "", ""));
    // The customer's credit side of the invoice's revenue line carries the customer of the row.
    EXPECT_EQ(fields_of(lines[2])[11], "C00001");

    // A second list leaves only its own lines; five dollars are an ordinary causal, and no file is written.
    selection.from_number = cash_;
    (void)list(selection);
    // The cash entry has the highest number, so the heading and its two sides remain. Had the
    // lines been added to the earlier file, there would be more than three.
    EXPECT_EQ(lines_of(read_file(flat_file())).size(), 3u);
    // No entry has this causal, so the list is empty. The flat file still has the three lines of
    // the print before, which shows that this one did not touch it.
    selection.causal = "$$$$$";
    EXPECT_THAT(list(selection), testing::IsEmpty());
    EXPECT_EQ(lines_of(read_file(flat_file())).size(), 3u);
}

TEST_F(JournalListProgram, AFlatFileThatCannotBeWrittenIsToldOnceAfterThePrintAndLeavesNothingBehind) {
    // A folder in the file's place: the new file cannot take it.
    std::filesystem::create_directories(flat_file() / "occupato");
    JournalListSelection selection;
    selection.causal = "$$$$$$";
    // The print stops at the alert, and its outcome is read only after the answer. The selection
    // and outcome_ are held by reference, so both must outlive this call.
    driver.call([&] { outcome_ = print_journal_list(selection, {}, list_file().string()); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("QuartyneFlatFile.txt non è stato scritto"));
    driver.answer("Correggi");
    driver.settle();
    // Once the answer is given and the program has settled, a second alert would mean that the
    // failure is told again.
    EXPECT_FALSE(driver.alert());
    // The list itself printed whole.
    EXPECT_EQ(outcome_, PrintOutcome::Completed);
    // Each entry's number is followed by the accounts of its sides, debit before credit: the
    // failure of the flat file takes no line from the list.
    EXPECT_THAT(listed(), ElementsAre(std::to_string(sale_), "C00001", "30.01.001", "13.01.001", std::to_string(cost_),
                                      "21.01.001", "05.01.001", std::to_string(cash_), "05.01.001", "C00001"));
    for (const auto& file : std::filesystem::directory_iterator(data_folder())) {
        const std::string name = file.path().filename().string();
        EXPECT_TRUE(name == flat_file_name || name.find("Quartyne") == std::string::npos) << name << ": a half file";
    }
    // The folder still holds its one entry, "occupato": it was neither emptied nor used to put a
    // file in.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(flat_file()), {}), 1);
}

TEST_F(JournalListProgram, AListCancelledHalfWayKeepsTheLastWholeFlatFile) {
    JournalListSelection selection;
    selection.causal = "$$$$$$";
    (void)list(selection);
    // The full list gives eight lines and the one begun next would give three, so a file replaced
    // by the cancelled print could not equal this text.
    const std::string whole = read_file(flat_file());
    selection.from_number = cash_;
    // The pause must be set before the print starts. It holds the print at its first flush, so the
    // next call can cancel it while it is under way, and settle then lets it run to its end.
    driver.pause_at_flush(1);
    driver.call([&] { outcome_ = print_journal_list(selection, {}, list_file().string()); });
    driver.call([] { print_state().run_state = RunState::Cancelled; });
    driver.settle();
    EXPECT_EQ(outcome_, PrintOutcome::Cancelled);
    EXPECT_EQ(read_file(flat_file()), whole);
    for (const auto& file : std::filesystem::directory_iterator(data_folder()))
        EXPECT_THAT(file.path().filename().string(), Not(testing::StartsWith(".moxal-"))) << "a half file";
    // The number and the two sides of the cash entry: the Cancelled state left by the last print
    // does not carry over to this one.
    EXPECT_EQ(list(selection).size(), 3u) << "the next list starts";
}

TEST_F(JournalListProgram, TheWindowsChoicesSelectTheEntries) {
    // An entry whose causal the table lacks, one of the previous year, one marked for the hidden filter.
    RecordId unknown = 0, previous = 0, marked = 0;
    driver.call([&] {
        unknown = must(general("GIR", day(25, 2), journal_row("05.01.001", "1.00", "10.01.001", "1.00")));
        // The entry goes in with a causal that exists and is changed afterwards in the stored
        // record.
        must(db::modify<DBPNRecord>(unknown, [](DBPNRecord& entry) { entry.causal = "ZZZ"; }));
        previous = must(general("GIR", day(26, 2), journal_row("05.01.001", "2.00", "10.01.001", "2.00")));
        // The date stays in the current year and only the flags change, so the entry can appear
        // under the previous year only through its flag. The assignment replaces the General flag
        // instead of adding to it.
        must(db::modify<DBPNRecord>(previous, [](DBPNRecord& entry) { entry.flags = EntryFlags::PreviousYear; }));
        marked = must(general("GIR", day(27, 2), journal_row("05.01.001", "3.00", "10.01.001", "3.00")));
        // The filter's bit is added to the flags already there, which stay as they were.
        must(db::modify<DBPNRecord>(marked, [](DBPNRecord& entry) {
            entry.head.flags = entry.head.flags.get() | DBPNRecord::listed_by_filter;
        }));
    });
    const std::string s = std::to_string(sale_), k = std::to_string(cost_), c = std::to_string(cash_),
                      m = std::to_string(marked);
    using Order = JournalListOrder;
    // Fields a case does not name keep their defaults. By date the entries run 1, 3, 2, then the
    // marked one; with numbers up to 2, the walk meets 3 before 2 and must pass over it, since
    // stopping there would lose the cost. The limits include their own day and number. The mask
    // 0x3F without 0x8 is 0x37, all six boxes but one.
    const struct {
        const char* what;
        JournalListSelection selection;
        std::vector<std::string> entries;
    } cases[] = {
        {"everything: never the entry whose causal is missing", {}, {s, k, c, m}},
        {"by number from 2", {.from_number = cost_}, {k, c, m}},
        {"by number up to 2", {.to_number = cost_}, {s, k}},
        {"by number, the days from 1 to 15 February", {.from_date = day(1, 2), .to_date = day(15, 2)}, {c}},
        {"by date", {.order = Order::ByDate}, {s, c, k, m}},
        {"by date up to 20 February", {.order = Order::ByDate, .to_date = day(20, 2)}, {s, c, k}},
        {"by date, numbers up to 2: the walk goes on past 3",
         {.order = Order::ByDate, .to_number = cost_, .to_date = day(28, 2)},
         {s, k}},
        {"by date from 11 February", {.order = Order::ByDate, .from_date = day(11, 2)}, {k, m}},
        {"a causal's first letter", {.causal = "G"}, {k, c, m}},
        {"a whole causal", {.causal = "FV"}, {s}},
        {"only general movements", {.causal_types = 0x1}, {k, c, m}},
        {"every box but the customers' invoices", {.causal_types = 0x3F & ~0x8u}, {k, c, m}},
        {"no box", {.causal_types = 0}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entries_listed(c.selection), c.entries) << c.what;

    // The filter is state of the program, not part of the selection, so it holds for later lists
    // until it is cleared. If it stayed on, the previous year's entry, which lacks the mark, would
    // not be listed below.
    driver.call([] { ledger_print_filters().only_flagged_entries = true; });
    EXPECT_EQ(entries_listed({}), std::vector<std::string>{m}) << "the hidden filter";
    driver.call([] {
        ledger_print_filters().only_flagged_entries = false;
        session().fiscal_year = FiscalYear::Previous;
    });
    EXPECT_EQ(entries_listed({}), std::vector<std::string>{std::to_string(previous)}) << "the previous year";
}

TEST_F(JournalListProgram, ASideShowsTheDescriptionAndTheVatFiguresOnlyOfTheRowsTheyBelongTo) {
    // An invoice whose rows are the customer's, a VAT row that counts, one that the VAT totals leave out, and the VAT.
    RecordId invoice = 0;
    driver.call([&] {
        db::Request<DBPNRecord> sale;
        sale.record.type = EntryType::VatDocument;
        sale.record.date = sale.record.document_date = day(3, 3);
        sale.record.document_number = "16";
        sale.record.causal = "FV";
        sale.record.vat_register = "V1";
        sale.record.flags = EntryFlags::VatDocument | EntryFlags::SalesSide;
        // Every row gets a description, a VAT code and both VAT figures, even where they do not
        // belong. The blanks expected below can then come only from the print's own choice, not
        // from missing data.
        const auto row = [&](std::string_view debit, std::string_view debit_amount, std::string_view credit,
                             std::string_view credit_amount, EntryRowFlags flags, std::string_view description) {
            DBRNRow r = journal_row(debit, debit_amount, credit, credit_amount, "C00001");
            r.flags = EntryRowFlags::VatDocument | EntryRowFlags::SalesSide | flags;
            r.description = Text<24>(description);
            r.vat_code = "22";
            r.taxable = entry_amount("100.00");
            r.vat = entry_amount("22.00");
            r.date = sale.record.date;
            return r;
        };
        // The rows balance at 244.00: two of 100.00 and 44.00 of VAT.
        sale.rows = {
            row("C00001", "244.00", "#", "", EntryRowFlags::None, "Cliente"),
            row("#", "", "30.01.001", "100.00", EntryRowFlags::VatRow, "Merce"),
            row("#", "", "30.01.001", "100.00", EntryRowFlags::VatRow | EntryRowFlags::SkipsVatTotals, "Omaggi"),
            row("#", "", "13.01.001", "44.00", EntryRowFlags::None, "IVA")};
        invoice = must(sale.insert());
    });
    (void)list({.from_number = invoice});
    std::vector<std::vector<std::string>> sides;
    for (const std::string& line : lines_of(read_file(list_file()), '\r'))
        if (std::vector<std::string> fields = fields_of(line); fields.size() > 1)
            sides.push_back(std::move(fields));
    ASSERT_FALSE(sides.empty());
    // The entry's line comes first and has several fields too, so the filter above lets it
    // through. The check for an empty list has to come before this erase.
    sides.erase(sides.begin()); // the entry's own line
    // The columns are account, description, VAT code, taxable, VAT, debit and credit. Descriptions
    // show on the VAT rows only, and the two figures only on the one that counts in the totals.
    // The customer's line has six fields, because a blank last column gives none in fields_of.
    const std::vector<std::vector<std::string>> expected = {
        {"C00001", "", "22", "", "", "244,00"},
        {"30.01.001", "Merce", "22", "100,00", "22,00", "", "100,00"},
        {"30.01.001", "Omaggi", "22", "", "", "", "100,00"},
        {"13.01.001", "", "22", "", "", "", "44,00"},
    };
    EXPECT_EQ(sides, expected);
}

TEST_F(JournalListProgram, AnEntryThatCannotBeReadStopsItsPrintWithAnError) {
    // The document number serves as a mark: together with the record's length it lets the
    // condition below find this one head among the stored records. The count of 1 makes sure that
    // the damage was really done.
    driver.call(
        [&] { must(db::modify<DBPNRecord>(cost_, [](DBPNRecord& entry) { entry.document_number = "guasta"; })); });
    // The head comes back short, as from a damaged file.
    ASSERT_EQ(cut_stored_records(sandbox_path(), 40,
                                 "length(data) = " + std::to_string(sizeof(DBPNRecord)) +
                                     " AND instr(data, CAST('guasta' AS BLOB)) > 0"),
              1);
    const std::string file = (data_folder() / "registrazione.txt").string();
    std::vector<FourCharCode> told;
    // Starts as Completed, so the Failed expected below has to come from the print.
    PrintOutcome outcome = PrintOutcome::Completed;
    driver.call([&] {
        // The reporter writes to a local vector, so the former one is put back within the same
        // call, before anything else can report through it.
        const ErrorReporter previous =
            set_error_reporter([&](ErrorCode, FourCharCode tag, std::string_view, Severity) { told.push_back(tag); });
        outcome = print_journal_registration(cost_, file);
        set_error_reporter(previous);
    });
    EXPECT_EQ(outcome, PrintOutcome::Failed) << "no page of an empty entry";
    EXPECT_THAT(told, testing::Contains("LIPN"_cc));
    // Another entry, undamaged, goes to the same file: the failure leaves no state that stops a
    // later print.
    driver.call([&] { outcome = print_journal_registration(cash_, file); });
    EXPECT_EQ(outcome, PrintOutcome::Completed) << "the next print starts";
}

TEST_F(JournalListProgram, TheEntryOfTheWindowPrintsWithItsCostCentreMovementWhereCentresAreKept) {
    const std::filesystem::path file = data_folder() / "registrazione.txt";
    // Prints the cost entry anew at each call and returns its lines without their CR, so the
    // output before and after the company's setting changes can be compared line by line.
    const auto print = [&] {
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_journal_registration(cost_, file.string()); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        std::vector<std::string> lines;
        for (const std::string& line : lines_of(read_file(file), '\r'))
            lines.push_back(line.substr(0, line.find('\r')));
        return lines;
    };
    // The movement is tied to the entry by journal_entry, and its two rows, -200.00 and -100.00,
    // add up to the -300.00 of the cost. It is stored before the first print, so its absence there
    // is due to the company's setting and not to missing data.
    driver.call([&] {
        db::Request<DBMCRecord> movement;
        movement.record.date = day(20, 2);
        movement.record.journal_entry = cost_;
        movement.record.causal = "GIR";
        movement.rows.resize(2);
        movement.rows[0].cost_centre = Text<16>("SEDE");
        movement.rows[0].account = "21.01.001";
        movement.rows[0].amount = entry_amount("-200.00");
        movement.rows[1].cost_centre = Text<16>("FILIALE");
        movement.rows[1].account = "21.01.001";
        movement.rows[1].amount = entry_amount("-100.00");
        must(movement.insert());
    });
    const std::vector<std::string> entry_only = print();
    ASSERT_EQ(entry_only.size(), 3u) << "the company keeps no cost centres";
    EXPECT_THAT(entry_only[0], testing::StartsWith(std::to_string(cost_) + "\t"));
    EXPECT_THAT(entry_only[1], testing::StartsWith("21.01.001\t"));
    EXPECT_THAT(entry_only[2], testing::StartsWith("05.01.001\t"));

    driver.call([] {
        (void)close_database();
        open_database();
        // The setting is changed in the stored record and in the session's copy, so that the two
        // agree when the next print runs.
        must(db::modify<SystemStatus>(db::current_company(),
                                      [](SystemStatus& status) { status.uses_cost_centres = 1; }));
        session().status.uses_cost_centres = 1;
    });
    const std::vector<std::string> lines = print();
    // The entry's three lines, one line of the movement itself, its two rows and the total: seven,
    // with the rows at 4 and 5 and the total at 6.
    ASSERT_EQ(lines.size(), 3u + 1 + 2 + 1);
    // The entry's own lines must come out exactly as before; the movement is only added after
    // them.
    EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 3), entry_only);
    EXPECT_THAT(lines[4], testing::StartsWith("SEDE\t21.01.001\t"));
    EXPECT_THAT(lines[4], HasSubstr("-200,00"));
    EXPECT_THAT(lines[5], testing::StartsWith("FILIALE\t21.01.001\t"));
    EXPECT_THAT(lines[6], HasSubstr("-300,00")) << "the movement's total";
}

} // namespace
