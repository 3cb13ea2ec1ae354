/*
 * Checks how an item's unpaid balance becomes due records and how a list of such records is
 * ordered. The earlier tests build an item, with or without a payment term, pass it to
 * build_open_due_records and compare instalments, dates and open amounts. The two sorting tests
 * fill a DueList, sort it and walk it with next() until it returns null, reading the order from an
 * amount or instalment number that differs on each record.
 */
#include "records/rules/due_list.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

// Takes day, month, year and passes them on as year, month, day, so the arguments must keep the
// Italian order.
DayNumber day(int d, int m, int y) { return DTDayFromYMD(y, m, d); }

TBPGRecord three_monthly() {
    TBPGRecord term;
    term.instalment_count = 3;
    term.split = InstalmentSplit::Equal;
    term.due_day_kind = DueDayKind::Regular;
    term.fixed_day_kind = FixedDayKind::None;
    term.intervals[0] = 30;
    term.intervals[1] = 30;
    return term;
}

// Total less balance is what was already paid: 300 with a balance of 150 means 150 paid. The
// amounts go in the second half of the pair, the one with two decimals under euro_rules.
DBPARecord item(const Amount& total, const Amount& balance) {
    DBPARecord item;
    item.party = "C00001";
    item.document_number = "12";
    item.document_date = day(15, 1, 2026);
    item.taxable = {{}, total};
    item.total = {{}, total};
    item.balance = {{}, balance};
    return item;
}

std::vector<Amount> open_amounts(const std::vector<DueRecord>& records) {
    std::vector<Amount> amounts;
    for (const DueRecord& record : records)
        amounts.push_back(record.open.second);
    return amounts;
}

// Payments use up the instalments from the first on. With 300 in three parts of 100 and 150 paid,
// instalment 1 is closed, 2 keeps 50 and 3 keeps 100. A closed instalment gives no record.
TEST(DueList, OpenInstalmentsFollowWhatWasPaid) {
    const CompanyRules rules = euro_rules();
    const TBPGRecord term = three_monthly();
    struct Case {
        Amount total, balance;
        std::vector<int> instalments;
        std::vector<Amount> open;
    } cases[] = {
        {300_dec, 150_dec, {2, 3}, {50_dec, 100_dec}},
        {300_dec, 300_dec, {1, 2, 3}, {100_dec, 100_dec, 100_dec}},
        {300_dec, 0_dec, {}, {}},
        {-300_dec, -150_dec, {2, 3}, {-50_dec, -100_dec}}, // a credit note
        // Overpaid beyond the last instalment: the whole balance, on the last one.
        {300_dec, -150_dec, {3}, {-150_dec}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.instalments));
        const auto records = build_open_due_records(rules, item(c.total, c.balance), &term);
        std::vector<int> numbers;
        for (const DueRecord& record : records)
            numbers.push_back(record.instalment);
        EXPECT_EQ(numbers, c.instalments);
        EXPECT_EQ(open_amounts(records), c.open);
    }
}

// The null term is accepted, and the open amount is the balance of 120, not the total of 300.
TEST(DueList, AnItemWithoutItsTermIsOneInstalmentOnItsDocumentDate) {
    const auto records = build_open_due_records(euro_rules(), item(300_dec, 120_dec), nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].due, day(15, 1, 2026));
    EXPECT_EQ(records[0].open.second, 120_dec);
}

// With a Preset source the item's own slots give dates and amounts, so no term is passed. Nothing
// is paid yet, so both amounts stay whole.
TEST(DueList, PresetDueDatesAreTheItemsOwn) {
    DBPARecord preset = item(300_dec, 300_dec);
    preset.due_date_source = DueDateSource::Preset;
    preset.instalments[0] = {day(1, 3, 2026), {{}, 200_dec}};
    preset.instalments[1] = {day(1, 5, 2026), {{}, 100_dec}};
    const auto records = build_open_due_records(euro_rules(), preset, nullptr);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].due, day(1, 5, 2026));
    EXPECT_EQ(open_amounts(records), (std::vector<Amount>{200_dec, 100_dec}));
}

// Leading digits compare by value, so 9 comes before 10, and letters ignore case. After a letter
// the digits go character by character, which puts A2 after A10. Equal values with leading zeros
// still differ: 007 follows 7.
TEST(DueList, DocumentNumbersCompareAsAClerkReadsThem) {
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {{"9", "10", -1},   {"99", "100", -1}, {"12/A", "12/b", -1}, {"12", "12/A", -1},
                 {"ABC", "abc", 0}, {"A2", "A10", 1},  {"007", "7", 1},      {"12", "12", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        const int result = compare_document_numbers(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since its sign is what matters, not its size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST(DueList, SortsByDateThenPartyThenDocumentAndKeepsTheOrderOfEquals) {
    DueList list;
    // The open amount doubles as a tag that tells the order of adding, 1 to 5.
    const auto add = [&](const char* party, const char* document, DayNumber due, const Amount& open) {
        DueRecord record;
        record.party = party;
        record.document_number = document;
        record.due = due;
        record.open = {{}, open};
        (void)list.add({.party = Text<6>(party)}, {record});
    };
    EXPECT_EQ(list.next(), nullptr);
    add("C00002", "100", day(1, 2, 2026), 1_dec);
    add("C00002", "99", day(1, 2, 2026), 2_dec);
    add("C00001", "5", day(1, 2, 2026), 3_dec);
    add("C00001", "5", day(1, 2, 2026), 4_dec);
    add("C00009", "1", day(31, 1, 2026), 5_dec);
    list.sort_by_date();
    std::vector<Amount> order;
    while (const DueRecord* record = list.next()) {
        order.push_back(record->open.second);
        EXPECT_EQ(list.entry_of(*record).party, record->party);
    }
    // 5 has the earliest date. 3 and 4 share the lower party and are equal in every key, so they
    // stay as added. Then document 99 comes before 100, which a plain text comparison would
    // reverse.
    EXPECT_EQ(order, (std::vector<Amount>{5_dec, 3_dec, 4_dec, 2_dec, 1_dec}));
}

// The record without a bank has the latest date and still comes first, so the bank outranks the
// date.
TEST(DueList, SortsByBankThenDateThenDocumentWhateverTheParty) {
    DueList list;
    const auto add = [&](const char* bank, const char* party, const char* document, DayNumber due, int tag) {
        DueRecord record;
        record.company_bank = bank;
        record.party = party;
        record.document_number = document;
        record.due = due;
        record.instalment = tag;
        (void)list.add({.party = Text<6>(party)}, {record});
    };
    add("B00002", "F00001", "1", day(1, 2, 2026), 1);
    add("B00001", "F00009", "10", day(1, 3, 2026), 2);
    add("B00001", "F00001", "9", day(1, 3, 2026), 3);
    add("", "F00005", "1", day(1, 4, 2026), 4);
    add("B00001", "F00002", "1", day(1, 1, 2026), 5);
    list.sort_by_bank();
    std::vector<int> order;
    while (const DueRecord* record = list.next())
        order.push_back(record->instalment);
    // Those without a bank together, first; a bank's by date, the same day's by document number.
    EXPECT_EQ(order, (std::vector<int>{4, 5, 3, 2, 1}));
}

} // namespace
