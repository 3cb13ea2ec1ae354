// The commission runs on the preset company: the generation from March's documents by each source of the rates, the
// day it leaves for the next one, the deletion up to the last definitive list, and the list by agent, provisional,
// definitive (which adds to the agents once) and as margins by customer.
#include "app/program.h"
#include "app/sales/agents/commission_runs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/windows_1252.h"
#include "records/ledger/dbcf.h"
#include "records/warehouse/dbmg.h"
#include "resources/sales/agents.h"
#include "resources/sales/commission_runs.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/general_entries.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Drives the commission runs through the program's own windows on a preset archive. The fixture
// stores agents, articles, a customer and documents, and its helpers start a run inside
// driver.call, answer the window or question it waits on, and read back the commissions, the
// status days, the agents' totals or the tab-separated file of the list. Generation comes first in
// the tests, since lists, margins and deletion work on the commissions it stores. Two days in the
// system status link the runs: how far commissions were generated and how far a definitive list
// closed them.
AmountPair euros(std::string_view text) { return {{}, entry_amount(text)}; }

// The documents and the limits of the runs fall in March 2025, so a test needs to give just the
// day.
DayNumber march(int day) { return DTDayFromYMD(2025, 3, day); }

// The defaults let a test row name just what matters to it: no discount, no agent of its own, so
// that the document's agent earns the commission, and a rate of 5 %.
struct RowOf {
    const char* article;
    int quantity;
    const char* price;
    const char* discount = "";
    const char* agent = "";
    int fixed = 5;
};

// The discount is stored as text and the net unit value is the plain price, so the discounts still
// have to be taken off when the commission is worked out. Quantity and rate are whole numbers,
// hence the 0 decimals.
DBRIRow row_of(const RowOf& of) {
    DBRIRow row{};
    row.article = Text<16>(of.article);
    row.description = Text<40>(std::string("Articolo ") + of.article);
    row.quantity = Quantity::from_units(of.quantity, 0);
    row.unit_price = euros(of.price);
    row.net_unit_value = euros(of.price);
    row.discount = Text<12>(of.discount);
    row.agent = Text<4>(of.agent);
    row.fixed_commission = Percent::from_units(of.fixed, 0);
    row.category = Text<6>("UTENS");
    return row;
}

/// A commission as the tests compare it.
struct Made {
    // The agent is the one who earns the commission, which may be the row's and not the
    // document's.
    std::string agent;
    std::string document;
    std::string article;
    Percent rate;
    Amount fixed;

    // Compares all the fields, as the matchers need; the operator below makes a mismatch readable
    // in the test's output.
    friend bool operator==(const Made&, const Made&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Made& made) {
        return out << made.agent << " " << made.document << " " << made.article << " " << DNToText(made.rate) << " "
                   << DNToText(made.fixed);
    }
};

/// The cells of a line without their padding.
std::vector<std::string> trimmed(const TabSeparatedLine& line) {
    std::vector<std::string> cells;
    for (const std::string& cell : line) {
        const std::size_t first = cell.find_first_not_of(' ');
        // A cell of spaces alone has no first character to keep, and substr from npos would throw,
        // so it becomes an empty string. Otherwise the length counts both ends: two spaces, 41 and
        // a space give first 2, last 3 and length 2.
        cells.push_back(first == std::string::npos ? std::string()
                                                   : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
    }
    return cells;
}

/// Agents A1 at 5 % and A2 at 10 %; articles A001 at 3 % (bought at 60,00) and A002 at 2 %; March's documents:
/// invoice 41 of A1 with a row of A2, a credit note that is also number 41, and invoice 45 of an agent that does not
/// exist with a row of A2 and an article that does not exist; and documents that earn nothing: a delivery note, a
/// pro-forma, an invoice not yet definitive and one without any agent.
class CommissionRunsProgram : public testing::Test {
protected:
    // The records are stored after the program has started on the archive, and from inside
    // driver.call, as the program's own code would do it.
    CommissionRunsProgram() {
        start_on_preset_archive(driver);
        driver.call([this] { store_book(); });
    }

    // Agents, articles and the customer go in before the documents that refer to them. Agent A9
    // and article A009 are left out here although invoice 45 uses them.
    void store_book() {
        for (const auto& [code, name, rate] : {std::tuple{"A1", "Mario Rossi", 5}, {"A2", "Luca Bianchi", 10}}) {
            DBAGRecord agent{};
            agent.code = Text<4>(code);
            agent.name = Text<40>(name);
            agent.commission = Percent::from_units(rate, 0);
            must(db::append(agent));
        }
        for (const auto& [code, rate, cost] : {std::tuple{"A001", 3, "60"}, {"A002", 2, "0"}}) {
            DBMGRecord article{};
            article.code = Text<16>(code);
            article.description = Text<40>(std::string("Articolo ") + code);
            article.commission = Percent::from_units(rate, 0);
            // The supplier number counts from 1 while the array counts from 0, so supplier 1 is
            // suppliers[0]. The margin list takes the cost from there.
            article.active_supplier = Int16(1);
            article.suppliers[0].price = euros(cost);
            must(db::append(article));
        }
        DBCFRecord customer{};
        customer.code = Text<6>("C00001");
        customer.name = Text<40>("Ferramenta Alfa Srl");
        must(db::append(customer));

        // Four rows give three commissions: the row with article # earns none. The 2 is a discount
        // on the whole document, taken after those of the rows, and the last row belongs to A2 at
        // 4 %.
        store(DocumentKind::Invoice, 41, march(10), "A1", "2",
              {{"A001", 3, "100", "10+5"}, {"A002", 2, "50"}, {"#", 0, "0"}, {"A001", 1, "10", "", "A2", 4}});
        // The amount is stored positive; it is the kind of document that turns its commission
        // negative.
        store(DocumentKind::CreditNote, 41, march(12), "A1", "", {{"A001", 1, "20"}});
        // The first row's own agent A2 takes the place of A9, and the second falls back to A9.
        store(DocumentKind::Invoice, 45, march(20), "A9", "", {{"A001", 1, "100", "", "A2"}, {"A009", 1, "100"}});
        store(DocumentKind::DeliveryNote, 7, march(11), "A1", "", {{"A001", 1, "100"}});
        store(DocumentKind::ProForma, 1, march(13), "A1", "", {{"A001", 1, "100"}});
        // Dated and built like the documents that count, but without the definitive flag and still
        // with number 0.
        store(DocumentKind::Invoice, 0, march(14), "A1", "", {{"A001", 1, "100"}}, DocumentFlags::None);
        store(DocumentKind::Invoice, 44, march(15), "", "", {{"A001", 1, "100"}});
    }

    // Documents are definitive unless the caller says otherwise, since just one of them needs not
    // to be.
    void store(DocumentKind kind, std::int32_t number, DayNumber date, std::string_view agent,
               std::string_view global_discount, const std::vector<RowOf>& rows,
               DocumentFlags flags = DocumentFlags::Definitive) {
        // The request carries the document and its rows together, so that a single insert stores
        // both.
        db::Request<DBDFRecord> document;
        document.record.kind = kind;
        document.record.number = Int32(number);
        document.record.date = date;
        document.record.customer = Text<6>("C00001");
        document.record.agent = Text<4>(agent);
        document.record.global_discount = Text<12>(global_discount);
        document.record.flags = flags;
        for (const RowOf& row : rows)
            document.rows.push_back(row_of(row));
        must(document.insert());
    }

    /// Runs the generation, confirmed in its progress window.
    CommissionGenerationOutcome generate(CommissionRateSource source, DayNumber from, DayNumber to) {
        generation_ = {.source = source, .from = from, .to = to};
        // The call returns while the progress window waits. The run does its work after Continua,
        // and only then is generated_ filled, so it must be read after the press.
        driver.call([this] { generated_ = generate_commissions(generation_); });
        DialogDriver(driver, driver.window("Elaborazione")).press("Continua");
        return generated_;
    }

    std::vector<Made> commissions() {
        std::vector<Made> made;
        driver.call([&] {
            // Reads by commission number, which is the order in which they were generated; the
            // tests that use ElementsAre rely on it.
            db::Scan<DBPRRecord> scan(CommissionKey::by_number);
            for (const DBPRRecord& commission : scan)
                made.push_back(
                    {std::string(commission.agent.trimmed()), std::string(commission.document_number.trimmed()),
                     std::string(commission.article.trimmed()), commission.fixed_rate, commission.fixed_amount.second});
            // A range loop cannot report a failed read, so the status is checked after it;
            // otherwise a broken scan would pass for a short list.
            ASSERT_OK(scan.status());
        });
        return made;
    }

    // Reads the status afresh on each call, not from the session's copy.
    SystemStatus status() {
        SystemStatus status;
        driver.call([&] { ASSERT_OK(QRMUpdate_Local_Systatus(status)); });
        return status;
    }

    // Stands in for a definitive list, printed here or on another workstation, without adding
    // anything to the agents.
    void set_last_definitive_list(DayNumber day) {
        driver.call([&] {
            SystemStatus status;
            // Reads the whole status first, so that writing it back changes this one day and keeps
            // the rest.
            ASSERT_OK(QRMUpdate_Local_Systatus(status));
            status.commissions_printed = day;
            ASSERT_OK(QRMWrite_Systatus(status));
            // Brings the session's copy up to date too, so that code reading the day from the
            // session finds the new one.
            ASSERT_OK(QRMUpdate_Local_Systatus(session().status));
        });
    }

    /// The list's lines, each without the padding of its cells.
    std::vector<std::vector<std::string>> list(CommissionListRequest request, std::string_view name) {
        // Each list whose lines are checked has a name of its own, so a test cannot read the lines
        // of an earlier list by mistake.
        request.tab_separated_file = sandbox_path(std::string(name) + ".txt").string();
        // Kept in a member because a definitive list may still be waiting on its question when
        // driver.call returns. The test answers that question after this method has returned.
        request_ = request;
        driver.call([this] { list_commissions(request_, {}); });
        return read_list(name);
    }

    std::vector<std::vector<std::string>> read_list(std::string_view name) {
        std::vector<std::vector<std::string>> lines;
        for (const TabSeparatedLine& line : read_tab_separated(sandbox_path(std::string(name) + ".txt")))
            lines.push_back(trimmed(line));
        return lines;
    }

    AgentYear year_of(std::string_view code) {
        DBAGRecord agent{};
        // A missing agent must fail the test here, since its empty record would look like an agent
        // with zero totals.
        driver.call([&] { ASSERT_GT(must(db::find(agent, AgentKey::by_code, Text<4>(code))), 0); });
        return agent.current_year;
    }

    Driver driver{moxal_main_proc};
    // Request and outcome are members because a run goes on after the call that started it has
    // returned, when locals of a helper would be gone.
    CommissionGeneration generation_;
    CommissionGenerationOutcome generated_;
    CommissionListRequest request_;
};

TEST_F(CommissionRunsProgram, EachRowWithAnAgentOfTheDefinitiveDocumentsGivesItsCommission) {
    const CommissionGenerationOutcome outcome = generate(CommissionRateSource::Documents, march(1), march(31));
    EXPECT_OK(outcome.failure);
    // Three documents give the six commissions, so the count also includes one that gives none.
    EXPECT_EQ(outcome.documents, 4);
    EXPECT_EQ(outcome.commissions, 6);
    // Three A001 at 100 make 300; 10 % and then 5 % off leave 256.50, and the document's 2 %
    // leaves 251.37, of which 5 % is 12.57. The A002 row is 100 less 2 %, or 98, giving 4.90. A2's
    // row is 10 less 2 %, or 9.80, and 4 % of it is 0.39.
    EXPECT_THAT(commissions(),
                ElementsAre(Made{"A1", "41", "A001", 5_dec, 12.57_dec}, Made{"A1", "41", "A002", 5_dec, 4.90_dec},
                            Made{"A2", "41", "A001", 4_dec, 0.39_dec}, Made{"A1", "41", "A001", 5_dec, -1_dec},
                            Made{"A2", "45", "A001", 5_dec, 5_dec}, Made{"A9", "45", "A009", 5_dec, 5_dec}));
    // With an end given, the day reached is that end, even though the last document is of the
    // 20th.
    EXPECT_EQ(status().commissions_updated, march(31));
}

TEST_F(CommissionRunsProgram, TheRatesOfAgentsAreTheCommissionsOwnAgentsAndAMissingRecordGivesNone) {
    // The row of A2 on A1's invoice earns A2's rate, and the row of the missing agent A9 after a row of A2 earns none;
    // so does the missing article A009 after a row of A001.
    generate(CommissionRateSource::Agents, march(20), march(20));
    // A2 earns its own 10 % on 100, not the 5 % of the row. A9 has no record, so its commission is
    // still stored but with rate and amount at zero.
    EXPECT_THAT(commissions(), ElementsAre(Made{"A2", "45", "A001", 10_dec, 10_dec}, Made{"A9", "45", "A009", {}, {}}));
    // Empties the archive directly, because delete_commissions accepts no day after the last
    // definitive list and here there has been none.
    driver.call([] {
        db::Scan<DBPRRecord> scan(CommissionKey::by_number);
        while (scan.next())
            ASSERT_OK(QRMKillArchFromRecID(DBPRRecord::archive_code, scan.id()));
        ASSERT_OK(scan.status());
    });
    generate(CommissionRateSource::Agents, march(10), march(10));
    // The same row that gave 0.39 at its own 4 % gives 0.98 at A2's 10 % on 9.80.
    EXPECT_THAT(commissions(), Contains(Made{"A2", "41", "A001", 10_dec, 0.98_dec}));
    generate(CommissionRateSource::Articles, march(20), march(20));
    // Article A001 gives 3 % of 100, and the missing A009 gives zero instead of keeping the rate
    // of the row before. A superset is asked for because the commissions of the 10th are still in
    // the archive.
    EXPECT_THAT(commissions(),
                testing::IsSupersetOf({Made{"A2", "45", "A001", 3_dec, 3_dec}, Made{"A9", "45", "A009", {}, {}}}));
}

TEST_F(CommissionRunsProgram, AnOpenEndLeavesTheLastDocumentTakenAndARefusedOrCancelledRunLeavesNothing) {
    generate(CommissionRateSource::Documents, march(1), {});
    // Without an end, the day reached is that of the last document taken, so a document added
    // later in March is not passed over by the next run.
    EXPECT_EQ(status().commissions_updated, march(20));
    // Nothing after the last document: the day stays.
    EXPECT_EQ(generate(CommissionRateSource::Documents, march(21), {}).documents, 0);
    EXPECT_EQ(status().commissions_updated, march(20));
    EXPECT_EQ(commissions().size(), 6u);

    // Cancelled before it starts.
    generation_ = {.source = CommissionRateSource::Documents, .from = march(1), .to = march(31)};
    driver.call([this] { generated_ = generate_commissions(generation_); });
    DialogDriver(driver, driver.window("Elaborazione")).press("Annulla");
    // The choice made in the progress window reaches the caller as an outcome of its own, not as a
    // failure.
    EXPECT_TRUE(generated_.cancelled);

    // A period that ends before it starts, or starts within what a definitive list closed.
    generation_ = {.source = CommissionRateSource::Documents, .from = march(12), .to = march(10)};
    driver.call([this] { generated_ = generate_commissions(generation_); });
    // The dates are checked before the progress window opens, so an alert is what the test has to
    // answer here.
    ASSERT_TRUE(driver.alert());
    driver.answer("Correggi");
    set_last_definitive_list(march(12));
    // The 12th is the closed day itself, which shows that a new period must start after it and not
    // on it.
    generation_ = {.source = CommissionRateSource::Documents, .from = march(12), .to = {}};
    driver.call([this] { generated_ = generate_commissions(generation_); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("già state stampate in definitivo"));
    driver.answer("Correggi");
    // Six commissions and the 20th are what the first run left; the cancelled run and the two
    // refused ones changed neither.
    EXPECT_EQ(commissions().size(), 6u);
    EXPECT_EQ(status().commissions_updated, march(20));
}

TEST_F(CommissionRunsProgram, ARefusedCommissionStopsTheRunWithNothingStoredAndTheDayAsItWas) {
    // Leaves two commissions and the day of the 20th in place, so the test can tell a run that
    // stored nothing from one that wiped what was there.
    generate(CommissionRateSource::Documents, march(20), march(20));
    ASSERT_EQ(commissions().size(), 2u);
    // While the run waits to start, another workstation's definitive list closes March up to the 15th: the database
    // refuses the commissions of the 10th.
    generation_ = {.source = CommissionRateSource::Documents, .from = march(1), .to = march(31)};
    // The start of the period passes the first check, as no list has closed anything yet. The run
    // now waits in its progress window, which gives the other list time to come in between.
    driver.call([this] { generated_ = generate_commissions(generation_); });
    set_last_definitive_list(march(15));
    std::vector<std::string> reported;
    // Collects the error report as text instead of letting the usual reporter handle it, so that
    // its code, tag and wording can be checked.
    const ErrorReporter previous =
        set_error_reporter([&reported](ErrorCode code, FourCharCode tag, std::string_view text, Severity) {
            reported.push_back(std::to_string(code.value()) + " " + code_to_text(tag) + " " + to_utf8(text));
        });
    DialogDriver(driver, driver.window("Elaborazione")).press("Continua");
    // Put back before the first ASSERT, which may leave the test early: the collecting reporter
    // refers to a local vector and must not outlive it.
    set_error_reporter(previous);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_THAT(reported[0], HasSubstr("-2282 GEPR"));
    EXPECT_THAT(reported[0], HasSubstr("Nessuna provvigione è stata generata"));
    // The report names the first document refused, invoice 41 of the 10th, which falls within the
    // days closed up to the 15th.
    EXPECT_THAT(reported[0], HasSubstr("documento 41 del 10/03/25"));
    EXPECT_EQ(generated_.failure, msg::commission_date_listed);
    // The outcome counts no commissions, even though invoice 45 of the 20th lies after the closed
    // days: one refusal ends the whole run.
    EXPECT_EQ(generated_.commissions, 0);
    EXPECT_EQ(commissions().size(), 2u);
    EXPECT_EQ(status().commissions_updated, march(20));
}

TEST_F(CommissionRunsProgram, TheDeletionTakesEveryAgentsCommissionsUpToTheLastDefinitiveListAndKeepsTheLater) {
    generate(CommissionRateSource::Documents, march(1), march(31));
    set_last_definitive_list(march(12));
    // A day after the list is refused.
    driver.call([] { EXPECT_EQ(delete_commissions(march(13)).failure, msg::commission_deletion_not_listed); });
    ASSERT_TRUE(driver.alert());
    driver.answer("Correggi");
    EXPECT_EQ(commissions().size(), 6u);

    CommissionDeletionOutcome deleted;
    // The outcome is filled once Continua lets the deletion go on, so the local variable must stay
    // alive until then.
    driver.call([&deleted] { deleted = delete_commissions(march(12)); });
    DialogDriver(driver, driver.window("Elaborazione")).press("Continua");
    // The closed day is included: three commissions of invoice 41 on the 10th and one of the
    // credit note on the 12th, belonging to both A1 and A2.
    EXPECT_EQ(deleted.deleted, 4);
    EXPECT_THAT(commissions(),
                ElementsAre(Made{"A2", "45", "A001", 5_dec, 5_dec}, Made{"A9", "45", "A009", 5_dec, 5_dec}));
}

TEST_F(CommissionRunsProgram, TheSummaryHasALineForEachDocumentOfAnAgentAndTheDetailOneForEachCommission) {
    generate(CommissionRateSource::Documents, march(1), march(31));
    // The summary joins the commissions of one agent on one document: A1's rows on invoice 41 make
    // 251.37 + 98.00 = 349.37 and 12.57 + 4.90 = 17.47.
    const auto summary = list({.detail = CommissionListDetail::Summary, .from = march(1), .to = march(31)}, "sommario");
    // Invoice 41 and the credit note 41 are two documents; A2's line of 0,39 on 9,80 is 3,97 %, cut.
    EXPECT_THAT(summary,
                Contains(ElementsAre("41", "10/03/2025", "C00001", "Ferramenta Alfa Srl", "349,37", "5,00", "17,47")));
    EXPECT_THAT(summary,
                Contains(ElementsAre("41", "12/03/2025", "C00001", "Ferramenta Alfa Srl", "-20,00", "5,00", "-1,00")));
    // A2 has a line of its own for invoice 41, though the document belongs to A1.
    EXPECT_THAT(summary,
                Contains(ElementsAre("41", "10/03/2025", "C00001", "Ferramenta Alfa Srl", "9,80", "3,97", "0,39")));
    // The credit note is taken off the agent's total: 349.37 - 20.00 = 329.37, and 17.47 - 1.00 =
    // 16.47.
    EXPECT_THAT(summary, Contains(ElementsAre("A1", "329,37", "5,00", "16,47")));
    // 9.80 + 100.00 = 109.80 and 0.39 + 5.00 = 5.39. The rate is worked out from these sums, 4.909
    // %, and cut to 4.90.
    EXPECT_THAT(summary, Contains(ElementsAre("A2", "109,80", "4,90", "5,39")));
    // An agent without a record is still listed, with this text where the name would be.
    EXPECT_THAT(summary, Contains(ElementsAre("A9", "Agente non trovato")));
    // The three agents add up to 329.37 + 109.80 + 100.00 = 539.17 and to 16.47 + 5.39 + 5.00 =
    // 26.86, which is 4.98 %. A9 therefore counts in the total.
    EXPECT_THAT(summary, Contains(ElementsAre("539,17", "4,98", "26,86")));

    const auto detail = list({.detail = CommissionListDetail::Detailed,
                              .from = march(1),
                              .to = march(31),
                              .from_agent = Text<4>("A1"),
                              .to_agent = Text<4>("A1")},
                             "dettaglio");
    // The line shows the quantity and the price before discounts, but the value after them: 251.37
    // and not 300.
    EXPECT_THAT(detail, Contains(ElementsAre("41", "10/03/2025", "C00001", "A001", "Articolo A001", "3,00", "100,00",
                                             "251,37", "5,00", "", "12,57")));
    EXPECT_THAT(detail, Contains(ElementsAre("A1", "329,37", "5,00", "16,47")));
    // Looks for a cell that is exactly A2, so that A2's row on A1's invoice must not slip into a
    // list limited to A1.
    EXPECT_THAT(detail, Not(Contains(Contains("A2"))));

    // Nothing chosen: the heading and zero totals.
    const auto none = list({.detail = CommissionListDetail::Summary, .from = march(21)}, "vuota");
    // With no turnover the average rate has nothing to be divided by, and it is shown as zero.
    EXPECT_THAT(none, Contains(ElementsAre("0,00", "0,00", "0,00")));
}

TEST_F(CommissionRunsProgram, ADefinitiveListAddsToTheAgentsOnceAndClosesItsDays) {
    generate(CommissionRateSource::Documents, march(1), march(31));
    // Gives neither start nor end, so the list takes whatever has not been closed yet.
    const CommissionListRequest definitive{.detail = CommissionListDetail::Summary, .definitive = true};
    list(definitive, "no");
    ASSERT_TRUE(driver.alert());
    driver.answer("No");
    // The question comes before the agents are touched: after No, neither the totals nor the
    // closed day have moved.
    EXPECT_TRUE(year_of("A1").turnover.second.is_zero());
    EXPECT_FALSE(status().commissions_printed.is_set());

    list(definitive, "si");
    ASSERT_TRUE(driver.alert());
    driver.answer("Sì");
    // The agents receive the same totals that the summary shows, with the credit note already
    // taken off.
    EXPECT_EQ(year_of("A1").turnover.second, 329.37_dec);
    EXPECT_EQ(year_of("A1").fixed_commissions.second, 16.47_dec);
    EXPECT_EQ(year_of("A2").turnover.second, 109.80_dec);
    EXPECT_EQ(year_of("A2").fixed_commissions.second, 5.39_dec);
    // The list closes up to the last commission listed, the 20th, and not up to the 31st that the
    // generation reached.
    EXPECT_EQ(status().commissions_printed, march(20));

    // "Accetta" again: what the list closed is not listed again, and nothing is added.
    const auto again = list(definitive, "ancora");
    // With nothing left to list there is nothing to confirm, so no question is asked.
    EXPECT_FALSE(driver.alert());
    EXPECT_THAT(again, Contains(ElementsAre("0,00", "0,00", "0,00")));
    EXPECT_EQ(year_of("A1").turnover.second, 329.37_dec);
    EXPECT_EQ(status().commissions_printed, march(20));
}

TEST_F(CommissionRunsProgram, ADefinitiveListStartsTheDayAfterTheLastOneWhateverStartTheWindowHeld) {
    // A later start would close A1's March documents without adding them; an earlier one would add them twice.
    generate(CommissionRateSource::Documents, march(1), march(31));
    // With no earlier list, or one up to the 9th, the whole of A1's March is added, although the
    // window says the 15th. With one up to the 11th the list starts on the 12th, although the
    // window says the 1st, and takes just the credit note of -20.
    for (const auto& [listed, from, turnover] :
         {std::tuple{DayNumber(), march(15), 329.37_dec}, std::tuple{march(9), march(15), 329.37_dec},
          std::tuple{march(11), march(1), -20_dec}}) {
        // The totals build up from one list to the next, so they are cleared before each case;
        // otherwise the second would show twice the first.
        driver.call([] {
            db::Scan<DBAGRecord> scan(AgentKey::by_code);
            while (scan.next())
                ASSERT_OK(db::modify<DBAGRecord>(scan.id(), [](DBAGRecord& agent) { agent.current_year = {}; }));
            ASSERT_OK(scan.status());
        });
        // The list of the case before moved the day to the 20th, so it has to be set back each
        // time.
        set_last_definitive_list(listed);
        list({.detail = CommissionListDetail::Summary, .definitive = true, .from = from}, "definitiva");
        ASSERT_TRUE(driver.alert());
        driver.answer("Sì");
        EXPECT_EQ(year_of("A1").turnover.second, turnover) << listed.value();
        EXPECT_EQ(status().commissions_printed, march(20));
    }
}

TEST_F(CommissionRunsProgram, ADefinitiveListOfAnotherWorkstationWhileTheQuestionIsOpenLeavesTheAgentsAlone) {
    generate(CommissionRateSource::Documents, march(1), march(31));
    list({.detail = CommissionListDetail::Summary, .definitive = true}, "due");
    ASSERT_TRUE(driver.alert());
    // Moves the closed day after the list was prepared and before the answer, so what was listed
    // partly overlaps what the other workstation closed.
    set_last_definitive_list(march(10));
    driver.answer("Sì");
    // The day is looked at again after the answer, and a second alert refuses the list even though
    // the user said yes.
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Un'altra postazione ha stampato una lista definitiva"));
    driver.answer("Correggi");
    EXPECT_TRUE(year_of("A1").turnover.second.is_zero());
    // The other workstation's day stays: the refused list must not carry it on to the 20th.
    EXPECT_EQ(status().commissions_printed, march(10));
}

TEST_F(CommissionRunsProgram, TheMarginsAreByCustomerAndAnArticleThatIsGoneHasNoCost) {
    generate(CommissionRateSource::Documents, march(20), march(20));
    // The margin analysis is asked for through the starting agent, which holds a special code
    // instead of a real agent. The rows of both A2 and A9 are then listed under their customer.
    const auto margins = list({.from = march(1), .from_agent = Text<4>(std::string(margin_analysis_code))}, "margini");
    EXPECT_THAT(margins, Contains(ElementsAre("C00001", "Ferramenta Alfa Srl")));
    // One piece sold at 100 and bought at 60 from the article's active supplier leaves 40.
    EXPECT_THAT(margins, Contains(ElementsAre("20/03/2025", "45", "A2", "A001", "Articolo A001", "1,00", "100,00",
                                              "60,00", "40,00")));
    // A009 has no article record, so its cost is zero and the whole 100 counts as margin. Its
    // description can come only from the document's row, where row_of wrote it.
    EXPECT_THAT(margins, Contains(ElementsAre("20/03/2025", "45", "A9", "A009", "Articolo A009", "1,00", "100,00",
                                              "0,00", "100,00")));
    // The missing cost counts as zero in the total as well: 200 - 60 = 140.
    EXPECT_THAT(margins, Contains(ElementsAre("200,00", "60,00", "140,00")));
}

} // namespace
