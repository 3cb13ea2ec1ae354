// The receipts list on the preset company: each receipt's totals with its corrections, a void that undoes only what
// the row before it in the same receipt counted, and the daily takings in number and in date order within every bound.
#include "app/program.h"
#include "app/shell/database_opening.h"
#include "app/warehouse/shop/receipts_list.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/sales/dbsn.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/pdf_text.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <functional>

namespace {

struct Row {
    TillOperation operation;
    int quantity;
    int cents;
};

class ReceiptsList : public testing::Test {
protected:
    ReceiptsList() {
        start_on_preset_archive(driver);
        driver.call([this] {
            DBMGRecord bread{};
            bread.code = "PANE";
            bread.description = Text<40>("Pane casereccio");
            bread.type = ArticleType::Standard;
            must(db::append(bread));
            using enum TillOperation;
            // The second sale is voided: 10 pieces for 20,00 are left.
            add(1, 1, 10, {{Sale, 10, 2000}, {Sale, 5, 1000}, {VoidLastRow, 0, 0}});
            // The discount is voided, one piece cancelled and a surcharge added: 2 pieces for 22,00.
            add(2, 2, 11,
                {{Sale, 3, 3000},
                 {RowDiscount, 0, 500},
                 {VoidLastRow, 0, 0},
                 {CancelArticle, 1, 1000},
                 {RowSurcharge, 0, 200}});
            // Back to the first day: a return takes 3,00 off.
            add(3, 1, 10, {{Sale, 1, 700}, {Return, 0, 300}});
            // A void with no row before it in its receipt undoes nothing, not the last row of the receipt before.
            add(4, 1, 12, {{VoidLastRow, 0, 0}, {Sale, 2, 800}, {SubtotalPercentDiscount, 0, 80}});
        });
    }

    DayNumber march(int day) const { return *day_from_calendar({2026, 3, day}); }

    void add(std::int32_t number, std::int16_t till, int day, const std::vector<Row>& rows) {
        DBSNRecord receipt{};
        receipt.head.number = number;
        receipt.receipt_number = static_cast<std::int16_t>(number);
        receipt.till = till;
        receipt.date = march(day);
        const RecordId id = must(db::append(receipt));
        std::int16_t row_number = 0;
        for (const Row& line : rows) {
            DBRSRow row{};
            row.head = {.master = id, .number = ++row_number};
            row.operation = line.operation;
            row.article = "PANE";
            row.quantity = Quantity::from_units(line.quantity, 0);
            row.amount_with_vat = {Amount::from_units(line.cents, 2), Amount::from_units(line.cents, 2)};
            must(db::append(row));
        }
    }

    /// The cells of each printed line, trimmed.
    std::vector<std::vector<std::string>> printed(bool summary, const ReceiptSelection& selection) {
        const std::string file = sandbox_path(summary ? "incassi.txt" : "scontrini.txt").string();
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] {
            outcome = summary ? print_receipts_summary(selection, {}, file) : print_receipts(selection, {}, file);
        });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return read_trimmed_tab_separated(file);
    }

    /// The lines of a print to a PDF file whose first word passes `wanted`, from the word after `skip` words.
    std::vector<std::string> printed_pdf(bool summary, const ReceiptSelection& selection, std::size_t skip,
                                         const std::function<bool(const std::string&)>& wanted) {
        const std::string name = summary ? "incassi" : "scontrini";
        driver.call([&] {
            if (summary)
                print_receipts_summary(selection, {});
            else
                print_receipts(selection, {});
        });
        print_to_disk(driver, "PDF", name);
        std::vector<std::string> lines;
        for (const PdfPage& page : pdf_pages(sandbox_path(name + ".pdf")))
            for (const PdfLine& words : page) {
                if (words.size() <= skip || !wanted(words[0]))
                    continue;
                std::string line;
                for (std::size_t i = skip; i < words.size(); ++i)
                    line += (line.empty() ? "" : " ") + words[i];
                lines.push_back(line);
            }
        return lines;
    }

    Driver driver{moxal_main_proc};
};

TEST_F(ReceiptsList, EveryRowTypeGivesTheTotalsOfADecimalComputation) {
    using enum TillOperation;
    const struct {
        std::int32_t number;
        int day;
        std::vector<Row> rows;
    } receipts[] = {
        // Each type, a void after several of them, and a sale of more than a thousand that is voided.
        {5,
         13,
         {{Sale, 4, 1234},
          {Return, 0, 150},
          {VoidLastRow, 0, 0},
          {RowPercentDiscount, 0, 123},
          {RowSurcharge, 0, 45},
          {VoidLastRow, 0, 0},
          {RowDiscount, 0, 10},
          {SubtotalPercentDiscount, 0, 99},
          {SubtotalSurcharge, 0, 300},
          {SubtotalDiscount, 0, 7},
          {None, 5, 999},
          {VoidLastRow, 0, 0},
          {CancelArticle, 2, 617},
          {VoidLastRow, 0, 0},
          {Sale, 1, 100001},
          {VoidLastRow, 0, 0},
          {Sale, 3, 333}}},
        {6, 13, {{Sale, 2, 50000}, {SubtotalDiscount, 0, 50}, {Sale, 1, 70001}}},
        {7, 14, {{CancelArticle, 1, 250}, {RowSurcharge, 0, 125}}},
    };
    std::string input;
    for (const auto& receipt : receipts) {
        driver.call([&] { add(receipt.number, 1, receipt.day, receipt.rows); });
        input += "receipt " + std::to_string(receipt.day) + "/03/2026\n";
        for (const Row& row : receipt.rows)
            input += std::to_string(static_cast<int>(row.operation)) + " " + std::to_string(row.quantity) + " " +
                     std::to_string(row.cents / 100) + "." + std::to_string(100 + row.cents % 100).substr(1) + "\n";
    }
    const ProgramResult expected = run_python("tests/app/warehouse/receipts_totals.py", {}, input);
    ASSERT_EQ(expected.exit_code, 0) << expected.errors;

    const ReceiptSelection selection{.from_number = 5};
    std::string actual;
    for (const std::string& footer :
         printed_pdf(false, selection, 3, [](const std::string& w) { return w == "Totale"; }))
        actual += footer + "\n";
    const auto is_day = [](const std::string& w) { return w.size() == 10 && w[2] == '/' && w[5] == '/'; };
    for (const std::string& day : printed_pdf(true, selection, 0, is_day))
        actual += day + "\n";
    EXPECT_EQ(actual, expected.output);
}

TEST_F(ReceiptsList, EachReceiptEndsWithWhatItSoldAndTook) {
    std::vector<std::pair<std::string, std::string>> footers;
    int rows = 0;
    for (const std::vector<std::string>& line : printed(false, {})) {
        if (line.size() == 2) {
            footers.emplace_back(line[0], line[1]);
        } else {
            ++rows;
            ASSERT_GE(line.size(), 3u);
            EXPECT_EQ(line[2], "Pane casereccio");
        }
    }
    EXPECT_EQ(rows, 13);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"10,00", "20,00"}, {"2,00", "22,00"}, {"1,00", "4,00"}, {"2,00", "7,20"}};
    EXPECT_EQ(footers, expected);
}

TEST_F(ReceiptsList, TheTakingsPrintALineForEachChangeOfDayWithinEveryBound) {
    using Lines = std::vector<std::vector<std::string>>;
    const std::string day10 = "10/03/2026", day11 = "11/03/2026", day12 = "12/03/2026";
    const struct {
        const char* name;
        ReceiptSelection selection;
        Lines expected;
    } cases[] = {
        {"number order comes back to a day",
         {},
         {{day10, "1", "20,00"}, {day11, "1", "22,00"}, {day10, "1", "4,00"}, {day12, "1", "7,20"}}},
        {"date order", {.from_day = march(10)}, {{day10, "2", "24,00"}, {day11, "1", "22,00"}, {day12, "1", "7,20"}}},
        {"numbers bound the date order too",
         {.from_number = 2, .to_number = 3, .from_day = march(10), .to_day = march(11)},
         {{day10, "1", "4,00"}, {day11, "1", "22,00"}}},
        // Without the other till's receipt between them, the first day's two receipts are one line.
        {"one till", {.till = 1}, {{day10, "2", "24,00"}, {day12, "1", "7,20"}}},
        {"nothing selected", {.from_day = march(20)}, {{"", "0", "0,00"}}},
    };
    for (const auto& c : cases) {
        Lines lines = printed(true, c.selection);
        // The empty cells at a line's end are left out of the file.
        for (std::vector<std::string>& line : lines)
            line.resize(3);
        EXPECT_EQ(lines, c.expected) << c.name;
    }
}

} // namespace
