/*
 * Checks the rules that turn stock figures, open orders and past sales into quantities to buy, and
 * then price the purchase rows. Requirements come from an article's minimum stock and commitments,
 * from selected orders, or from weighted sales over up to three periods; the quantity rule then
 * sets what is required against what is available. Supplier choice and pricing are checked
 * separately, on article records built here. Most tests run a table of named cases through one
 * rule, so a failure prints the name of its case.
 */
#include "records/rules/percentages.h"
#include "records/rules/purchase_proposal.h"
#include "resources/orders/order_rows.h"
#include "resources/orders/purchase_generation.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

// The second argument of `from_units` is the number of decimals: 0 gives whole pieces, while
// `from_units(333, 2)` further down is 3.33.
Quantity pieces(int count) { return Quantity::from_units(count, 0); }
Amount whole(int count) { return Amount::from_units(count, 0); }
AmountPair pair(int first, int second) { return {whole(first), whole(second)}; }
DayNumber march(int day) { return DTDayFromYMD(2026, 3, day); }

/// An article with stock figures: minimum stock, committed to customers, on order from suppliers, minimum reorder.
DBMGRecord article(int minimum, int committed, int on_order = 0, int reorder = 0) {
    // Starting from an empty record keeps every figure not set here out of the sums.
    DBMGRecord stored{};
    stored.minimum_stock = pieces(minimum);
    stored.ordered_by_customers = pieces(committed);
    stored.ordered_from_suppliers = pieces(on_order);
    stored.minimum_reorder = pieces(reorder);
    return stored;
}

TEST(PurchaseProposal, TheQuantityToOrderCoversTheShortageAndTheMinimumPurchase) {
    const CompanyRules rules = euro_rules();
    struct Case {
        const char* name;
        int available, required, minimum_purchase;
        bool short_of;
        int to_order;
    };
    // The shortage is required less available, 12 - 5 = 7. A minimum purchase can raise the order,
    // to 10, but never lowers it, and it starts no order by itself: with 12 available against 12
    // the result is zero despite a minimum of 10.
    const std::vector<Case> cases = {
        {"stock 5 against 12 orders 7", 5, 12, 0, true, 7},
        {"a minimum purchase of 10 raises it", 5, 12, 10, true, 10},
        {"a minimum purchase below the shortage leaves it", 5, 12, 3, true, 7},
        {"enough stock orders nothing", 12, 12, 10, false, 0},
        {"more than enough orders nothing", 15, 12, 10, false, 0},
    };
    for (const Case& c : cases) {
        const ProposalFigures figures{pieces(c.available), pieces(c.required), pieces(c.minimum_purchase)};
        // When stock covers the requirement exactly, the shortage is absent, not a shortage of
        // zero.
        EXPECT_EQ(proposal_shortage(rules, figures).has_value(), c.short_of) << c.name;
        EXPECT_EQ(proposal_quantity_to_order(rules, figures), pieces(c.to_order)) << c.name;
    }
}

TEST(PurchaseProposal, ThePassesCountStockOrdersAndMinimumStock) {
    const CompanyRules rules = euro_rules();
    // Minimum stock 8, committed 4, on order 1, minimum reorder 10. Available is the 5 in stock
    // plus the 1 on order, so 6 in each pass. The two flags choose what is required: 8 + 4 = 12,
    // or 8, or 4.
    const DBMGRecord stocked = article(8, 4, 1, 10);
    struct Case {
        const char* name;
        bool minimum, committed;
        int required;
    };
    const std::vector<Case> cases = {
        {"minimum stock and committed, without an order selection", true, true, 12},
        {"minimum stock only, when the orders are selected", true, false, 8},
        {"committed only, the customers' orders", false, true, 4},
    };
    for (const Case& c : cases) {
        const ProposalFigures figures = article_pass_figures(rules, pieces(5), stocked, c.minimum, c.committed);
        EXPECT_EQ(figures.available, pieces(6)) << c.name << ": stock and on order";
        EXPECT_EQ(figures.required, pieces(c.required)) << c.name;
        EXPECT_EQ(figures.minimum_purchase, pieces(10)) << c.name;
    }
    // An article first met among the selected orders keeps its minimum stock beside what the orders ask.
    const ProposalFigures met = order_pass_figures(rules, pieces(5), stocked, pieces(3), true);
    EXPECT_EQ(met.available, pieces(6));
    EXPECT_EQ(met.required, pieces(11));
    // Without the flag the minimum stock is left out, and the requirement is just the 3 the orders
    // ask for.
    EXPECT_EQ(order_pass_figures(rules, pieces(5), stocked, pieces(3), false).required, pieces(3));
}

TEST(PurchaseProposal, AnOpenRowAsksForWhatIsLeftAndNeverLessThanNothing) {
    const CompanyRules rules = euro_rules();
    struct Case {
        const char* name;
        int ordered, delivered, dropped, open;
    };
    // Open is ordered less delivered less given up: 10 - 4 - 2 = 4. For 3 - 5 the result stops at
    // zero, so an over-delivered row cannot reduce what other rows need.
    const std::vector<Case> cases = {
        {"nothing delivered", 10, 0, 0, 10},
        {"partly delivered and partly given up", 10, 4, 2, 4},
        {"delivered beyond the order", 3, 5, 0, 0},
    };
    for (const Case& c : cases) {
        DBRORow row{};
        row.quantity = pieces(c.ordered);
        row.delivered = pieces(c.delivered);
        row.not_deliverable = pieces(c.dropped);
        EXPECT_EQ(open_order_quantity(rules, row), pieces(c.open)) << c.name;
    }
}

TEST(PurchaseProposal, APreferredSupplierOutsideOneToThreeIsTheFirst) {
    DBMGRecord stored{};
    stored.suppliers[0].code = Text<6>("F00001");
    stored.suppliers[1].code = Text<6>("F00002");
    stored.suppliers[2].code = Text<6>("F00003");
    // Positions count from 1 while the array counts from 0, so position 2 reads `suppliers[1]`.
    // Zero, negative and too large values fall back to the first supplier and never reach the
    // array as an index.
    const std::vector<std::pair<int, const char*>> cases = {
        {1, "F00001"}, {2, "F00002"}, {3, "F00003"}, {0, "F00001"}, {4, "F00001"}, {-1, "F00001"}, {300, "F00001"}};
    for (const auto& [position, code] : cases) {
        stored.active_supplier = static_cast<std::int16_t>(position);
        EXPECT_EQ(preferred_supplier(stored).code, code) << "position " << position;
    }
}

// The weight is a percentage, so the default of 100 counts the period's sales in full. A default
// `SalesPeriod` is not enabled and stands for an unused slot.
SalesPeriod period(DayNumber from, DayNumber to, int weight = 100) {
    return {.enabled = true, .from = from, .to = to, .weight = Decimal<6>::from_units(weight, 0)};
}

TEST(PurchaseProposal, ThePeriodsWindowRefusesPeriodsThatComputeNothing) {
    const Decimal<6> fifteen = Decimal<6>::from_units(15, 0);
    const SalesPeriod off{};
    struct Case {
        const char* name;
        SalesPeriods periods;
        Decimal<6> days;
        ErrorCode expected;
    };
    // Periods must be filled from the first on, each with a start, an end not before it, and a
    // start not before the previous end. Sharing a single day is allowed: 10 March may end one and
    // start the next, but 9 March is refused. The last case also lacks a start day, yet reports
    // the missing days of stock, so that check comes first.
    const std::vector<Case> cases = {
        {"one period", {period(march(1), march(30)), off, off}, fifteen, ok},
        {"a second period from the day the first ends",
         {period(march(1), march(10)), period(march(10), march(20)), off},
         fifteen,
         ok},
        {"a second period from the day before the first ends",
         {period(march(1), march(10)), period(march(9), march(20)), off},
         fifteen,
         msg::sales_periods_out_of_order},
        {"a period ending before it starts",
         {period(march(10), march(1)), off, off},
         fifteen,
         msg::sales_periods_out_of_order},
        {"a period without its first day",
         {period(DayNumber(), march(1)), off, off},
         fifteen,
         msg::sales_period_start_missing},
        {"a third period starting inside the second",
         {period(march(1), march(5)), period(march(6), march(20)), period(march(15), march(30))},
         fifteen,
         msg::sales_periods_out_of_order},
        {"the second period alone",
         {off, period(march(1), march(30)), off},
         fifteen,
         msg::sales_period_without_earlier},
        {"the third period without the second",
         {period(march(1), march(5)), off, period(march(6), march(30))},
         fifteen,
         msg::sales_period_without_earlier},
        {"no days of stock is asked for whatever else is wrong",
         {period(DayNumber(), march(1)), off, off},
         Decimal<6>{},
         msg::stock_days_missing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_sales_periods(c.periods, c.days), c.expected) << c.name;
}

TEST(PurchaseProposal, SalesCountInTheLastPeriodThatHoldsTheirDay) {
    // Positions in the result count from 0. The 10th lies in both periods and goes to the later
    // one, so a sale on a shared day is counted once. The span runs from the first start to the
    // last end, and has no value when no period is enabled.
    const SalesPeriods periods = {period(march(1), march(10)), period(march(10), march(20)), SalesPeriod{}};
    EXPECT_EQ(sales_period_of_day(periods, march(9)), 0);
    EXPECT_EQ(sales_period_of_day(periods, march(10)), 1) << "the day both periods hold";
    EXPECT_EQ(sales_period_of_day(periods, march(21)), std::nullopt);
    const std::optional<DayRange> span = sales_periods_span(periods);
    ASSERT_TRUE(span);
    EXPECT_EQ(*span, (DayRange{march(1), march(20)}));
    EXPECT_EQ(sales_periods_span(SalesPeriods{}), std::nullopt);
}

TEST(PurchaseProposal, WeightedSalesCoverTheDaysOfStock) {
    const CompanyRules rules = euro_rules();
    const SalesPeriod off{};
    struct Case {
        const char* name;
        SalesPeriods periods;
        std::array<int, 3> sold;
        int stock_days;
        Quantity expected;
    };
    // Both end days count, so 1 to 30 March is 30 days: 60 sold is 2 a day, and 15 days need 30.
    // In the second case 20 in 10 days at 50% is 1 a day, and 20 in the 20 days to 2 March at 50%
    // is 0.5; together 1.5 x 10 = 15. Ten in 3 days gives 3.33, kept to two decimals. The 99s
    // belong to periods not enabled and must not show.
    const std::vector<Case> cases = {
        {"60 sold in 30 days, 15 days of stock", {period(march(1), march(30)), off, off}, {60, 0, 0}, 15, pieces(30)},
        {"two periods weighted half each",
         {period(DTDayFromYMD(2026, 2, 1), DTDayFromYMD(2026, 2, 10), 50),
          period(DTDayFromYMD(2026, 2, 11), DTDayFromYMD(2026, 2, 28) + 2, 50), off},
         {20, 20, 0},
         10,
         pieces(15)},
        {"a rate that does not divide evenly",
         {period(march(1), march(3)), off, off},
         {10, 0, 0},
         1,
         Quantity::from_units(333, 2)},
        {"a period not enabled counts nothing", {period(march(1), march(30)), off, off}, {60, 99, 99}, 15, pieces(30)},
    };
    for (const Case& c : cases) {
        const std::array<Quantity, 3> sold = {pieces(c.sold[0]), pieces(c.sold[1]), pieces(c.sold[2])};
        EXPECT_EQ(weighted_sales_requirement(rules, c.periods, sold, Decimal<6>::from_units(c.stock_days, 0)),
                  c.expected)
            << c.name;
    }
}

/// An article listed at 200 with the supplier's 10% off, bought from that supplier at 150, with VAT at 22%.
DBMGRecord priced_article() {
    DBMGRecord stored{};
    stored.list_price = pair(200, 200);
    stored.active_supplier = 1;
    stored.suppliers[0].discount = DiscountText("10");
    stored.suppliers[0].price = pair(150, 150);
    // No case can reach 999 by calculation, so finding it in a row would mean the article's own
    // price was copied.
    stored.price_with_vat = pair(999, 999);
    return stored;
}

TEST(PurchaseProposal, AGeneratedRowIsPricedAsTheCompanyBuys) {
    const CompanyRules rules = euro_rules();
    const Percent vat = Percent::from_units(22, 0);
    struct Case {
        const char* name;
        ProposedPurchasePrice rule;
        std::optional<ListedPrice> listed;
        CurrencyRate currency;
        AmountPair price;
        const char* discount;
        AmountPair net;
        ErrorCode warning;
    };
    // A list price carries the discount with it, 200 less 10% = 180, while a purchase price is
    // taken as already net and leaves the discount empty. A supplier's price list replaces the
    // article's price. A foreign currency divides the first amount only, 150 / 2 = 75, and the
    // second stays 150; a list already in that currency is left as it is.
    const std::vector<Case> cases = {
        {"the list price less the supplier's discount",
         ProposedPurchasePrice::ListPrice,
         {},
         {},
         pair(200, 200),
         "10",
         pair(180, 180),
         ok},
        {"the purchase price even where the supplier has a discount",
         ProposedPurchasePrice::PurchasePrice,
         {},
         {},
         pair(150, 150),
         "",
         pair(150, 150),
         ok},
        {"the list price where the supplier has a discount",
         ProposedPurchasePrice::Variable,
         {},
         {},
         pair(200, 200),
         "10",
         pair(180, 180),
         ok},
        {"the supplier's price list over it",
         ProposedPurchasePrice::PurchasePrice,
         ListedPrice{.price = pair(120, 120)},
         {},
         pair(120, 120),
         "",
         pair(120, 120),
         ok},
        {"a price list in the supplier's currency is not converted",
         ProposedPurchasePrice::PurchasePrice,
         ListedPrice{.price = pair(120, 120), .currency = {.code = Text<2>("US"), .rate = whole(2)}},
         {.code = Text<2>("US"), .rate = whole(2)},
         pair(120, 120),
         "",
         pair(120, 120),
         ok},
        {"the supplier's currency divides the first amount",
         ProposedPurchasePrice::PurchasePrice,
         {},
         {.code = Text<2>("US"), .rate = whole(2)},
         pair(75, 150),
         "",
         pair(75, 150),
         ok},
        {"a zero exchange rate converts nothing",
         ProposedPurchasePrice::PurchasePrice,
         {},
         {.code = Text<2>("US"), .rate = Amount{}},
         pair(150, 150),
         "",
         pair(150, 150),
         msg::exchange_rate_zero},
    };
    // This amount is written out by hand because the loop below takes its expected price with VAT
    // from the percentage function itself.
    const PurchaseRowPrice first =
        price_purchase_row(rules, priced_article(), {.rule = ProposedPurchasePrice::ListPrice, .vat_rate = vat});
    EXPECT_EQ(first.price_with_vat.second, Amount::from_units(21960, 2)) << "180.00 with 22%";
    for (const Case& c : cases) {
        const PurchaseRowPrice row =
            price_purchase_row(rules, priced_article(),
                               {.rule = c.rule, .listed = c.listed, .supplier_currency = c.currency, .vat_rate = vat});
        EXPECT_EQ(row.price, c.price) << c.name;
        EXPECT_EQ(row.discount, c.discount) << c.name;
        EXPECT_EQ(row.net_price, c.net) << c.name;
        // A zero rate does not stop the row: it is priced unconverted at 150, and the warning
        // travels beside the price.
        EXPECT_EQ(row.warning, c.warning) << c.name;
        // The price with VAT follows the net price, never the article's selling price with VAT.
        EXPECT_EQ(row.price_with_vat, calc_percent_of_amount_pair(rules, c.net, vat, PercentOptions::AddBase))
            << c.name;
        EXPECT_NE(row.price_with_vat.second, priced_article().price_with_vat.second) << c.name;
    }
}

} // namespace
