// The price prints on the preset company: the price list's two columns with their prices with VAT, the kits with
// the totals of their components, and the price sheet of one article in every price list.
#include "app/sales/printing/price_lists.h"
#include "database/database.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/files/folders.h"
#include "records/tables/tbai.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/general_entries.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

namespace {

using testing::ElementsAre;
using testing::IsSupersetOf;

// Prints price lists, kits and the price sheet of one article to a text file, then checks the
// cells of the lines found there. The fixture starts on the preset archive and stores a small set
// of articles, one kit and one price list with known prices. Each print overwrites the same file
// in the program's folder, and its contents are split into trimmed cells. line_of() then picks a
// line by an exact cell, and an empty result means that the article was not printed.
std::filesystem::path data_folder() {
    std::string path;
    must(native_path(program_folder(), path));
    return path;
}

// The amount goes into the second half of the pair; the first half keeps its default value.
AmountPair euros(std::string_view text) { return {{}, entry_amount(text)}; }

// By default an article is included in the price lists and has no lots; the tests change only the
// fields they are about.
DBMGRecord article(std::string_view code, std::string_view sale, std::string_view list) {
    DBMGRecord made{};
    made.code = Text<16>(code);
    made.description = Text<40>(std::string("Articolo ") + std::string(code));
    made.unit = Text<4>("PZ");
    made.vat_code = Text<4>("22");
    made.sale_price = euros(sale);
    made.list_price = euros(list);
    made.is_in_price_lists = YesNo::Yes;
    made.has_lots = YesNo::No;
    return made;
}

class PriceListProgram : public testing::Test {
protected:
    PriceListProgram() {
        start_on_preset_archive(driver);
        driver.call([this] { store_articles(); });
    }

    /// A1 and A2 in the lists, A3 left out of them; list 1 prices A1 at 9,50 and has no price for A2; the kit K1
    /// is two A1 less 10 % and one A2.
    void store_articles() {
        TBAIRecord vat{};
        // The rate is added only when the preset has no code 22, so the code is never stored
        // twice.
        if (must(db::find(vat, VatCodeKey::by_code, Text<4>("22"))) == 0) {
            vat.code = Text<4>("22");
            vat.rate = Percent::from_units(22, 0);
            must(db::append(vat));
        }
        // The record id is kept because the list price further down refers to the article by id,
        // not by code.
        const RecordId a1 = insert(article("A1", "10.00", "8.00"));
        insert(article("A2", "20.00", "16.00"));
        DBMGRecord hidden = article("A3", "30.00", "24.00");
        hidden.is_in_price_lists = YesNo::No;
        insert(hidden);
        db::Request<DBMGRecord> kit;
        // The kit's own prices are zero, so the totals expected of it can come only from its
        // component rows.
        kit.record = article("K1", "0", "0");
        kit.record.type = ArticleType::Kit;
        DBMXRow first{}, second{};
        first.article = Text<16>("A1");
        first.quantity = Quantity::from_units(2, 0);
        first.price = euros("10.00");
        first.discount = Text<12>("10");
        second.article = Text<16>("A2");
        second.quantity = Quantity::from_units(1, 0);
        second.price = euros("20.00");
        kit.rows = {first, second};
        must(kit.insert());

        DBLIRecord list{};
        list.number = Int16(1);
        list.description = Text<10>("Rivendita");
        db::Request<DBLIRecord> lists;
        lists.record = list;
        must(lists.insert());
        DBLPRecord price{};
        price.list = Int16(1);
        price.article = Int32(static_cast<std::int32_t>(a1));
        price.price = euros("9.50");
        // The list made a row for each article that existed: take what it wrote for A1, if anything.
        DBLPRecord stored{};
        // The price is written over the row for this list and article when there is one, and
        // appended otherwise, so A1 never has two prices in list 1.
        const RecordId found = must(db::find(stored, ListPriceKey::by_list_and_article, Int16(1), price.article));
        if (found != 0)
            must(db::put(price, found));
        else
            must(db::append(price));
    }

    static RecordId insert(const DBMGRecord& made) {
        db::Request<DBMGRecord> request;
        request.record = made;
        return must(request.insert());
    }

    std::vector<std::vector<std::string>> print(const PriceListOptions& options) {
        // Starting from a refusal makes a print that never reports its outcome fail.
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_price_lists(options, {}, file().string()); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return split_trimmed_tab_separated(read_file(file()));
    }

    /// The line of the article (or kit, or component) with that code.
    static std::vector<std::string> line_of(const std::vector<std::vector<std::string>>& lines,
                                            const std::string& code) {
        // The match is on a whole cell and the first line wins, so the code K1 is not found inside
        // a longer text.
        for (const auto& line : lines)
            if (std::ranges::find(line, code) != line.end())
                return line;
        return {};
    }

    std::filesystem::path file() const { return data_folder() / "listino.txt"; }

    Driver driver{moxal_main_proc};
};

TEST_F(PriceListProgram, TheTwoColumnsComeWithTheirPricesWithVat) {
    // The expected cells are A1's prices and the same with 22 % added: 10,00 gives 12,20 and 9,50
    // gives 11,59. A rounding step of 0,05 takes 11,59 to 11,60 and leaves 12,20, already a
    // multiple, as it is.
    const struct {
        const char* what;
        PriceListOptions options;
        std::vector<std::string> a1;
    } cases[] = {
        {"sale price and list 1, each with VAT",
         {.first_column = PriceColumn::SaleList, .second_column = PriceColumn::ListNumber, .second_list = 1},
         {"10,00", "12,20", "9,50", "11,59"}},
        {"the prices with VAT rounded to 0,05",
         {.first_column = PriceColumn::SaleList,
          .second_column = PriceColumn::ListNumber,
          .second_list = 1,
          .rounding_step = 0.05_dec},
         {"10,00", "12,20", "9,50", "11,60"}},
        {"a column with VAT prints no other price with VAT",
         {.first_column = PriceColumn::WithVat, .second_column = PriceColumn::SupplierList},
         {"8,00"}},
        {"the supplier's list alone, without VAT",
         {.first_column = PriceColumn::SupplierList, .vat_inclusive = false},
         {"8,00"}},
    };
    for (const auto& c : cases) {
        const auto lines = print(c.options);
        // The cells listed must be somewhere on the line; their position and whatever else is
        // printed there are left open.
        EXPECT_THAT(line_of(lines, "A1"), IsSupersetOf(c.a1)) << c.what;
        EXPECT_TRUE(line_of(lines, "A3").empty()) << c.what << ": an article left out of the lists";
        EXPECT_TRUE(line_of(lines, "K1").empty()) << c.what << ": a kit";
    }
    const auto without_price =
        print({.first_column = PriceColumn::SaleList, .second_column = PriceColumn::ListNumber, .second_list = 1});
    const std::vector<std::string> a2 = line_of(without_price, "A2");
    EXPECT_THAT(a2, IsSupersetOf({"20,00", "24,40"}));
    // A1's price of 9,50 comes from the same list, so finding it here would mean that it was
    // carried over to the next article.
    EXPECT_EQ(std::ranges::count(a2, "9,50"), 0) << "A2 has no price in list 1";
}

TEST_F(PriceListProgram, AKitShowsTheTotalOfItsComponentsAndTheirSumWithVat) {
    const auto lines = print({.kits = true});
    // 2 x 10,00 less 10 % and 1 x 20,00: 38,00; with VAT 21,96 + 24,40.
    EXPECT_THAT(line_of(lines, "K1"), IsSupersetOf({"38,00", "46,36"}));
    // In the kit print, A1's line is that of the component: quantity 2,00, price 10,00, discount
    // 10 and the discounted total 18,00.
    EXPECT_THAT(line_of(lines, "A1"), IsSupersetOf({"2,00", "10,00", "10", "18,00"}));
    EXPECT_TRUE(line_of(lines, "A3").empty());
}

TEST_F(PriceListProgram, ThePriceSheetShowsTheArticlesPricesAndItsPriceInEachList) {
    // A failed assertion inside the lambda leaves only the lambda; the test goes on and the checks
    // below run on whatever the file holds.
    driver.call([&] { ASSERT_OK(print_article_prices(Text<16>("A1"), file().string())); });
    const auto lines = split_trimmed_tab_separated(read_file(file()));
    // The lines of the sheet are found by their Italian label: the supplier's list shows the
    // article's list price, the sales list its sale price.
    EXPECT_THAT(line_of(lines, "Listino del Fornitore"), IsSupersetOf({"8,00"}));
    EXPECT_THAT(line_of(lines, "Listino di Vendita"), IsSupersetOf({"10,00"}));
    EXPECT_THAT(line_of(lines, "Listino nr. 1"), IsSupersetOf({"Rivendita", "9,50"}));
}

} // namespace

TEST_F(PriceListProgram, InCategoryOrderAFamilyListsItsArticlesByCategoryAndStopsAtTheNextFamily) {
    driver.call([] {
        // The codes are stored out of category order, with AA01 just before the chosen family and
        // AC01 just after it, so both ends of the range are tested.
        for (const auto& [code, category] : std::vector<std::pair<std::string, std::string>>{
                 {"B1", "AB02"}, {"B2", "AB01"}, {"B3", "AC01"}, {"B4", "AA01"}, {"B5", "AB01"}}) {
            DBMGRecord made = article(code, "5.00", "4.00");
            made.category = Text<6>(category);
            insert(made);
        }
    });
    for (const PriceListOrder order : {PriceListOrder::CategoryCode, PriceListOrder::CategoryDescription}) {
        std::vector<std::string> shown;
        for (const auto& line : print({.order = order, .category = Text<6>("AB")}))
            if (!line.empty() && line[0].starts_with("B"))
                shown.push_back(line[0]);
        // B2 and B5 share category AB01 and follow the order of their codes; B1 comes last with
        // AB02. Both orders must give the same sequence here.
        EXPECT_THAT(shown, ElementsAre("B2", "B5", "B1")) << static_cast<int>(order);
    }
}
