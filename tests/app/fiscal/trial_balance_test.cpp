// The trial balance printed to a tab-separated file on the preset company: the totals of each mode, the conto,
// mastro and grand totals that the layout's bands work out, the recaps, and the previous year carried in while two
// years are open.
#include "app/fiscal/trial_balance/trial_balance.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/windows_1252.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbrg.h"
#include "resources/ledger/journal.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/general_entries.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace {

using Line = TabSeparatedLine;

/// The year of the company that the wizard makes, which is the year of today.
int book_year = 0;

DayNumber day(int d, int m) { return *day_from_calendar({book_year, m, d}); }

/// A general entry, stored as the journal window stores it.
void post(DayNumber date, const std::vector<GeneralRow>& rows, EntryRowFlags marks = EntryRowFlags::General) {
    ASSERT_OK(general_entry("GIR", date, rows, marks).insert());
}

void change_card(std::string_view code, const std::function<void(DBSKRecord&)>& edit) {
    DBSKRecord card{};
    const ErrorCode found = db::required(db::find(card, AccountKey::by_code, Text<10>(code)));
    ASSERT_OK(found);
    edit(card);
    ASSERT_OK(db::put(card, found.value()));
}

class TrialBalancePrint : public testing::Test {
protected:
    TrialBalancePrint() {
        // The wizard's preset company: its chart, causals and fixed codes.
        start_on_preset_archive(driver);
        driver.call([] { book_year = calendar_date(session().company.current_year_start).year; });
    }

    /// 15/01 an invoice of 1,000.00 and 220.00 VAT to C00001, 10/02 its collection of 500.00 in cash, 20/02 a cost
    /// of 300.00 paid in cash.
    void post_the_quarter() {
        driver.call([] {
            DBCFRecord customer{};
            customer.code = "C00001";
            customer.name = "Ferramenta Alfa Srl";
            customer.summary_account = 1;
            ASSERT_GT(db::append(customer).value(), 0);
            post(day(15, 1), {{"C00001", "1220", "", ""}, {"", "", "30.01.001", "1000"}, {"", "", "13.01.001", "220"}});
            post(day(10, 2), {{"05.01.001", "500", "C00001", "500"}});
            post(day(20, 2), {{"20.01.001", "300", "05.01.001", "300"}});
        });
    }

    /// The data lines of the report: sub-accounts, contos, mastri, customers, groups and natures by their code or
    /// name first, the grand totals as three amounts.
    std::vector<Line> printed(TrialBalanceRequest request) {
        const std::string path = sandbox_path("bilancio.txt").string();
        std::filesystem::remove(path);
        request.tab_separated_file = path;
        driver.call([&] { print_trial_balance(request); });
        return read_tab_separated(path);
    }

    Driver driver{moxal_main_proc};
};

/// Debit, credit and balance of the first line that begins with the code.
Line figures_of(const std::vector<Line>& lines, std::string_view code) {
    for (const Line& line : lines)
        if (!line.empty() && line.front() == code)
            return Line(line.end() - 3, line.end());
    return {};
}

/// Every grand total printed: on the main pages and under each recap list.
std::vector<Line> grand_totals(const std::vector<Line>& lines) {
    std::vector<Line> totals;
    for (const Line& line : lines)
        if (line.size() == 3)
            totals.push_back(line);
    return totals;
}

TEST_F(TrialBalancePrint, EveryModeAndDepthAgreesWithTheJournal) {
    post_the_quarter();
    const Line whole{"2.020,00", "2.020,00", "0,00"};
    const struct {
        const char* what;
        TrialBalanceRequest request;
        Line total, cash, customers;
    } cases[] = {
        {"at the last entry", {}, whole, {"500,00", "300,00", "200,00"}, {"1.220,00", "500,00", "720,00"}},
        {"up to 20/02",
         {.mode = TrialBalanceMode::UpToDate, .to = day(20, 2)},
         whole,
         {"500,00", "300,00", "200,00"},
         {"1.220,00", "500,00", "720,00"}},
        {"up to 15/01",
         {.mode = TrialBalanceMode::UpToDate, .to = day(15, 1)},
         {"1.220,00", "1.220,00", "0,00"},
         {},
         {"1.220,00", "0,00", "1.220,00"}},
        {"February",
         {.mode = TrialBalanceMode::Period, .from = day(1, 2), .to = day(28, 2)},
         {"800,00", "800,00", "0,00"},
         {"500,00", "300,00", "200,00"},
         {"0,00", "500,00", "-500,00"}},
        {"only the mastri", {.kind = TrialBalanceKind::GroupsOnly}, whole, {}, {}},
        {"mastri and conti", {.kind = TrialBalanceKind::GroupsAndAccounts}, whole, {}, {}},
    };
    for (const auto& c : cases) {
        const std::vector<Line> lines = printed(c.request);
        // The main pages, the recap by grouping and the recap by nature close on the same total.
        EXPECT_EQ(grand_totals(lines), (std::vector<Line>{c.total, c.total, c.total})) << c.what;
        EXPECT_EQ(figures_of(lines, "05.01.001"), c.cash) << c.what;
        EXPECT_EQ(figures_of(lines, "03.01.001"), c.customers) << c.what;
    }

    // The conto and the mastro add up the sub-accounts below them, also where these only count.
    for (const TrialBalanceKind kind : {TrialBalanceKind::AllLevels, TrialBalanceKind::GroupsOnly}) {
        const std::vector<Line> lines = printed({.kind = kind});
        EXPECT_EQ(figures_of(lines, "05"), (Line{"500,00", "300,00", "200,00"}));
        EXPECT_EQ(figures_of(lines, "Attività"_w), (Line{"1.720,00", "800,00", "920,00"}));
        EXPECT_EQ(figures_of(lines, "Costi"), (Line{"300,00", "0,00", "300,00"}));
        EXPECT_EQ(figures_of(lines, "Passività"_w), (Line{"0,00", "220,00", "-220,00"}));
        EXPECT_EQ(figures_of(lines, "Ricavi"), (Line{"0,00", "1.000,00", "-1.000,00"}));
        EXPECT_EQ(figures_of(lines, "AT"), (Line{"1.720,00", "800,00", "920,00"}));
    }
    const std::vector<Line> groups_only = printed({.kind = TrialBalanceKind::GroupsOnly});
    EXPECT_TRUE(figures_of(groups_only, "05.01.001").empty());
    EXPECT_TRUE(figures_of(groups_only, "05.01").empty());
    const std::vector<Line> with_contos = printed({.kind = TrialBalanceKind::GroupsAndAccounts});
    EXPECT_EQ(figures_of(with_contos, "05.01"), (Line{"500,00", "300,00", "200,00"}));
    EXPECT_TRUE(figures_of(with_contos, "05.01.001").empty());
}

TEST_F(TrialBalancePrint, CustomersAndSuppliersAreListedApartWithTheirGroups) {
    post_the_quarter();
    const std::vector<Line> customers = printed({.kind = TrialBalanceKind::Customers});
    EXPECT_EQ(figures_of(customers, "C00001"), (Line{"1.220,00", "500,00", "720,00"}));
    // A customer without a group is totalled under the text for none.
    EXPECT_EQ(figures_of(customers, ""), (Line{"1.220,00", "500,00", "720,00"}));
    EXPECT_EQ(grand_totals(customers),
              (std::vector<Line>{{"1.220,00", "500,00", "720,00"}, {"1.220,00", "500,00", "720,00"}}));
    const bool named = std::ranges::any_of(
        customers, [](const Line& line) { return line.size() == 5 && line[1] == "Senza raggruppamento"; });
    EXPECT_TRUE(named);

    // A grouping of the table is named by its description.
    driver.call([] {
        TBRGRecord group{};
        group.code = "GR01";
        group.description = "Grossisti";
        ASSERT_GT(db::append(group).value(), 0);
        DBCFRecord customer{};
        customer.code = "C00002";
        customer.name = "Beta Spa";
        customer.group = "GR01";
        customer.totals[0].latest.debit = entry_amount("100");
        ASSERT_GT(db::append(customer).value(), 0);
    });
    const std::vector<Line> grouped = printed({.kind = TrialBalanceKind::Customers});
    EXPECT_TRUE(std::ranges::find(grouped, Line{"GR01", "Grossisti", "100,00", "0,00", "100,00"}) != grouped.end());
    EXPECT_EQ(grand_totals(grouped).back(), (Line{"1.320,00", "500,00", "820,00"}));

    // No supplier moved: the heading, the total and the recap only.
    const std::vector<Line> suppliers = printed({.kind = TrialBalanceKind::Suppliers});
    EXPECT_EQ(grand_totals(suppliers), (std::vector<Line>{{"0,00", "0,00", "0,00"}, {"0,00", "0,00", "0,00"}}));
    EXPECT_TRUE(figures_of(suppliers, "C00001").empty());
    const std::vector<Line> every_supplier = printed({.kind = TrialBalanceKind::Suppliers, .prints_unmoved = true});
    EXPECT_TRUE(figures_of(every_supplier, "C00001").empty());
}

TEST_F(TrialBalancePrint, ThePreviousYearIsCarriedInWithItsResultOnTheProfitOrLossAccount) {
    post_the_quarter();
    const struct {
        const char* what;
        const char *cash, *capital; ///< the previous year's debit of the cash and credit of the capital
        const char* result_account;
        Line result, cash_now;
    } cases[] = {
        {"a profit", "1000", "600", "10.03.001", {"0,00", "400,00", "-400,00"}, {"1.500,00", "300,00", "1.200,00"}},
        {"a loss", "600", "1000", "10.03.002", {"400,00", "0,00", "400,00"}, {"1.100,00", "300,00", "800,00"}},
    };
    for (const auto& c : cases) {
        driver.call([&] {
            must(db::modify<SystemStatus>(session().company_number(), [](SystemStatus& status) {
                status.flags = status.flags.get() | StatusFlags::TwoYearsOpen;
                status.adds_previous_balance = 1;
            }));
            change_card("05.01.001", [&](DBSKRecord& card) { card.totals[1].latest.debit = entry_amount(c.cash); });
            change_card("10.01.001", [&](DBSKRecord& card) { card.totals[1].latest.credit = entry_amount(c.capital); });
            // A cost of the previous year is no balance to carry and makes no result.
            change_card("20.01.002", [](DBSKRecord& card) { card.totals[1].latest.debit = entry_amount("250"); });
        });
        for (const TrialBalanceMode mode : {TrialBalanceMode::LatestEntry, TrialBalanceMode::UpToDate}) {
            const std::vector<Line> lines = printed({.mode = mode, .to = day(31, 12)});
            EXPECT_EQ(grand_totals(lines).front(), (Line{"3.020,00", "3.020,00", "0,00"})) << c.what;
            EXPECT_EQ(figures_of(lines, c.result_account), c.result) << c.what;
            EXPECT_EQ(figures_of(lines, "05.01.001"), c.cash_now) << c.what;
            EXPECT_TRUE(figures_of(lines, "20.01.002").empty()) << c.what;
        }
        // At the last carry-forward, which has none yet, only what comes from the previous year.
        const std::vector<Line> carried = printed({.mode = TrialBalanceMode::LastCarry});
        EXPECT_EQ(grand_totals(carried).front(), (Line{"1.000,00", "1.000,00", "0,00"})) << c.what;
        EXPECT_EQ(figures_of(carried, c.result_account), c.result) << c.what;
        // A period shows its own rows alone.
        const std::vector<Line> period =
            printed({.mode = TrialBalanceMode::Period, .from = day(1, 1), .to = day(31, 12)});
        EXPECT_EQ(grand_totals(period).front(), (Line{"2.020,00", "2.020,00", "0,00"})) << c.what;
        EXPECT_TRUE(figures_of(period, c.result_account).empty()) << c.what;
        EXPECT_EQ(figures_of(period, "05.01.001"), (Line{"500,00", "300,00", "200,00"})) << c.what;
    }
}

TEST_F(TrialBalancePrint, TheHiddenFilterLeavesMarkedRowsOutOfTheSumsButNotOutOfTheStoredTotals) {
    post_the_quarter();
    driver.call([this] {
        post(day(25, 2), {{"05.01.001", "100", "10.01.001", "100"}},
             EntryRowFlags::General | EntryRowFlags::HiddenByFilter);
    });
    const struct {
        TrialBalanceRequest request;
        const char* total;
    } cases[] = {
        {{.mode = TrialBalanceMode::Period, .from = day(1, 2), .to = day(28, 2)}, "900,00"},
        {{.mode = TrialBalanceMode::Period, .from = day(1, 2), .to = day(28, 2), .skips_flagged_rows = true}, "800,00"},
        {{.mode = TrialBalanceMode::UpToDate, .to = day(28, 2), .skips_flagged_rows = true}, "2.020,00"},
        {{.skips_flagged_rows = true}, "2.120,00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grand_totals(printed(c.request)).front(), (Line{c.total, c.total, "0,00"}))
            << static_cast<int>(c.request.mode) << c.request.skips_flagged_rows;
}

TEST_F(TrialBalancePrint, AMastroOfAnUnknownNatureCountsInTheTotalsButUnderNoNature) {
    post_the_quarter();
    driver.call([] { change_card("20", [](DBSKRecord& card) { card.nature = static_cast<AccountNature>(9); }); });
    const std::vector<Line> lines = printed({.kind = TrialBalanceKind::GroupsOnly});
    EXPECT_EQ(grand_totals(lines).front(), (Line{"2.020,00", "2.020,00", "0,00"}));
    EXPECT_EQ(figures_of(lines, "Costi"), (Line{"0,00", "0,00", "0,00"}));
}

TEST_F(TrialBalancePrint, ARowThatCannotBeReadStopsThePrintWithAnErrorAndLeavesTheNextOneFree) {
    post_the_quarter();
    driver.call([] { post(day(25, 2), {{"05.01.001", "100", "10.01.001", "100", "riga guasta"}}); });
    // The row comes back short, as from a damaged file.
    EXPECT_EQ(cut_stored_records(sandbox_path(), 40, "instr(data, CAST('riga guasta' AS BLOB)) > 0"), 1);

    for (const TrialBalanceRequest& request :
         {TrialBalanceRequest{.mode = TrialBalanceMode::UpToDate, .to = day(28, 2)},
          TrialBalanceRequest{.mode = TrialBalanceMode::Period, .from = day(1, 2), .to = day(28, 2)}}) {
        // The database tells of the damage on its own as well; the report says once that it stopped.
        std::vector<ErrorCode> told;
        ErrorReporter previous;
        driver.call([&] {
            previous = set_error_reporter([&](ErrorCode code, FourCharCode tag, std::string_view, Severity) {
                if (tag == "BILV"_cc)
                    told.push_back(code);
            });
        });
        const std::vector<Line> lines = printed(request);
        driver.call([&] { set_error_reporter(previous); });
        // No short total: the print keeps no file.
        EXPECT_TRUE(lines.empty()) << static_cast<int>(request.mode);
        EXPECT_EQ(told, std::vector<ErrorCode>{ER_DATA_DAMAGED}) << static_cast<int>(request.mode);
    }
    // The stored totals need no row: the next print runs to its end.
    EXPECT_EQ(grand_totals(printed({})).front(), (Line{"2.120,00", "2.120,00", "0,00"}));
}

TEST(TrialBalanceDates, AModeThatReadsTheToDateNeedsOneNotBeforeTheFromDate) {
    const DayNumber none, early(9000), late(9100);
    const struct {
        TrialBalanceMode mode;
        DayNumber from, to;
        bool accepted;
    } cases[] = {
        {TrialBalanceMode::LatestEntry, none, none, true}, {TrialBalanceMode::LastCarry, late, early, true},
        {TrialBalanceMode::UpToDate, none, none, false},   {TrialBalanceMode::UpToDate, late, early, true},
        {TrialBalanceMode::Period, none, late, true},      {TrialBalanceMode::Period, early, late, true},
        {TrialBalanceMode::Period, early, early, true},    {TrialBalanceMode::Period, late, early, false},
        {TrialBalanceMode::Period, early, none, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_trial_balance_dates(c.mode, c.from, c.to).succeeded(), c.accepted)
            << static_cast<int>(c.mode) << " " << c.from.value() << " " << c.to.value();
}

} // namespace
