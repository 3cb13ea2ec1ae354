// The physical inventory on the preset company: the list of counted quantities, the file that a handheld terminal
// returns, the counts written into the articles and the adjustment movements of the differences.
#include "app/program.h"
#include "app/shell/session_area.h"
#include "app/warehouse/inventory/inventory_list.h"
#include "app/warehouse/inventory/physical_inventory.h"
#include "app/warehouse/inventory/terminal_exchange.h"
#include "database/database.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/file_spec.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// A whole number of pieces: no decimals, so units(10) is 10 and not 0.10.
Quantity units(std::int64_t count) { return Quantity::from_units(count, 0); }

// Zero padding makes the order of the codes the order of the numbers: 2 gives "A002" and 55 gives
// "A055". The tests rely on it where they index the list by position or end it at a code.
std::string code_of(int n) {
    char code[8];
    std::snprintf(code, sizeof code, "A%03d", n);
    return code;
}

// The constructor stores articles and purchases, so that each test starts from a known book stock.
// A test then builds the list, sets the counts, writes them into the articles and, for the
// differences, prints them and reads back the movements that the print has stored. Work on the
// archive is passed to driver.call.
class PhysicalInventoryProgram : public testing::Test {
protected:
    PhysicalInventoryProgram() {
        start_on_preset_archive(driver);
        driver.call([this] { store_book(); });
    }

    /// The articles, each with 10 pieces in deposit title 01 from purchases of 40 rows a movement.
    void store_book() {
        for (int n = 1; n <= article_count; ++n) {
            db::Request<DBMGRecord> article;
            article.record.code = Text<16>(code_of(n));
            article.record.description = Text<40>("Articolo " + std::to_string(n));
            article.record.type = ArticleType::Standard;
            article.record.is_stocked = YesNo::Yes;
            article.record.unit = "PZ";
            article.record.sales_account = "40.01.001";
            article.record.purchases_account = "60.01.001";
            must(article.insert());
        }
        // Steps of 40 over 120 articles give three purchases, starting at A001, A041 and A081. The
        // inner bound on article_count would shorten the last one if the number of articles were
        // not a multiple of 40.
        for (int first = 1; first <= article_count; first += 40) {
            db::Request<DBMVRecord> purchase;
            purchase.record.causal = "CF";
            purchase.record.type = MovementType::Load;
            purchase.record.date = DTToday();
            for (int n = first; n < first + 40 && n <= article_count; ++n) {
                DBRMRow row{};
                row.article = Text<16>(code_of(n));
                row.quantity = row.fiscal_quantity = units(10);
                // 500 with two decimals is a unit value of 5.00.
                row.unit_value.second = row.fiscal_unit_value.second = Amount::from_units(500, 2);
                purchase.rows.push_back(row);
            }
            must(purchase.insert());
        }
        // Taken after the last insert, since adjustments() skips this many movements and counts as
        // an adjustment whatever follows them.
        purchases = static_cast<int>(must(db::count(DBMVRecord::archive_code)));
    }

    InventoryListOptions all_own_goods() const { return {.titles = CountedTitles::of_goods(false)}; }

    /// The rows of each movement stored after the purchases, as (type, rows).
    std::vector<std::pair<MovementType, std::size_t>> adjustments() {
        std::vector<std::pair<MovementType, std::size_t>> found;
        driver.call([&] {
            // Reading by number puts the purchases first and the adjustments after them, which
            // makes skipping by position work.
            db::Scan<DBMVRecord> scan(StockMovementKey::by_number);
            int n = 0;
            for (const DBMVRecord& movement : scan) {
                // n rises for skipped movements too, so with three purchases the fourth movement
                // is the first one reported.
                if (++n <= purchases)
                    continue;
                // Declared inside the loop, so that every movement starts with no rows and the
                // size is its own.
                std::vector<DBRMRow> rows;
                must(db::read_rows(rows, movement.head.number.get()));
                found.emplace_back(movement.type.get(), rows.size());
            }
            // Checked after the loop, so that a scan that failed is not taken for an archive with
            // fewer movements.
            must(scan.status());
        });
        return found;
    }

    /// The differences with their adjustments, to a tab-separated file: the lines of its articles.
    std::vector<TabSeparatedLine> print_differences() {
        // Starts as Refused, so that the expectation below fails unless the print itself reports
        // completion.
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] {
            // With adjustments set, the print also stores the movements that bring the book to the
            // count. Calling this helper therefore changes the archive, and a second call sees the
            // stock already adjusted.
            outcome = print_physical_inventory({.differences = true,
                                                .titles = CountedTitles::of_goods(false),
                                                .adjustments = true,
                                                .adjustment_date = DTToday()},
                                               {}, sandbox_path("differenze.txt").string());
        });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        std::vector<TabSeparatedLine> lines = read_tab_separated(sandbox_path("differenze.txt"));
        // Only lines with a capital A in their second cell are kept, which is where an article's
        // code such as "A001" stands.
        std::erase_if(lines, [](const TabSeparatedLine& line) {
            return line.size() < 2 || line[1].find('A') == std::string::npos;
        });
        return lines;
    }

    // The tests spell out figures that follow from this number: 3 pages, 119 counted articles and
    // adjustments of 50, 50 and 19 rows. Change them together.
    static constexpr int article_count = 120;
    Driver driver{moxal_main_proc};
    int purchases = 0;
};

/// The line that the terminal returns for the article: its line as sent, the count in columns 88 to 102 and "A".
std::string returned_line(const std::string& code, std::string_view counted) {
    DBMGRecord article{};
    article.code = Text<16>(code);
    std::string line = *terminal_line(article, units(10), 2);
    // Offset 87 is column 88. Padding to exactly 15 characters keeps the flag at offset 102, so
    // "11.00" is followed by 10 spaces. The count must not exceed 15 characters, because the
    // unsigned subtraction would wrap round.
    line.replace(87, 15, std::string(counted) + std::string(15 - counted.size(), ' '));
    line[102] = 'A';
    return line;
}

// Each line is closed by a carriage return and a line feed, which are not part of the line's fixed
// length.
FileSpec returned_file(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    write_file(sandbox_path("RIGHECAR.DAT"), text);
    return spec_from_native_path(sandbox_path("RIGHECAR.DAT").native());
}

TEST_F(PhysicalInventoryProgram, CountsReturnedOutOfOrderBecomeAdjustmentsOnceAndOnlyOnce) {
    InventoryList list;
    driver.call([&] { must(build_inventory_list(all_own_goods(), {}, list)); });
    ASSERT_EQ(list.entries.size(), 120u);
    EXPECT_EQ(list.pages(), 3);
    // Rows are numbered from 1 while the vector starts at 0, so entry 54 is row 55, the last of
    // the first page.
    EXPECT_EQ(list.entries[54].row, 55);
    EXPECT_EQ(list.entries[0].book, units(10));

    // The terminal gives the lines back last first, and without the last article, which nobody counted.
    std::vector<std::string> lines;
    // Starting at 119 leaves out A120. The reversed order shows that a count finds its entry by
    // the code and not by its position.
    for (int n = article_count - 1; n >= 1; --n)
        lines.push_back(returned_line(code_of(n), "11.00"));
    LineSource source;
    must(source.open(returned_file(lines)));
    // The 2 decimals match those with which returned_line() had the line made.
    const TerminalReceipt receipt = read_terminal_counts(source, list, 2);
    EXPECT_EQ(receipt.taken, 119);
    EXPECT_TRUE(receipt.refused.empty());
    for (const InventoryEntry& entry : list.entries)
        EXPECT_EQ(entry.edited, entry.code == Text<16>(code_of(article_count)) ? Quantity{} : units(11))
            << entry.code.view();

    // The writing goes by the edited counts in the list: 119 went from 0 to 11, and A120 still has
    // the 0 it was stored with.
    InventoryWriteOutcome written;
    driver.call([&] { written = write_inventory_counts(list); });
    EXPECT_EQ(written.written, 119) << "the uncounted article keeps its stored count of 0";
    EXPECT_TRUE(written.not_written.empty());

    // All 120 articles differ: 119 have one piece more than the book's 10, and A120 has 0 counted
    // against 10.
    EXPECT_EQ(print_differences().size(), 120u);
    // The 119 surpluses become loads of at most 50 rows, hence 50, 50 and 19. The shortage of A120
    // goes into an unload of its own, after the loads.
    const std::vector<std::pair<MovementType, std::size_t>> expected = {
        {MovementType::Load, 50}, {MovementType::Load, 50}, {MovementType::Load, 19}, {MovementType::Unload, 1}};
    EXPECT_EQ(adjustments(), expected);

    // The book now agrees with the count: nothing differs and nothing more is moved.
    EXPECT_TRUE(print_differences().empty());
    EXPECT_EQ(adjustments(), expected);
}

TEST_F(PhysicalInventoryProgram, ATotalOverAllTitlesIsStoredInTheFirstAndTheOthersAreCleared) {
    driver.call([&] {
        DBMGRecord article;
        const RecordId id = must(db::find(article, ArticleKey::by_code, Text<16>(code_of(1))));
        must(db::modify<DBMGRecord>(id, [](DBMGRecord& stored) {
            // Two counts under different titles, at indexes 4 and 31. Only the first belongs to
            // the company's own goods, so the list must show 3 and not 5.
            running_block(stored).counted_in_deposit[4] = units(3);
            running_block(stored).counted_in_deposit[31] = units(2);
        }));
    });
    InventoryList list;
    driver.call([&] { must(build_inventory_list(all_own_goods(), {}, list)); });
    // The pointer leads into the list itself, so the count set through it below is the one that
    // write_inventory_counts() reads.
    InventoryEntry* entry = list.find(Text<16>(code_of(1)));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->stored, units(3)) << "own goods only";
    entry->edited = units(7);
    driver.call([&] {
        (void)write_inventory_counts(list);
        // The article is read again from the archive, so the checks see what was stored and not
        // what the list holds.
        DBMGRecord article;
        (void)must(db::find(article, ArticleKey::by_code, Text<16>(code_of(1))));
        const ProgressiveBlock& block = running_block(article);
        // The whole 7 goes to index 0, which is title 01. The 3 at index 4 has to be cleared, or
        // the own goods would add up to 10.
        EXPECT_EQ(block.counted_in_deposit[0], units(7));
        EXPECT_TRUE(block.counted_in_deposit[4].is_zero());
        EXPECT_EQ(block.counted_in_deposit[31], units(2)) << "third parties' goods are left alone";
    });
}

TEST_F(PhysicalInventoryProgram, AlignedCountsStartAtTheBookStockAndNeverBelowZero) {
    driver.call([&] {
        DBMGRecord article;
        const RecordId id = must(db::find(article, ArticleKey::by_code, Text<16>(code_of(2))));
        // The book of A002 becomes 3 below zero, while A001 keeps its 10 pieces.
        must(db::modify<DBMGRecord>(id, [](DBMGRecord& stored) { running_block(stored).in_deposit[0] = units(-3); }));
    });
    InventoryList list;
    InventoryListOptions options = all_own_goods();
    // The bound is inclusive: A002 itself is still listed.
    options.ranges.to_code = Text<16>(code_of(2));
    // Aligned entries start with the book stock as their count: 10 stays 10 for A001, and -3
    // becomes 0 for A002.
    options.aligned = true;
    driver.call([&] { must(build_inventory_list(options, {}, list)); });
    ASSERT_EQ(list.entries.size(), 2u) << "the to-code ends the list";
    EXPECT_EQ(list.entries[0].edited, units(10));
    EXPECT_TRUE(list.entries[1].edited.is_zero());
    InventoryWriteOutcome written;
    driver.call([&] { written = write_inventory_counts(list); });
    // A001 changes from a stored 0 to 10 and is written. A002 goes from 0 to 0 and is not.
    EXPECT_EQ(written.written, 1) << "the count of 0 is the one stored already";
}

TEST(InventoryPages, FiftyFiveRowsAPageAndAnyRowWithinThem) {
    // The entries are left at their defaults, because the page arithmetic depends only on how many
    // there are.
    const auto list_of = [](std::size_t count) {
        InventoryList list;
        list.entries.resize(count);
        return list;
    };
    EXPECT_EQ(list_of(0).pages(), 1);
    // The expected page counts follow the entries divided by 55, plus one: 55 gives 2, so there is
    // a page ready after a full one, and 120 gives 3.
    EXPECT_EQ(list_of(55).pages(), 2) << "the second empty";
    EXPECT_EQ(list_of(56).pages(), 2);
    EXPECT_EQ(list_of(120).pages(), 3);
    EXPECT_EQ(list_of(120).page_of_row(120), 3);
    // Rows 1 to 55 fill the first page, so row 56 opens the second.
    EXPECT_EQ(list_of(120).page_of_row(56), 2);
    EXPECT_EQ(list_of(0).page_of_row(0), 1) << "an empty list stays on its one page";
}

TEST(TerminalFile, LinesAreSentInTheirColumnsAndOnlyValidReturnedLinesCount) {
    DBMGRecord article{};
    article.code = "A001";
    article.barcode = "8001234567890";
    article.description = "Vite";
    // -25 with one decimal is -2.5. The 3 sets the decimals of the zero count further on, which
    // reads "0.000".
    const std::string line = *terminal_line(article, Quantity::from_units(-25, 1), 3);
    // An assertion that stops the test, since the fixed offsets below would reach past the end of
    // a shorter line.
    ASSERT_EQ(line.size(), terminal_line_length);
    EXPECT_EQ(line.substr(0, 4), "A001");
    EXPECT_EQ(line.substr(16, 13), "8001234567890");
    EXPECT_EQ(line.substr(32, 4), "Vite");
    EXPECT_EQ(line.substr(72, 5), "-2.5 ") << "the book stock with its point";
    EXPECT_EQ(line.substr(87, 5), "0.000") << "a zero count at the company's decimals";
    // A line leaves with "N" and counts only when it comes back with "A", the letter that
    // returned_line() puts there.
    EXPECT_EQ(line[102], 'N');

    InventoryList list;
    // The row is worked out before the entry is added, so the size plus one gives rows 1, 2 and 3.
    for (const char* code : {"A001", "A002", "A003"})
        list.entries.push_back({.row = static_cast<std::int32_t>(list.entries.size() + 1), .code = Text<16>(code)});
    std::string binary = returned_line("A003", "4");
    // The count of 4 and the flag are otherwise valid, so the zero byte alone is the reason for
    // the refusal.
    binary[40] = '\0';
    const std::vector<std::string> lines = {
        returned_line("A002", "12.5"),                                // 1: taken
        returned_line("A001", "12,5").substr(0, 90),                  // 2: cut short
        returned_line("A009", "1"),                                   // 3: not in the list
        returned_line("A001", "1x"),                                  // 4: no quantity
        returned_line("A001", "3") + "   ",                           // 5: too long
        binary,                                                       // 6: not text
        std::string(returned_line("A003", "5")).replace(102, 1, "N"), // 7: not counted
    };
    LineSource source;
    must(source.open(returned_file(lines)));
    const TerminalReceipt receipt = read_terminal_counts(source, list, 3);
    EXPECT_EQ(receipt.taken, 1);
    std::vector<int> refused;
    for (const auto& [number, why] : receipt.refused)
        refused.push_back(number);
    EXPECT_EQ(refused, (std::vector<int>{2, 3, 4, 5, 6}));
    // 12.5 at three decimals is 12500 units.
    EXPECT_EQ(list.entries[1].edited, Quantity::from_units(12500, 3));
    // A001 had three unusable lines and A003 two. None of them left a partial count behind.
    EXPECT_TRUE(list.entries[0].edited.is_zero());
    EXPECT_TRUE(list.entries[2].edited.is_zero());
}

} // namespace
