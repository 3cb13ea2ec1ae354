// The cost-centre balance and its summaries on a small book of cost-centre movements, written as tab-separated text:
// which rows each kind of print and of dates takes, the depth of the accounts, the two sections with their result,
// a centre's share in an aggregation, and the window that offers them once their archives have handlers.
#include "app/fiscal/cost_centre_balance/cost_centre_balance.h"
#include "app/program.h"
#include "app/shell/archive_desc.h"
#include "app/shell/commands.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbcr.h"
#include "tests/app/support/bare_archives.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/pdf_text.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/general_entries.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace {

using Line = TabSeparatedLine;
using Kind = CostCentreBalanceKind;
using Style = CostCentreBalanceStyle;
using Dates = CostCentreBalanceDates;

// Stores a small chart of accounts, three centres, two movements and one aggregation, prints
// reports from them and compares every printed cell with figures worked out by hand. Most tests go
// through the fixture: its constructor makes the archive and fills it, printed() runs a report to
// a tab-separated file and reads it back, and shown() turns the lines into text that can be
// compared. The tests of page feet and of the window go through the print dialog instead. Days are
// all in 2026, so expected figures depend on month and day alone.
DayNumber day(int month, int day_of_month) { return *day_from_calendar({2026, month, day_of_month}); }

/// Cost-centre movements and aggregations have no window yet: the handlers that make their archives known.
bool register_bare_handlers() {
    add_bare_archive_handlers({"DBMC"_cc, "DBCA"_cc});
    return true;
}

// Only the mastri are given a nature in this book; the conti and sottoconti under them are stored
// with the empty value. Codes carry the hierarchy: 60.01.001 stands under 60.01, which stands
// under 60.
void store_account(std::string_view code, std::string_view description, AccountLevel level, AccountNature nature = {}) {
    DBSKRecord card{};
    card.code = Text<10>(code);
    card.description = Text<40>(description);
    card.level = level;
    card.nature = nature;
    ASSERT_OK(db::append(card));
}

// The kind decides which part of a summary's foot the centre is added to, the direct or the
// indirect one.
void store_centre(std::string_view code, std::string_view description, CostKind kind) {
    TBCRRecord centre{};
    centre.code = Text<16>(code);
    centre.description = Text<40>(description);
    centre.kind = kind;
    ASSERT_OK(db::append(centre));
}

// The fields are views, so the text behind them must outlive the call to store_movement, as the
// loop that builds centre codes at run time does with its local string.
struct MovementRow {
    std::string_view centre;
    std::string_view account;
    std::string_view amount;
};

// The journal entry goes on the head and on each row alike; 0 stands for a movement entered by
// hand, which a print of journal movements alone leaves out.
void store_movement(DayNumber date, std::int32_t journal_entry, std::initializer_list<MovementRow> rows) {
    db::Request<DBMCRecord> movement;
    movement.record.date = date;
    movement.record.journal_entry = journal_entry;
    for (const MovementRow& row : rows) {
        DBRBRow stored{};
        stored.cost_centre = Text<16>(row.centre);
        stored.account = Text<10>(row.account);
        stored.amount = entry_amount(row.amount);
        stored.journal_entry = journal_entry;
        movement.rows.push_back(stored);
    }
    ASSERT_OK(movement.insert());
}

// The aggregation gets a single member, one centre with its share in percent, so its figures are
// simply that centre's figures scaled: at 50, -600,00 becomes -300,00.
void store_aggregation(std::string_view code, std::string_view description, std::string_view centre,
                       const Percent& share) {
    db::Request<DBCARecord> aggregation;
    aggregation.record.code = Text<10>(code);
    aggregation.record.description = Text<40>(description);
    DBRFRow member{};
    member.kind = AggregationMemberKind::CostCentre;
    member.cost_centre = Text<16>(centre);
    member.share = share;
    aggregation.rows.push_back(member);
    ASSERT_OK(aggregation.insert());
}

/// A cost and a revenue account with a conto each under their mastro, a cost account that never moves, and cash.
/// PROD (direct) has -600,00 on the cost and 1.000,00 on the revenue from the journal on 10/01, and -50,00 by hand
/// on 20/03; AMM (indirect) -100,00 on the cost on 20/03. The aggregation MEZZO takes PROD at half.
void store_book() {
    store_account("10", "Attivo", AccountLevel::Group, AccountNature::Assets);
    store_account("10.01", "Liquidi", AccountLevel::Account);
    store_account("10.01.001", "Cassa", AccountLevel::SubAccount);
    store_account("60", "Costi", AccountLevel::Group, AccountNature::Costs);
    store_account("60.01", "Acquisti", AccountLevel::Account);
    store_account("60.01.001", "Materie prime", AccountLevel::SubAccount);
    store_account("60.01.002", "Servizi", AccountLevel::SubAccount);
    store_account("70", "Ricavi", AccountLevel::Group, AccountNature::Revenues);
    store_account("70.01", "Vendite", AccountLevel::Account);
    store_account("70.01.001", "Ricavi delle vendite", AccountLevel::SubAccount);
    store_centre("AMM", "Amministrazione", CostKind::Indirect);
    store_centre("PROD", "Produzione", CostKind::Direct);
    // A centre without movements: its own balance has no result line, and the summary of every
    // centre has no line for it.
    store_centre("VUOTO", "Senza movimenti", CostKind::Direct);
    store_movement(day(1, 10), 5, {{"PROD", "60.01.001", "-600"}, {"PROD", "70.01.001", "1000"}});
    // The 30 of AMM on cash is on an asset account, so it appears only in the custom management
    // test; the other prints, limited to costs and revenues, must not show it.
    store_movement(day(3, 20), 0,
                   {{"AMM", "60.01.001", "-100"}, {"PROD", "60.01.001", "-50"}, {"AMM", "10.01.001", "30"}});
    store_aggregation("MEZZO", "Mezza produzione", "PROD", 50_dec);
    // The status is read before one field is changed, so that the put stores the company's other
    // settings as they were. 31 March is later than both movements, so a print up to the last
    // entry takes them all.
    SystemStatus& status = session().status;
    ASSERT_OK(db::read(status, db::current_company()));
    status.last_entry_date = day(3, 31);
    ASSERT_OK(db::put(status, db::current_company()));
}

// Each test gets a new archive with the same book, so a test may change the status or add centres
// without touching the others.
class CostCentreBalance : public testing::Test {
protected:
    CostCentreBalance() {
        make_empty_archive_with_wizard(driver);
        driver.call([] { store_book(); });
    }

    // Takes the options by value because it fills in the file name, which leaves the table of
    // cases unchanged. The old file is removed first: several cases print to the same name, and a
    // print that wrote nothing would otherwise be compared with the lines of the case before.
    std::vector<Line> printed(CostCentreBalanceOptions options) {
        const std::filesystem::path file = sandbox_path("bilancio.txt");
        std::filesystem::remove(file);
        options.tab_separated_file = file.string();
        // Starts empty, so the check below also fails if the call never sets an outcome. It is an
        // EXPECT because a gtest ASSERT cannot stand in a function that returns a value.
        std::optional<PrintOutcome> outcome;
        driver.call([&] { outcome = print_cost_centre_report(options); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return read_tab_separated(file);
    }

    // Changes the mode in the stored status of the current company, so it has to run before the
    // print that should follow it.
    void set_custom_mode() {
        driver.call([] {
            SystemStatus& status = session().status;
            ASSERT_OK(db::read(status, db::current_company()));
            status.cost_centre_mode = CostCentreMode::Custom;
            ASSERT_OK(db::put(status, db::current_company()));
        });
    }

    // Must stay above the driver: members are initialised in the order of their declaration, and
    // the archives need their handlers before the program starts. The bool exists only to make the
    // call happen at that point.
    bool handlers_ = register_bare_handlers();
    Driver driver{moxal_main_proc};
};

// Brackets around each cell keep empty cells and the number of cells visible: "TOTALE COSTI",
// "-600,00" and an empty cell give [TOTALE COSTI][-600,00][], which differs from the same line
// without its last cell.
std::string shown(const std::vector<Line>& lines) {
    std::string text;
    for (const Line& line : lines) {
        for (const std::string& cell : line)
            text += "[" + cell + "]";
        text += "\n";
    }
    return text;
}

// The last figure is the result as a percentage of the revenues: PROD in January has 1.000,00 -
// 600,00 = 400,00, which is 40,00 of 1.000,00, and the -50,00 of 20 March stays out. At half in
// MEZZO the amounts become -300,00 and 500,00, the result 200,00, and the percentage is still
// 40,00. AMM has costs and no revenues to divide by, so -99.999,00 is printed in place of a
// percentage, and the result is called a loss. VUOTO has neither, so both the percentage and the
// result line are missing.
TEST_F(CostCentreBalance, TheAccountsOfACentreOrAnAggregationInTwoSectionsEndWithTheirResult) {
    const struct {
        const char* what;
        CostCentreBalanceOptions options;
        std::vector<Line> lines;
    } cases[] = {
        {"a centre in January",
         {.kind = Kind::OneCentre,
          .style = Style::SeparateSections,
          .dates = Dates::Between,
          .code = Text<16>("PROD"),
          .from = day(1, 1),
          .to = day(1, 31)},
         {{"COSTI"},
          {"60.01.001", "Materie prime", "-600,00"},
          {"60.01", "Acquisti", "-600,00", "0,00"},
          {"60", "Costi", "-600,00", "0,00"},
          {"TOTALE COSTI", "-600,00", ""},
          {"RICAVI"},
          {"70.01.001", "Ricavi delle vendite", "", "1.000,00"},
          {"70.01", "Vendite", "0,00", "1.000,00"},
          {"70", "Ricavi", "0,00", "1.000,00"},
          {"TOTALE RICAVI", "0,00", "1.000,00", "40,00"},
          {"UTILE", "400,00", "", "40,00"}}},
        {"the same centre at half in an aggregation",
         {.kind = Kind::Aggregation,
          .style = Style::SeparateSections,
          .dates = Dates::Between,
          .code = Text<16>("MEZZO"),
          .from = day(1, 1),
          .to = day(1, 31)},
         {{"COSTI"},
          {"60.01.001", "Materie prime", "-300,00"},
          {"60.01", "Acquisti", "-300,00", "0,00"},
          {"60", "Costi", "-300,00", "0,00"},
          {"TOTALE COSTI", "-300,00", ""},
          {"RICAVI"},
          {"70.01.001", "Ricavi delle vendite", "", "500,00"},
          {"70.01", "Vendite", "0,00", "500,00"},
          {"70", "Ricavi", "0,00", "500,00"},
          {"TOTALE RICAVI", "0,00", "500,00", "40,00"},
          {"UTILE", "200,00", "", "40,00"}}},
        {"costs alone make a loss",
         {.kind = Kind::OneCentre, .style = Style::SeparateSections, .code = Text<16>("AMM")},
         {{"COSTI"},
          {"60.01.001", "Materie prime", "-100,00"},
          {"60.01", "Acquisti", "-100,00", "0,00"},
          {"60", "Costi", "-100,00", "0,00"},
          {"TOTALE COSTI", "-100,00", ""},
          {"RICAVI"},
          {"TOTALE RICAVI", "0,00", "", "-99.999,00"},
          {"PERDITA", "-100,00", "", "-99.999,00"}}},
        {"no row, no result",
         {.kind = Kind::OneCentre, .style = Style::SeparateSections, .code = Text<16>("VUOTO")},
         {{"COSTI"}, {"TOTALE COSTI", "0,00", ""}, {"RICAVI"}, {"TOTALE RICAVI", "0,00", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(printed(c.options)), shown(c.lines)) << c.what;
}

// The last day of a period counts: PROD has its -50,00 of 20 March when the period ends that day,
// and not when it ends on the 19th. With every centre the code is ignored, so the case that names
// PROD still adds AMM: -50,00 - 100,00 = -150,00. Only the journal movement of 10 January survives
// the journal filter, which gives -600,00 and 1.000,00. Printing unmoved accounts brings in the
// revenue lines at 0,00 for AMM, which has no revenue row.
TEST_F(CostCentreBalance, EachKindOfDatesAndOfCentresTakesItsOwnRows) {
    // A code that is missing or matches nothing is no error: the print completes with its foot
    // alone. With neither costs nor revenues the percentage is 0,00, not the -99.999,00 of costs
    // without revenues.
    const std::vector<Line> only_the_total = {{"0,00", "0,00", "0,00"}};
    const struct {
        const char* what;
        CostCentreBalanceOptions options;
        std::vector<Line> lines;
    } cases[] = {
        // The form's from date is not read up to a day: the rows before it count.
        {"up to a day",
         {.kind = Kind::OneCentre, .dates = Dates::UpTo, .code = Text<16>("PROD"), .from = day(2, 1), .to = day(3, 31)},
         {{"60.01.001", "Materie prime", "-650,00"},
          {"60.01", "Acquisti", "-650,00", "0,00"},
          {"60", "Costi", "-650,00", "0,00"},
          {"70.01.001", "Ricavi delle vendite", "", "1.000,00"},
          {"70.01", "Vendite", "0,00", "1.000,00"},
          {"70", "Ricavi", "0,00", "1.000,00"},
          {"-650,00", "1.000,00", "35,00"}}},
        {"up to a day before a row",
         {.kind = Kind::OneCentre, .dates = Dates::UpTo, .code = Text<16>("PROD"), .to = day(3, 19)},
         {{"60.01.001", "Materie prime", "-600,00"},
          {"60.01", "Acquisti", "-600,00", "0,00"},
          {"60", "Costi", "-600,00", "0,00"},
          {"70.01.001", "Ricavi delle vendite", "", "1.000,00"},
          {"70.01", "Vendite", "0,00", "1.000,00"},
          {"70", "Ricavi", "0,00", "1.000,00"},
          {"-600,00", "1.000,00", "40,00"}}},
        {"a centre in a period",
         {.kind = Kind::OneCentre,
          .dates = Dates::Between,
          .code = Text<16>("PROD"),
          .from = day(1, 11),
          .to = day(3, 20)},
         {{"60.01.001", "Materie prime", "-50,00"},
          {"60.01", "Acquisti", "-50,00", "0,00"},
          {"60", "Costi", "-50,00", "0,00"},
          {"-50,00", "0,00", "-99.999,00"}}},
        {"every centre in a period",
         {.kind = Kind::AllCentres,
          .dates = Dates::Between,
          .code = Text<16>("PROD"),
          .from = day(1, 15),
          .to = day(3, 31)},
         {{"60.01.001", "Materie prime", "-150,00"},
          {"60.01", "Acquisti", "-150,00", "0,00"},
          {"60", "Costi", "-150,00", "0,00"},
          {"-150,00", "0,00", "-99.999,00"}}},
        {"every centre, only what came from the journal, mastri alone",
         {.kind = Kind::AllCentres, .style = Style::GroupsOnly, .only_from_journal = true},
         {{"60", "Costi", "-600,00", "0,00"}, {"70", "Ricavi", "0,00", "1.000,00"}, {"-600,00", "1.000,00", "40,00"}}},
        {"mastri and conti, the unmoved sub-accounts too",
         {.kind = Kind::OneCentre, .style = Style::GroupsAndAccounts, .prints_unmoved = true, .code = Text<16>("AMM")},
         {{"60.01", "Acquisti", "-100,00", "0,00"},
          {"60", "Costi", "-100,00", "0,00"},
          {"70.01", "Vendite", "0,00", "0,00"},
          {"70", "Ricavi", "0,00", "0,00"},
          {"-100,00", "0,00", "-99.999,00"}}},
        {"an unknown centre", {.kind = Kind::OneCentre, .code = Text<16>("NESSUNO")}, only_the_total},
        {"no centre", {.kind = Kind::OneCentre}, only_the_total},
        {"an unknown aggregation", {.kind = Kind::Aggregation, .code = Text<16>("NESSUNA")}, only_the_total},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(printed(c.options)), shown(c.lines)) << c.what;
}

// The side comes from the sign of the amount, not from the nature of the account: the 30,00 on
// cash goes to the second column beside the revenues, the -100,00 to the first. The percentage
// follows from these totals: (30 - 100) / 30 is -233,33.
TEST_F(CostCentreBalance, WithACustomManagementEveryAccountTakesPartOnTheSideOfItsSign) {
    set_custom_mode();
    const std::vector<Line> expected = {
        {"10.01.001", "Cassa", "", "30,00"},      {"10.01", "Liquidi", "0,00", "30,00"},
        {"10", "Attivo", "0,00", "30,00"},        {"60.01.001", "Materie prime", "-100,00"},
        {"60.01", "Acquisti", "-100,00", "0,00"}, {"60", "Costi", "-100,00", "0,00"},
        {"-100,00", "30,00", "-233,33"}};
    EXPECT_EQ(shown(printed({.kind = Kind::OneCentre, .code = Text<16>("AMM")})), shown(expected));
}

// A foot holds three groups of costs, revenues and percentage: all centres, the direct ones, the
// indirect ones. For every centre that is -650,00 - 100,00 = -750,00 against 1.000,00, so 25,00;
// then PROD alone with 35,00; then AMM, which has no revenues. The limits of a range compare as
// text, so B to R takes PROD and leaves out AMM and VUOTO. A centre's line has a cell for its
// share, filled only when it is printed as a member of an aggregation: MEZZO takes PROD at 50,00,
// so -650,00 becomes -325,00.
TEST_F(CostCentreBalance, TheSummariesHaveALineForEachCentreWithRowsOrEachAggregation) {
    const struct {
        const char* what;
        CostCentreBalanceOptions options;
        std::vector<Line> lines;
    } cases[] = {
        {"every centre",
         {.kind = Kind::CentreSummary},
         {{"AMM", "Amministrazione", "Indiretto", "", "-100,00", "0,00", "-99.999,00"},
          {"PROD", "Produzione", "Diretto", "", "-650,00", "1.000,00", "35,00"},
          {"-750,00", "1.000,00", "25,00", "-650,00", "1.000,00", "35,00", "-100,00", "0,00", "-99.999,00"}}},
        {"a range of centres",
         {.kind = Kind::CentreSummary, .code = Text<16>("B"), .to_code = Text<16>("R")},
         {{"PROD", "Produzione", "Diretto", "", "-650,00", "1.000,00", "35,00"},
          {"-650,00", "1.000,00", "35,00", "-650,00", "1.000,00", "35,00", "0,00", "0,00", "0,00"}}},
        {"the centres of an aggregation",
         {.kind = Kind::AggregationBrief, .code = Text<16>("MEZZO")},
         {{"PROD", "Produzione", "Diretto", "50,00", "-325,00", "500,00", "35,00"},
          {"-325,00", "500,00", "35,00", "-325,00", "500,00", "35,00", "0,00", "0,00", "0,00"}}},
        // Not every centre: no line, and on an empty page no foot either.
        {"an unknown aggregation's centres", {.kind = Kind::AggregationBrief, .code = Text<16>("NESSUNA")}, {}},
        {"every aggregation",
         {.kind = Kind::AggregationSummary},
         {{"MEZZO", "Mezza produzione", "-325,00", "500,00", "35,00", "-325,00", "500,00", "35,00", "0,00", "0,00",
           "0,00"},
          {"-325,00", "500,00", "35,00", "-325,00", "500,00", "35,00", "0,00", "0,00", "0,00"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(printed(c.options)), shown(c.lines)) << c.what;
}

// Checks the feet against the lines really printed above them, not against fixed page contents, so
// the test does not depend on how many lines fit a page.
TEST_F(CostCentreBalance, EveryPageFootOfTheCentreSummaryAgreesWithItself) {
    // Enough centres for a few pages, every other one indirect, each with a cost of 10,00.
    driver.call([] {
        for (int i = 0; i < 150; ++i) {
            // The codes run from C1000 to C1149, all of the same length, so their order as text is
            // their order as numbers. They all lie between C and C9, the range printed below,
            // which keeps the centres of store_book out.
            const std::string code = "C" + std::to_string(1000 + i);
            store_centre(code, "Centro " + code, i % 2 == 0 ? CostKind::Direct : CostKind::Indirect);
            // The amount is the same for every centre, so a foot can be worked out by counting
            // lines: 50 lines, half of them direct, make -500,00, -250,00 and -250,00.
            store_movement(day(2, 1), 0, {{code, "60.01.002", "-10"}});
        }
    });
    // With no tab-separated file named, the report goes through the print dialog, which
    // print_to_disk then completes as a PDF file.
    driver.call([] {
        (void)print_cost_centre_report({.kind = Kind::CentreSummary, .code = Text<16>("C"), .to_code = Text<16>("C9")});
    });
    print_to_disk(driver, "PDF", "riepilogo");

    // Each foot counts the lines above it: its whole, its direct and its indirect centres.
    const auto debit_of = [](const PdfLine& words) {
        // A foot line ends with costs, revenues and percentage, so the costs are the third word
        // from the end, whatever the length of the caption. The Italian format is rewritten for
        // stod: "-1.500,00" loses its dot and becomes "-1500.00". On a line of fewer than three
        // words the index wraps round and at() throws.
        std::string digits;
        for (const char c : words.at(words.size() - 3))
            if (c != '.')
                digits.push_back(c == ',' ? '.' : c);
        return std::stod(digits);
    };
    std::vector<double> feet;
    std::vector<double> expected;
    // The two counts stand outside the loop over the pages and are never reset, because each foot
    // carries the total from the first page on, not that of its own page.
    int direct = 0;
    int indirect = 0;
    for (const PdfPage& page : pdf_pages(sandbox_path("riepilogo.pdf"))) {
        for (const PdfLine& words : page) {
            std::string line;
            for (const std::string& word : words)
                line += (line.empty() ? "" : " ") + word;
            // Codes of this print begin with C1, which no foot caption does, so only centre lines
            // are counted; the kind printed on the line tells which count to raise.
            if (line.starts_with("C1"))
                ++(line.find("Indiretto") != std::string::npos ? indirect : direct);
            for (const char* caption : {"Totale generale", "Centri diretti", "Centri indiretti"})
                if (line.find(caption) != std::string::npos)
                    feet.push_back(debit_of(words));
            // The indirect centres close the foot, so by then every line above it has been
            // counted. The three figures go in as whole, direct and indirect, the order in which
            // the captions were met, since the vectors are compared place by place. Multiples of
            // ten are exact in a double, so plain equality is enough.
            if (line.find("Centri indiretti") != std::string::npos)
                expected.insert(expected.end(), {-10.0 * (direct + indirect), -10.0 * direct, -10.0 * indirect});
        }
    }
    // One foot gives three figures, so more than three means that at least a second page has its
    // own.
    EXPECT_GT(feet.size(), 3u) << "more than one page";
    EXPECT_EQ(feet, expected);
    // Makes sure that the loop recognised every centre line; if it had missed some, the feet would
    // be compared with counts that are too low.
    EXPECT_EQ(direct + indirect, 150);
    // The unattended file has no pages: one foot, at its end.
    const auto tab = printed({.kind = Kind::CentreSummary, .code = Text<16>("C"), .to_code = Text<16>("C9")});
    EXPECT_EQ(tab.size(), 151u);
}

// The test goes on with one window throughout: the state that each step leaves, such as the kind
// of dates chosen, is where the next one starts.
TEST_F(CostCentreBalance, TheWindowOpensOnlyTheDatesItsKindReadsAndRefusesAToDateBeforeTheFromDate) {
    driver.call([] { run_command("BICR"_cc); });
    DialogDriver window(driver, driver.window("Bilancio per Centro di Costo"));
    EXPECT_EQ(window.text("QUCR"), "Centri di Costo (riepilogativa)");
    EXPECT_EQ(window.text("TIPO"), "Mastri Conti e Sottoconti");
    EXPECT_EQ(window.text("UPDT"), "Alla Data dell'Ultima Registrazione");
    EXPECT_FALSE(window.is_checked("Stampa anche i Sottoconti non movimentati"));
    EXPECT_FALSE(window.is_checked("Solo i movimenti da Prima Nota"));
    FormDriver form(driver, window);
    // For each choice, whether the from date and the to date can be typed. The window's initial
    // choice comes last, so it is also tested as a return from a period that had opened both
    // fields.
    const struct {
        const char* dates;
        bool from_open;
        bool to_open;
    } modes[] = {
        {"Sino alla Registrazione in Data...", false, true},
        {"Dalla Data ... alla Data ...", true, true},
        {"Alla Data dell'Ultima Registrazione", false, false},
    };
    for (const auto& mode : modes) {
        window.choose("UPDT", mode.dates);
        EXPECT_EQ(!form.is_protected("DDAT"), mode.from_open) << mode.dates;
        EXPECT_EQ(!form.is_protected("ADAT"), mode.to_open) << mode.dates;
    }

    // The loop ended on a choice that closes both dates, so the period is chosen again before they
    // are typed.
    window.choose("UPDT", "Dalla Data ... alla Data ...");
    // Dates are typed as day, month and year without separators: from 1 March to 1 February, so
    // the to date comes first and "Accetta" must refuse it.
    form.enter("DDAT", "01032026");
    form.enter("ADAT", "01022026");
    window.press("Accetta");
    ASSERT_TRUE(driver.alert());
    EXPECT_NE(driver.alert()->text.find("la data iniziale non può essere successiva"), std::string::npos);
    // After "Correggi" the window stays open with its from date, so typing a later to date is
    // enough to make the period valid.
    driver.answer("Correggi");
    EXPECT_FALSE(driver.find_window("Stampa"));

    // Once the dates hold, the print starts; cancelled in its dialog, it leaves nothing running, and the window
    // starts the next one.
    form.enter("ADAT", "31032026");
    for (int print = 0; print < 2; ++print) {
        window.press("Accetta");
        DialogDriver(driver, driver.window("Stampa")).press("Annulla");
        EXPECT_FALSE(driver.find_window("Stampa"));
        EXPECT_TRUE(driver.find_window("Bilancio per Centro di Costo"));
    }
}

// Starts the program without the bare handlers and without making an archive, since only the
// registration of the command is looked at.
class WithTheProgramsOwnArchives : public testing::Test {
protected:
    Driver driver{moxal_main_proc};
};

// The movements and aggregations have their windows: the balance needs no handler of its own to be offered.
TEST_F(WithTheProgramsOwnArchives, TheBalanceIsOffered) {
    driver.call([] { EXPECT_TRUE(is_command_registered("BICR"_cc)); });
}

} // namespace
