// The orders' own walk, on books whose movements and documents are all theirs: customer and supplier orders, their
// movements, delivery notes and invoices, and now and then a stock take-over that folds every movement away, which
// the common walk of every archive cannot have. After the walk the order check itself finds nothing to correct.
// A long walk by hand:
//     MOXAL_SIMULATION_REQUESTS=20000 build/tests_database --gtest_filter='*OrderWalk*'
#include "app/orders/order_check/order_check.h"
#include "tests/database/order_simulation.h"
#include "tests/database/support/customer_order_books.h"
#include "tests/support/testing.h"

#include <memory>
#include <optional>

namespace {

using namespace simulator;

Options walk_options() {
    const int requests = from_environment("MOXAL_SIMULATION_REQUESTS", 200);
    return {.seed = static_cast<std::uint32_t>(from_environment("MOXAL_SIMULATION_SEED", 20261230)),
            .requests = requests,
            .kill_one_in = from_environment("MOXAL_SIMULATION_KILL_ONE_IN", 15),
            .compare_every = requests > 1000 ? 500 : 1};
}

/// The order check itself, on the books that the walk leaves: no row to correct, no movement to point elsewhere and
/// no article whose quantity differs. The movements whose article no row of the order they name holds, which the walk
/// makes on purpose and which deliver no row, are what it lists as movements of no row ("MV C", "MV F").
void expect_the_order_check_finds_nothing() {
    std::vector<std::string> lines;
    int stray_movements = 0;
    OrderCheckFigures figures;
    const OrderCheckHooks hooks{.line = [&](const OrderCheckLine& line) {
        const std::string code(line.code.view());
        if (code == "MV C" || code == "MV F")
            ++stray_movements;
        else
            lines.push_back(code + " " + std::to_string(line.order) + "/" + std::to_string(line.order_row) + " " +
                            std::string(line.article.trimmed()));
        return true;
    }};
    EXPECT_OK(check_orders(false, hooks, figures));
    EXPECT_TRUE(lines.empty()) << lines.size() << " lines, the first " << lines.front();
    EXPECT_EQ(figures.order_lines, static_cast<int>(lines.size()) + stray_movements);
    EXPECT_EQ(figures.article_lines, 0);
    EXPECT_GT(figures.records_read, 0);
}

void expect_a_real_walk(const Simulation& walk, const Options& options) {
    const Figures& figures = walk.figures();
    EXPECT_GT(figures.accepted, figures.requests / 2);
    EXPECT_GT(figures.refused, 0);
    EXPECT_TRUE(figures.kills > 0 || options.kill_one_in == 0);
}

class OrderWalk : public testing::TestWithParam<EngineKind> {
protected:
    TestDatabase database{customer_order_books::books(), GetParam(), customer_order_books::definition()};
};

INSTANTIATE_TEST_SUITE_P(On, OrderWalk, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

TEST_P(OrderWalk, TheSupplierOrdersAgreeWithTheLoadsAfterEveryRequestAndEveryKilledWriter) {
    const Options options = walk_options();
    Simulation walk(database, options);
    walk.add(supplier_orders_subject(new_orders_model(), false));
    const std::optional<std::string> fault = walk.run();
    EXPECT_EQ(fault, std::nullopt) << *fault;
    expect_a_real_walk(walk, options);
    expect_the_order_check_finds_nothing();
}

/// Both kinds of order, their movements, the delivery notes and their invoices, and the take-overs, in one walk.
/// The two kinds reach the same numbers, and each keeps only its own deliveries.
TEST_P(OrderWalk, CustomerAndSupplierOrdersAgreeWithTheirMovementsAndDocumentsThroughTakeOvers) {
    Options options = walk_options();
    options.requests = from_environment("MOXAL_SIMULATION_REQUESTS", 300);
    const auto model = new_orders_model();
    Simulation walk(database, options);
    walk.add(supplier_orders_subject(model, true));
    walk.add(customer_orders_subject(model, true));
    const std::optional<std::string> fault = walk.run();
    EXPECT_EQ(fault, std::nullopt) << *fault;
    expect_a_real_walk(walk, options);
    EXPECT_GE(std::min(last_order_number(*model, true), last_order_number(*model, false)), 12)
        << "the two kinds never reached a number that they share";
    expect_the_order_check_finds_nothing();
}

} // namespace
