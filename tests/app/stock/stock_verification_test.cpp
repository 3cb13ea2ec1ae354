// The stock of long seeded walks of stock movements, held against a rebuild of every block from the stored rows and
// against a computation of its own in Python. The short walk runs in ./check; a long one is run by hand:
//     MOXAL_SIMULATION_REQUESTS=20000 MOXAL_SIMULATION_SEED=7 build/tests_app_stock
// MOXAL_SIMULATION_KILL_ONE_IN=0 walks a seed again exactly.
// The walk with two writers at once is slow, and runs with ./check --all.
#include "app/archives/stock_progressives.h"
#include "database/database.h"
#include "database/posting/warehouse/movements.h"
#include "database/qrm.h"
#include "records/core/syst.h"
#include "tests/app/stock/stock_figures.h"
#include "tests/app/support/damaged_records.h"
#include "tests/database/journal_books.h"
#include "tests/database/support/processes.h"
#include "tests/database/warehouse_simulation.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

#include <chrono>
#include <cstdlib>
#include <iostream>

namespace {

/// The block as the stock reports rebuild it, from the take-over's through every row of the article and year.
ProgressiveBlock rebuilt_by_scan(const CompanyRules& rules, const DBMGRecord& article, const Text<2>& warehouse,
                                 int year) {
    // A copy, so the article keeps its stored block and the rows are added on top of the take-over
    // figures.
    ProgressiveBlock block = article.stock[year].taken_over;
    // For an article of another type no rows are read: its block is expected to equal what was
    // taken over.
    if (article.type.get() != ArticleType::Standard)
        return block;
    // The days run from zero to the last possible one, so the dates leave nothing out and only
    // article, year and warehouse choose the rows.
    const ArticleMovements movements{.article = article.code,
                                     .year = year == 0 ? FiscalYear::Current : FiscalYear::Previous,
                                     .first_day = DayNumber(0),
                                     .last_day = last_day_number,
                                     .warehouse = warehouse};
    must(_agg_mg(rules, movements, block));
    return block;
}

/// What the Python computation finds different, none when it agrees. MOXAL_STOCK_FIGURES names a file that keeps the
/// figures after the test.
std::optional<std::string> independent_differences() {
    // Without the variable the figures go to the sandbox.
    const char* kept = std::getenv("MOXAL_STOCK_FIGURES");
    const std::filesystem::path figures = kept ? std::filesystem::path(kept) : sandbox_path("stock_figures.txt");
    write_stock_figures(figures);
    const ProgramResult result = run_python("tests/app/stock/stock_figures.py", {figures.string()});
    if (result.exit_code == 0)
        return std::nullopt;
    // Both streams are returned, so a script that breaks down counts as a difference too and its
    // error text reaches the test's message.
    return result.output + result.errors;
}

// Compares under one transaction, so that the stored blocks and the rows they are rebuilt from
// belong to the same state. An empty list means that they agree.
std::vector<std::string> blocks_against_rebuild() {
    std::vector<std::string> differences;
    const db::Transaction reading;
    must(reading.status());
    simulator::compare_stock_blocks(rebuilt_by_scan, differences);
    return differences;
}

// Uses another file name than independent_differences, so that taking a dump for comparison does
// not overwrite the figures last given to Python.
std::string stock_figures_now() {
    const std::filesystem::path figures = sandbox_path("stock_figures_now.txt");
    write_stock_figures(figures);
    return read_file(figures);
}

/// Every write of a record that holds the word fails in the engine, whichever record it is and whenever it comes.
void make_writes_fail(TestDatabase& database, std::string_view word) {
    // The word is put into the SQL between single quotes as it stands, so it must not hold a
    // quote. The triggers stay for the rest of the test: a later store goes through only if its
    // records do not hold the word.
    const std::string text(word);
    if (database.server) {
        // One trigger covers both kinds of write here. It looks for the bytes of the word in the
        // record's data and raises the engine's own error for a full disk.
        database.server->run_sql("CREATE FUNCTION spoil() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                 "IF position('" +
                                 text +
                                 "'::bytea IN NEW.data) > 0 THEN RAISE disk_full; END IF; "
                                 "RETURN NEW; END $$; CREATE TRIGGER spoil BEFORE INSERT OR UPDATE ON records "
                                 "FOR EACH ROW EXECUTE FUNCTION spoil()");
        return;
    }
    // The session is closed while the file is changed from outside, and opened again once both
    // triggers are there.
    QRMLogout();
    // A trigger in SQLite takes a single event, so inserts and updates need one each. The cast
    // makes the word a blob, since instr compares bytes only when both its arguments are blobs.
    for (const char* write : {"INSERT", "UPDATE"})
        run_sql_on_file(database.location.address, std::string("CREATE TRIGGER spoil_") + write + " BEFORE " + write +
                                                       " ON records WHEN instr(NEW.data, CAST('" + text +
                                                       "' AS BLOB)) > 0 BEGIN SELECT RAISE(ABORT, 'spoilt'); END");
    database.log_in();
}

// Reads the company's counter rather than the highest movement stored, so a number used up by a
// failed store would show even though no movement has it.
std::int32_t last_movement_number() {
    SystemStatus status;
    must(db::read(status, db::current_company()));
    return status.last_stock_movement.get();
}

// Runs each test on the engine given as parameter. The members are built in the order written, so
// the date is already fixed when the database is made, and stays fixed until the database is gone.
class StockVerification : public testing::TestWithParam<EngineKind> {
protected:
    const FixedClock clock{{2025, 12, 31}, 9};
    TestDatabase database{journal_books::books_template(), GetParam()};
};

// Each test runs once per engine, with the engine's name at the end of the test's name.
INSTANTIATE_TEST_SUITE_P(On, StockVerification, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

// Walks random requests while some writers are killed, and lets the simulation compare as it goes.
// The Python computation has the last word on the books that remain.
TEST_P(StockVerification, EveryBlockIsWhatItsMovementsGiveThroughASeededWalkWithKilledWriters) {
    const int requests = simulator::from_environment("MOXAL_SIMULATION_REQUESTS", 200);
    // With the default 200 requests the blocks are compared every 20, about ten times; with 20000
    // they are compared every 1000, about twenty times. The short walk gets an empty audit, so
    // Python runs only once, at the end.
    const simulator::Options options{
        .seed = static_cast<std::uint32_t>(simulator::from_environment("MOXAL_SIMULATION_SEED", 20260114)),
        .requests = requests,
        .kill_one_in = simulator::from_environment("MOXAL_SIMULATION_KILL_ONE_IN", 15),
        .compare_every = requests > 1000 ? 1000 : 20,
        // A long walk has the Python computation check it now and then too.
        .audit = requests > 1000 ? independent_differences : std::function<std::optional<std::string>()>{}};
    simulator::Simulation walk(database, options);
    // The subjects are moved out of the list the call returns, which lives until the loop ends.
    // They are given the rebuild by scan to check the blocks with.
    for (auto& subject : simulator::warehouse_subjects(rebuilt_by_scan))
        walk.add(std::move(subject));
    const auto start = std::chrono::steady_clock::now();
    const std::optional<std::string> fault = walk.run();
    // The text after the check is evaluated only when the check fails, so an empty optional is
    // never dereferenced.
    ASSERT_EQ(fault, std::nullopt) << *fault;
    const std::optional<std::string> independent = independent_differences();
    EXPECT_EQ(independent, std::nullopt) << *independent;
    const simulator::Figures& figures = walk.figures();
    if (requests > 1000)
        std::cout << figures.requests << " requests in "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s: " << figures.accepted << " accepted, " << figures.refused << " refused, " << figures.kills
                  << " writers killed, " << figures.comparisons << " comparisons, "
                  << must(db::count(DBMVRecord::archive_code)) << " movements at the end\n";
    // Guards against a walk that proves little: of 200 requests at least 101 must be accepted, and
    // at least one refused.
    EXPECT_GT(figures.accepted, figures.requests / 2);
    EXPECT_GT(figures.refused, 0);
}

// Fills the books with a short walk without kills, then makes each store fail once and repeats it
// without the failure. The failed one must change neither the figures nor the counter, and the
// repeated one must succeed.
TEST_P(StockVerification, AStoreThatFailsHalfWayLeavesTheBooksAsTheyWere) {
    simulator::Simulation walk(database, {.seed = 3, .requests = 150, .kill_one_in = 0, .compare_every = 150});
    for (auto& subject : simulator::warehouse_subjects())
        walk.add(std::move(subject));
    ASSERT_EQ(walk.run(), std::nullopt);
    std::vector<std::string> articles;
    for (const DBMGRecord& article : db::Scan<DBMGRecord>(ArticleKey::by_code))
        if (article.type.get() == ArticleType::Standard)
            articles.emplace_back(article.code.trimmed());
    std::vector<RecordId> movements;
    for (const DBMVRecord& movement : db::Scan<DBMVRecord>(StockMovementKey::by_number))
        movements.push_back(movement.head.number.get());
    // The attempts below draw from both lists, so neither may be empty.
    ASSERT_FALSE(articles.empty());
    ASSERT_FALSE(movements.empty());

    // The last row of each store is the one that fails, after the others and whatever the rules wrote before it.
    make_writes_fail(database, "GUASTO");
    // A fixed seed, so the same attempts come in each run.
    simulator::Random random(11);
    // Each causal is paired with the movement type sent along with it, and together they cover
    // loads, an unload and a transfer between warehouses.
    const std::vector<std::pair<std::string, MovementType>> causals{{"SK02", MovementType::Load},
                                                                    {"SK06", MovementType::Unload},
                                                                    {"SK12", MovementType::WarehouseTransfer},
                                                                    {"SK13", MovementType::Load}};
    for (int attempt = 0; attempt < 12; ++attempt) {
        // Even attempts insert and odd ones change a stored movement, six of each.
        const bool is_change = attempt % 2 == 1;
        db::Request<DBMVRecord> sent;
        if (is_change) {
            ASSERT_OK(sent.load(random.among(movements)));
            // As the window sends it: the rows change, so their lots go.
            sent.options = db::movement_lots({});
        } else {
            const auto& [causal, type] = random.among(causals);
            sent.record.causal = Text<4>(causal);
            sent.record.type = type;
            // The day stops at 28, so that the date exists in every month, February included.
            sent.record.date = DTDayFromYMD(2025, 1 + random.below(12), 1 + random.below(28));
            sent.record.exit_warehouse = "01";
            sent.record.entry_warehouse = "02";
        }
        // A change starts with the rows it loaded; they are dropped so that the new rows replace
        // them all.
        sent.rows.clear();
        // There is always at least one row, which the call to back below needs.
        for (int i = 0, count = 1 + random.below(3); i < count; ++i) {
            DBRMRow row{};
            row.article = Text<16>(random.among(articles));
            row.quantity = row.fiscal_quantity = Quantity::from_units(1 + random.below(40), 0);
            row.fiscal_unit_value.second = Amount::from_units(100 + random.below(900), 2);
            sent.rows.push_back(row);
        }
        sent.rows.back().reference = "GUASTO";
        // Both are taken just before the store, after any earlier attempt has been completed, so a
        // difference can come only from the store that fails.
        const std::string before = stock_figures_now();
        const std::int32_t number = last_movement_number();
        const ErrorCode answer = is_change ? sent.update() : sent.insert();
        // A full disk on the server; a trigger's abort reads to SQLite as damage.
        EXPECT_TRUE(answer == ER_STORAGE_FAILED || answer == ER_DATA_DAMAGED) << attempt << ": " << answer.value();
        EXPECT_EQ(stock_figures_now(), before) << attempt;
        // Checked apart from the figures, because the dump does not contain the counter.
        EXPECT_EQ(last_movement_number(), number) << attempt;
        // And the same store without the failing write finds the books as they were.
        sent.rows.back().reference = "";
        // The very same request is sent again with only the reference emptied. The triggers are
        // still in place, but no longer find the word.
        const ErrorCode stored = is_change ? sent.update() : sent.insert();
        ASSERT_OK(stored);
        // A new movement joins the list, so later attempts may change it as well.
        if (!is_change)
            movements.push_back(stored.value());
    }
    // The comparisons above only show that failures change nothing; this shows that the stores
    // that went through left correct blocks.
    EXPECT_EQ(blocks_against_rebuild(), std::vector<std::string>{});
    const std::optional<std::string> independent = independent_differences();
    EXPECT_EQ(independent, std::nullopt) << *independent;
}

// Two processes send their own random movements to the same few articles at the same time. The
// blocks are checked once both are done, since neither writer can foresee the totals they make
// together.
TEST_P(StockVerification, TwoWritersAtOnceLeaveEveryBlockAsItsMovementsGive) {
    simulator::prepare_stock_books();
    for (const std::string_view code : {"A1", "A2", "A3", "A4"}) {
        db::Request<DBMGRecord> article;
        article.record.code = Text<16>(code);
        article.record.description = "Articolo";
        article.record.type = ArticleType::Standard;
        ASSERT_OK(article.insert());
    }
    db::Request<DBMGRecord> kit;
    // The kit holds one A1, an article that also moves by itself, and it is stored after A1
    // because its row names it.
    kit.record.code = "KIT";
    kit.record.description = "Kit";
    kit.record.type = ArticleType::Kit;
    kit.rows.resize(1);
    kit.rows[0].article = "A1";
    kit.rows[0].quantity = 1_dec;
    ASSERT_OK(kit.insert());

    const int requests = simulator::from_environment("MOXAL_SIMULATION_REQUESTS", 300);
    const auto seed = static_cast<std::uint32_t>(simulator::from_environment("MOXAL_SIMULATION_SEED", 20260114));
    const auto walker = [&](const std::string& mark, std::uint32_t own_seed) {
        // The mark and the seed are copied because they are the walker's own parameters and end
        // when it returns, before the child is started. What is taken by reference belongs to the
        // test, which outlives the children.
        return [&, mark, own_seed](Child& self) {
            database.log_in();
            const std::unique_ptr<simulator::Subject> movements = simulator::stock_movements_subject(mark);
            movements->prepare();
            simulator::Random random(own_seed);
            int accepted = 0;
            for (int n = 0; n < requests; ++n) {
                const simulator::Step step = movements->next(random);
                const ErrorCode answer = step.send();
                // A refusal is no failure in itself: the step judges whether the answer is one it
                // expected and gives a reason if not. The exception then ends this writer before
                // it reports.
                if (const std::optional<std::string> why = step.take(answer))
                    throw std::runtime_error(mark + " " + std::to_string(n) + " (" + step.what + "): " + *why);
                accepted += answer.succeeded() ? 1 : 0;
            }
            self.report(accepted);
        };
    };
    // The parent leaves the database before the children start, and each child logs in for itself,
    // so no session is shared between processes.
    QRMLogout();
    const auto start = std::chrono::steady_clock::now();
    // Different marks and neighbouring seeds, so that the two writers do not send the same walk.
    Child writers[] = {Child(walker("A", seed)), Child(walker("B", seed + 1))};
    int accepted = 0;
    for (Child& writer : writers) {
        // A writer reports only once, after its last request, so no report means that it stopped
        // on the way.
        const std::optional<std::int32_t> count = writer.next_report();
        ASSERT_TRUE(count) << "a writer failed";
        accepted += *count;
        ASSERT_TRUE(writer.succeeded());
    }
    database.log_in();
    // The requests are counted per writer, so with 300 each this asks for more than 300 accepted
    // out of 600.
    EXPECT_GT(accepted, requests);
    EXPECT_EQ(blocks_against_rebuild(), std::vector<std::string>{});
    const std::optional<std::string> independent = independent_differences();
    EXPECT_EQ(independent, std::nullopt) << *independent;
    if (requests > 1000)
        std::cout << 2 * requests << " requests by two writers in "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s, "
                  << must(db::count(DBMVRecord::archive_code)) << " movements at the end\n";
}

} // namespace
