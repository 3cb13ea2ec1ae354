// The ledgers of the preset company printed to PDF through the print dialog and read back with pdftotext: page
// breaks of both variants, the one code range over account cards and customers, and the balance carried in; and a
// row that cannot be read, which stops the print.
#include "app/fiscal/account_movements.h"
#include "app/fiscal/ledgers/account_ledgers.h"
#include "app/print/selection_conditions.h"
#include "app/program.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbsk.h"
#include "tests/app/fiscal/journal_rows.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/pdf_text.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace {

using Line = PdfLine;
using Page = PdfPage;

// The size is compared first because std::equal walks the whole of `words`: a shorter line would
// be read past its end. Words after the given ones don't matter.
bool begins(const Line& line, std::initializer_list<std::string_view> words) {
    return line.size() >= words.size() && std::equal(words.begin(), words.end(), line.begin());
}

/// The codes of the accounts whose heading a page shows, in order.
std::vector<std::string> headings(const Page& page) {
    std::vector<std::string> codes;
    // A heading is a line starting with "Conto" whose second word is the code. A code comes back
    // as often as its heading is printed on the page, so callers that want distinct accounts
    // collapse repeats themselves.
    for (const Line& line : page)
        if (begins(line, {"Conto"}) && line.size() > 1)
            codes.push_back(line[1]);
    return codes;
}

/// The lines that begin with a day: the rows.
int rows_on(const Page& page) {
    int rows = 0;
    // A day is ten characters with slashes at positions 2 and 5, as in 15/01/2024. The length is
    // tested first, so both positions exist when they are read.
    for (const Line& line : page)
        if (line[0].size() == 10 && line[0][2] == '/' && line[0][5] == '/')
            ++rows;
    return rows;
}

/// Of each account, in the order printed: the debit and credit carried in.
std::vector<std::pair<std::string, std::string>> carried(const std::vector<Page>& pages, std::string_view code) {
    std::vector<std::pair<std::string, std::string>> found;
    // Only pages whose first heading is `code` count, so on a page shared by several accounts just
    // the topmost is looked at.
    for (const Page& page : pages) {
        const std::vector<std::string> shown = headings(page);
        if (shown.empty() || shown.front() != code)
            continue;
        // The line has eight words: debit at 4, credit at 5 and the account's code at 7. Each
        // match is kept, so a test that expects a single pair also proves that the line is printed
        // once.
        for (const Line& line : page)
            if (begins(line, {"Saldo", "precedente", "al"}) && line.size() == 8 && line[7] == code)
                found.emplace_back(line[4], line[5]);
    }
    return found;
}

// Every test starts from the preset archive plus the two customers and four entries of store_book.
// The expected amounts below are sums of those entries and of what the test adds, so a change
// there moves figures in many tests.
class Ledgers : public testing::Test {
protected:
    // The archive must be started first, since store_book reads the session and appends records.
    // The ASSERT macros return from the function they stand in, which a constructor doesn't allow,
    // hence the separate void method.
    Ledgers() {
        start_on_preset_archive(driver);
        driver.call([this] { store_book(); });
    }

    // Works only after store_book has set `year`, and only for days that exist in that year,
    // because the result is dereferenced directly.
    DayNumber day(int month, int day_of_month) const { return *day_from_calendar({year, month, day_of_month}); }

    void store_book() {
        // The year comes from the open company, so the rows fall in its current fiscal year
        // whatever year the preset has.
        year = calendar_date(session().company.current_year_start).year;
        for (const auto& [code, name] : {std::pair{"C00001", "Ferramenta Alfa Srl"}, {"C00002", "Colorificio Beta"}}) {
            DBCFRecord party{};
            party.code = Text<6>(code);
            party.name = Text<40>(name);
            party.summary_account = 1;
            ASSERT_OK(db::append(party));
        }
        // By the end C00001 has 1220 debit and 500 credit, the cash 05.01.001 has 500 debit and
        // 300 credit. The first two rows spell out flags and year mark only to reach the causal:
        // they are "FV", the others take the default "GIR", and the test of the conditions tells
        // them apart by it.
        write_one_row_entry({"C00001", "30.01.001", 1220_dec, day(1, 15), EntryRowFlags::None, 0, "FV"});
        write_one_row_entry({"C00002", "30.01.001", 70_dec, day(1, 20), EntryRowFlags::None, 0, "FV"});
        write_one_row_entry({"05.01.001", "C00001", 500_dec, day(2, 10)});
        write_one_row_entry({"20.02.003", "05.01.001", 300_dec, day(2, 20)});
    }

    /// Many rows of the cash against the capital in February: more than a page holds.
    void store_many_rows(int count) {
        // Row n has the amount n, so `count` rows add count * (count + 1) / 2 to the cash. The day
        // 1 + n % 28 stays within 1 to 28, valid in any February; row 28 falls on the 1st, so the
        // rows are not written in date order.
        driver.call([&] {
            for (int n = 1; n <= count; ++n)
                write_one_row_entry({"05.01.001", "10.01.001", Amount::from_units(n, 0), day(2, 1 + n % 28)});
        });
    }

    // Three steps in a fixed order: open the print dialog on the program's side, drive it to a PDF
    // in the sandbox, read that file back. A test that prints more than once gives each print its
    // own name.
    std::vector<Page> print(const AccountLedgerOptions& options, const std::string& name, ByteView conditions = {}) {
        driver.call([&] { print_account_ledgers(options, conditions); });
        print_to_disk(driver, "PDF", name);
        return pdf_pages(sandbox_path(name + ".pdf"));
    }

    // An empty code leaves that end of the range open. With `from` set, earlier rows are no longer
    // printed singly but go into the balance carried in; without it there is no starting day.
    static AccountLedgerOptions range(std::string_view from_code, std::string_view to_code, DayNumber from = {},
                                      bool continuous = false) {
        AccountLedgerOptions options{.continuous = continuous};
        options.range.dcod = Text<10>(from_code);
        options.range.acod = Text<10>(to_code);
        options.range.ddat = from;
        return options;
    }

    Driver driver{moxal_main_proc};
    int year = 0;
};

TEST_F(Ledgers, PagedEachAccountOwnsItsPagesAndContinuousRepeatsTheHeadingAfterABreak) {
    store_many_rows(70);
    const std::vector<Page> paged = print(range("", "", day(2, 1)), "paged");
    // Four accounts have rows from February on, each on pages of its own, so a fifth page proves
    // that at least one account ran over a page break.
    ASSERT_GE(paged.size(), 5u);
    std::vector<Line> totals;
    std::vector<std::string> accounts;
    for (const Page& page : paged) {
        // No page without its heading and rows, the last included.
        const std::vector<std::string> shown = headings(page);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_GT(rows_on(page), 0) << shown[0];
        // An account's pages follow one another, so comparing with the last code is enough. An
        // account that came back later would be listed twice and fail the comparison below.
        if (accounts.empty() || accounts.back() != shown[0])
            accounts.push_back(shown[0]);
        for (const Line& line : page)
            if (begins(line, {"Totale", "progressivo"}))
                totals.push_back(line);
    }
    // 30.01.001 and C00002 moved only in January, before the starting day, and are not printed.
    EXPECT_EQ(accounts, (std::vector<std::string>{"05.01.001", "10.01.001", "20.02.003", "C00001"}));
    // One total for each account, not one for each page. For the cash, 1 to 70 sum to 2485, with
    // 500 that makes 2985, and less 300 leaves 2685.
    ASSERT_EQ(totals.size(), 4u);
    // The cash: 500.00 and 1 to 70 in, 300.00 out.
    EXPECT_EQ(totals[0], (Line{"Totale", "progressivo", "2.985,00", "300,00", "2.685,00"}));

    const std::vector<Page> continuous = print(range("", "", day(2, 1), true), "continuous");
    ASSERT_GE(continuous.size(), 2u);
    std::vector<std::string> all;
    for (const Page& page : continuous) {
        const std::vector<std::string> shown = headings(page);
        ASSERT_FALSE(shown.empty());
        all.insert(all.end(), shown.begin(), shown.end());
        // A page ends with an account's rows or its totals, never with a heading alone.
        EXPECT_GT(rows_on(page), 0);
    }
    // A set, since here a heading may appear again after a break. The count of headings below must
    // then exceed the four accounts.
    EXPECT_EQ(std::set(all.begin(), all.end()),
              (std::set<std::string>{"05.01.001", "10.01.001", "20.02.003", "C00001"}));
    EXPECT_GT(all.size(), 4u) << "a heading printed again on the next page";
}

TEST_F(Ledgers, OneRangeOfCodesServesTheAccountCardsAndThenTheCustomers) {
    // Codes compare as text, digits before letters: starting at C00002 leaves out all account
    // cards, and "20" lies before 20.02.003. C00001ZZZZ is longer than a customer's code, yet
    // still takes in C00001 and stops before C00002.
    const struct {
        const char* from;
        const char* to;
        std::vector<std::string> printed;
    } cases[] = {
        {"", "C00001", {"05.01.001", "20.02.003", "30.01.001", "C00001"}},
        {"C00002", "", {"C00002"}},
        {"", "C00001ZZZZ", {"05.01.001", "20.02.003", "30.01.001", "C00001"}},
        {"20", "30.01.001", {"20.02.003", "30.01.001"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::vector<std::string> printed;
        // Without a starting day the rows of January print too, which is why 30.01.001 is expected
        // here.
        for (const Page& page : print(range(c.from, c.to), "range-" + std::to_string(++n)))
            for (const std::string& code : headings(page))
                if (printed.empty() || printed.back() != code)
                    printed.push_back(code);
        EXPECT_EQ(printed, c.printed) << c.from << " to " << c.to;
    }
}

TEST_F(Ledgers, TheBalanceCarriedInAddsThePreviousYearWhereTheGroupKeepsIt) {
    driver.call([&] {
        ASSERT_OK(db::modify<SystemStatus>(db::current_company(), [](SystemStatus& status) {
            // The flag is added to those already set, so the company's other settings stay.
            status.flags = status.flags.get() | StatusFlags::TwoYearsOpen;
            status.adds_previous_balance = 1;
        }));
        // `record` is taken by value as a buffer: find fills it, and the same record is put back
        // under its id with only the previous year's totals, index 1, changed. Being generic, it
        // serves customers and accounts alike.
        const auto previous_year = [](auto record, auto key, auto code, Amount debit, Amount credit) {
            const RecordId id = must(db::required(db::find(record, key, code)));
            record.totals[1].latest.debit = debit;
            record.totals[1].latest.credit = credit;
            must(db::put(record, id));
        };
        previous_year(DBCFRecord{}, PartyKey::by_code, Text<6>("C00001"), 400_dec, 100_dec);
        previous_year(DBSKRecord{}, AccountKey::by_code, Text<10>("05.01.001"), 1000_dec, 0_dec);
        previous_year(DBSKRecord{}, AccountKey::by_code, Text<10>("20.02.003"), 50_dec, 0_dec);
    });
    const std::vector<Page> pages = print(range("", "", day(2, 1)), "carried");
    using Carried = std::vector<std::pair<std::string, std::string>>;
    // C00001 carries 1220 of January plus 400 - 100 of the previous year. The cash has no row in
    // January, so its 1000 is all from the previous year; the 50 of 20.02.003 is not added.
    EXPECT_EQ(carried(pages, "C00001"), (Carried{{"1.520,00", "0,00"}}));
    EXPECT_EQ(carried(pages, "05.01.001"), (Carried{{"1.000,00", "0,00"}}));
    EXPECT_EQ(carried(pages, "20.02.003"), (Carried{{"0,00", "0,00"}}));
}

TEST_F(Ledgers, TheCardsOwnPrintShowsItsRowsOrElseWhatItCarriesForward) {
    // A customer with no entries, only 75 carried forward in the current year's totals, index 0.
    driver.call([&] {
        DBCFRecord party{};
        party.code = Text<6>("C00003");
        party.name = Text<40>("Vetreria Gamma");
        party.summary_account = 1;
        party.totals[0].carried_forward = {.debit = 75_dec, .date = day(1, 1)};
        ASSERT_OK(db::append(party));
    });
    // Days are given without their year, which depends on the preset. The 720,00 of C00001 is 1220
    // - 500.
    const struct {
        FourCharCode archive;
        const char* code;
        std::vector<std::string> shown;
    } cases[] = {
        {"DBCF"_cc, "C00001", {"C00001", "15/01/", "1.220,00", "10/02/", "500,00", "720,00"}},
        {"DBSK"_cc, "20.02.003", {"20.02.003", "Cancelleria", "20/02/", "05.01.001", "300,00"}},
        // No row in the year: its heading and totals still show the balance carried forward.
        {"DBCF"_cc, "C00003", {"C00003", "Vetreria Gamma", "75,00", "Totale progressivo"}},
    };
    for (const auto& c : cases) {
        driver.call([&] { ASSERT_OK(print_single_account_ledger(c.archive, c.code)); });
        const WindowId preview = driver.window("Stampa dei Partitari");
        // The preview's texts are joined with blanks into one string, so a part is found in
        // whichever text holds it, but its order is not checked.
        std::string shown;
        for (const std::string& text : driver.texts(preview))
            shown += text + ' ';
        for (const std::string& part : c.shown)
            EXPECT_NE(shown.find(part), std::string::npos) << c.code << " lacks " << part << " in: " << shown;
        // Without a period, none of its words.
        EXPECT_EQ(shown.find("a data"), std::string::npos) << c.code;
        // Closed before the next round, so that the window looked up by title is the new one.
        driver.close(preview);
    }
}

TEST_F(Ledgers, TheCardsButtonAsksForTheRightToPrintLedgers) {
    RecordId card = 0, party = 0;
    driver.call([&] {
        DBSKRecord account{};
        DBCFRecord customer{};
        card = must(db::required(db::find(account, AccountKey::by_code, Text<10>("05.01.001"))));
        party = must(db::required(db::find(customer, PartyKey::by_code, Text<6>("C00001"))));
        // The user keeps the code "PART" with the right to view alone, so the button must raise an
        // alert instead of opening the print.
        session().user.right_codes[0] = "PART"_cc;
        session().user.right_masks[0] = UserRights(static_cast<int>(Right::View));
    });
    for (const auto& [archive, id] : {std::pair{"DBSK"_cc, card}, {"DBCF"_cc, party}}) {
        DialogDriver window = open_table_record_window(driver, archive, RecordCommand::ShowRecord, id);
        window.press("Partitari");
        // Asserted, not just expected, because the next line dereferences the alert.
        ASSERT_TRUE(driver.alert()) << code_to_text(archive);
        driver.answer(driver.alert()->buttons.front());
        EXPECT_FALSE(driver.find_window("Stampa dei Partitari")) << code_to_text(archive);
        driver.close(window.window());
    }
}

TEST_F(Ledgers, ARowThatCannotBeReadStopsThePrintWithAnErrorAndLeavesNoFile) {
    // The odd code is a marker: no other row has it, so the condition below damages exactly this
    // one, which belongs to the cash's ledger.
    driver.call([&] { write_one_row_entry({"05.01.001", "ZZ.ZZ.ZZZ", 100_dec, day(2, 25)}); });
    // The row comes back short, as from a damaged file.
    EXPECT_EQ(cut_stored_records(sandbox_path(), 40, "instr(data, CAST('ZZ.ZZ.ZZZ' AS BLOB)) > 0"), 1);

    // Prints a single account straight to a text file, without the dialog, and tells whether the
    // file is there afterwards.
    const auto print_to_file = [&](std::string_view code, const std::string& name) {
        AccountLedgerOptions options = range(code, code);
        options.tab_separated_file = sandbox_path(name).string();
        driver.call([&] { print_account_ledgers(options, {}); });
        return std::filesystem::exists(sandbox_path(name));
    };
    // The database tells of the damage on its own as well; the report says once that it stopped.
    std::vector<ErrorCode> told;
    ErrorReporter previous;
    driver.call([&] {
        // Only reports tagged "PART" are collected, so those the database makes under another tag
        // don't count.
        previous = set_error_reporter([&](ErrorCode code, FourCharCode tag, std::string_view, Severity) {
            if (tag == "PART"_cc)
                told.push_back(code);
        });
    });
    // No ledger that stops short: the print keeps no file.
    EXPECT_FALSE(print_to_file("05.01.001", "guasto.txt"));
    // The collecting reporter holds a reference to `told`, so the previous one must be back before
    // the test ends.
    driver.call([&] { set_error_reporter(previous); });
    EXPECT_EQ(told, std::vector<ErrorCode>{ER_DATA_DAMAGED});
    // The next print starts: the customer's ledger has no damaged row.
    EXPECT_TRUE(print_to_file("C00001", "cliente.txt"));
}

// The trial balance's hidden filter thins the sums, and so the balance carried in; the rows of the period all print.
TEST_F(Ledgers, TheHiddenFilterKeepsItsRowsOutOfTheCarryOnly) {
    // One flagged row on each side of the starting day: 9 debit in January, which can change only
    // the carry, and 4 credit in February, which prints as a row.
    driver.call([&] {
        write_one_row_entry({"C00001", "30.01.001", 9_dec, day(1, 31), EntryRowFlags::HiddenByFilter});
        write_one_row_entry({"05.01.001", "C00001", 4_dec, day(2, 12), EntryRowFlags::HiddenByFilter});
    });
    const auto customer_page = [&](bool hidden, const std::string& name) {
        // The filter is state shared with later prints, so it is switched off again after each
        // one.
        driver.call([&] { ledger_print_filters().skips_flagged_rows = hidden; });
        const std::vector<Page> pages = print(range("C00001", "C00001", day(2, 1)), name);
        driver.call([&] { ledger_print_filters().skips_flagged_rows = false; });
        return pages;
    };
    const std::vector<Page> filtered = customer_page(true, "filtered");
    ASSERT_EQ(filtered.size(), 1u);
    // With the filter the carry is 1220, without it 1220 + 9 = 1229. Both prints show two rows,
    // those of 10 and 12 February.
    EXPECT_EQ(carried(filtered, "C00001"), (std::vector<std::pair<std::string, std::string>>{{"1.220,00", "0,00"}}));
    EXPECT_EQ(rows_on(filtered[0]), 2);
    const std::vector<Page> all = customer_page(false, "all");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(carried(all, "C00001"), (std::vector<std::pair<std::string, std::string>>{{"1.229,00", "0,00"}}));
    EXPECT_EQ(rows_on(all[0]), 2);
}

TEST_F(Ledgers, ConditionsChooseAccountsAndRowsButNotTheBalanceCarriedIn) {
    driver.call([&] {
        write_one_row_entry({"C00001", "30.01.001", 30_dec, day(2, 12), EntryRowFlags::None, 0, "FV"});
    });
    // The window's query: the customers' and the entries' pages of its archives.
    ByteVector packed;
    // The query is created, fetched, filled, compiled and stored back before packing, as packing
    // is given only its code. An ASSERT that fails in here leaves just the lambda; the check that
    // `packed` is not empty then ends the test.
    driver.call([&] {
        ASSERT_GE(sel_create_query("PART"_cc), 0);
        SelectionQuery query;
        ASSERT_GE(sel_find_query("PART"_cc, query), 0);
        // For each archive, the field to fill and the text asked for in it.
        const std::map<FourCharCode, std::pair<FourCharCode, std::string>> typed = {
            {"DBCF"_cc, {"CFDE"_cc, "Ferramenta"}}, {"DBPN"_cc, {"MOCA"_cc, "GIR"}}};
        for (SelectionArchive& page : query.archives)
            if (const auto text = typed.find(page.archive); text != typed.end()) {
                const auto place = std::ranges::find(page.fields, text->second.first);
                ASSERT_NE(place, page.fields.end());
                // All texts of a page lie in one block with a slot of fixed length for each field,
                // so the third field's text starts at 2 * selection_text_length.
                const auto start = static_cast<std::size_t>(place - page.fields.begin()) * selection_text_length;
                std::ranges::copy(text->second.second, page.texts->begin() + static_cast<std::ptrdiff_t>(start));
            }
        ASSERT_OK(sel_compile_conditions(query));
        ASSERT_GE(sel_update_query(query), 0);
        (void)sel_pack_conditions("PART"_cc, packed);
    });
    ASSERT_FALSE(packed.empty());
    const std::vector<Page> pages = print(range("C00001", "", day(2, 1)), "conditions", packed);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(headings(pages[0]), std::vector<std::string>{"C00001"});
    // The invoice of January is carried in, though its causal is not the one asked for; February's is left out.
    EXPECT_EQ(carried(pages, "C00001"), (std::vector<std::pair<std::string, std::string>>{{"1.220,00", "0,00"}}));
    // The row left is the "GIR" one of 10 February.
    EXPECT_EQ(rows_on(pages[0]), 1);
    driver.call([] { (void)sel_delete_query("PART"_cc); });
}

} // namespace
