// The price-list change: a price varied by an expression, rounded to a step, converted into a list's currency, with
// the article's prices that follow from it; and a run over stored articles and lists.
#include "app/shell/session_area.h"
#include "app/warehouse/utilities/prices.h"
#include "database/database.h"
#include "records/core/tbva.h"
#include "records/tables/tbai.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/price_utilities.h"
#include "tests/app/support/first_start.h"
#include "tests/support/testing.h"

namespace {

// Only the second amount of the pair, the euro one, is filled, with two decimals. The first stays
// zero. Text that cannot be read fails the test, but the pair is still returned.
AmountPair euro(std::string_view value) {
    AmountPair pair{};
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, value, pair.second));
    return pair;
}

/// As the decimals print, so that the tables may be written with a point.
std::string shown(const AmountPair& pair) { return DNToText(pair.second); }
// Expected values take the same way through euro() and DNToText() as the results, so both sides
// are compared in the same written form.
std::string shown(std::string_view value) { return shown(euro(value)); }

// Two decimals for the euro amounts and none for the first currency. With adds_markup_to_cost a
// markup of 50 raises a cost of 88.00 to 132.00.
CompanyRules euro_rules() {
    CompanyRules rules;
    rules.first = {.amounts = 0, .prices = 0};
    rules.second = {.amounts = 2, .prices = 2};
    rules.adds_markup_to_cost = true;
    rules.price_currency = AccountCurrency::Euro;
    return rules;
}

// A step of "0" leaves the varied price unrounded, so the direction of rounding matters only to
// the cases that give a step.
PriceChange by_expression(std::string_view expression, std::string_view step = "0", Rounding rounding = Rounding::Up) {
    PriceChange change;
    change.variation = DiscountText(expression);
    change.step = euro(step);
    change.rounding = rounding;
    return change;
}

TEST(PriceVariation, RaisesLowersRoundsAndRefusesWhatNoPriceCanBe) {
    const CompanyRules rules = euro_rules();
    struct Case {
        std::string_view expression, source, step;
        Rounding rounding;
        // In "10+5" the second percentage applies to what the first leaves: 10 of 100, then 5% of
        // 90, which is 4.50, so the rise is 14.50 and not 15.50. A leading "=" adds an amount
        // instead of a percentage. A step of 0.50 takes 110.20 up to 110.50, or down to 110.00
        // when cut, and a zero price stays zero.
        std::string_view expected;
    } cases[] = {
        {"10", "100.00", "0", Rounding::Up, "110.00"},   {"-10", "100.00", "0", Rounding::Up, "90.00"},
        {"10+5", "100.00", "0", Rounding::Up, "114.50"}, {"=2,50", "100.00", "0", Rounding::Up, "102.50"},
        {"0", "110.20", "0.50", Rounding::Up, "110.50"}, {"0", "110.20", "0.50", Rounding::Cut, "110.00"},
        {"10", "0", "0.50", Rounding::Up, "0.00"},
    };
    for (const Case& c : cases) {
        const VariedPrice varied =
            vary_price(rules, by_expression(c.expression, c.step, c.rounding), euro(c.source), std::nullopt);
        EXPECT_EQ(varied.refusal, PriceRefusal::None) << c.expression;
        EXPECT_EQ(shown(varied.price), shown(c.expected)) << c.expression << " on " << c.source;
    }

    // The fixed price replaces the variation: the 10 per cent is still set, yet the result is 7.30
    // and not 110.00.
    PriceChange fixed = by_expression("10");
    fixed.fixed_price = true;
    fixed.fixed = euro("7.30");
    EXPECT_EQ(shown(vary_price(rules, fixed, euro("100.00"), std::nullopt).price), shown("7.30"));

    // 100.00 less 200 would be -100.00, which is refused as a price.
    EXPECT_EQ(vary_price(rules, by_expression("=-200"), euro("100.00"), std::nullopt).refusal, PriceRefusal::Negative);
    // Only the divisor is given here. A conversion without its multiplier is refused instead of
    // producing a price of zero.
    EXPECT_EQ(vary_price(rules, by_expression("10"), euro("100.00"), ListConversion{.divisor = 1.00_dec}).refusal,
              PriceRefusal::ZeroExchange);
    // The largest amount brought to two decimals, so that adding 10 per cent cannot fit.
    AmountPair huge{};
    DNSetMaximum(huge.second);
    (void)DNSetScale(huge.second, 2);
    const VariedPrice overflow = vary_price(rules, by_expression("10"), huge, std::nullopt);
    EXPECT_EQ(overflow.refusal, PriceRefusal::Overflow);
    // On overflow the source price comes back unchanged beside the refusal.
    EXPECT_EQ(overflow.price, huge);

    // The variation gives 110.00, and the conversion multiplies it by 1.5 and divides it by 1.00.
    const VariedPrice converted = vary_price(rules, by_expression("10"), euro("100.00"),
                                             ListConversion{.divisor = 1.00_dec, .multiplier = 1.5_dec});
    EXPECT_EQ(shown(converted.price), shown("165.00"));
}

TEST(PriceVariation, ACataloguePriceCarriesThePurchaseSaleAndVatPrices) {
    DBMGRecord article{};
    article.list_price = euro("110.00");
    article.active_supplier = std::int16_t{7}; // outside 1 to 3: the first supplier
    article.suppliers[0].discount = DiscountText("20");
    article.markup = DiscountText("50");
    // Each price follows from the one before: 110.00 less 20% is 88.00 for the supplier, plus the
    // 50% markup 132.00 for the sale, plus 22% VAT 161.04.
    recalc_dependent_prices(euro_rules(), article, PriceListKind::Catalogue, 22.00_dec);
    EXPECT_EQ(shown(article.suppliers[0].price), shown("88.00"));
    EXPECT_EQ(shown(article.sale_price), shown("132.00"));
    EXPECT_EQ(shown(article.price_with_vat), shown("161.04"));

    // From the sale price only the price with VAT follows.
    article.sale_price = euro("100.00");
    // 100.00 plus 22% is 122.00. The supplier's price keeps its 88.00, as nothing is worked back
    // from the sale towards the purchase.
    recalc_dependent_prices(euro_rules(), article, PriceListKind::Sale, 22.00_dec);
    EXPECT_EQ(shown(article.suppliers[0].price), shown("88.00"));
    EXPECT_EQ(shown(article.price_with_vat), shown("122.00"));
}

// The archive gets a VAT rate, four articles, two price lists and a currency, but no list rows. A
// test describes a change, run() checks its lists and applies it, and article() and list_price()
// read the result back from the archive. The two add helpers write directly and are called inside
// the constructor's driver.call.
class PriceChangeRun : public EmptyArchiveProgram {
protected:
    PriceChangeRun() {
        driver.call([this] {
            TBAIRecord vat{};
            vat.code = "T22";
            vat.rate = 22.00_dec;
            // The fatal assertions work here because the lambda returns nothing; they could not
            // stand directly in a constructor.
            ASSERT_OK(db::append(vat));
            add_article("A001", ArticleType::Standard);
            // The one kit among the articles: both kinds of run below must pass over it.
            add_article("A002", ArticleType::Kit);
            add_article("A003", ArticleType::Standard);
            add_article("B001", ArticleType::Standard);
            // List 5 names no currency and takes prices as they are, while list 6 is in dollars
            // and needs the rate stored below.
            add_list(5, "");
            add_list(6, "US");
            TBVARecord dollar{};
            dollar.code = "US";
            dollar.description = "Dollaro";
            dollar.lire_per_unit = 1500.00_dec;
            // With 1.2 dollars to the euro, 110.00 becomes 132.00 in list 6.
            dollar.units_per_euro = 1.2_dec;
            ASSERT_OK(db::append(dollar));
            // Starts from the stored company's rules, then sets the two that the expected prices
            // depend on.
            rules = company_rules();
            rules.adds_markup_to_cost = true;
            rules.price_rounding = PriceRoundingFlags::None;
        });
    }

    void add_article(std::string_view code, ArticleType type) {
        DBMGRecord article{};
        article.code = Text<16>(code);
        article.description = Text<40>("Articolo " + std::string(code));
        article.type = type;
        article.vat_code = "T22";
        // Every article starts with the same figures, so a difference between two of them after a
        // run comes from the selection.
        article.list_price = euro("100.00");
        article.active_supplier = std::int16_t{1};
        article.suppliers[0].discount = DiscountText("20");
        article.markup = DiscountText("50");
        ASSERT_OK(db::append(article));
    }

    static void add_list(std::int16_t number, std::string_view currency) {
        DBLIRecord list{};
        list.number = number;
        list.description = Text<10>("Listino");
        list.currency = Text<2>(currency);
        ASSERT_OK(db::append(list));
    }

    DBMGRecord article(std::string_view code) {
        DBMGRecord found{};
        // A positive result is the id of the article found. The assertion leaves only the lambda,
        // so after a failure the caller still gets the empty record.
        driver.call([&] { ASSERT_GT(db::find(found, ArticleKey::by_code, Text<16>(code)).value(), 0); });
        return found;
    }

    /// Empty when the list has no row for the article, "0" for a zero price.
    std::string list_price(std::int16_t list, std::string_view code) {
        // Stays empty unless a row is found, which lets a test tell a missing row from one that
        // holds a price of zero.
        std::string price;
        driver.call([&] {
            DBLPRecord row{};
            // The list's rows refer to the article by its record id, so the code is first turned
            // into an id.
            const RecordId id = db::find_id(ArticleKey::by_code, Text<16>(code)).value();
            if (db::find(row, ListPriceKey::by_list_and_article, list, static_cast<std::int32_t>(id)).value() > 0)
                price = row.price.second.is_zero() ? "0" : shown(row.price);
        });
        return price;
    }

    PriceChangeOutcome run(const PriceChange& change) {
        PriceChangeOutcome outcome;
        driver.call([&] {
            // A failed check leaves the lambda before any price is touched, and the outcome is
            // returned at its defaults.
            ASSERT_OK(check_price_lists(change));
            outcome = change_prices(rules, change);
        });
        return outcome;
    }

    CompanyRules rules;
};

TEST_F(PriceChangeRun, VariesTheCataloguePriceOfTheRangeWithItsFollowersAndLeavesKitsAlone) {
    PriceChange change = by_expression("10");
    change.target = PriceListKind::Catalogue;
    // Makes the supplier, sale and VAT prices follow the new catalogue price.
    change.recalculate = true;
    change.from_code = "A001";
    change.to_code = "A999";
    const PriceChangeOutcome outcome = run(change);
    ASSERT_OK(outcome.failure);
    // A001 and A003: A002 is a kit, and B001 sorts after A999.
    EXPECT_EQ(outcome.changed, 2);
    EXPECT_EQ(outcome.last_changed, "A003");

    const DBMGRecord changed = article("A001");
    EXPECT_EQ(shown(changed.list_price), shown("110.00"));
    EXPECT_EQ(shown(changed.suppliers[0].price), shown("88.00"));
    EXPECT_EQ(shown(changed.sale_price), shown("132.00"));
    EXPECT_EQ(shown(changed.price_with_vat), shown("161.04"));
    EXPECT_EQ(shown(article("A002").list_price), shown("100.00")); // a kit
    EXPECT_EQ(shown(article("B001").list_price), shown("100.00")); // outside the range

    // A reversed range changes nothing.
    change.from_code = "B";
    change.to_code = "A";
    EXPECT_EQ(run(change).changed, 0);
    EXPECT_EQ(shown(article("B001").list_price), shown("100.00"));
}

TEST_F(PriceChangeRun, GeneratesAListWithItsMissingRowsConvertedOnlyFromAnotherCurrency) {
    PriceChange change = by_expression("10");
    // Generating makes the rows that the list lacks, and list 5 has none yet.
    change.generate = true;
    change.target_list = 5;
    change.source = PriceListKind::Catalogue;
    // No range is set, so B001 is included this time: three articles without the kit.
    EXPECT_EQ(run(change).changed, 3);
    EXPECT_EQ(list_price(5, "A001"), shown("110.00"));
    EXPECT_EQ(list_price(5, "B001"), shown("110.00"));
    EXPECT_EQ(list_price(5, "A002"), ""); // a kit gets no row

    // Into the dollar list the euro half is converted; varying that list in place converts nothing again.
    change.target_list = 6;
    ASSERT_OK(run(change).failure);
    EXPECT_EQ(list_price(6, "A001"), shown("132.00"));
    // No generation and a variation of 0, so the prices of list 6 are their own source. A second
    // conversion would show as 158.40.
    PriceChange vary = by_expression("0");
    vary.target_list = 6;
    ASSERT_OK(run(vary).failure);
    EXPECT_EQ(list_price(6, "A001"), shown("132.00"));

    // Generating from a list without a row for the article gives zero, and makes the row.
    PriceChange from_list = by_expression("10");
    from_list.generate = true;
    from_list.target_list = 6;
    from_list.source = PriceListKind::Numbered;
    from_list.source_list = 5;
    from_list.from_code = "A003";
    // Takes A003 out of list 5, the source. List 6 still holds 132.00 for it from the run before,
    // so the "0" below shows that this price was replaced.
    driver.call([] {
        DBLPRecord row{};
        const RecordId article = db::find_id(ArticleKey::by_code, Text<16>("A003")).value();
        const RecordId id =
            db::find(row, ListPriceKey::by_list_and_article, std::int16_t{5}, static_cast<std::int32_t>(article))
                .value();
        ASSERT_OK(db::remove<DBLPRecord>(id));
    });
    ASSERT_OK(run(from_list).failure);
    // "0" and not empty: the row is there, with a price of zero.
    EXPECT_EQ(list_price(6, "A003"), "0");
}

TEST_F(PriceChangeRun, AnUnknownListIsRefusedBeforeAnythingChanges) {
    PriceChange change = by_expression("10");
    change.target_list = 7;
    // Calls change_prices() directly, because run() would stop at its own check and never reach
    // it.
    driver.call([&] {
        EXPECT_EQ(check_price_lists(change), msg::price_list_missing);
        // A run that was not checked first stops before it makes a row of the missing list.
        const PriceChangeOutcome outcome = change_prices(rules, change);
        EXPECT_EQ(outcome.failure, msg::price_list_missing);
        // The setup stores no list rows, so a count of zero proves that the refused run added
        // none.
        EXPECT_EQ(db::count(DBLPRecord::archive_code).value(), 0);
    });
    // The source list is asked for even when only varying.
    change.target_list = 5;
    change.source = PriceListKind::Numbered;
    // List 5 exists and list 9 does not, so the refusal can come only from the source.
    change.source_list = 9;
    driver.call([&] { EXPECT_EQ(check_price_lists(change), msg::price_list_missing); });
}

} // namespace
