/*
 * Checks an order's totals from its rows up: the VAT summary, the taxable, VAT and total, and the
 * quantities and values delivered or still to deliver. A helper prices each row with the same row
 * calculation a document uses, then the rows go to the order summary together with the global
 * discount and the transport charge. The discount is therefore given twice, once to the row and
 * once to the summary, and both must agree for the net unit prices to match the taxable. Expected
 * amounts are fixed decimals read from the second amount of each pair.
 */
#include "records/rules/amounts.h"
#include "records/rules/instalments.h"
#include "records/rules/order_totals.h"
#include "records/rules/rounding.h"
#include "resources/ledger/journal.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

// Fills the second amount and leaves the first empty, which is why the checks below read
// `.second`.
AmountPair euro(const Amount& amount) { return {{}, amount}; }

/// A row of an order with its amounts as the window computes them, under the order's global discount.
OrderTotalsRow order_row(const CompanyRules& rules, const Amount& price, const Quantity& ordered,
                         std::string_view discount, std::string_view code, const Percent& rate,
                         std::string_view global_discount = {}, const Quantity& delivered = {},
                         const Quantity& not_deliverable = {}) {
    // The row is computed first because its net unit price must already carry both its own
    // discount and the global one. Delivered and written-off quantities take no part in that
    // calculation; they are passed through beside the figures. The unit cost is left at its
    // default, so a test that needs one sets it afterwards.
    DocumentRowInput input;
    input.article = "ART";
    input.price = euro(price);
    input.quantity = ordered;
    input.discount = discount;
    input.vat_code = code;
    input.vat_rate = rate;
    const DocumentRowFigures figures = compute_document_row(rules, input, global_discount).value();
    return {.code = VatCode(code),
            .rate = rate,
            .gross = figures.totals.gross,
            .net = figures.totals.net,
            .net_unit_price = figures.totals.unit,
            .ordered = ordered,
            .delivered = delivered,
            .not_deliverable = not_deliverable};
}

const VatSummarySettings prevailing{.charges_line = ChargesVatRate::Prevailing};

// 10 x 12.50 less 10% is 112.50 and 4 x 5.00 is 20.00, so the charge of 10.00 joins the first
// line: 122.50 at 22% gives 26.95, and 20.00 at 10% gives 2.00. The value to deliver stays at
// 132.50, without the charge.
TEST(OrderTotals, AnOrderOfTwoRatesWithTransportOnTheLargerLine) {
    const CompanyRules rules = euro_rules();
    const std::vector<OrderTotalsRow> rows{order_row(rules, 12.50_dec, 10_dec, "10", "22", 22_dec),
                                           order_row(rules, 5_dec, 4_dec, "", "10", 10_dec)};
    const OrderFigures figures = compute_order_vat_summary(rules, prevailing, rows, {}, euro(10_dec)).value();
    EXPECT_EQ(figures.summary.used_lines(), 2);
    EXPECT_EQ(figures.summary.lines[0].taxable.second, 122.50_dec) << "the transport goes on the 22% line";
    EXPECT_EQ(figures.summary.lines[0].vat.second, 26.95_dec);
    EXPECT_EQ(figures.summary.lines[1].taxable.second, 20_dec);
    EXPECT_EQ(figures.taxable.second, 142.50_dec);
    EXPECT_EQ(figures.vat.second, 28.95_dec);
    EXPECT_EQ(figures.total.second, 171.45_dec);
    EXPECT_EQ(figures.fulfilment.to_deliver, 14_dec);
    EXPECT_EQ(figures.fulfilment.to_deliver_value.second, 132.50_dec) << "the goods at their net prices";
    EXPECT_TRUE(figures.fulfilment.delivered.is_zero());
}

TEST(OrderTotals, WhatIsReceivedAndStillToReceive) {
    const CompanyRules rules = euro_rules();
    struct Case {
        std::string name;
        Quantity ordered, delivered, not_deliverable;
        Quantity to_deliver;
        Amount to_deliver_value, delivered_value;
    };
    // What is left is ordered less delivered less written off, stopped at zero: 10 - 4 - 1 leaves
    // 5, worth 40.00. Twelve received of ten are worth the taxable of 80.00, not 12 x 8.00 =
    // 96.00. In the last case nothing is left either, but part was written off, so the value is 7
    // x 8.00 = 56.00.
    const std::vector<Case> cases{
        {"nothing received", 10_dec, {}, {}, 10_dec, 80_dec, {}},
        {"part received, part written off", 10_dec, 4_dec, 1_dec, 5_dec, 40_dec, 32_dec},
        {"more received than ordered", 10_dec, 12_dec, {}, {}, {}, 80_dec},
        {"received and written off past the order", 10_dec, 7_dec, 5_dec, {}, {}, 56_dec},
    };
    for (const Case& each : cases) {
        // 10 at 10.00 less 20%: a net unit price of 8.00, a taxable of 80.00.
        const std::vector<OrderTotalsRow> rows{
            order_row(rules, 10_dec, each.ordered, "20", "22", 22_dec, {}, each.delivered, each.not_deliverable)};
        const FulfilmentTotals totals = compute_order_vat_summary(rules, prevailing, rows, {}, {}).value().fulfilment;
        EXPECT_EQ(totals.to_deliver, each.to_deliver) << each.name;
        EXPECT_EQ(totals.to_deliver_value.second, each.to_deliver_value) << each.name;
        EXPECT_EQ(totals.delivered, each.delivered) << each.name;
        EXPECT_EQ(totals.delivered_value.second, each.delivered_value) << each.name;
    }
}

TEST(OrderTotals, AnOrderReceivedWholeIsReceivedAtItsTaxable) {
    const CompanyRules rules = euro_rules();
    // The global discount of 10% and the charges are part of what was received, as the taxable has them.
    const std::vector<OrderTotalsRow> rows{order_row(rules, 10_dec, 10_dec, "", "22", 22_dec, "10", 10_dec)};
    // The goods are 100.00 less 10%, so 90.00, and the charge of 5.00 brings the taxable to 95.00.
    // With nothing left to deliver and nothing written off, the delivered value equals that
    // taxable.
    const OrderFigures figures = compute_order_vat_summary(rules, prevailing, rows, "10", euro(5_dec)).value();
    EXPECT_EQ(figures.taxable.second, 95_dec);
    EXPECT_EQ(figures.fulfilment.delivered_value.second, 95_dec);

    // Something written off keeps the value of what came, at the net unit price.
    const std::vector<OrderTotalsRow> written_off{
        order_row(rules, 10_dec, 10_dec, "", "22", 22_dec, "10", 8_dec, 2_dec)};
    // Eight pieces at 9.00 make 72.00; the charge of 5.00 is not in it.
    EXPECT_EQ(compute_order_vat_summary(rules, prevailing, written_off, "10", euro(5_dec))
                  .value()
                  .fulfilment.delivered_value.second,
              72_dec);
}

TEST(OrderTotals, TextRowsStayOutAndANinthVatCodeIsRefused) {
    const CompanyRules rules = euro_rules();
    // A row without a VAT code is a text row. Its quantity of 5 would make the total to deliver 13
    // instead of 8 if it were counted.
    std::vector<OrderTotalsRow> rows{OrderTotalsRow{.ordered = 5_dec}};
    // The codes are single characters from '1' to '8', all at the same 10% rate, so the limit is
    // shown to count distinct codes, not distinct rates.
    for (int code = 1; code <= 8; ++code)
        rows.push_back(order_row(rules, 1_dec, 1_dec, "", std::string(1, static_cast<char>('0' + code)), 10_dec));
    const ErrorOr<OrderFigures> eight = compute_order_vat_summary(rules, prevailing, rows, {}, {});
    ASSERT_TRUE(eight.succeeded());
    EXPECT_EQ(eight.value().summary.used_lines(), 8);
    EXPECT_EQ(eight.value().fulfilment.to_deliver, 8_dec) << "the text row's quantity counts nowhere";

    rows.push_back(order_row(rules, 1_dec, 1_dec, "", "9", 10_dec));
    EXPECT_EQ(compute_order_vat_summary(rules, prevailing, rows, {}, {}).error(), more_than_eight_vat_codes);
}

TEST(OrderTotals, ARowTotalThatDoesNotFitIsRefused) {
    const CompanyRules rules = euro_rules();
    EXPECT_EQ(order_row_total(rules, euro(12.50_dec), 4_dec).value().second, 50_dec);
    // Each factor is a valid value by itself, but the product, 9 followed by 20 zeros, is beyond
    // what an amount holds, so an error comes back in place of a total.
    EXPECT_EQ(order_row_total(rules, euro(9000000000000000_dec), 100000_dec).error(), msg::amount_overflow);
}

TEST(OrderTotals, ACustomersOrderOfThreeAtADiscountUnderAGlobalDiscount) {
    const CompanyRules rules = euro_rules();
    // 3 x 100.00 less 10+5 is 256.50; less the global 2 it is 251.37, 83.79 for each unit.
    OrderTotalsRow row = order_row(rules, 100_dec, 3_dec, "10+5", "22", 22_dec, "2");
    row.unit_cost = euro(60_dec);
    EXPECT_EQ(row.net_unit_price.second, 83.79_dec);
    // The cost is 3 x 60.00 = 180.00; the text row would add 2 x 5.00 and make it 190.00.
    const std::vector<OrderTotalsRow> rows{row, OrderTotalsRow{.ordered = 2_dec, .unit_cost = euro(5_dec)}};
    const OrderFigures figures =
        compute_order_vat_summary(rules, prevailing, rows, "2", {}, DeliveredValue::AtNetPrices).value();
    EXPECT_EQ(figures.taxable.second, 251.37_dec);
    EXPECT_EQ(figures.vat.second, 55.30_dec);
    EXPECT_EQ(figures.total.second, 306.67_dec);
    EXPECT_EQ(figures.summary.cost.second, 180_dec) << "the text row's cost counts nowhere";

    // Three instalments a month apart add up to the total.
    TBPGRecord term;
    term.instalment_count = 3;
    term.split = InstalmentSplit::Equal;
    term.due_day_kind = DueDayKind::Regular;
    term.intervals[0] = 30;
    term.intervals[1] = 30;
    term.intervals[2] = 30;
    Amount due;
    // 306.67 does not divide by three in whole cents: three times 102.22 is 306.66. The check is
    // therefore on the sum, which must lose no cent, and not on the single instalments.
    for (const InstalmentEntry& each :
         compute_instalments(rules, DTDayFromYMD(2026, 3, 14), figures.taxable, figures.vat, term))
        due = rounded_sum(2, due, each.amount.second);
    EXPECT_EQ(due, 306.67_dec);
}

TEST(OrderTotals, ACustomersOrderDeliveredWholeCountsItsRowsNotItsCharges) {
    const CompanyRules rules = euro_rules();
    const std::vector<OrderTotalsRow> rows{order_row(rules, 10_dec, 10_dec, "", "22", 22_dec, "10", 10_dec)};
    // Both calls use the same rows, discount and charge, so the 5.00 between the results comes
    // from the chosen valuation alone: the full taxable of 95.00, or 10 pieces at 9.00.
    const auto delivered = [&](DeliveredValue value) {
        return compute_order_vat_summary(rules, prevailing, rows, "10", euro(5_dec), value)
            .value()
            .fulfilment.delivered_value.second;
    };
    EXPECT_EQ(delivered(DeliveredValue::TaxableWhenComplete), 95_dec) << "an order to a supplier";
    EXPECT_EQ(delivered(DeliveredValue::AtNetPrices), 90_dec) << "a customer's order";
}

} // namespace
