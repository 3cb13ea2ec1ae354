/*
 * Checks how a delivery day is proposed for a customer's order row. Stock less customers' orders
 * gives the free quantity; if that falls short, supplier rows are added by day until the sum
 * covers the row, and the day of the last one added is the answer. The supplier rows come from a
 * callback, and the steps are written to a text trace that the tests read line by line. Further
 * tests check which stored order rows count as supplies and how the trace is named.
 */
#include "records/rules/order_delivery.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

DayNumber march(int day) { return DTDayFromYMD(2026, 3, day); }

// Whole units held with two decimals: qty(12) is 1200 hundredths, which the trace writes as 12,00.
Quantity qty(std::int64_t units) { return Quantity::from_units(units * 100, 2); }

SupplierDelivery delivery(DayNumber due, std::int32_t order, std::int16_t row, std::int64_t units) {
    return {.due = due, .order = order, .row = row, .to_receive = qty(units)};
}

// Splits the trace at CR LF and drops the line ends. The last line needs its CR LF too, or the
// test fails.
std::vector<std::string> lines_of(const std::string& trace) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < trace.size()) {
        const std::size_t end = trace.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF: " << trace.substr(start);
        // EXPECT_NE does not stop the function. Without this break, npos + 2 would wrap round to 1
        // and the loop would start again near the beginning of the text.
        if (end == std::string::npos)
            break;
        lines.push_back(trace.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Free stock is 12 - 2 = 10, exactly the quantity wanted, so equality already counts as covered.
// The callback notes in `asked` whether it was called; the one row it offers, due on the 10th,
// must not affect the day.
TEST(OrderDelivery, FreeStockThatCoversTheRowProposesTodayWithoutAskingTheSuppliers) {
    bool asked = false;
    const DeliveryProposal proposal = propose_delivery_day(
        euro_rules(), march(14), {.stock = qty(12), .on_customer_orders = qty(2), .quantity = qty(10)}, [&] {
            asked = true;
            return std::vector{delivery(march(10), 1, 1, 5)};
        });
    EXPECT_EQ(proposal.day, march(14));
    EXPECT_FALSE(asked);
    EXPECT_EQ(lines_of(proposal.trace),
              (std::vector<std::string>{"qta disponibile 12,00", "qta ordinata da clienti 2,00",
                                        "qta riga ordine in esame 10,00", "-------", "qta_rimanente 10,00"}));
}

TEST(OrderDelivery, SupplierRowsAreAddedInOrderOfTheirDaysUntilTheyCoverTheRow) {
    // Free stock 2 and ten wanted: the row of the 10th brings it to 7, that of the 20th to 12. The row of the 25th
    // is never reached; the rows come as the key of the article gives them, not by day.
    const DeliveryProposal proposal = propose_delivery_day(
        euro_rules(), march(1), {.stock = qty(2), .on_customer_orders = {}, .quantity = qty(10)}, [] {
            return std::vector{delivery(march(25), 3, 1, 5), delivery(march(20), 9, 2, 5),
                               delivery(march(10), 12, 4, 5)};
        });
    EXPECT_EQ(proposal.day, march(20));
    // Four lines give the figures and the dashes, the fifth the free stock, and then there is one
    // line for each supplier row added: 5 + 2 = 7. The row of the 25th leaves no line. The dates
    // are written as day, month and two-digit year, so 100326 is 10 March 2026.
    const std::vector<std::string> lines = lines_of(proposal.trace);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], "qta_rimanente 2,00");
    EXPECT_EQ(lines[5], "nr int. 12 riga 4 qta 5,00 data prev. cons. 100326 rimanente 7,00");
    EXPECT_EQ(lines[6], "nr int. 9 riga 2 qta 5,00 data prev. cons. 200326 rimanente 12,00");
}

TEST(OrderDelivery, TheDayIsTheFirstThatCoversOrNoneWhenNothingDoes) {
    struct Case {
        const char* name;
        std::int64_t stock, on_customer_orders, quantity;
        std::vector<SupplierDelivery> deliveries;
        DayNumber day;
    };
    // An empty DayNumber stands for no proposal. With 2 in stock and 3 and 4 on order the sum is
    // 9, one short of 10. With 5 committed against a stock of 2 the count starts at -3: the first
    // arrival brings it to 3, still below 4, and the second to 4, on the 20th.
    const Case cases[] = {
        {"stock exactly enough", 10, 0, 10, {}, march(14)},
        {"the customers' orders take the stock", 10, 9, 10, {}, DayNumber()},
        {"no supplier rows", 2, 0, 10, {}, DayNumber()},
        {"not enough on order", 2, 0, 10, {delivery(march(10), 1, 1, 3), delivery(march(20), 1, 2, 4)}, DayNumber()},
        {"committed beyond the stock: the arrivals make up for it first",
         2,
         5,
         4,
         {delivery(march(10), 1, 1, 6), delivery(march(20), 1, 2, 1)},
         march(20)},
        // On the same day the supplier order of the lower internal number comes first.
        {"same day: by supplier order",
         0,
         0,
         5,
         {delivery(march(10), 8, 1, 5), delivery(march(10), 3, 1, 5)},
         march(10)},
    };
    for (const Case& each : cases) {
        const DeliveryProposal proposal = propose_delivery_day(euro_rules(), march(14),
                                                               {.stock = qty(each.stock),
                                                                .on_customer_orders = qty(each.on_customer_orders),
                                                                .quantity = qty(each.quantity)},
                                                               [&] { return each.deliveries; });
        EXPECT_EQ(proposal.day, each.day) << each.name;
    }

    // Both orders of the same day would propose the 10th, so the sequence is checked here on the
    // sort itself. The order number decides before the row number: order 3 row 7 goes ahead of
    // order 8 row 1.
    std::vector<SupplierDelivery> same_day{delivery(march(10), 8, 1, 5), delivery(march(10), 3, 7, 5),
                                           delivery(march(9), 20, 1, 1)};
    sort_supplier_deliveries(same_day);
    EXPECT_EQ(same_day,
              (std::vector{delivery(march(9), 20, 1, 1), delivery(march(10), 3, 7, 5), delivery(march(10), 8, 1, 5)}));
}

TEST(OrderDelivery, OnlyCountedRowsNotYetReceivedBringGoods) {
    struct Case {
        const char* name;
        std::int64_t ordered, received, not_deliverable;
        OrderRowFlags flags;
        // What the row still brings; nullopt means that it must not be offered as a supply at all.
        std::optional<std::int64_t> left;
    };
    const OrderRowFlags counted = OrderRowFlags::Counted | OrderRowFlags::Printed;
    const Case cases[] = {
        {"counted, nothing received", 5, 0, 0, counted, 5},
        {"counted, part received and part written off", 10, 3, 2, counted, 5},
        {"partly received, as the check marks it", 10, 3, 0, counted | OrderRowFlags::PartlyFulfilled, 7},
        {"not counted: an order not confirmed", 5, 0, 0, OrderRowFlags::Printed, std::nullopt},
        {"received in full", 5, 0, 0, counted | OrderRowFlags::Fulfilled, std::nullopt},
        {"without quantity", 0, 0, 0, counted, std::nullopt},
        {"nothing left, though not yet marked", 5, 5, 0, counted, std::nullopt},
        {"received beyond what was ordered", 5, 7, 0, counted, std::nullopt},
    };
    for (const Case& each : cases) {
        // The supplier row takes its order number from head.master and its row number from
        // head.number, hence 41 and 3 in the expected delivery.
        DBRARow row{};
        row.head.master = 41;
        row.head.number = 3;
        row.quantity = qty(each.ordered);
        row.delivered = qty(each.received);
        row.not_deliverable = qty(each.not_deliverable);
        row.expected_delivery = march(20);
        row.flags = each.flags;
        const std::optional<SupplierDelivery> open = open_supplier_delivery(euro_rules(), row);
        ASSERT_EQ(open.has_value(), each.left.has_value()) << each.name;
        // The assertion above has matched both optionals, so each.left holds a value whenever
        // `open` does.
        if (open) {
            EXPECT_EQ(*open, delivery(march(20), 41, 3, *each.left)) << each.name;
        }
    }
}

TEST(OrderDelivery, TheTraceIsNamedByTheTimeAndTheDate) {
    // The time comes first as hours, minutes and seconds, each padded to two digits (9:05:07 is
    // 090507), then the date as 140326.
    EXPECT_EQ(delivery_trace_name(march(14), DTMillisFromHMS(9, 5, 7)), "startex090507140326.txt");
}

} // namespace
