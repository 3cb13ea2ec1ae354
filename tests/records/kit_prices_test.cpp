#include "records/rules/discounts.h"
#include "records/rules/kit_prices.h"
#include "resources/archives/rules.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <random>
#include <string>
#include <vector>

namespace {

/// A row in euro; the lire half, with no decimals, stays zero.
KitRowPrice row(std::int64_t quantity, const Amount& price, std::string_view discount = {},
                const Amount& standing = {}) {
    KitRowPrice kit_row;
    kit_row.quantity = Quantity::from_units(quantity * 100, 2);
    kit_row.price = {{}, price};
    kit_row.discount = DiscountText(discount);
    kit_row.standing_price = {{}, standing};
    return kit_row;
}

const Amount minus_one = Amount::from_units(-1, 0);

std::vector<Amount> euro_prices(const std::vector<KitRowPrice>& rows) {
    std::vector<Amount> prices;
    for (const KitRowPrice& each : rows)
        prices.push_back(each.price.second);
    return prices;
}

class KitPrices : public ::testing::Test {
protected:
    void SetUp() override {
        test_discounts() = {{"A1", DiscountText("20")}};
        rules.find_discount = find_test_discount;
    }
    Amount total(const std::vector<KitRowPrice>& rows) const { return kit_total(rules, rows).second; }

    CompanyRules rules = euro_rules();
};

TEST_F(KitPrices, AKitTakesTheWantedTotal) {
    struct Case {
        const char* name;
        std::vector<KitRowPrice> rows;
        Amount wanted;
        std::vector<Amount> prices;
    };
    const Case cases[] = {
        {"in proportion", {row(3, 7_dec), row(1, 4_dec)}, 27_dec, {7.56_dec, 4.32_dec}},
        {"in proportion, by twos", {row(2, 10_dec), row(1, 5_dec)}, 30_dec, {12_dec, 6_dec}},
        // 3,33 each leaves a cent, which the first row that can take it takes.
        {"residue on the first rows",
         {row(1, 1_dec), row(1, 1_dec), row(1, 1_dec)},
         10_dec,
         {3.34_dec, 3.33_dec, 3.33_dec}},
        // The row's discount counts: 10 % off 3 x 8,25 is 22,27, and the cent missing goes where it is a cent.
        {"row discount counted", {row(3, 7_dec, "10"), row(1, 4_dec)}, 27_dec, {8.25_dec, 4.73_dec}},
        // A value off each unit does not scale: the rounding pass makes up the 0,40 that the proportion overshoots.
        {"value per unit counted", {row(2, 5_dec, "=1"), row(1, 2_dec)}, 12_dec, {5.80_dec, 2.40_dec}},
        // A row without quantity and one that takes its component's price keep theirs, and their part of the total.
        {"rows that keep their price",
         {row(2, 5_dec), row(0, 3_dec), row(1, minus_one, "", 4_dec)},
         16_dec,
         {6_dec, 3_dec, minus_one}},
        {"worth nothing: by quantity", {row(2, 0_dec), row(3, 0_dec)}, 10_dec, {2_dec, 2_dec}},
        // 1,875 rounds up to 15,02; the pass takes a cent off the first row, 0,04 in all, and the second makes it good.
        {"lower", {row(4, 2.50_dec), row(2, 5_dec)}, 15_dec, {1.87_dec, 3.76_dec}},
    };
    for (const Case& each : cases) {
        std::vector<KitRowPrice> rows = each.rows;
        reprice_kit_to_total(rules, rows, {{}, each.wanted});
        EXPECT_EQ(euro_prices(rows), each.prices) << each.name;
        EXPECT_EQ(total(rows), each.wanted) << each.name;
    }
}

TEST_F(KitPrices, AWantedTotalThatNoPriceCanReachEndsAsCloseAsItGets) {
    // Three units a row: a price moves the total by 0,03 at least, so 10,00 from 9,00 ends at 9,99.
    std::vector<KitRowPrice> rows = {row(3, 1_dec), row(3, 1_dec), row(3, 1_dec)};
    reprice_kit_to_total(rules, rows, {{}, 10_dec});
    EXPECT_EQ(euro_prices(rows), (std::vector<Amount>{1.11_dec, 1.11_dec, 1.11_dec}));
    // Only rows that keep their price: nothing changes.
    std::vector<KitRowPrice> kept = {row(0, 2_dec), row(1, minus_one, "", 3_dec)};
    reprice_kit_to_total(rules, kept, {{}, 50_dec});
    EXPECT_EQ(euro_prices(kept), (std::vector<Amount>{2_dec, minus_one}));
    EXPECT_EQ(total(kept), 3_dec);
}

TEST_F(KitPrices, AVariationActsAsADiscountOnEachPrice) {
    struct Case {
        const char* variation;
        std::vector<KitRowPrice> rows;
        ErrorCode kind;
        std::vector<Amount> prices;
        Amount total;
    };
    const Case cases[] = {
        {"10", {row(3, 7_dec), row(1, 4_dec)}, discount_kind::percentage, {6.30_dec, 3.60_dec}, 22.50_dec},
        {"-10", {row(3, 7_dec), row(1, 4_dec)}, discount_kind::percentage, {7.70_dec, 4.40_dec}, 27.50_dec},
        {"=5", {row(2, 10_dec), row(1, 7_dec)}, discount_kind::value_per_unit, {5_dec, 2_dec}, 12_dec},
        {"/A1", {row(1, 10_dec), row(2, 5_dec)}, discount_kind::percentage_from_table, {8_dec, 4_dec}, 16_dec},
        // Each 0,15 less 10 % is 0,13; the total, 0,45 less 10 %, is 0,40: the first row makes up the cent.
        {"10",
         {row(1, 0.15_dec), row(1, 0.15_dec), row(1, 0.15_dec)},
         discount_kind::percentage,
         {0.14_dec, 0.13_dec, 0.13_dec},
         0.40_dec},
        // Rows without quantity, or that take their component's price, are left as they are.
        {"50",
         {row(2, 4_dec), row(0, 6_dec), row(1, minus_one, "", 3_dec)},
         discount_kind::percentage,
         {2_dec, 6_dec, minus_one},
         7_dec},
        {"abc", {row(3, 7_dec)}, msg::discount_number_invalid, {7_dec}, 21_dec},
        {"/ZZ", {row(3, 7_dec)}, msg::discount_code_missing, {7_dec}, 21_dec},
    };
    for (const Case& each : cases) {
        std::vector<KitRowPrice> rows = each.rows;
        DiscountText looked_up;
        EXPECT_EQ(reprice_kit_by_variation(rules, rows, each.variation, &looked_up), each.kind) << each.variation;
        EXPECT_EQ(euro_prices(rows), each.prices) << each.variation;
        EXPECT_EQ(total(rows), each.total) << each.variation;
    }
    DiscountText looked_up;
    std::vector<KitRowPrice> rows = {row(1, 10_dec)};
    (void)reprice_kit_by_variation(rules, rows, "/A1", &looked_up);
    EXPECT_EQ(looked_up.trimmed(), "20");
}

TEST_F(KitPrices, TheRowValueIsThePriceTimesTheQuantityLessTheDiscount) {
    EXPECT_EQ(kit_row_value(rules, row(3, 7_dec, "10")).second, 18.90_dec);
    EXPECT_EQ(kit_row_value(rules, row(2, 5_dec, "=1")).second, 8_dec);
    // Priced -1, the row is worth its component's sale price.
    EXPECT_EQ(kit_row_value(rules, row(2, minus_one, "", 4_dec)).second, 8_dec);
    EXPECT_EQ(kit_row_value(rules, row(0, 4_dec)).second, 0_dec);
    EXPECT_TRUE(takes_component_price(rules, row(1, minus_one)));
    EXPECT_FALSE(takes_component_price(rules, row(1, 1_dec)));
}

TEST_F(KitPrices, AKitPriceIsSharedByWhatEachComponentIsWorth) {
    struct Case {
        const char* name;
        Amount value, total, kit_price;
        std::int64_t quantity;
        bool shared;
        Amount unit;
    };
    const Case cases[] = {
        // 90,00 over components worth 60,00 and 40,00: 54,00 and 36,00, the second over two units.
        {"the larger component", 60_dec, 100_dec, 90_dec, 1, true, 54_dec},
        {"the smaller one, by its units", 40_dec, 100_dec, 90_dec, 2, true, 18_dec},
        {"a third of a cent rounds half up", 10_dec, 30_dec, 10_dec, 1, true, 3.33_dec},
        {"two thirds", 20_dec, 30_dec, 10_dec, 1, true, 6.67_dec},
        {"a kit worth nothing keeps the prices", 0_dec, 0_dec, 90_dec, 1, false, {}},
        {"a component without quantity keeps its price", 60_dec, 100_dec, 90_dec, 0, false, {}},
    };
    for (const Case& each : cases) {
        const std::optional<AmountPair> unit =
            kit_share_unit_price(rules, {{}, each.value}, {{}, each.total}, {{}, each.kit_price},
                                 Quantity::from_units(each.quantity * 100, 2));
        ASSERT_EQ(unit.has_value(), each.shared) << each.name;
        if (unit) {
            EXPECT_EQ(unit->second, each.unit) << each.name;
        }
    }
}

TEST_F(KitPrices, AKitWithAUnitRowAlwaysMeetsItsWantedTotal) {
    // Whatever the other rows hold, a row of one unit with no discount can take any cent that is left.
    std::mt19937 random(20260314);
    const char* discounts[] = {"", "10", "5+3", "=0,5", "-7"};
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<KitRowPrice> rows;
        const int count = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i)
            rows.push_back(row(static_cast<std::int64_t>(random() % 12), Amount::from_units(random() % 5000, 2),
                               discounts[random() % std::size(discounts)]));
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(random() % rows.size()),
                    row(1, Amount::from_units(random() % 3000, 2)));
        const Amount wanted = Amount::from_units(100 + random() % 100000, 2);
        reprice_kit_to_total(rules, rows, {{}, wanted});
        ASSERT_EQ(total(rows), wanted) << "trial " << trial;
    }
}

} // namespace
