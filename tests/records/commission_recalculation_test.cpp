#include "records/rules/commission_recalculation.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <string>

namespace {

/// Minimum rate 2 up to the lowest threshold, maximum rate 6 from the highest.
TBCPRecord category(const char* lowest, const char* highest) {
    TBCPRecord made{};
    made.code = Text<4>("CP1");
    made.minimum_markup = DiscountText(lowest);
    made.maximum_markup = DiscountText(highest);
    made.minimum_commission = 2_dec;
    made.maximum_commission = 6_dec;
    return made;
}

TEST(CommissionRecalculation, TheMarkupBetweenTheThresholdsGivesTheMaximumRateInProportion) {
    const CompanyRules rules = euro_rules();
    struct Case {
        const char* lowest;
        const char* highest;
        Percent markup;
        Percent expected;
    } const cases[] = {
        {"10", "30", 10_dec, 2_dec},                                     // at the lowest threshold: the minimum
        {"10", "30", 5_dec, 2_dec},      {"10", "30", 20_dec, 3_dec},    // halfway: half the maximum
        {"10", "30", 30_dec, 6_dec},                                     // at the highest threshold: the maximum
        {"10", "30", 40_dec, 6_dec},     {"10", "30", 99999_dec, 6_dec}, // a zero cost
        {"*10", "*30", 20_dec, 3_dec},                                   // a percentage as it stands reads alike
        {"10", "30", 10.01_dec, 0_dec}, // 0.05 % of the span: 0.003, which rounds to nothing
        {"", "30", 10_dec, 2_dec},      // a blank lowest threshold is 0: a third of the way
        {"", "30", 10.01_dec, 2_dec},    {"0", "30", 10_dec, 2_dec},
        {"10", "abc", 50_dec, 2.67_dec}, // not valid: the highest threshold is 100, 44.4444 % of the way
        {"10", "abc", 100_dec, 6_dec},   {"x", "30", 0_dec, 2_dec}, // not valid: the lowest threshold is 0
        {"x", "30", 0.5_dec, 0.1_dec},                              // 1.6667 % of the way: 0.1000
        {"=5", "30", 5_dec, 2_dec},                                 // a value per unit is a value all the same
        {"20", "10", 15_dec, 2_dec}, // thresholds the wrong way round: the lowest is asked first
    };
    for (const Case& each : cases)
        EXPECT_EQ(commission_for_markup(rules, category(each.lowest, each.highest), each.markup), each.expected)
            << each.lowest << " / " << each.highest << " at " << each.markup;
}

TEST(CommissionRecalculation, TheMarkupIsTakenOnTheRowsTotalsInTheChosenCurrency) {
    const CompanyRules rules = euro_rules();
    const Quantity three = 3_dec;
    const AmountPair selling{1500_dec, 15_dec}, cost{1200_dec, 10_dec};
    EXPECT_EQ(row_markup(rules, three, selling, cost, AccountCurrency::Euro), Percent(50_dec));
    EXPECT_EQ(row_markup(rules, three, selling, cost, AccountCurrency::Lire), Percent(25_dec));
    EXPECT_EQ(row_markup(rules, three, selling, {}, AccountCurrency::Euro), Percent(99999_dec));
}

} // namespace
