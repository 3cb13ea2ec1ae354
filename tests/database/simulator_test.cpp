// A short seeded walk through every archive with posting rules on one set of books, on each engine: the ledger's, the
// fees, assets and cost-centre movements, banks, payees and the chart, the agreements, offers, commissions and the
// other archives of the sales and the cost centres, the warehouse's, the documents' and the orders'. A long one is run
// by hand:
//     MOXAL_SIMULATION_REQUESTS=100000 MOXAL_SIMULATION_SEED=7 build/tests_database --gtest_filter='*Simulator*'
// The moments of the kills follow the clock; MOXAL_SIMULATION_KILL_ONE_IN=0 walks a seed again exactly, without them.
#include "tests/database/document_simulation.h"
#include "tests/database/journal_books.h"
#include "tests/database/ledger_archives_simulation.h"
#include "tests/database/ledger_simulation.h"
#include "tests/database/ledger_tables_simulation.h"
#include "tests/database/order_simulation.h"
#include "tests/database/sales_archives_simulation.h"
#include "tests/database/support/processes.h"
#include "tests/database/warehouse_simulation.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

#include <cstdlib>
#include <iostream>

namespace {

/// What the walk left in each archive that it writes, for the report of a long walk.
std::string records_per_archive() {
    std::string text;
    for (const char* code : {"DBPN", "DBPA", "DBFD", "DBCF", "DBEF", "DBPM", "DBCE", "DBMC", "DBMG", "DBLI", "DBLP",
                             "DBMV", "DBRM", "DBLO", "DBML", "DBDF", "DBOR", "DBRO", "DBAQ", "DBRA", "DBAC", "DBMI",
                             "DBIN", "DBOF", "TBVA", "DBPR", "DBDR", "DBCA", "TBAI", "DBBA", "DBBZ", "DBPE", "DBSK"})
        text +=
            std::string(text.empty() ? "" : ", ") + code + " " + std::to_string(must(db::count(code_from_text(code))));
    return text;
}

class Simulator : public testing::TestWithParam<EngineKind> {
protected:
    const FixedClock clock{{2025, 12, 31}, 9};
    TestDatabase database{journal_books::books_template(), GetParam()};
};

INSTANTIATE_TEST_SUITE_P(On, Simulator, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

TEST_P(Simulator, TheBooksAgreeWithTheirModelAfterEveryRequestAndEveryKilledWriter) {
    const int requests = simulator::from_environment("MOXAL_SIMULATION_REQUESTS", 250);
    simulator::Options options{
        .seed = static_cast<std::uint32_t>(simulator::from_environment("MOXAL_SIMULATION_SEED", 20261229)),
        .requests = requests,
        .kill_one_in = simulator::from_environment("MOXAL_SIMULATION_KILL_ONE_IN", 15),
        // A long walk compares now and then, and always at the end.
        .compare_every = requests > 1000 ? 1000 : 1};
    simulator::Simulation walk(database, options);
    for (auto& subject : simulator::ledger_subjects())
        walk.add(std::move(subject));
    for (auto& subject : simulator::ledger_archive_subjects())
        walk.add(std::move(subject));
    for (auto& subject : simulator::ledger_table_subjects())
        walk.add(std::move(subject));
    for (auto& subject : simulator::sales_archive_subjects())
        walk.add(std::move(subject));
    // The documents' movements and lots join the model of the stock movements, whose customer order they fulfil.
    const auto stock = simulator::new_warehouse_model();
    const auto documents = simulator::new_document_model();
    for (auto& subject : simulator::warehouse_subjects({}, stock))
        walk.add(std::move(subject));
    walk.add(simulator::documents_subject({.articles = {"SIMORD1", "SIMORD2", "NESSUNO"},
                                           .customers = {"C00001", "C00002", "C00003"},
                                           .fulfils_orders = true,
                                           .stock = stock,
                                           .documents = documents}));
    // The orders' movements and documents join those models, whose movements and documents fulfil their orders.
    for (auto& subject : simulator::order_subjects(stock, documents))
        walk.add(std::move(subject));
    const std::optional<std::string> fault = walk.run();
    EXPECT_EQ(fault, std::nullopt) << *fault;
    const simulator::Figures& figures = walk.figures();
    if (requests > 1000)
        std::cout << figures.requests << " requests: " << figures.accepted << " accepted, " << figures.refused
                  << " refused, " << figures.kills << " writers killed, " << figures.killed_before_answer
                  << " before they answered (" << figures.stored_when_killed << " of those requests stored), "
                  << figures.comparisons << " comparisons\n"
                  << "records at the end: " << records_per_archive() << "\n";
    EXPECT_GT(figures.accepted, figures.requests / 2);
    EXPECT_GT(figures.refused, 0);
    EXPECT_TRUE(figures.kills > 0 || options.kill_one_in == 0);
}

} // namespace
