// The closing of the previous year on the preset books: the balances that the closing balance prints, the entries
// of a definitive run and the cards they leave, what refuses a run before anything is written, and that a failure
// half-way leaves the books as they were.
#include "app/ledger/journal/procedure_entries.h"
#include "app/ledger/procedures/balances.h"
#include "app/ledger/procedures/year_closing.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/definition.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbcc.h"
#include "resources/archives/rules.h"
#include "resources/ledger/year_closing.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A second customers' control account among the liabilities, for the customers who paid in advance.
constexpr std::string_view additions = R"(
DBCF code=C00001 name="Cliente Alfa" summary_account=1
DBCF code=C00002 name="Cliente Beta" summary_account=2
)";

// The preset chart and tables, followed by the two customers. The number in summary_account picks
// the control account by position from one: Alfa's 1 leads to 03.01.001, while Beta's 2 leads to
// customer_accounts[1], which post_the_year sets to 12.01.003.
std::string books() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(additions);
}

DayNumber day(int year, int month, int day_of_month) { return DTDayFromYMD(year, month, day_of_month); }

// Two decimals, halves rounded up. The check is an EXPECT because a fatal assertion needs a
// function that returns nothing; a text that does not parse marks the test as failed and the run
// goes on with whatever the amount holds.
Amount money(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return amount;
}

/// Posts a general movement of one row in the previous year, as the journal window does.
void post(std::string_view debit, std::string_view credit, std::string_view amount, DayNumber date) {
    // Both records are value-initialised, so a field not set below is stored as zero or blank
    // rather than as whatever was in memory.
    DBPNRecord head{};
    head.type = EntryType::General;
    head.date = head.document_date = date;
    // The causal keeps the preparation apart from what is tested: posted() leaves out entries with
    // GIR, so movements made here do not show among the closing entries.
    head.causal = "GIR";
    // The previous-year flag goes on the head and on the row alike. These movements are read back
    // from totals[1], the previous year's side of a card.
    head.flags = EntryFlags::General | EntryFlags::PreviousYear;
    head.payment_state = PaymentState::Normal;
    DBRNRow row{};
    row.date = date;
    row.debit = Text<10>(debit);
    row.credit = Text<10>(credit);
    // One amount fills both sides, so the single row balances by itself.
    row.debit_amount = row.credit_amount = money(amount);
    row.flags = EntryRowFlags::General | EntryRowFlags::PreviousYear;
    ArchiveDesc journal;
    journal.code = DBPNRecord::archive_code;
    ProcedureEntryFailure failure;
    // A fatal failure here leaves this helper but not the test that called it, which carries on
    // with the movement missing.
    ASSERT_OK(store_procedure_entry(journal, head, std::span(&row, 1), failure));
}

/// Debit less credit of a card's latest totals of a year, 0 current and 1 previous.
std::string balance(std::string_view code, int year) {
    // The first letter picks the archive: a code that starts with C is looked up among the
    // parties, any other among the accounts of the chart. Both hold their totals by year in the
    // same shape, so the subtraction at the end serves either.
    ProgressiveTotals totals;
    if (code.starts_with('C')) {
        DBCFRecord party;
        EXPECT_OK(db::required(db::find(party, PartyKey::by_code, Text<6>(code))));
        totals = party.totals[year].latest;
    } else {
        DBSKRecord account;
        EXPECT_OK(db::required(db::find(account, AccountKey::by_code, Text<10>(code))));
        totals = account.totals[year].latest;
    }
    // The subtraction works in place: the result starts as the debit and the credit is taken from
    // it. A credit balance therefore comes out negative, as Beta's advance does: 0 less 500.00 is
    // "-500,00".
    Amount result = totals.debit;
    EXPECT_OK(DNSubtract(2, Rounding::HalfUp, totals.credit, result));
    return std::string(DNToText(result));
}

// One journal row flattened for comparison, together with the causal and the year flag of the
// entry it belongs to. Codes are held without their padding and the amount as text, so an expected
// row can be written as plain literals.
struct Posted {
    std::string causal;
    std::string debit;
    std::string credit;
    std::string amount;
    bool previous_year;
    // Member-wise equality is what lets whole vectors of rows be compared at once, order included;
    // the stream operator below makes a mismatch readable, with a P after rows of the previous
    // year.
    friend bool operator==(const Posted&, const Posted&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Posted& p) {
        return out << p.causal << " " << p.debit << "/" << p.credit << " " << p.amount << (p.previous_year ? " P" : "");
    }
};

// Reads the journal back in the order of entry numbers, which is the order of writing. A
// comparison with an expected list thus checks the sequence of the entries as well as their
// contents.
std::vector<Posted> posted(std::string_view causal_filter = {}) {
    std::vector<Posted> found;
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_number);
    for (const DBPNRecord& entry : entries) {
        // Preparatory movements are dropped here, so an empty result means that the procedure
        // under test left nothing, even on books that already hold movements.
        if (entry.causal.trimmed() == "GIR")
            continue;
        std::vector<DBRNRow> rows;
        // The rows are stored apart from the head and are fetched by the id of the entry the scan
        // stands on.
        EXPECT_OK(db::read_rows(rows, entries.id()));
        for (const DBRNRow& row : rows)
            if (causal_filter.empty() || entry.causal.trimmed() == causal_filter)
                found.push_back({std::string(entry.causal.trimmed()), std::string(row.debit.trimmed()),
                                 std::string(row.credit.trimmed()), std::string(DNToText(row.debit_amount)),
                                 has(entry.flags.get(), EntryFlags::PreviousYear)});
    }
    // The loop gives no sign of why it ended. Without this check a scan broken off by a read error
    // would pass for a shorter journal.
    EXPECT_OK(entries.status());
    return found;
}

// Gathers the codes of the cards that rebuild_balances reports as differing; an empty list means
// that the stored balances hold together. The count it returns is dropped because the codes say
// more when a check fails.
std::vector<std::string> unbalanced_cards() {
    std::vector<std::string> cards;
    (void)rebuild_balances(company_rules(), {.differs = [&](const BalanceDifference& card) {
                               cards.emplace_back(card.code);
                               return true;
                           }});
    return cards;
}

// The two days touch: the last of 2026 closes the previous year and the first of 2027 opens the
// current one. The refusal cases replace one of them at a time with a day outside its year.
const YearClosingDays days{.closing = day(2026, 12, 31), .opening = day(2027, 1, 1)};

/// Revenues of 10,000.00 and costs of 6,000.00 in 2026, the previous year, which is the working one; Alfa owes
/// 3,500.00, Beta paid 500.00 in advance.
void post_the_year(TestCompany& company) {
    // With 2027 as the current year, the movements dated 2026 belong to the previous one, which is
    // the year the closing works on.
    company.set_year(2027);
    // This comes before the postings because Beta's control account is found through this entry;
    // its 500.00 has to reach 12.01.003 for the closing to show it among the liabilities.
    company.change([](CompanyFixedData& fixed) { fixed.customer_accounts[1] = "12.01.003"; });
    // The closing refuses to run while the current year is the working one, so the previous year
    // is selected here for every test that uses these books.
    company.select_year(FiscalYear::Previous);
    // Alfa is left with 10,000 less 6,500, that is 3,500 in debit, and Beta with 500 in credit.
    // Cash takes in 6,500 and 500 and pays out 6,000, which leaves the 1,000 found on 05.01.001 in
    // the expectations.
    post("C00001", "30.01.001", "10000", day(2026, 3, 10));
    post("05.01.001", "C00001", "6500", day(2026, 4, 10));
    post("05.01.001", "C00002", "500", day(2026, 5, 10));
    post("20.01.001", "05.01.001", "6000", day(2026, 6, 10));
}

/// The entries' texts come from the program's dictionary.
class WithDictionary : public testing::Test {
protected:
    void SetUp() override { ASSERT_OK(open_data_dictionary()); }
    void TearDown() override { close_data_dictionary(); }
};

// The books of post_the_year with the dictionary open. The company is a member, so it exists
// before SetUp posts into it and is destroyed after TearDown.
class YearClosing : public WithDictionary {
protected:
    void SetUp() override {
        // The dictionary is opened first, since entries take their texts from it and the next call
        // already posts some.
        WithDictionary::SetUp();
        post_the_year(company);
    }

    TestCompany company{books()};
};

/// The program's rules, with a journal that fails to store the first opening entry, once every closing is written.
const db::Definition& failing_first_opening() {
    // A static local is built once and lives until the program ends, so the reference handed out
    // stays valid for any company opened on it. The rule is added to a copy, which leaves the
    // program's own definition as it is for the other tests.
    static const db::Definition failing = [] {
        db::Definition books = db::program_definition();
        books.rules.post<DBPNRecord>(
            [](const db::RuleContext&, const db::WithRows<DBPNRecord>* before, const db::WithRows<DBPNRecord>* now) {
                // No record before and one now means an insertion. Changes, deletions and entries
                // with other causals pass, so the movements of post_the_year and the closing
                // entries are stored normally and the first APE entry is the one that fails.
                return !before && now && now->record.causal.trimmed() == "APE" ? ErrorCode(ER_STORAGE_FAILED) : ok;
            });
        return books;
    }();
    return failing;
}

TEST_F(YearClosing, ThePagesShowEachSideWithItsTotalAndTheResultBalancesBoth) {
    const CompanyRules rules = company_rules();
    ClosingChart chart;
    ASSERT_OK(compute_closing_totals(rules, session().fixed_data, {}, chart));
    // Both totals are debit less credit. The balance sheet gives 1,000 + 3,500 - 500 = 4,000 and
    // the profit and loss 6,000 - 10,000 = -4,000; the same figure with opposite signs is the
    // year's profit.
    EXPECT_EQ(DNToText(chart.balance_sheet), "4000,00");
    EXPECT_EQ(DNToText(chart.profit_and_loss), "-4000,00");

    // One page of the print. With detail set, a control account gives way to the parties summed in
    // it, while the totals of the levels above stay the same.
    struct Case {
        int section;
        bool detail;
        std::vector<std::string> lines;
        std::string total;
    };
    // The amounts on a page are positive on whichever side they stand, so Beta's credit of 500
    // prints as 500,00. The result is the gap between facing pages: 4,500 - 500 for the balance
    // sheet and 10,000 - 6,000 for the profit and loss. A page without lines totals "0", with no
    // decimals.
    const std::vector<Case> cases = {
        {1,
         false,
         {"03.01.001 3500,00", "03.01 3500,00", "03 3500,00", "05.01.001 1000,00", "05.01 1000,00", "05 1000,00"},
         "4500,00"},
        {1,
         true,
         {"C00001 3500,00", "03.01 3500,00", "03 3500,00", "05.01.001 1000,00", "05.01 1000,00", "05 1000,00"},
         "4500,00"},
        {2, true, {"C00002 500,00", "12.01 500,00", "12 500,00"}, "500,00"},
        {3, false, {"20.01.001 6000,00", "20.01 6000,00", "20 6000,00"}, "6000,00"},
        {4, false, {"30.01.001 10000,00", "30.01 10000,00", "30 10000,00"}, "10000,00"},
        {6, false, {}, "0"},
    };
    for (const Case& wanted : cases) {
        // The total comes back through the last argument and the lines as the return value; a new
        // one for each case keeps pages from adding up.
        Amount total;
        std::vector<std::string> lines;
        for (const ClosingLine& line : closing_section_lines(rules, chart, wanted.section, wanted.detail, total))
            lines.push_back(line.code + " " + std::string(DNToText(line.amount)));
        EXPECT_EQ(lines, wanted.lines) << wanted.section;
        EXPECT_EQ(DNToText(total), wanted.total) << wanted.section;
    }
}

TEST_F(YearClosing, TheDefinitiveRunClosesEveryCardOnceAndOpensTheBalanceSheetInTheNewYear) {
    YearClosingOutcome outcome;
    ASSERT_OK(generate_closing_entries(company_rules(), days, outcome));
    EXPECT_EQ(DNToText(outcome.result), "4000,00");

    // The order matters. The CHE rows gather revenues and costs on 99.01.002, RIS moves the
    // remaining 4,000 to 10.03.001, and the CHP rows can then close that account with the others.
    // On 99.01.001 the debits of 1,000 and 3,500 meet the credits of 500 and 4,000, leaving zero.
    // The APE rows repeat the CHP ones with the sides swapped, in the new year.
    const std::vector<Posted> expected = {
        {"CHE", "30.01.001", "99.01.002", "10000,00", true}, {"CHE", "99.01.002", "20.01.001", "6000,00", true},
        {"RIS", "99.01.002", "10.03.001", "4000,00", true},  {"CHP", "99.01.001", "05.01.001", "1000,00", true},
        {"CHP", "99.01.001", "C00001", "3500,00", true},     {"CHP", "C00002", "99.01.001", "500,00", true},
        {"CHP", "10.03.001", "99.01.001", "4000,00", true},  {"APE", "05.01.001", "99.01.001", "1000,00", false},
        {"APE", "C00001", "99.01.001", "3500,00", false},    {"APE", "99.01.001", "C00002", "500,00", false},
        {"APE", "99.01.001", "10.03.001", "4000,00", false},
    };
    EXPECT_EQ(posted(), expected);
    // Two CHE, one RIS and four CHP make seven; the four APE match the four CHP, since revenues
    // and costs are not carried over.
    EXPECT_EQ(outcome.closing_entries, 7);
    EXPECT_EQ(outcome.opening_entries, 4);

    // 03.01.001 and 12.01.003 have no entry of their own above. They reach zero through the
    // entries on their customers, and closing them directly as well would count those balances
    // twice.
    for (const std::string_view code : {"05.01.001", "03.01.001", "12.01.003", "C00001", "C00002", "30.01.001",
                                        "20.01.001", "10.03.001", "99.01.001", "99.01.002"})
        EXPECT_EQ(balance(code, 1), "0,00") << code;
    // The new year starts with the old balances and their signs: debits positive, credits
    // negative. The control accounts follow their customers again, while 99.01.001 and the
    // revenues stand at zero.
    const std::map<std::string_view, std::string> opened = {
        {"05.01.001", "1000,00"}, {"C00001", "3500,00"},     {"03.01.001", "3500,00"}, {"C00002", "-500,00"},
        {"12.01.003", "-500,00"}, {"10.03.001", "-4000,00"}, {"99.01.001", "0,00"},    {"30.01.001", "0,00"},
    };
    for (const auto& [code, wanted] : opened)
        EXPECT_EQ(balance(code, 0), wanted) << code;
    EXPECT_THAT(unbalanced_cards(), testing::IsEmpty());

    // The year's balance goes into each card's history, and the customer's turnover into its own.
    DBSKRecord cash;
    ASSERT_OK(db::required(db::find(cash, AccountKey::by_code, Text<10>("05.01.001"))));
    EXPECT_EQ(DNToText(cash.openings[0].previous_year), "1000,00");
    DBCFRecord alfa;
    ASSERT_OK(db::required(db::find(alfa, PartyKey::by_code, Text<6>("C00001"))));
    // The turnover is the 10,000 invoiced; the 6,500 collected does not reduce it, unlike the
    // 3,500 balance.
    EXPECT_EQ(DNToText(alfa.past_turnover[0].second), "10000,00");

    // The year is closed: a second run writes nothing.
    const std::size_t written = posted().size();
    // The refusal has a code of its own, and the count below confirms that the eleven rows of the
    // first run were not joined by others.
    EXPECT_EQ(generate_closing_entries(company_rules(), days, outcome), msg::year_already_closed);
    EXPECT_EQ(posted().size(), written);
}

// Changes the stored causal, not the company's fixed data, because the handling of open items is a
// field of the causal's own record. The id returned by the search is what the changed record is
// written back to.
void set_handling(std::string_view code, OpenItemHandling handling) {
    TBCCRecord causal;
    const RecordId id = must(db::required(db::find(causal, AccountingCausalKey::by_code, Text<4>(code))));
    causal.open_item_handling = handling;
    must(db::put(causal, id));
}

using YearClosingRefused = WithDictionary;

// A smaller set of books than the fixture above: one movement of 100 between cash and revenues.
// Every case makes one thing wrong, expects its own code, then puts it right, so that a refusal
// can be traced to a single cause.
TEST_F(YearClosingRefused, WhatIsMissingOrWrongStopsTheRunBeforeAnythingIsWritten) {
    TestCompany company{books()};
    company.set_year(2027);
    company.select_year(FiscalYear::Previous);
    post("05.01.001", "30.01.001", "100", day(2026, 3, 10));
    // A copy taken before anything is spoiled. The mending functions capture it by value and
    // restore the original codes from it.
    const CompanyFixedData fixed = session().fixed_data;
    // Builds an action for later instead of changing the company now, since the table below is
    // filled before the first case runs. The edit is captured by copy because the argument is a
    // temporary that is gone once the table is built.
    const auto change_fixed = [&](const std::function<void(CompanyFixedData&)>& edit) {
        return [&company, edit] { company.change(edit); };
    };
    // Spoil and mend may be left empty, for cases where the days alone are wrong. They are tested
    // before being called, since calling an empty std::function throws.
    struct Case {
        std::string_view name;
        std::function<void()> spoil;
        std::function<void()> mend;
        YearClosingDays days;
        ErrorCode refused;
    };
    // The two cases that spoil an account with a posting are mended by the same movement with its
    // sides swapped, which brings the balance back to zero without deleting anything. Their day
    // lies within 2026, so they touch the year being closed.
    const std::vector<Case> cases = {
        {"no closing day", {}, {}, {.opening = day(2027, 1, 1)}, msg::closing_dates_missing},
        {"closing before the year",
         {},
         {},
         {.closing = day(2025, 12, 31), .opening = day(2027, 1, 1)},
         msg::closing_dates_outside_years},
        {"opening after the year",
         {},
         {},
         {.closing = day(2026, 12, 31), .opening = day(2028, 1, 1)},
         msg::closing_dates_outside_years},
        {"current year working", [&] { company.select_year(FiscalYear::Current); },
         [&] { company.select_year(FiscalYear::Previous); }, days, msg::closing_in_current_year},
        {"no opening causal", change_fixed([](CompanyFixedData& f) { f.opening_causal = ""; }),
         change_fixed([fixed](CompanyFixedData& f) { f.opening_causal = fixed.opening_causal; }), days,
         msg::closing_causal_missing},
        {"a closing causal that opens items", [] { set_handling("CHP", OpenItemHandling::OpensItem); },
         [] { set_handling("CHP", OpenItemHandling::None); }, days, msg::closing_causal_with_open_items},
        {"no profit account", change_fixed([](CompanyFixedData& f) { f.profit_account = "77"; }),
         change_fixed([fixed](CompanyFixedData& f) { f.profit_account = fixed.profit_account; }), days,
         msg::closing_account_missing},
        {"a closing account already moved", [] { post("99.01.001", "10.01.001", "1", day(2026, 7, 1)); },
         [] { post("10.01.001", "99.01.001", "1", day(2026, 7, 1)); }, days, msg::closing_account_not_empty},
        {"a transit account unbalanced", [] { post("99.01.004", "10.01.001", "1", day(2026, 7, 1)); },
         [] { post("10.01.001", "99.01.004", "1", day(2026, 7, 1)); }, days, msg::transit_account_not_empty},
    };
    for (const Case& wanted : cases) {
        if (wanted.spoil)
            wanted.spoil();
        // Counted after the spoiling, so that the comparison covers the refused run alone.
        const std::size_t before = posted().size();
        YearClosingOutcome outcome;
        EXPECT_EQ(generate_closing_entries(company_rules(), wanted.days, outcome), wanted.refused) << wanted.name;
        EXPECT_EQ(posted().size(), before) << wanted.name;
        // A closing would have brought the revenues of the previous year to zero; the 100 still in
        // credit shows that no card was touched either.
        EXPECT_EQ(balance("30.01.001", 1), "-100,00") << wanted.name;
        if (wanted.mend)
            wanted.mend();
    }
    // Mended, the same books close.
    YearClosingOutcome outcome;
    // The refusals must not have marked the year as closed, or this run would be turned away. With
    // revenues of 100 and no costs the result is 100,00.
    EXPECT_OK(generate_closing_entries(company_rules(), days, outcome));
    EXPECT_EQ(DNToText(outcome.result), "100,00");
}

using YearClosingFailing = WithDictionary;

TEST_F(YearClosingFailing, AFailureHalfWayLeavesEveryCardAndTheJournalAsTheyWere) {
    // The same books on the definition whose journal refuses the first opening entry. Posting the
    // year still works, because its movements have another causal.
    TestCompany company(books(), failing_first_opening());
    post_the_year(company);
    std::map<std::string, std::string> before;
    // One card for each part the closing entries play: cash, a customer, revenues, the account
    // that gathers the profit and loss, and the one that receives the result. Both years are kept
    // for each, previous first.
    const std::vector<std::string_view> codes = {"05.01.001", "C00001", "30.01.001", "99.01.002", "10.03.001"};
    for (const std::string_view code : codes)
        before[std::string(code)] = balance(code, 1) + "/" + balance(code, 0);
    DBCFRecord alfa;
    ASSERT_OK(db::required(db::find(alfa, PartyKey::by_code, Text<6>("C00001"))));
    // The counter of journal entries is stored apart from the journal, so it has to be compared
    // separately.
    SystemStatus counters_before;
    ASSERT_OK(QRMUpdate_Local_Systatus(counters_before));

    int written = 0;
    YearClosingOutcome outcome;
    // The callback keeps the last count reported. Seven means that the run had stored every
    // closing entry before the eighth was refused, so there was real work to undo.
    EXPECT_EQ(generate_closing_entries(company_rules(), days, outcome, [&](int n) { written = n; }), ER_STORAGE_FAILED);
    EXPECT_EQ(written, 7) << "the failure comes after every closing entry";

    // All seven entries are gone again, although each had been stored without error.
    EXPECT_THAT(posted(), testing::IsEmpty());
    for (const std::string_view code : codes)
        EXPECT_EQ(balance(code, 1) + "/" + balance(code, 0), before[std::string(code)]) << code;
    DBCFRecord after;
    ASSERT_OK(db::required(db::find(after, PartyKey::by_code, Text<6>("C00001"))));
    // Closing also moves the customer's turnover into its history, a change to the card that the
    // balances compared above would not reveal.
    EXPECT_EQ(after.past_turnover[0], alfa.past_turnover[0]);
    SystemStatus counters_after;
    ASSERT_OK(QRMUpdate_Local_Systatus(counters_after));
    // With the counter back where it was, the next entry takes the number it would have had
    // without the failed run.
    EXPECT_EQ(counters_after.last_journal_entry, counters_before.last_journal_entry);
    EXPECT_THAT(unbalanced_cards(), testing::IsEmpty());
}

TEST(FiscalYearLabel, TakesTheEndYearOnlyWhenItDiffers) {
    // The label fills five characters: two digits for a year that ends where it began, padded with
    // three blanks, or both years with a dash. The text is viewed untrimmed, so the padding is
    // checked too.
    EXPECT_EQ(fiscal_year_label({day(2026, 1, 1), day(2026, 12, 31)}).view(), "26   ");
    EXPECT_EQ(fiscal_year_label({day(2026, 7, 1), day(2027, 6, 30)}).view(), "26-27");
    // A year below ten keeps its leading zero.
    EXPECT_EQ(fiscal_year_label({day(2009, 7, 1), day(2010, 6, 30)}).view(), "09-10");
}

} // namespace
