// The sums of an account's journal rows between two days: a summary account standing for the customers or suppliers
// filed under its position, the trial balance's hidden rows, the two fiscal years, and the bounds of the period.
#include "app/fiscal/account_movements.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "tests/app/fiscal/journal_rows.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace {

// The summary_account number links a party to its position: C00001 with 1 falls under 03.01.001,
// C00002 with 3 under 03.01.003. The supplier F00001 carries 6 and is expected under
// supplier_accounts[1], 12.01.001.
constexpr std::string_view book = R"(DBSK code=03.01.001 description="Crediti v/clienti" level=3
DBSK code=03.01.003 description="Clienti esteri" level=3
DBSK code=12.01.001 description="Debiti v/fornitori" level=3
DBSK code=05.01.001 description="Cassa" level=3
DBSK code=20.02.003 description="Cancelleria" level=3
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
DBCF code=C00002 name="Colorificio Beta Snc" summary_account=3
DBCF code=F00001 name="Grossista Delta Srl" summary_account=6
TBXF customer_accounts[1]=03.01.001 customer_accounts[3]=03.01.003 supplier_accounts[1]=12.01.001
)";

// The result is dereferenced unchecked, so the month and day must form a real date of 2026.
DayNumber day(int month, int day_of_month) { return *day_from_calendar({2026, month, day_of_month}); }

// Seven one-row entries shared by the tests. In each row the first account is debited and the
// second credited, so the expected sums can be worked out from the constructor.
class AccountMovements : public testing::Test {
protected:
    AccountMovements() {
        write_one_row_entry({"C00001", "20.02.003", 1220_dec, day(1, 15)});
        write_one_row_entry({"05.01.001", "C00001", 500_dec, day(2, 10)});
        write_one_row_entry({"20.02.003", "05.01.001", 300_dec, day(2, 20)});
        write_one_row_entry({"C00002", "05.01.001", 70_dec, day(3, 1)});
        write_one_row_entry({"05.01.001", "F00001", 40_dec, day(3, 2)});
        // The flagged row is part of the normal sums: cash has debits of 500 + 40 + 9 = 549, or
        // 540 when flagged rows are skipped.
        write_one_row_entry({"05.01.001", "C00001", 9_dec, day(3, 3), EntryRowFlags::HiddenByFilter});
        // The trailing 1 files this row under the previous fiscal year although its date is in
        // March 2026, so the year must come from the row's mark and not from its date.
        write_one_row_entry({"05.01.001", "C00001", 1000_dec, day(3, 4), EntryRowFlags::None, 1});
        must(QRMUpdate_Local_CoFix(session().fixed_data));
    }

    ProgressiveTotals sum(std::string_view code, DayNumber from, DayNumber to, bool skips_flagged_rows = false,
                          FiscalYear year = FiscalYear::Current) {
        // The date starts at 31 December, later than any row. A sum that finds rows must replace
        // it with an earlier day, and a sum that finds none must leave it alone.
        ProgressiveTotals totals{.date = day(12, 31)};
        EXPECT_OK(sum_account_tree_movements({.code = Text<10>(code),
                                              .target = &totals,
                                              .from = from,
                                              .to = to,
                                              .year = year,
                                              .skips_flagged_rows = skips_flagged_rows,
                                              .fixed_data = session().fixed_data}));
        return totals;
    }

    // Members are built before the constructor's body runs, so the company is already there when
    // the rows are written.
    TestCompany company{book};
};

TEST_F(AccountMovements, EachSideAddsToItsOwnAccountWithinThePeriodAndTheYear) {
    const struct {
        const char* what;
        std::string_view code;
        // An empty day leaves that end of the period open.
        DayNumber from, to;
        Amount debit, credit;
        // The date of the last row counted. For cash from 15 February the rows are 300 and 70 in
        // credit, 40 and 9 in debit, and the last is of 3 March.
        DayNumber last;
    } cases[] = {
        {"the whole year, from nothing", "05.01.001", {}, {}, 549_dec, 370_dec, day(3, 3)},
        {"the debit side of the first row, the credit of the second",
         "20.02.003",
         {},
         {},
         300_dec,
         1220_dec,
         day(2, 20)},
        {"from a day on", "05.01.001", day(2, 15), {}, 49_dec, 370_dec, day(3, 3)},
        {"up to a day, inclusive", "05.01.001", {}, day(2, 20), 500_dec, 300_dec, day(2, 20)},
        {"a to day before every row adds nothing and keeps the date",
         "05.01.001",
         {},
         day(2, 9),
         0_dec,
         0_dec,
         day(12, 31)},
        {"a customer's own code", "C00001", {}, {}, 1220_dec, 509_dec, day(3, 3)},
        {"a summary account: only its own position's customers", "03.01.001", {}, {}, 1220_dec, 509_dec, day(3, 3)},
        {"another position", "03.01.003", {}, {}, 70_dec, 0_dec, day(3, 1)},
        {"the suppliers' summary account", "12.01.001", {}, {}, 0_dec, 40_dec, day(3, 2)},
    };
    for (const auto& c : cases) {
        const ProgressiveTotals totals = sum(c.code, c.from, c.to);
        EXPECT_EQ(totals.debit, c.debit) << c.what;
        EXPECT_EQ(totals.credit, c.credit) << c.what;
        EXPECT_EQ(totals.date, c.last) << c.what;
    }
}

TEST_F(AccountMovements, TheHiddenFilterLeavesFlaggedRowsOutOnlyForTheRequestThatAsks) {
    EXPECT_EQ(sum("05.01.001", {}, {}, true).debit, 540_dec);
    // The filter must also reach the customers under a summary account: C00001 has credits of 500
    // + 9 = 509, less the hidden 9.
    EXPECT_EQ(sum("03.01.001", {}, {}, true).credit, 500_dec);
    // The program-wide switch does not reach a request that leaves it off.
    ledger_print_filters().skips_flagged_rows = true;
    EXPECT_EQ(sum("05.01.001", {}, {}, false).debit, 549_dec);
    // The switch is program-wide, so it is put back for the tests that follow.
    ledger_print_filters().skips_flagged_rows = false;
}

TEST_F(AccountMovements, ThePreviousYearHasItsOwnRows) {
    // Asking through the summary account checks that the year is carried down to the customer's
    // rows. The 1000 of 4 March is the one row expected.
    const ProgressiveTotals previous = sum("03.01.001", {}, {}, false, FiscalYear::Previous);
    EXPECT_EQ(previous.credit, 1000_dec);
    EXPECT_EQ(previous.debit, 0_dec);
    EXPECT_EQ(previous.date, day(3, 4));
}

TEST_F(AccountMovements, TheTargetIsOnlyAddedTo) {
    ProgressiveTotals totals{.debit = 1_dec, .credit = 2_dec};
    ASSERT_OK(sum_account_tree_movements(
        {.code = Text<10>("C00002"), .target = &totals, .fixed_data = session().fixed_data}));
    // The 70 of C00002 is added to the 1 already there. The credit stays at 2 because no row
    // credits this customer.
    EXPECT_EQ(totals.debit, 71_dec);
    EXPECT_EQ(totals.credit, 2_dec);
}

} // namespace

namespace {

TEST(AccountMovementsOnAServer, ARowThatCannotBeReadIsNoEndOfTheRows) {
    TestCompany company(book, EngineKind::Postgres);
    write_one_row_entry({"05.01.001", "C00001", 500_dec, day(2, 10)});
    must(QRMUpdate_Local_CoFix(session().fixed_data));
    // With the table of keys renamed, reading the rows fails on the server, which must not look
    // like an account with no rows.
    company.database.server->run_sql("ALTER TABLE keys RENAME TO keys_gone");
    ProgressiveTotals totals{};
    const ErrorCode result = sum_account_tree_movements(
        {.code = Text<10>("05.01.001"), .target = &totals, .fixed_data = session().fixed_data});
    // The name is restored before the result is checked and before the company is torn down.
    company.database.server->run_sql("ALTER TABLE keys_gone RENAME TO keys");
    EXPECT_TRUE(result.failed()) << result.value();
}

} // namespace
