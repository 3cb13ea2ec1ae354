// What the due-date schedules work out apart from the page: the groups of the schedules by agent, the fifty largest
// overdue amounts, the ageing columns of the summaries and the dump's text.
#include "app/ledger/open_item_prints/schedule_figures.h"
#include "app/ledger/open_item_prints/schedule_print.h"
#include "tests/records/euro_company.h"

#include <gtest/gtest.h>

namespace {

// Sets just the euro half and leaves the lire half at its default, so the checks below read
// `.second`.
AmountPair euro(Amount amount) { return {{}, amount}; }

TEST(ScheduleFigures, AnAgentsItemsMakeOneGroupForEachPartyInTheOrderTheyCame) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, int>> items; ///< party, item
        // The sort compares parties alone and must be stable: C5's items 3, 1, 2 keep that order,
        // although sorting whole pairs would give 1, 2, 3.
        std::vector<std::pair<std::string, int>> sorted;
        // Each end is the index one past a group's last item. Ends {1, 3, 4} mean C1 is [0, 1), C2
        // is [1, 3) and C3 is [3, 4); without items there are no ends.
        std::vector<std::size_t> ends;
    } cases[] = {
        {"none", {}, {}, {}},
        {"one", {{"C1", 1}}, {{"C1", 1}}, {1}},
        {"a party that comes back",
         {{"C2", 1}, {"C1", 2}, {"C2", 3}, {"C3", 4}},
         {{"C1", 2}, {"C2", 1}, {"C2", 3}, {"C3", 4}},
         {1, 3, 4}},
        {"one party", {{"C5", 3}, {"C5", 1}, {"C5", 2}}, {{"C5", 3}, {"C5", 1}, {"C5", 2}}, {3}},
    };
    for (const auto& c : cases) {
        // The items are sorted in place and the table of cases is const, so each case works on a
        // copy.
        auto items = c.items;
        const std::vector<std::size_t> ends =
            sort_into_party_groups(items, [](const auto& item) -> const std::string& { return item.first; });
        EXPECT_EQ(items, c.sorted) << c.what;
        EXPECT_EQ(ends, c.ends) << c.what;
    }
}

TEST(ScheduleFigures, AnInstalmentDueOnTheReferenceDayIsOverdue) {
    const DayNumber reference(9000);
    EXPECT_TRUE(is_overdue(DayNumber(8999), reference));
    EXPECT_TRUE(is_overdue(reference, reference));
    EXPECT_FALSE(is_overdue(DayNumber(9001), reference));
}

TEST(ScheduleFigures, TheTopFiftyKeepTheLargestFirstAndTiesInTheirOrder) {
    // A limit of three lets seven groups overflow the list.
    TopOverdue<int> top(3);
    const struct {
        Amount overdue;
        int party;
    } groups[] = {{100_dec, 1}, {0_dec, 2}, {300_dec, 3}, {100_dec, 4}, {-50_dec, 5}, {100_dec, 6}, {200_dec, 7}};
    for (const auto& g : groups)
        top.keep(g.overdue, g.party);
    std::vector<int> kept;
    for (const auto& slot : top.kept())
        kept.push_back(slot.group);
    // 300, 200, then the first of the three parties of 100; nothing that is not overdue.
    EXPECT_EQ(kept, (std::vector<int>{3, 7, 1}));

    // With room to spare, the zero and the negative amount are still refused, so the size is the
    // number kept and not the limit. The two groups of 10 stay in the order they came.
    TopOverdue<int> few(50);
    few.keep(0_dec, 1);
    few.keep(-10_dec, 2);
    few.keep(10_dec, 3);
    few.keep(10_dec, 4);
    ASSERT_EQ(few.kept().size(), 2u);
    EXPECT_EQ(few.kept()[0].group, 3);
    EXPECT_EQ(few.kept()[1].group, 4);
}

TEST(ScheduleFigures, AgeingPutsEachAmountInTheColumnOfItsDays) {
    const CompanyRules rules = euro_rules();
    const struct {
        int days; ///< due date less today
        bool overdue;
        // Columns hold 30 days each and the last is open-ended. Overdue days run 0 to 30, 31 to
        // 60, 61 to 90, then 91 and more; days not yet due start at 1 with the same upper bounds.
        // So -30 falls in column 0 and -31 in column 1.
        int column;
    } cases[] = {
        {0, true, 0},  // due today is overdue
        {1, false, 0}, // due tomorrow is the first not yet due
        {-30, true, 0},  {-31, true, 1}, {-60, true, 1}, {-61, true, 2}, {-90, true, 2}, {-91, true, 3},
        {-400, true, 3}, {30, false, 0}, {31, false, 1}, {61, false, 2}, {90, false, 2}, {91, false, 3},
    };
    for (const auto& c : cases) {
        AgeingTable table(rules);
        table.add("", euro(10_dec), c.days);
        const std::vector<AgeingEntry> entries = table.sorted();
        ASSERT_EQ(entries.size(), 1u);
        // Looking at the four columns of both sides also catches an amount that is added twice or
        // lands on the wrong side.
        for (int column = 0; column < 4; ++column) {
            const Amount expected = column == c.column ? Amount(10_dec) : Amount(0_dec);
            EXPECT_EQ((c.overdue ? entries[0].overdue : entries[0].not_due)[column].second, expected) << c.days;
            EXPECT_EQ((c.overdue ? entries[0].not_due : entries[0].overdue)[column].second, 0_dec) << c.days;
        }
    }
}

TEST(ScheduleFigures, AgeingGroupsByCodeInTheirOrderAndShowsBlankAsOthers) {
    const CompanyRules rules = euro_rules();
    AgeingTable table(rules);
    table.add("ZONA", euro(5_dec), -3);
    table.add("", euro(7_dec), -3);
    table.add("ABCD", euro(1_dec), 10);
    table.add("ZONA", euro(-2_dec), -10);
    const std::vector<AgeingEntry> entries = table.sorted();
    ASSERT_EQ(entries.size(), 3u);
    // The blank code sorts by what is stored, not by the text shown for it: "ALTR" comes before
    // "ABCD" here, though its letters would put it after.
    EXPECT_EQ(summary_key_text(entries[0].group), "ALTR");
    EXPECT_EQ(entries[0].overdue[0].second, 7_dec);
    EXPECT_EQ(summary_key_text(entries[1].group), "ABCD");
    EXPECT_EQ(entries[1].not_due[0].second, 1_dec);
    EXPECT_EQ(summary_key_text(entries[2].group), "ZONA");
    // A credit note offsets the invoice of its group.
    EXPECT_EQ(entries[2].overdue[0].second, 3_dec);
}

TEST(ScheduleFigures, TheDumpHasItsHeadingsAndEveryPrintedLineButTheTotal) {
    const std::string headings =
        "Codice cliente\tRagione sociale\tImporto scaduto\tImporto in scadenza\tImporto totale\r\n";
    const struct {
        const char* what;
        std::string printed;
        // The last printed line is dropped by its position, not by its wording: in the last case
        // "C" goes although it is no "Totale". A line may end in \r, \n or \r\n, and \r\n counts
        // as one end; otherwise dropping the last line would cut in the wrong place.
        std::string dump;
    } cases[] = {
        {"nothing printed", "", headings},
        {"only the total", "Totale\t0,00\r", headings},
        {"two customers", "C1\tAlfa\t1,00\t0,00\t1,00\rC2\tBeta\t0,00\t2,00\t2,00\rTotale\t1,00\t2,00\t3,00\r",
         headings + "C1\tAlfa\t1,00\t0,00\t1,00\rC2\tBeta\t0,00\t2,00\t2,00\r"},
        {"each line keeps its end", "A\r\nB\nC\r", headings + "A\r\nB\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(due_schedule_dump_text(c.printed), c.dump) << c.what;
}

} // namespace
