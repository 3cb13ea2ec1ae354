/*
 * Checks how a typed discount becomes a percentage or a value per unit, and how that flows into
 * row totals, discounted prices and selling prices. The fixture replaces the lookup of discount
 * codes with a small table that is shared by the process and cleared after each test. Amounts are
 * pairs of lire and euro; many tests leave the lire half at zero and look at the euro half. The
 * last tests cover markups, margins and rounding to a step.
 */
#include "records/core/tbut.h"
#include "records/rules/discounts.h"
#include "resources/archives/rules.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

class Discounts : public testing::Test {
protected:
    // LP refers to another code of the table. An expression may name a code, but the code's own
    // text may not name a further one, so "/LP" is refused and a chain or a loop of codes cannot
    // arise.
    Discounts() {
        rules.find_discount = find_test_discount;
        test_discounts() = {{"A1", DiscountText("20")}, {"N1", DiscountText("=8")}, {"LP", DiscountText("/A1")}};
    }
    // The table outlives the fixture, so codes left in it would be found by the next test.
    ~Discounts() override { test_discounts().clear(); }

    // Initialised before the constructor's body, which then sets the lookup in it. Every test has
    // its own copy, so a change to an option stays inside that test.
    CompanyRules rules = euro_rules();
};

AmountPair euro(const Amount& amount) { return {{}, amount}; }

TEST_F(Discounts, ExpressionsGiveTheirPercentageOrValue) {
    // The kind returned is either the sort of discount or an error. Two literals below are written
    // in pieces: otherwise the digit after \0 or \xE8 would be read as part of the escape.
    struct Case {
        std::string_view expression;
        ErrorCode kind;
        // The steps of a chain apply one after the other: 10+5 takes 100 to 90 and then to 85.5, a
        // discount of 14.5, while 10-5 raises 90 to 94.5 and leaves 5.5. A minus in front turns
        // the sign of the whole result, so -10+5 is -14.5.
        Amount value;
    } const cases[] = {
        {"10+5", discount_kind::percentage, 14.5_dec},
        {"10-5", discount_kind::percentage, 5.5_dec},
        {"5", discount_kind::percentage, 5_dec},
        {"-5", discount_kind::percentage, -5_dec},
        {"-10+5", discount_kind::percentage, -14.5_dec},
        {"10-150", discount_kind::percentage, -125_dec},
        {"12,5+", discount_kind::percentage, 12.5_dec},
        {"*1,5", discount_kind::percentage, 1.5_dec},
        {"=8,405", discount_kind::value_per_unit, 8.41_dec},
        {"/A1", discount_kind::percentage_from_table, 20_dec},
        {"/N1", discount_kind::value_per_unit, 8_dec},
        {"            ", discount_kind::percentage, 0_dec},
        {"", discount_kind::percentage, 0_dec},
        {"150", msg::discount_over_hundred, 0_dec},
        {"/ZZ", msg::discount_code_missing, 0_dec},
        {"/LP", msg::discount_number_invalid, 0_dec},
        {"10.5", msg::discount_number_invalid, 0_dec},
        {"10 +5", msg::discount_number_invalid, 0_dec},
        {"=1,2,3", msg::discount_number_invalid, 0_dec},
        {std::string_view("1\0"
                          "0",
                          3),
         msg::discount_number_invalid, 0_dec},
        {"\xE8"
         "5",
         msg::discount_number_invalid, 0_dec},
    };
    for (const Case& each : cases) {
        // A value that no case expects: a blank expression must write its zero, and one that left
        // the amount alone would be noticed.
        Amount value = 99_dec;
        const ErrorCode kind = parse_discount_expression(rules, each.expression, value);
        EXPECT_EQ(kind, each.kind) << each.expression;
        if (kind.succeeded()) {
            EXPECT_EQ(value, each.value) << each.expression;
        }
    }
}

TEST_F(Discounts, OnlyTwelveCharactersAreRead) {
    // What follows the twelfth character is another field of the record.
    const std::string_view field = "1+1+1+1+1+1+garbage";
    Amount value;
    EXPECT_EQ(parse_discount_expression(rules, field, value), discount_kind::percentage);
    // Twelve characters hold six discounts of 1% and a last plus sign that adds nothing: 100 x (1
    // - 0.99^6) = 5.85199, kept to four decimals.
    EXPECT_EQ(value, 5.8520_dec);
}

// In the second currency; the next test looks at both.
TEST_F(Discounts, RowTotals) {
    struct Case {
        Amount price;
        Quantity quantity;
        std::string_view discount;
        std::string_view extra;
        Percent surcharge;
        // Gross, discount, net and unit price. In the first case 14.5% of 86.45 is 12.535, rounded
        // to 12.54; the net is 73.91, and a seventh of it 10.56. The extra discount lowers just
        // the unit price, from 9 to 4.50, and the surcharge raises net and unit but not the
        // discount. A quantity of zero gives zero everywhere, with no division.
        RowTotals expected;
    } const cases[] = {
        {12.35_dec, 7_dec, "10+5", "", {}, {euro(86.45_dec), euro(12.54_dec), euro(73.91_dec), euro(10.56_dec)}},
        {10_dec, 3_dec, "/A1", "", {}, {euro(30_dec), euro(6_dec), euro(24_dec), euro(8_dec)}},
        {10_dec, 3_dec, "10", "", {}, {euro(30_dec), euro(3_dec), euro(27_dec), euro(9_dec)}},
        // A value after = comes off each unit.
        {10_dec, 3_dec, "=2", "", {}, {euro(30_dec), euro(6_dec), euro(24_dec), euro(8_dec)}},
        {10_dec, 3_dec, "10", "", 10_dec, {euro(30_dec), euro(3_dec), euro(29.70_dec), euro(9.90_dec)}},
        {10_dec, 3_dec, "10", "50", {}, {euro(30_dec), euro(3_dec), euro(27_dec), euro(4.50_dec)}},
        // A faulty expression gives no discount.
        {10_dec, 3_dec, "/ZZ", "", {}, {euro(30_dec), {}, euro(30_dec), euro(10_dec)}},
        {12.35_dec, 0_dec, "10+5", "5", 10_dec, {}},
    };
    for (const Case& each : cases) {
        const RowTotals totals =
            calc_row_totals(rules, euro(each.price), each.quantity, each.discount, each.extra, each.surcharge);
        EXPECT_EQ(totals.gross.second, each.expected.gross.second) << each.discount;
        EXPECT_EQ(totals.discount.second, each.expected.discount.second) << each.discount;
        EXPECT_EQ(totals.net.second, each.expected.net.second) << each.discount;
        EXPECT_EQ(totals.unit.second, each.expected.unit.second) << each.discount;
    }
    // Unlike the net of the row totals, this amount includes the extra discount: 3 x 4.50 = 13.50.
    EXPECT_EQ(calc_discounted_amount(rules, euro(10_dec), 3_dec, "10", "50"), euro(13.50_dec));
}

TEST_F(Discounts, EachHalfIsRoundedInItsOwnCurrency) {
    const RowTotals totals = calc_row_totals(rules, {23913_dec, 12.35_dec}, 7_dec, "10+5");
    EXPECT_EQ(totals.gross, (AmountPair{167391_dec, 86.45_dec}));
    // 14.5% of 167391 lire is 24271.695, rounded to whole lire, while the euro half is rounded to
    // cents. Converting one half into the other would not give the same figures.
    EXPECT_EQ(totals.discount, (AmountPair{24272_dec, 12.54_dec}));
    EXPECT_EQ(totals.unit, (AmountPair{20446_dec, 10.56_dec}));
}

TEST_F(Discounts, APriceLessADiscountInBothCurrencies) {
    // A value per unit is in euro, the currency of the prices: the lire take its conversion.
    struct Case {
        // For "=5" the lire half loses 5 x 1936.27 = 9681.35, and 183945.65 is rounded to 183946.
        // An expression that cannot be read leaves the price as it was, and a half that is zero
        // stays zero.
        std::string_view expression;
        AmountPair price;
        AmountPair expected;
    } const cases[] = {
        {"10+5", {193627_dec, 100_dec}, {165551_dec, 85.50_dec}},
        {"=5", {193627_dec, 100_dec}, {183946_dec, 95_dec}},
        {"-10", {0_dec, 100_dec}, {0_dec, 110_dec}},
        {"", {193627_dec, 100_dec}, {193627_dec, 100_dec}},
        {"abc", {193627_dec, 100_dec}, {193627_dec, 100_dec}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(price_less_discount(rules, each.price, each.expression), each.expected) << each.expression;
}

TEST_F(Discounts, SellingPriceFromMarkupOrMargin) {
    EXPECT_EQ(calc_price_from_markup(rules, 10_dec, "25", {}, AccountCurrency::Euro, MarkupOptions::AddedToCost),
              12.50_dec);
    // Without AddedToCost the 25 is a margin on the selling price: 10 / 0.75 = 13.33. With a step
    // of 0.5 the same price goes up to 13.50.
    EXPECT_EQ(calc_price_from_markup(rules, 10_dec, "25", {}, AccountCurrency::Euro, MarkupOptions::None), 13.33_dec);
    EXPECT_EQ(calc_price_from_markup(rules, 10_dec, "25", 0.5_dec, AccountCurrency::Euro, MarkupOptions::RoundUpToStep),
              13.50_dec);
    // Neither a zero cost nor a margin of 100% leaves a price to derive: it stays the cost.
    EXPECT_EQ(calc_price_from_markup(rules, 0_dec, "25", {}, AccountCurrency::Euro, MarkupOptions::None), 0_dec);
    EXPECT_EQ(calc_price_from_markup(rules, 10_dec, "*100", {}, AccountCurrency::Euro, MarkupOptions::None), 10_dec);

    // This variant takes the choice between markup and margin from the rules instead of from an
    // argument.
    rules.adds_markup_to_cost = true;
    EXPECT_EQ(calc_price_with_markup(rules, 10_dec, "25", {}, AccountCurrency::Euro), 12.50_dec);

    // The company's option is the lowest bit of its word.
    SystemStatus status;
    // 2 has to read as off and 3 as on: testing the word for being nonzero would get 2 wrong.
    for (const int option : {0, 1, 2, 3}) {
        status.uses_real_markup = static_cast<std::int16_t>(option);
        EXPECT_EQ(CompanyRules(status, TBUTRecord()).adds_markup_to_cost, (option & 1) != 0) << option;
    }
}

TEST_F(Discounts, PercentageWithStep) {
    const AmountPair step{{}, 0.5_dec};
    EXPECT_EQ(add_percent_with_step(rules, euro(100_dec), 22_dec, {}, StepMode::Plain, Precision::Prices),
              euro(122_dec));
    // 122,10 is 244,2 steps: the step cuts it to 122,00, and the mode then adds one.
    EXPECT_EQ(add_pair_with_step(rules, euro(100_dec), euro(22.10_dec), step, StepMode::Plain, Precision::Prices),
              euro(122_dec));
    EXPECT_EQ(add_pair_with_step(rules, euro(100_dec), euro(22.10_dec), step, StepMode::AddStepWhenChanged,
                                 Precision::Prices),
              euro(122.50_dec));
    // 122,00 is exactly 244 steps, so the cut changes nothing and the mode has no step to add.
    EXPECT_EQ(
        add_pair_with_step(rules, euro(100_dec), euro(22_dec), step, StepMode::AddStepWhenChanged, Precision::Prices),
        euro(122_dec));
}

} // namespace
