// The arithmetic of allocation lists: a rule's shares of an amount with the rounding remainder on the greatest part,
// a list divided again over a new amount, and whether a list adds up to its side.
#include "app/ledger/cost_centres/allocation.h"
#include "database/database.h"
#include "records/tables/tbcr.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Divides small amounts by rules and by lists in a company made for the test, and compares the
// parts to the cent with figures worked out by hand. The fixture stores three cost centres first;
// store_rule writes a rule with its rows and reads it back through find_allocation_rule, while
// entry_of makes single shares that need no stored rule. The two ways of dividing differ on shares
// short of 100: a rule still hands out the whole amount, a list divided again keeps the gap.
DayNumber day(int d, int m) { return DTDayFromYMD(2026, m, d); }

// ASSERT_OK returns from the function it stands in, so this one has to be void. A failure leaves
// only this function: the fixture's constructor goes on with the next centre.
void store_centre(std::string_view code, std::string_view description) {
    TBCRRecord centre{};
    centre.code = Text<16>(code);
    centre.description = Text<40>(description);
    ASSERT_OK(db::append(centre));
}

struct Share {
    std::string_view centre;
    Percent share;
};

/// The rows are written past the rules, which refuse shares that do not make 100: older or repaired data may hold
/// such a rule, and the division must still give the whole amount.
DBDRRecord store_rule(std::string_view code, std::initializer_list<Share> shares) {
    // The counter outlives the call, so the three rules of one test get three numbers. The rows
    // are tied to their rule by this number, and a repeated one would mix the shares of two rules.
    static std::int32_t last_number = 0;
    DBDRRecord rule{};
    rule.head.number = ++last_number;
    rule.code = Text<10>(code);
    rule.description = Text<40>(std::string("Ripartizione ") + std::string(code));
    EXPECT_OK(db::append(rule));
    std::int16_t position = 0;
    for (const Share& share : shares) {
        DBRHRow row{};
        // Row numbers start from 1 and follow the order of the list, which decides who is first
        // among equal parts.
        row.head = {.master = rule.head.number, .number = ++position};
        row.cost_centre = Text<16>(share.centre);
        row.share = share.share;
        EXPECT_OK(db::append(row));
    }
    // The rule is read back by its code. One that is not found comes back as a blank record, and
    // the trouble then shows in the comparisons of the calling test.
    return find_allocation_rule(Text<10>(code)).value_or(DBDRRecord{});
}

AllocationEntry entry_of(std::string_view centre, Percent share, Amount amount = {}, std::string_view account = {}) {
    AllocationEntry entry;
    // Comes first, so that the four values given below are laid over what it sets.
    init_allocation_entry(entry);
    entry.cost_centre = Text<16>(centre);
    entry.share = share;
    entry.amount = amount;
    entry.account = Text<10>(account);
    return entry;
}

// The entries before `from` are left out, which lets a test skip what the list held before the
// call.
std::vector<Amount> amounts_of(const std::vector<AllocationEntry>& list, std::size_t from = 0) {
    std::vector<Amount> amounts;
    for (std::size_t n = from; n < list.size(); ++n)
        amounts.push_back(list[n].amount);
    return amounts;
}

// The company is a member, so it is built before the constructor's body stores the centres in it.
// Each test gets a new fixture, and a mode changed by one test does not reach the next.
class AllocationShares : public testing::Test {
protected:
    AllocationShares() {
        store_centre("PROD", "Produzione");
        store_centre("VEND", "Vendite");
        store_centre("AMM", "Amministrazione");
    }
    TestCompany company;
};

// The greatest part is judged on the rounded parts, not on the shares: each third of 0.01 rounds
// to zero, so the cent goes to the first although the last has 33.34. PARI on 100.01 gives 20.00,
// 40.00 and 40.00, and the missing cent goes to the first 40. On -100.01 it goes to PROD, whose
// -20.00 is also the greatest by sign. CORTA gives 30 and 50, and the 20 left over makes the
// second 70.
TEST_F(AllocationShares, ARuleDividesTheAmountAndTheRemainderGoesToTheGreatestPart) {
    const DBDRRecord thirds = store_rule("TERZI", {{"PROD", 33.33_dec}, {"VEND", 33.33_dec}, {"AMM", 33.34_dec}});
    const DBDRRecord equals = store_rule("PARI", {{"PROD", 20_dec}, {"VEND", 40_dec}, {"AMM", 40_dec}});
    const DBDRRecord short_rule = store_rule("CORTA", {{"PROD", 30_dec}, {"VEND", 50_dec}});
    const struct {
        const char* what;
        const DBDRRecord& rule;
        Amount amount;
        std::vector<Amount> parts;
    } cases[] = {
        {"thirds of 100.00", thirds, 100_dec, {33.33_dec, 33.33_dec, 33.34_dec}},
        {"thirds of 0.01: all on the first", thirds, 0.01_dec, {0.01_dec, 0_dec, 0_dec}},
        {"equal greatest parts: the first of them", equals, 100.01_dec, {20_dec, 40.01_dec, 40_dec}},
        {"a negative amount: the first of the call", equals, -100.01_dec, {-20.01_dec, -40_dec, -40_dec}},
        {"shares short of 100: the amount still whole", short_rule, 100_dec, {30_dec, 70_dec}},
    };
    for (const auto& c : cases) {
        // What the list held stays, and is not where the remainder goes.
        std::vector<AllocationEntry> list{entry_of("KEPT", 100_dec, 5_dec)};
        ASSERT_OK(append_rule_allocation(list, c.rule, c.amount, Text<10>("6010001"), day(15, 3))) << c.what;
        EXPECT_EQ(amounts_of(list, 1), c.parts) << c.what;
        EXPECT_EQ(list[0].amount, 5_dec) << c.what;
    }
}

TEST_F(AllocationShares, EveryShareOfARuleCarriesItsCentrePeriodAndAccount) {
    // GONE is not among the centres the fixture stores, yet its share must still be added, or 40
    // per cent of the cost would be lost.
    const DBDRRecord rule = store_rule("R1", {{"PROD", 60_dec}, {"GONE", 40_dec}});
    std::vector<AllocationEntry> list;
    ASSERT_OK(append_rule_allocation(list, rule, 10_dec, Text<10>("6010001"), day(15, 3)));
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0].description, "Produzione");
    EXPECT_TRUE(list[1].description.is_blank()) << "a centre that is gone has no description";
    for (const AllocationEntry& entry : list) {
        EXPECT_EQ(entry.account, "6010001");
        // The one day passed to the call fills the period as well as the proposed and accepted
        // dates.
        for (const DayNumber date : {entry.period_start, entry.period_end, entry.proposed_start, entry.proposed_end,
                                     entry.accepted_start, entry.accepted_end})
            EXPECT_EQ(date, day(15, 3));
        for (const Int16 flag : {entry.out_of_budget, entry.repeatable, entry.proposed_out_of_budget,
                                 entry.accepted_out_of_budget, entry.proposed_repeatable, entry.accepted_repeatable})
            EXPECT_EQ(flag.get(), 1);
    }

    // By card, the shares leave the account to the row.
    company.change([](SystemStatus& status) { status.cost_centre_mode = CostCentreMode::Custom; });
    // The call appends, so without this the two earlier shares would still be in front.
    list.clear();
    ASSERT_OK(append_rule_allocation(list, rule, 10_dec, Text<10>("6010001"), day(15, 3)));
    ASSERT_EQ(list.size(), 2U);
    EXPECT_TRUE(list[0].account.is_blank());
    EXPECT_FALSE(find_allocation_rule(Text<10>("NONE")));
    EXPECT_FALSE(find_allocation_rule(Text<10>()));
}

TEST_F(AllocationShares, AListIsDividedAgainOverANewAmount) {
    const struct {
        const char* what;
        std::vector<Percent> shares;
        Amount amount;
        std::vector<Amount> parts;
    } cases[] = {
        {"thirds of 200.00", {33.33_dec, 33.33_dec, 33.34_dec}, 200_dec, {66.66_dec, 66.66_dec, 66.68_dec}},
        {"thirds of 0.01", {33.33_dec, 33.33_dec, 33.34_dec}, 0.01_dec, {0.01_dec, 0_dec, 0_dec}},
        {"equal greatest parts", {20_dec, 40_dec, 40_dec}, 100.01_dec, {20_dec, 40.01_dec, 40_dec}},
        {"shares short of 100 keep the amount short", {30_dec, 50_dec}, 100.01_dec, {30_dec, 50.01_dec}},
    };
    for (const auto& c : cases) {
        std::vector<AllocationEntry> list;
        // The starting amount of 1 on each share must be replaced, not added to.
        for (const Percent& share : c.shares)
            list.push_back(entry_of("PROD", share, 1_dec));
        reapportion_allocation(list, c.amount, Text<10>());
        EXPECT_EQ(amounts_of(list), c.parts) << c.what;
    }

    std::vector<AllocationEntry> list{entry_of("PROD", 50_dec, {}, "6010001"), entry_of("VEND", 50_dec)};
    reapportion_allocation(list, 10_dec, Text<10>("6020002"));
    EXPECT_EQ(list[0].account, "6010001");
    EXPECT_EQ(list[1].account, "6020002") << "a share without account takes the counter-account";
}

// The result is the sign of the list's total against the amount: 33.33 and 66.67 make 100.00,
// which is -1 against 100.01 and 1 against 99.99. Only amounts count, so the shares are left at
// zero. No list at all agrees with whatever amount, while an empty list adds up to nothing and
// falls short of 100.
TEST_F(AllocationShares, AListAddsUpToItsSideOrTellsWhichWay) {
    const std::vector<AllocationEntry> thirds{entry_of("PROD", 0_dec, 33.33_dec), entry_of("VEND", 0_dec, 66.67_dec)};
    const struct {
        const char* what;
        AllocationList list;
        Amount amount;
        int expected;
    } cases[] = {
        {"no list", std::nullopt, 100_dec, 0},
        {"an empty list", std::vector<AllocationEntry>{}, 100_dec, -1},
        {"an empty list of nothing", std::vector<AllocationEntry>{}, 0_dec, 0},
        {"exact", thirds, 100_dec, 0},
        {"short", thirds, 100.01_dec, -1},
        {"over", thirds, 99.99_dec, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compare_allocation_total(c.amount, c.list), c.expected) << c.what;
}

TEST_F(AllocationShares, PercentagesAndSharesOfAmounts) {
    // A half cent rounds away from zero on both sides: 50.005 becomes 50.01 and -0.015 becomes
    // -0.02.
    const struct {
        Amount amount;
        Percent share;
        Amount part;
    } percents[] = {{100.01_dec, 50_dec, 50.01_dec}, {100_dec, 33.33_dec, 33.33_dec}, {-0.03_dec, 50_dec, -0.02_dec}};
    for (const auto& c : percents)
        EXPECT_EQ(percent_of_amount(c.amount, c.share), c.part) << c.amount << " " << c.share;
    // A share is cut, not rounded: 200 of 300 is 66.666 and gives 66.66. A whole of zero gives a
    // share of zero.
    const struct {
        Amount part;
        Amount whole;
        Percent share;
    } shares[] = {{200_dec, 300_dec, 66.66_dec}, {0.01_dec, 0.03_dec, 33.33_dec}, {50_dec, 0_dec, 0_dec}};
    for (const auto& c : shares)
        EXPECT_EQ(share_of_amount(c.part, c.whole), c.share) << c.part << " of " << c.whole;
}

} // namespace
