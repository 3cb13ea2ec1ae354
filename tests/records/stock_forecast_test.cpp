// The future stock of one article: the lines of its open order rows with the stock before and after each, the starting
// stock moved by the rows due before the first day, the summary's one line a day, and the order of the rows.
#include "records/rules/stock_forecast.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using enum MovementClass;
using enum ForecastSide;

DayNumber march(int day) { return DTDayFromYMD(2026, 3, day); }
// Whole pieces, with no decimals, so described can turn them into integers without losing
// anything.
Quantity pieces(int count) { return Quantity::from_units(count, 0); }

// The open quantity is given without a sign; the movement class decides whether it is added or
// taken away.
ForecastRow row(int day, ForecastSide side, std::int32_t order, MovementClass movement, int open) {
    return {.delivery = march(day), .side = side, .order = order, .movement = movement, .open = pieces(open)};
}

/// Each line as "before quantity after", with "*" for a negative end and "+" for several orders.
std::vector<std::string> described(const ArticleForecast& forecast) {
    // The star comes before the plus, so a day of several orders that ends at -2 reads "-2*+".
    std::vector<std::string> lines;
    for (const ForecastLine& line : forecast.lines)
        lines.push_back(std::to_string(DNToInteger(line.before)) + " " + std::to_string(DNToInteger(line.quantity)) +
                        " " + std::to_string(DNToInteger(line.after)) + (line.negative() ? "*" : "") +
                        (line.several_orders ? "+" : ""));
    return lines;
}

// Both limits are inclusive: from and to on 10 March still show the row of that day. From 12 March
// on, the customer's row has already been taken from the stock, 8 - 10 = -2, and the supplier's
// line starts there.
TEST(StockForecast, LinesMoveTheStockFromTheFirstDayOn) {
    // Stock 8, a customer's row of 10 due on 10 March and a supplier's of 20 due on 15 March.
    const std::vector<ForecastRow> rows{row(10, Customer, 1, Unload, 10), row(15, Supplier, 1, Load, 20)};
    struct Case {
        const char* name;
        ForecastDays days;
        bool printed;
        int start;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"every day", {}, true, 8, {"8 -10 -2*", "-2 20 18"}},
        {"from 12 March the customer's row is in the start", {.from = march(12)}, true, -2, {"-2 20 18"}},
        {"up to 12 March the supplier's row is left out", {.to = march(12)}, true, 8, {"8 -10 -2*"}},
        {"from 16 March nothing prints", {.from = march(16)}, false, 0, {}},
        {"from and to on the customer's day", {.from = march(10), .to = march(10)}, true, 8, {"8 -10 -2*"}},
    };
    for (const Case& c : cases) {
        const ArticleForecast forecast = forecast_article(euro_rules(), pieces(8), rows, c.days, false);
        EXPECT_EQ(forecast.printed, c.printed) << c.name;
        // When nothing prints, the start is left unchecked and only the empty list of lines
        // counts.
        if (c.printed) {
            EXPECT_EQ(DNToInteger(forecast.start), c.start) << c.name;
        }
        EXPECT_EQ(described(forecast), c.lines) << c.name;
    }
}

// With a stock of 10 and a row of 5 before the first day, an unload starts at 5 and a load at 15,
// while both transfers leave 10.
TEST(StockForecast, RowsBeforeTheFirstDayMoveTheStartOnlyWhenTheyLoadOrUnload) {
    const ForecastDays days{.from = march(20)};
    struct Case {
        MovementClass movement;
        int start;
    };
    const Case cases[] = {{Unload, 5}, {Load, 15}, {DepositTransfer, 10}, {WarehouseTransfer, 10}};
    for (const Case& c : cases) {
        // The row of 25 March keeps a line inside the period, since an article without one is not
        // printed.
        const std::vector<ForecastRow> rows{row(1, Customer, 1, c.movement, 5), row(25, Supplier, 2, Load, 1)};
        const ArticleForecast forecast = forecast_article(euro_rules(), pieces(10), rows, days, false);
        EXPECT_EQ(DNToInteger(forecast.start), c.start) << static_cast<int>(c.movement);
    }
    // On a line a transfer brings goods in.
    const std::vector<ForecastRow> transfer{row(25, Customer, 1, DepositTransfer, 5)};
    EXPECT_EQ(described(forecast_article(euro_rules(), pieces(10), transfer, days, false)),
              std::vector<std::string>{"10 5 15"});
}

// The rows of a day are added up before the line is made: 3 and 4 unloaded give -7, and 12
// unloaded with 5 loaded give -7 as well. The mark for several orders must outlast a repeat, so
// orders 1, 2, 2 still get it, while two rows of order 1 do not. The star looks at the end of the
// day, 10 - 12 = -2.
TEST(StockForecast, TheSummaryPrintsOneLineADayAndMarksTheDaysOfSeveralOrders) {
    struct Case {
        const char* name;
        std::vector<ForecastRow> rows;
        std::vector<std::string> lines;
    };
    // Order numbers are told apart only together with their side, because customers and suppliers
    // may use the same number.
    const Case cases[] = {
        {"two orders due the same day",
         {row(10, Customer, 1, Unload, 3), row(10, Customer, 2, Unload, 4), row(12, Supplier, 5, Load, 2)},
         {"10 -7 3+", "3 2 5"}},
        {"two rows of one order", {row(10, Customer, 1, Unload, 3), row(10, Customer, 1, Unload, 4)}, {"10 -7 3"}},
        // The customer's order 7 and the supplier's order 7 are two orders.
        {"a customer's and a supplier's order of one number",
         {row(10, Customer, 7, Unload, 12), row(10, Supplier, 7, Load, 5)},
         {"10 -7 3+"}},
        {"orders that differ and then repeat",
         {row(10, Customer, 1, Unload, 1), row(10, Customer, 2, Unload, 1), row(10, Customer, 2, Unload, 1)},
         {"10 -3 7+"}},
        {"a day whose total goes below zero",
         {row(10, Customer, 1, Unload, 6), row(10, Customer, 2, Unload, 6)},
         {"10 -12 -2*+"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(described(forecast_article(euro_rules(), pieces(10), c.rows, {}, true)), c.lines) << c.name;
}

// The side matters only when the movement is None: a customer's order then unloads and a
// supplier's loads. A causal that names a movement wins on either side, which the loops check in
// its eight combinations.
TEST(StockForecast, AnOrderWithoutCausalMovesTheStockByItsKind) {
    EXPECT_EQ(forecast_movement(None, Customer), Unload);
    EXPECT_EQ(forecast_movement(None, Supplier), Load);
    for (const MovementClass causal : {Load, Unload, DepositTransfer, WarehouseTransfer})
        for (const ForecastSide side : {Customer, Supplier})
            EXPECT_EQ(forecast_movement(causal, side), causal);
}

// BULL comes before VITE, with its days 11 and 12 giving orders 6 and 2. VITE then has day 9,
// order 4, and on day 10 the customers' orders 3 and 5 before the supplier's order 1, although
// that one was collected first.
TEST(StockForecast, EntriesGoByArticleThenDayThenCustomersFirst) {
    const auto entry = [](const char* article, int day, ForecastSide side, std::int32_t order) {
        return ForecastEntry{.article = Text<16>(article), .delivery = march(day), .side = side, .order = order};
    };
    // Collected as the print collects them: the suppliers' orders first.
    std::vector<ForecastEntry> entries{entry("VITE", 10, Supplier, 1), entry("BULL", 12, Supplier, 2),
                                       entry("VITE", 10, Customer, 3), entry("VITE", 9, Customer, 4),
                                       entry("VITE", 10, Customer, 5), entry("BULL", 11, Customer, 6)};
    // A stable sort keeps entries that compare equal in the order in which they were collected; 3
    // and 5 share article, day and side.
    std::ranges::stable_sort(entries, forecast_entry_before);
    std::vector<std::int32_t> orders;
    for (const ForecastEntry& e : entries)
        orders.push_back(e.order);
    EXPECT_EQ(orders, (std::vector<std::int32_t>{6, 2, 4, 3, 5, 1}));
}

} // namespace
