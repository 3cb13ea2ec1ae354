// The periodic statistics on the preset company: sales, a customer's return, goods of third parties, a purchase that
// is not ticked and a row whose article is gone, summed by article, category and day; a group sold for 90,00 that is
// listed at 100,00 and bought at 60,00 shows a discount of 10 and a markup of 50.
#include "app/program.h"
#include "app/shell/program_prefs.h"
#include "app/warehouse/shop/periodic_statistics.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbct.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/pdf_text.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

namespace {

using Lines = std::vector<std::vector<std::string>>;

// Gives both halves of the pair the same amount, counted in hundredths: 9000 is 90,00.
AmountPair euros(std::int64_t cents) { return {Amount::from_units(cents, 2), Amount::from_units(cents, 2)}; }

// Fixture that adds its own causals, category, articles and movements of 10 to 12 March 2026 to
// the preset company. Tests choose a selection and read the result either as cells, through
// printed, or as the grand total of a PDF, through printed_total. The expected figures all derive
// from the rows stored here, so changing one movement changes several tests.
class PeriodicStatistics : public testing::Test {
protected:
    PeriodicStatistics() {
        // The archive must be open before the block below can append to it.
        start_on_preset_archive(driver);
        driver.call([this] {
            causal("ZSC", StockCausalType::Sale);
            causal("ZRC", StockCausalType::CustomerReturn);
            causal("ZCF", StockCausalType::Purchase);
            causal("ZST", StockCausalType::Sale, CausalGoods::ThirdParty);
            // PEL is the one category added here. The typologies 01 and 02 get no table record,
            // and the tests expect them to print as "Tipologia non in tabella".
            TBCTRecord leather{};
            leather.code = Text<6>("PEL");
            leather.description = Text<40>("Pelletteria");
            must(db::append(leather));
            article("BORSA", "PEL", "01", 10000, 6000);
            article("CINTA", "PEL", "02", 2000, 1000);
            movement("ZSC", 10, {{"BORSA", 1, 9000}, {"CINTA", 2, 1500}});
            movement("ZRC", 11, {{"BORSA", 1, 9000}});
            // Goods of third parties count with the ordinary sales: two belts at 15,00 and this
            // one at 20,00 make 3 pieces for 50,00.
            movement("ZST", 10, {{"CINTA", 1, 2000}});
            movement("ZCF", 11, {{"BORSA", 5, 6000}});
            // No article is stored under SPARITO, so this row stands for goods whose article is
            // gone.
            movement("ZSC", 12, {{"SPARITO", 1, 1000}});
        });
    }

    // A movement row to store; cents is the price of one piece, not of the whole row.
    struct Row {
        const char* article;
        int quantity;
        std::int64_t cents;
    };

    static void causal(const char* code, StockCausalType type, CausalGoods goods = CausalGoods::Own) {
        TBCMRecord record{};
        record.code = Text<4>(code);
        record.description = Text<40>(code);
        record.type = type;
        record.goods = goods;
        must(db::append(record));
    }

    // Sale and purchase prices are in cents, for one piece.
    static void article(const char* code, const char* category, const char* typology, std::int64_t sale,
                        std::int64_t purchase) {
        DBMGRecord record{};
        record.code = Text<16>(code);
        record.description = Text<40>(std::string("Articolo ") + code);
        record.category = Text<6>(category);
        record.product_type = Text<2>(typology);
        record.type = ArticleType::Standard;
        record.sale_price = euros(sale);
        // The active supplier is counted from 1, so it points to suppliers[0], where the purchase
        // price goes.
        record.active_supplier = 1;
        record.suppliers[0].price = euros(purchase);
        must(db::append(record));
    }

    // Appends the head first, because the rows need its record id as their master. Numbers of
    // movements run on through the fixture, while row numbers restart at 1 for each movement.
    void movement(const char* causal, int day, const std::vector<Row>& rows) {
        DBMVRecord head{};
        head.head.number = ++movements_;
        head.causal = Text<4>(causal);
        head.date = march(day);
        const RecordId id = must(db::append(head));
        std::int16_t number = 0;
        for (const Row& row : rows) {
            DBRMRow stored{};
            stored.head = {.master = id, .number = ++number};
            stored.article = Text<16>(row.article);
            // The row keeps its own copy of the date, which has to agree with the head's.
            stored.date = head.date;
            stored.quantity = Quantity::from_units(row.quantity, 0);
            stored.unit_value = euros(row.cents);
            // Adds 22% VAT in whole cents: 9000 becomes 10980. The division drops fractions, but
            // the prices used here all come out exact.
            stored.unit_value_with_vat = euros(row.cents * 122 / 100);
            must(db::append(stored));
        }
    }

    // The day must exist in March, since the result is dereferenced without a check.
    DayNumber march(int day) const { return *day_from_calendar({2026, 3, day}); }

    /// The printed lines' cells, trimmed: the groups' lines and, last, the total.
    Lines printed(const PeriodStatsSelection& selection) {
        const std::string file = sandbox_path("statistica.txt").string();
        // Starts as a refusal, so the check below passes only if the print really reports
        // completion.
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] {
            // Relies on the order of the enumeration: types up to TypologyDate go to the printing
            // by date, later ones to the printing by group. The function for the PDF total splits
            // them in the same way.
            outcome = selection.type <= PeriodStatsType::TypologyDate
                          ? print_period_stats_by_date(selection, {}, file)
                          : print_period_stats_by_group(selection, {}, file);
        });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return read_trimmed_tab_separated(file);
    }

    /// The line of the grand total printed to a PDF file, without its caption.
    std::string printed_total(const PeriodStatsSelection& selection, const std::string& name) {
        // No file name is given here, so the print is taken to disk as a PDF by the step that
        // follows.
        driver.call([&] {
            if (selection.type <= PeriodStatsType::TypologyDate)
                print_period_stats_by_date(selection, {});
            else
                print_period_stats_by_group(selection, {});
        });
        print_to_disk(driver, "PDF", name);
        std::string total;
        bool every_kind_named = false;
        for (const PdfPage& page : pdf_pages(sandbox_path(name + ".pdf")))
            for (const PdfLine& words : page) {
                // The header says that every kind is ticked.
                if (words.size() == 3 && words[0] == "Tutti" && words[1] == "i" && words[2] == "movimenti")
                    every_kind_named = true;
                // Asks for more than two words, so that a caption without figures is not taken for
                // the total.
                if (words.size() > 2 && words[0] == "Totale" && words[1] == "generale") {
                    // Starting afresh keeps the last matching line if the caption occurs more than
                    // once; the figures are then joined by single spaces.
                    total.clear();
                    for (std::size_t i = 2; i < words.size(); ++i)
                        total += (total.empty() ? "" : " ") + words[i];
                }
            }
        // The header is required only when all twelve kinds are ticked, the mask 4095; for another
        // selection this check passes.
        EXPECT_TRUE(every_kind_named || selection.kinds != (1u << 12) - 1) << name;
        return total;
    }

    Driver driver{moxal_main_proc};
    std::int32_t movements_ = 0;
};

// Grouping must not alter the grand total, so the nine types are compared with one result that a
// separate script computes from the same rows.
TEST_F(PeriodicStatistics, EveryTypePrintsTheGrandTotalOfADecimalComputation) {
    // The fixture's rows with their articles' prices; the customer's return and the purchase are loads, and the
    // article that is gone has no prices.
    const std::string rows = "unload 1 90 100 60\n"
                             "unload 2 15 20 10\n"
                             "load 1 90 100 60\n"
                             "unload 1 20 20 10\n"
                             "load 5 60 100 60\n"
                             "unload 1 10 0 0\n";
    const ProgramResult expected = run_python("tests/app/warehouse/periodic_statistics.py", {}, rows);
    // Stops here if the script fails, as its output would then be no basis for comparison, and
    // shows its errors.
    ASSERT_EQ(expected.exit_code, 0) << expected.errors;
    constexpr std::uint32_t every_kind = (1u << 12) - 1;
    for (int type = 1; type <= 9; ++type) {
        const PeriodStatsSelection selection{.type = static_cast<PeriodStatsType>(type), .kinds = every_kind};
        // The type is part of the file name, so each print has its own PDF. The line break is
        // added because the script's output ends with one.
        EXPECT_EQ(printed_total(selection, "statistica" + std::to_string(type)) + "\n", expected.output)
            << "type " << type;
    }
}

// Belts: 50,00 over 3 pieces averages 16,67; against a list value of 60,00 the discount is 10/60,
// and over a cost of 30,00 the markup is 20/30. Percentages are cut, not rounded: 16,6666 and
// 66,6666. The total line has no cells for code, description and date.
TEST_F(PeriodicStatistics, DiscountAndMarkupOfEachArticleSold) {
    // The sales of the 10th alone, those of third parties' goods with them; the purchase is not ticked.
    const Lines expected = {
        {"BORSA", "Articolo BORSA", "", "1,00", "90,00", "90,00", "100,00", "10,0000", "60,00", "50,0000"},
        {"CINTA", "Articolo CINTA", "", "3,00", "16,67", "50,00", "60,00", "16,6666", "30,00", "66,6666"},
        {"4,00", "35,00", "140,00", "160,00", "12,5000", "90,00", "55,5555"},
    };
    // Both limits are inclusive, so the same day twice selects that day. Leaving out the kinds
    // takes the default ones.
    EXPECT_EQ(printed({.type = PeriodStatsType::Article, .from_day = march(10), .to_day = march(10)}), expected);
}

// Only the sold value takes VAT; list and purchase values stay as they were. Belts come to 2 ×
// 18,30 + 24,40 = 61,00, above the list value of 60,00, so the discount turns negative: -1,6666.
TEST_F(PeriodicStatistics, TheRowsValuesWithVatWhereTheProgramsOptionsSaySo) {
    const Lines expected = {
        {"BORSA", "Articolo BORSA", "", "1,00", "109,80", "109,80", "100,00", "-9,8000", "60,00", "83,0000"},
        {"CINTA", "Articolo CINTA", "", "3,00", "20,33", "61,00", "60,00", "-1,6666", "30,00", "103,3333"},
        {"4,00", "42,70", "170,80", "160,00", "-6,7500", "90,00", "89,7777"},
    };
    driver.call([] { program_prefs().vat_inclusive_prints = 1; });
    const Lines lines = printed({.type = PeriodStatsType::Article, .from_day = march(10), .to_day = march(10)});
    // The option is put back before the comparison, so a mismatch cannot leave it switched on.
    driver.call([] { program_prefs().vat_inclusive_prints = 0; });
    EXPECT_EQ(lines, expected);
}

TEST_F(PeriodicStatistics, AReturnCountsAgainstItsGroupAndAGoneArticleHasNoPrices) {
    // Bit 7 adds the customers' returns to the default kinds; purchases stay out.
    constexpr std::uint32_t with_returns = default_stats_kinds | 1u << 7;
    const std::string day10 = "10/03/2026", day11 = "11/03/2026", day12 = "12/03/2026";
    // Shared by the four groupings. Pieces: 1 + 2 - 1 + 1 + 1 = 4. Value: 90 + 30 - 90 + 20 + 10 =
    // 60,00, equal to the list value, hence no discount; the cost of 30,00 gives a markup of 100.
    const std::vector<std::string> total = {"4,00", "15,00", "60,00", "60,00", "0,0000", "30,00", "100,0000"};
    // Sale and return of the bag meet in one group or not, depending on the type. By date they
    // stay apart, and the return shows negative amounts with the same percentages, as -10 over
    // -100 is still 10. By typology they cancel, yet the line for 01 is printed with zeros, its
    // average and percentages included.
    const struct {
        PeriodStatsType type;
        Lines expected;
    } cases[] = {
        // The article that is gone has no category, and was sold at no list price: the whole of it is discount.
        {PeriodStatsType::Category,
         {{"", "Senza categoria", "", "1,00", "10,00", "10,00", "0,00", "100,0000", "0,00", "0,0000"},
          {"PEL", "Pelletteria", "", "3,00", "16,67", "50,00", "60,00", "16,6666", "30,00", "66,6666"},
          total}},
        {PeriodStatsType::DateCategory,
         {{"PEL", "Pelletteria", "", "4,00", "35,00", "140,00", "160,00", "12,5000", "90,00", "55,5555"},
          {"PEL", "Pelletteria", "", "-1,00", "90,00", "-90,00", "-100,00", "10,0000", "-60,00", "50,0000"},
          {"", "Senza categoria", "", "1,00", "10,00", "10,00", "0,00", "100,0000", "0,00", "0,0000"},
          total}},
        {PeriodStatsType::ArticleDate,
         {{"", "Articolo BORSA", day10, "1,00", "90,00", "90,00", "100,00", "10,0000", "60,00", "50,0000"},
          {"", "Articolo BORSA", day11, "-1,00", "90,00", "-90,00", "-100,00", "10,0000", "-60,00", "50,0000"},
          {"", "Articolo CINTA", day10, "3,00", "16,67", "50,00", "60,00", "16,6666", "30,00", "66,6666"},
          {"", "Articolo non in archivio", day12, "1,00", "10,00", "10,00", "0,00", "100,0000", "0,00", "0,0000"},
          total}},
        {PeriodStatsType::Typology,
         {{"", "Senza tipologia", "", "1,00", "10,00", "10,00", "0,00", "100,0000", "0,00", "0,0000"},
          {"01", "Tipologia non in tabella", "", "0,00", "0,00", "0,00", "0,00", "0,0000", "0,00", "0,0000"},
          {"02", "Tipologia non in tabella", "", "3,00", "16,67", "50,00", "60,00", "16,6666", "30,00", "66,6666"},
          total}},
    };
    // No days are given, so the movements of all three days take part.
    for (const auto& c : cases)
        EXPECT_EQ(printed({.type = c.type, .kinds = with_returns}), c.expected) << static_cast<int>(c.type);
}

} // namespace
