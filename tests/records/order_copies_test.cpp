/*
 * Checks how copied_order_rows turns stored supplier order rows into the rows of a new order. Its
 * last argument picks the mode: true copies what is still to receive and drops rows with nothing
 * left, false orders the full quantities again. In both modes the copy must start with nothing
 * received or written off.
 */
#include "records/rules/order_copies.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

// The row starts as counted and partly fulfilled besides printed, so the test can see that the
// copy loses the first two flags and keeps the third.
DBRARow row(std::string_view article, const Quantity& ordered, const Quantity& received = {},
            const Quantity& not_deliverable = {}) {
    DBRARow stored{};
    stored.article = Text<16>(article);
    stored.quantity = ordered;
    stored.delivered = received;
    stored.not_deliverable = not_deliverable;
    stored.flags = OrderRowFlags::Printed | OrderRowFlags::Counted | OrderRowFlags::PartlyFulfilled;
    return stored;
}

TEST(OrderCopies, ACopyOfTheRestOrdersWhatIsStillToReceive) {
    const CompanyRules rules = euro_rules();
    struct Case {
        std::string name;
        DBRARow stored;
        bool kept;
        Quantity ordered;
    };
    // In the first case 10 ordered less 4 received less 1 written off leaves 5. The text row has
    // no quantity at all and is still kept, so a remainder of zero is not enough to drop a row.
    const std::vector<Case> cases{
        {"part received, part written off", row("VITE", 10_dec, 4_dec, 1_dec), true, 5_dec},
        {"nothing received", row("VITE", 10_dec), true, 10_dec},
        {"received whole", row("VITE", 10_dec, 10_dec), false, {}},
        {"received past the order", row("VITE", 10_dec, 12_dec), false, {}},
        {"written off whole", row("VITE", 10_dec, 0_dec, 10_dec), false, {}},
        {"a text row", row("################", {}), true, {}},
    };
    for (const Case& each : cases) {
        const std::vector<DBRARow> copy = copied_order_rows(rules, std::span(&each.stored, 1), true);
        ASSERT_EQ(copy.size(), each.kept ? 1u : 0u) << each.name;
        // A dropped row leaves the copy empty, and copy[0] below would read past its end.
        if (!each.kept)
            continue;
        EXPECT_EQ(copy[0].quantity, each.ordered) << each.name;
        EXPECT_TRUE(copy[0].delivered.is_zero()) << each.name;
        EXPECT_TRUE(copy[0].not_deliverable.is_zero()) << each.name;
        EXPECT_EQ(copy[0].flags.get(), OrderRowFlags::Printed) << each.name << ": counted nowhere yet";
    }
}

TEST(OrderCopies, APlainCopyOrdersEveryRowAgainFromNothingReceived) {
    const CompanyRules rules = euro_rules();
    std::vector<DBRARow> stored{row("VITE", 10_dec, 10_dec), row("DADO", 4_dec, 1_dec, 1_dec)};
    // The helper does not fill this field; it is set here to show that the copy clears it too.
    stored[0].delivered_elsewhere = 3_dec;
    const std::vector<DBRARow> copy = copied_order_rows(rules, stored, false);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].quantity, 10_dec);
    EXPECT_TRUE(copy[0].delivered.is_zero());
    EXPECT_TRUE(copy[0].delivered_elsewhere.is_zero());
    EXPECT_EQ(copy[1].quantity, 4_dec);
    EXPECT_TRUE(copy[1].not_deliverable.is_zero());
}

} // namespace
