/*
 * Checks how a payment term turns a document's taxable and VAT into dated instalments, and what
 * collecting them costs. Small builders supply a day, a term and a euro amount; the tests change
 * the few fields they care about and pass them with the company rules to the calculation. Expected
 * dates and amounts are worked out by hand, except in one randomised test, which checks just that
 * the instalments add up to the document total.
 */
#include "records/rules/amounts.h"
#include "records/rules/instalments.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <random>
#include <utility>

namespace {

DayNumber day(int d, int m, int y) { return DTDayFromYMD(y, m, d); }

// Two intervals are enough for longer terms: with the default 30 and 30, the twelfth instalment of
// a document of 1 January 2026 is due on 1 January 2027.
TBPGRecord term(int count, InstalmentSplit split, std::initializer_list<int> intervals = {30, 30}) {
    TBPGRecord term;
    term.instalment_count = static_cast<std::int16_t>(count);
    term.split = split;
    term.due_day_kind = DueDayKind::Regular;
    term.fixed_day_kind = FixedDayKind::None;
    int i = 0;
    for (const int interval : intervals)
        term.intervals[i++] = static_cast<std::int16_t>(interval);
    return term;
}

AmountPair euro(const Amount& amount) { return {{}, amount}; }

// The steps run 15 July, 15 August, 15 September, and each is then moved to its month end. 31
// August falls in an excluded month and passes to day 10 of the next. The third date still comes
// from the unpostponed series: counted from 10 September it would land on 31 October. The total of
// 1220 gives 406.67 twice, and the last instalment absorbs the rounding with 406.66.
TEST(Instalments, ThreeEqualInstalmentsAtTheEndOfTheMonthSkipAugust) {
    CompanyRules rules = euro_rules();
    rules.postponement_day = 10;
    TBPGRecord three = term(3, InstalmentSplit::Equal);
    three.fixed_day_kind = FixedDayKind::EndOfMonth;
    three.first_excluded_month = ExcludedMonth::August;
    three.second_excluded_month = ExcludedMonth::December;

    const auto instalments =
        compute_instalments(rules, day(15, 6, 2026), {1936270_dec, 1000_dec}, {425979_dec, 220_dec}, three);
    ASSERT_EQ(instalments.size(), 3u);
    EXPECT_EQ(instalments[0].due, day(31, 7, 2026));
    EXPECT_EQ(instalments[1].due, day(10, 9, 2026));
    EXPECT_EQ(instalments[2].due, day(30, 9, 2026));
    EXPECT_EQ(instalments[0].amount.second, 406.67_dec);
    EXPECT_EQ(instalments[1].amount.second, 406.67_dec);
    EXPECT_EQ(instalments[2].amount.second, 406.66_dec);
}

TEST(Instalments, VatGoesWhereTheSplitSays) {
    const CompanyRules rules = euro_rules();
    struct Case {
        TBPGRecord term;
        std::vector<Amount> amounts;
    };
    TBPGRecord by_shares = term(3, InstalmentSplit::VatFirstByShares);
    by_shares.shares = {50_dec, 30_dec, 20_dec};
    // Taxable 100 and VAT 22. Split equally in three, the taxable gives 33.33, 33.33 and 33.34;
    // the first instalment then adds the whole VAT (55.33), or the first two add 11 each (44.33).
    // "FromSecond" leaves the VAT alone on the first and divides the taxable over the other two.
    // By shares, the first takes 50 + 22 = 72. A count of zero still yields one instalment with
    // the whole total.
    const Case cases[] = {
        {term(3, InstalmentSplit::VatFirstEqual), {55.33_dec, 33.33_dec, 33.34_dec}},
        {term(3, InstalmentSplit::VatHalvedEqual), {44.33_dec, 44.33_dec, 33.34_dec}},
        {term(3, InstalmentSplit::VatFirstEqualFromSecond), {22_dec, 50_dec, 50_dec}},
        {term(1, InstalmentSplit::VatFirstEqualFromSecond), {122_dec}},
        // With a single instalment there is no other to carry the taxable.
        {term(1, InstalmentSplit::VatHalvedEqualFromSecond), {122_dec}},
        {by_shares, {72_dec, 30_dec, 20_dec}},
        {term(0, InstalmentSplit::Equal), {122_dec}},
    };
    for (const Case& each : cases) {
        const auto instalments = compute_instalments(rules, day(31, 1, 2026), euro(100_dec), euro(22_dec), each.term);
        // The sizes must agree before the loop below indexes both lists.
        ASSERT_EQ(instalments.size(), each.amounts.size()) << static_cast<int>(each.term.split.get());
        for (std::size_t i = 0; i < each.amounts.size(); ++i)
            EXPECT_EQ(instalments[i].amount.second, each.amounts[i]) << static_cast<int>(each.term.split.get()) << i;
    }
    // Beyond the twelfth the term has no share: the last instalment takes what is left.
    const auto fourteen =
        compute_instalments(rules, day(31, 1, 2026), euro(100_dec), euro(22_dec), term(14, InstalmentSplit::ByShares));
    // The term sets no shares, so the first thirteen instalments come to nothing and the last
    // carries 100 + 22.
    EXPECT_EQ(fourteen.back().amount.second, 122_dec);
}

TEST(Instalments, DueDays) {
    // December is excluded in every rule built here; zero leaves the other exclusion unused.
    const auto rule = [](FixedDayKind kind, int fixed_day, int excluded = 0) {
        return DueDayRule{
            .fixed_day_kind = kind, .fixed_day = fixed_day, .excluded_months = {excluded, 12}, .postponement_day = 10};
    };
    // 30 and 60 days move by whole months and stop at the month's last day, while 45 days are
    // counted on the calendar. A fixed day already passed goes to the next month: 31 in April
    // becomes 30 April, but 30 in February runs on to 2 March. With November and December both
    // excluded, 14 November moves to 10 December and then again to 10 January. Month 13 matches no
    // date, so it excludes nothing.
    struct Case {
        DayNumber start;
        int days;
        DueDayRule rule;
        DayNumber due;
    } const cases[] = {
        {day(31, 1, 2026), 30, rule(FixedDayKind::None, 0), day(28, 2, 2026)},
        {day(31, 1, 2028), 30, rule(FixedDayKind::None, 0), day(29, 2, 2028)},
        {day(31, 1, 2026), 60, rule(FixedDayKind::None, 0), day(31, 3, 2026)},
        {day(1, 3, 2026), 45, rule(FixedDayKind::None, 0), day(15, 4, 2026)},
        {day(25, 3, 2026), 0, rule(FixedDayKind::DayOfMonth, 10), day(10, 4, 2026)},
        {day(5, 3, 2026), 0, rule(FixedDayKind::DayOfMonth, 10), day(10, 3, 2026)},
        {day(5, 4, 2026), 0, rule(FixedDayKind::DayOfMonth, 31), day(30, 4, 2026)},
        {day(31, 1, 2026), 0, rule(FixedDayKind::DayOfMonth, 30), day(2, 3, 2026)},
        {day(15, 4, 2026), 0, rule(FixedDayKind::MidOrEndOfMonth, 0), day(15, 4, 2026)},
        {day(16, 4, 2026), 0, rule(FixedDayKind::MidOrEndOfMonth, 0), day(30, 4, 2026)},
        {day(14, 8, 2026), 0, rule(FixedDayKind::None, 0, 8), day(10, 9, 2026)},
        {day(14, 12, 2026), 0, rule(FixedDayKind::None, 0, 8), day(10, 1, 2027)},
        {day(14, 11, 2026), 0, rule(FixedDayKind::None, 0, 11), day(10, 1, 2027)},
        {day(14, 8, 2026), 0, rule(FixedDayKind::None, 0, 13), day(14, 8, 2026)},
    };
    for (const Case& each : cases)
        EXPECT_EQ(calc_due_day(each.start, each.days, each.rule), each.due) << DTDateToText(each.start) << each.days;
}

TEST(Instalments, AlwaysAddUpToTheTotalInBothCurrencies) {
    CompanyRules rules = euro_rules();
    // A fixed seed lets a failing round be repeated with the same build.
    std::mt19937 random(20260615);
    const auto amount = [&](int decimals) {
        return Amount::from_units(std::uniform_int_distribution<std::int64_t>(0, 100'000'000)(random), decimals);
    };
    for (int round = 0; round < 2000; ++round) {
        // Counts from 0 to 15 cover both the empty term and those beyond the twelve shares.
        TBPGRecord each = term(std::uniform_int_distribution(0, 15)(random),
                               InstalmentSplit(std::uniform_int_distribution(0, 9)(random)),
                               {std::uniform_int_distribution(0, 120)(random), 30});
        // The shares need not add up to 100, so the total holds only if the last instalment takes
        // the difference, whichever sign it has.
        for (Percent& share : each.shares)
            share = Percent::from_units(std::uniform_int_distribution(0, 5000)(random), 2);
        const AmountPair taxable{amount(0), amount(2)}, vat{amount(0), amount(2)};
        const auto instalments = compute_instalments(rules, day(15, 6, 2026), taxable, vat, each);

        AmountPair total = taxable, sum;
        add_amount_pair(rules, vat, total);
        for (const InstalmentEntry& instalment : instalments)
            add_amount_pair(rules, instalment.amount, sum);
        ASSERT_EQ(sum, total) << round;
    }
}

TEST(Instalments, TablesKeepTwelveAndPackingKeepsThoseWithADueDay) {
    const CompanyRules rules = euro_rules();
    // The 150 is divided by the fifteen instalments of the term, not by the twelve that fit: the
    // last slot holds 10, not 12.50.
    const InstalmentTable table =
        build_due_date_table(rules, day(1, 1, 2026), euro(150_dec), {}, term(15, InstalmentSplit::Equal));
    EXPECT_EQ(table[11].amount.second, 10_dec);
    EXPECT_EQ(table[11].due, day(1, 1, 2027));

    // Slot 1 has no due day, so packing closes the gap and slot 2 becomes the second entry.
    InstalmentTable holes{};
    holes[0] = {day(1, 2, 2026), euro(1_dec)};
    holes[2] = {day(1, 4, 2026), euro(3_dec)};
    const auto packed = pack_instalments(holes);
    ASSERT_EQ(packed.size(), 2u);
    EXPECT_EQ(packed[1].amount.second, 3_dec);
}

TEST(Instalments, OnlyATermThatListsItsInstalmentsHasPresetDueDates) {
    for (const auto& [kind, source] : {std::pair{0, DueDateSource::Computed},
                                       {1, DueDateSource::Computed},
                                       {2, DueDateSource::Preset},
                                       {3, DueDateSource::Computed}}) {
        TBPGRecord term{};
        term.due_day_kind = static_cast<DueDayKind>(kind);
        EXPECT_EQ(due_date_source_of(term), source) << kind;
    }
}

TEST(Instalments, Charges) {
    CompanyRules rules = euro_rules();
    // Charged per instalment: three of them cost 3 x 2.50 = 7.50.
    rules.bank_receipt_charge = {5000_dec, 2.50_dec};
    rules.stamp_per_thousand = 12_dec;
    rules.stamp_brackets[0] = {euro(100_dec), euro(1_dec)};
    rules.stamp_brackets[1] = {euro(1000_dec), euro(2_dec)};
    // A bracket gives its upper limit, a percentage and a fixed amount. So 400 pays the fixed 3,
    // 1000 pays 1% = 10, and 6000 lies above the last limit and has no charge to return.
    rules.charge_brackets[0] = {euro(500_dec), {}, euro(3_dec)};
    rules.charge_brackets[1] = {euro(5000_dec), 1_dec, {}};

    EXPECT_EQ(calc_collection_charges(rules, PaymentKind::BankReceipt, 3, YesNo::Yes),
              (AmountPair{15000_dec, 7.50_dec}));
    EXPECT_EQ(calc_collection_charges(rules, PaymentKind::BankReceipt, 3, YesNo::No), std::nullopt);
    EXPECT_EQ(calc_collection_charges(rules, PaymentKind::Cash, 3, YesNo::Yes), std::nullopt);

    const InstalmentEntry bills[] = {{day(1, 2, 2026), euro(99.50_dec)}, {day(1, 3, 2026), euro(500_dec)}};
    // 99,50 and its stamp of 1,00 pass into the second bracket.
    EXPECT_EQ(sum_instalment_charges(rules, PaymentKind::BankReceipt, bills).second, 4_dec);
    // 12 per thousand of 500 is 6, and of 506 is 6,07, cut to whole euro.
    EXPECT_EQ(sum_instalment_charges(rules, PaymentKind::Draft, std::span(bills).subspan(1)).second, 6_dec);

    EXPECT_EQ(calc_bracket_charges(rules, euro(400_dec)), euro(3_dec));
    EXPECT_EQ(calc_bracket_charges(rules, euro(1000_dec)), euro(10_dec));
    EXPECT_EQ(calc_bracket_charges(rules, euro(6000_dec)), std::nullopt);
}

} // namespace
