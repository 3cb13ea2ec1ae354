/*
 * Checks how an order row gets its price, discount and reference cost, and how an order's packages
 * and weight are summed. The sources are applied in turn (sale price, price list, promotion, class
 * terms, agreement), a later one replacing what it has of its own and leaving the rest. The tests
 * start from one set of article sources and add to it, so an expected value shows which source
 * won. Results that cannot be formed come back as a warning, a zero cost or an empty optional.
 */
#include "records/rules/order_prices.h"
#include "resources/orders/order_rows.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

// Only the second half of the pair is filled; the first stays zero.
AmountPair euro(const Amount& amount) { return {{}, amount}; }
DayNumber march(int day) { return DTDayFromYMD(2026, 3, day); }

/// An article sold at 100.00 less its own 5%, with a promotion at 80.00 that ends on 14 March, priced on `today`.
OrderRowPriceSources article_sources(DayNumber today) {
    return {.sale_price = euro(100_dec),
            .default_discount = DiscountText("5"),
            .promotion = {march(1), march(14)},
            .promotional_price = euro(80_dec),
            .today = today,
            .reference_cost = euro(55_dec)};
}

TEST(OrderPrices, EachSourceInTurnGivesItsPriceOverThoseBeforeIt) {
    const CompanyRules rules = euro_rules();
    const ListedPrice listed{.price = euro(90_dec)};
    const AgreementTerms agreement{
        .price = euro(70_dec), .discount = DiscountText("3"), .reference_cost = euro(50_dec)};
    struct Case {
        std::string name;
        DayNumber today;
        bool list = false;
        // No terms means that no class applies, and the article's discount of 5 stays. Terms left
        // at their defaults mean a class without a row for this article: the price stays but the
        // discount is emptied.
        std::optional<ClassTerms> terms;
        bool zero_discount = false;
        bool agreement = false;
        Amount price;
        const char* discount;
        Amount cost;
    };
    // The promotion runs to the 14th inclusive, so the 14th gives 80 and the 15th falls back to
    // the list's 90. A class's discount replaces the article's 5 and keeps the price found so far;
    // a net price replaces both, with an empty discount or "0" as the flag asks. The agreement is
    // the one source here that also changes the cost, from 55 to 50.
    const std::vector<Case> cases{
        {"the sale price", march(20), false, {}, false, false, 100_dec, "5", 55_dec},
        {"the price list", march(20), true, {}, false, false, 90_dec, "5", 55_dec},
        {"the promotion on its last day, over the list", march(14), true, {}, false, false, 80_dec, "5", 55_dec},
        {"the promotion the day after", march(15), true, {}, false, false, 90_dec, "5", 55_dec},
        {"a class's discount", march(14), true, ClassTerms{ClassTerms::Discount, DiscountText("10"), {}}, false, false,
         80_dec, "10", 55_dec},
        {"a class without a row for the article", march(20), true, ClassTerms{}, false, false, 90_dec, "", 55_dec},
        {"a class's net price, without the article's discount", march(14), true,
         ClassTerms{ClassTerms::NetPrice, {}, euro(75_dec)}, false, false, 75_dec, "", 55_dec},
        {"a class's net price with the discount 0", march(14), true, ClassTerms{ClassTerms::NetPrice, {}, euro(75_dec)},
         true, false, 75_dec, "0", 55_dec},
        {"the agreement over them all", march(14), true, ClassTerms{ClassTerms::NetPrice, {}, euro(75_dec)}, false,
         true, 70_dec, "3", 50_dec},
    };
    for (const Case& each : cases) {
        // Built afresh for each case, so no list, class or agreement carries over to the next one.
        OrderRowPriceSources sources = article_sources(each.today);
        if (each.list)
            sources.listed = listed;
        sources.class_terms = each.terms;
        sources.class_price_zero_discount = each.zero_discount;
        if (each.agreement) {
            sources.agreement_found = true;
            sources.agreement = agreement;
        }
        const OrderRowPrice row = price_order_row(rules, sources);
        EXPECT_EQ(row.price, euro(each.price)) << each.name;
        EXPECT_EQ(row.discount, DiscountText(each.discount)) << each.name;
        EXPECT_EQ(row.reference_cost, euro(each.cost)) << each.name;
        EXPECT_FALSE(row.leaves_agreement) << each.name;
        EXPECT_TRUE(row.warning.succeeded()) << each.name;
    }
}

TEST(OrderPrices, AnAgreementWithoutTheArticleLeavesThePriceBeforeIt) {
    const CompanyRules rules = euro_rules();
    OrderRowPriceSources sources = article_sources(march(20));
    // The agreement exists but has no terms for this article. That is reported through
    // leaves_agreement, and the sale price with its discount of 5 stands.
    sources.agreement_found = true;
    const OrderRowPrice row = price_order_row(rules, sources);
    EXPECT_TRUE(row.leaves_agreement);
    EXPECT_EQ(row.price, euro(100_dec));
    EXPECT_EQ(row.discount, DiscountText("5"));

    // An agreement row without a cost of its own keeps the article's.
    sources.agreement = AgreementTerms{.price = euro(60_dec)};
    const OrderRowPrice agreed = price_order_row(rules, sources);
    EXPECT_FALSE(agreed.leaves_agreement);
    EXPECT_EQ(agreed.price, euro(60_dec));
    // The agreement's discount counts even when it is empty: the article's 5 does not come back,
    // whereas the missing cost does fall back to the article's.
    EXPECT_EQ(agreed.discount, DiscountText());
    EXPECT_EQ(agreed.reference_cost, euro(55_dec));
}

TEST(OrderPrices, AZeroRateLeavesTheListPriceWithAWarning) {
    CompanyRules rules = euro_rules();
    rules.first.prices = 2;
    OrderRowPriceSources sources = article_sources(march(20));
    // Both halves get the same price, so the comparison would show a change in either one. A rate
    // of zero cannot divide, and the price must come through as 100 with the warning beside it.
    sources.sale_price = {100_dec, 100_dec};
    sources.order_currency = {.code = Text<2>("US"), .rate = Amount{}};
    const OrderRowPrice row = price_order_row(rules, sources);
    EXPECT_EQ(row.price, (AmountPair{100_dec, 100_dec}));
    EXPECT_EQ(row.warning, msg::exchange_rate_zero);

    // The promotion's price is never converted.
    sources.today = march(10);
    EXPECT_TRUE(price_order_row(rules, sources).warning.succeeded());
}

// Fills the first two of the article's suppliers. active_supplier counts from 1 while the array
// counts from 0, so 2 means suppliers[1].
DBMGRecord article_bought_at(int active, const Amount& first, const Amount& second) {
    DBMGRecord article{};
    article.active_supplier = static_cast<std::int16_t>(active);
    article.suppliers[0].price = euro(first);
    article.suppliers[1].price = euro(second);
    return article;
}

TEST(OrderPrices, TheReferenceCostIsTheActiveSuppliersElseTheYearsAverage) {
    const CompanyRules rules = euro_rules();
    ProgressiveBlock year{};
    year.opening_stock = {.quantity = Quantity(10_dec), .value = euro(100_dec)};
    year.purchases = {.quantity = Quantity(30_dec), .value = euro(380_dec)};
    // Sales are given a value that would show if they were counted. The average is (100 + 380) /
    // (10 + 30) = 12, from opening stock and purchases alone.
    year.sales = {.quantity = Quantity(5_dec), .value = euro(999_dec)};
    struct Case {
        std::string name;
        int active;
        Amount first, second;
        Amount expected;
    };
    // In the last case the active supplier is the second, which has no price. The first supplier's
    // 7 is not used in its place; the cost goes straight to the year's average.
    const std::vector<Case> cases{
        {"the first supplier", 1, 7_dec, 9_dec, 7_dec},
        {"the second supplier", 2, 7_dec, 9_dec, 9_dec},
        {"a supplier number out of range reads as the first", 9, 7_dec, 9_dec, 7_dec},
        {"a supplier number of zero reads as the first", 0, 7_dec, 9_dec, 7_dec},
        {"no purchase price: opening stock and purchases averaged", 2, 7_dec, {}, 12_dec},
    };
    for (const Case& each : cases)
        EXPECT_EQ(article_reference_cost(rules, article_bought_at(each.active, each.first, each.second), year),
                  euro(each.expected))
            << each.name;
    // With neither a price nor any quantity the average would divide by zero; the cost is zero
    // instead.
    EXPECT_EQ(article_reference_cost(rules, article_bought_at(1, {}, {}), ProgressiveBlock{}), AmountPair{})
        << "no quantity, no cost";
}

TEST(OrderPrices, PackagesAndWeightThatDoNotFitAreNotCut) {
    const CompanyRules rules = euro_rules();
    // Packages are 3 x 2 + 1.5 x 1 = 7.5, cut to 7. Weight is 3 x 1.25 + 1.5 x 0.333 = 4.2495,
    // written as 4,25. The third row has no quantity, so its 50 packages and 100 kg a unit add
    // nothing.
    const std::vector<PackagedRow> rows{
        {.fiscal_quantity = Quantity(3_dec), .packages_per_unit = 2, .unit_weight = Quantity(1.25_dec)},
        {.fiscal_quantity = Quantity(1.5_dec), .packages_per_unit = 1, .unit_weight = Quantity(0.333_dec)},
        {.fiscal_quantity = Quantity{}, .packages_per_unit = 50, .unit_weight = Quantity(100_dec)},
    };
    const PackagesAndWeight figures = order_packages_and_weight(rules, rows);
    EXPECT_EQ(figures.packages, std::optional<std::int16_t>(7)) << "6 and 1.5 packages: the integer part";
    EXPECT_EQ(figures.weight, std::optional(Text<8>("4,25"))) << "3.75 and 0.4995 kg";

    // 1000 x 40 is above 32767, the most a 16-bit count holds, and the weight needs ten
    // characters. Each figure is left empty on its own account, not wrapped or shortened.
    const std::vector<PackagedRow> heavy{
        {.fiscal_quantity = Quantity(1000_dec), .packages_per_unit = 40, .unit_weight = Quantity(1000_dec)}};
    const PackagesAndWeight too_much = order_packages_and_weight(rules, heavy);
    EXPECT_FALSE(too_much.packages) << "40000 packages do not fit";
    EXPECT_FALSE(too_much.weight) << "1000000,00 kg do not fit eight characters";

    // Just inside both limits: 32000 packages, and 1000 x 99.99 = 99990,00, which takes exactly
    // eight characters.
    const std::vector<PackagedRow> fits{
        {.fiscal_quantity = Quantity(1000_dec), .packages_per_unit = 32, .unit_weight = Quantity(99.99_dec)}};
    const PackagesAndWeight just = order_packages_and_weight(rules, fits);
    EXPECT_EQ(just.packages, std::optional<std::int16_t>(32000));
    EXPECT_EQ(just.weight, std::optional(Text<8>("99990,00")));
}

} // namespace
