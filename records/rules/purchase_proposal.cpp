/*
 * Turns stock, orders and past sales into a quantity to buy, and then prices the row that buys it.
 * The article and order passes fill ProposalFigures, from which the shortage and the quantity to
 * order follow. Sales periods take another path: check_sales_periods comes first, since the span
 * and the weighted requirement rely on periods in order with valid days. No function keeps state
 * between calls.
 */
#include "records/rules/purchase_proposal.h"

#include "records/rules/amounts.h"
#include "records/rules/article_prices.h"
#include "records/rules/discounts.h"
#include "records/rules/fulfilment_list.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"
#include "resources/orders/purchase_generation.h"

namespace {

/// The weights and the rate of a period are worked out with four decimals before the sum is rounded.
constexpr int rate_decimals = 4;

/// A refusal of one period, or ok: its first day, its order, and its start against the ends of the periods before.
ErrorCode check_one_period(const SalesPeriods& periods, std::size_t index) {
    const SalesPeriod& period = periods[index];
    if (!period.from.is_set())
        return msg::sales_period_start_missing;
    if (period.to < period.from)
        return msg::sales_periods_out_of_order;
    for (std::size_t earlier = 0; earlier < index; ++earlier) {
        // Periods must be filled from the first on, so a gap before this one is a refusal. A start
        // on the very day an earlier period ends is accepted.
        if (!periods[earlier].enabled)
            return msg::sales_period_without_earlier;
        if (period.from < periods[earlier].to)
            return msg::sales_periods_out_of_order;
    }
    return ok;
}

Amount quantity_as_amount(const Quantity& quantity) { return Amount(quantity); }

} // namespace

std::optional<Quantity> proposal_shortage(const CompanyRules& rules, const ProposalFigures& figures) {
    Quantity shortage = figures.required;
    subtract_quantity(rules, figures.available, shortage);
    if (!shortage.is_positive())
        return std::nullopt;
    return shortage;
}

Quantity proposal_quantity_to_order(const CompanyRules& rules, const ProposalFigures& figures) {
    const std::optional<Quantity> shortage = proposal_shortage(rules, figures);
    if (!shortage)
        return Quantity{};
    // The minimum applies only to a real shortage: 12 required and 5 available lack 7, raised to a
    // minimum purchase of 10; with 12 available nothing is ordered.
    return *shortage < figures.minimum_purchase ? figures.minimum_purchase : *shortage;
}

const ArticleSupplier& preferred_supplier(const DBMGRecord& article) {
    const int active = article.active_supplier.get();
    return article.suppliers[active >= 1 && active <= 3 ? active - 1 : 0];
}

ProposalFigures article_pass_figures(const CompanyRules& rules, const Quantity& stock, const DBMGRecord& article,
                                     bool with_minimum_stock, bool with_committed) {
    ProposalFigures figures{.available = stock, .minimum_purchase = article.minimum_reorder};
    add_quantity(rules, article.ordered_from_suppliers, figures.available);
    if (with_minimum_stock)
        add_quantity(rules, article.minimum_stock, figures.required);
    if (with_committed)
        add_quantity(rules, article.ordered_by_customers, figures.required);
    return figures;
}

Quantity open_order_quantity(const CompanyRules& rules, const DBRORow& row) {
    return fulfilment_still_to_deliver(rules, row);
}

ProposalFigures order_pass_figures(const CompanyRules& rules, const Quantity& stock, const DBMGRecord& article,
                                   const Quantity& open, bool with_minimum_stock) {
    // The customers' committed quantity is left out because the open rows bring the same demand
    // in; counting both would ask for it twice.
    ProposalFigures figures = article_pass_figures(rules, stock, article, with_minimum_stock, false);
    add_quantity(rules, open, figures.required);
    return figures;
}

ErrorCode check_sales_periods(const SalesPeriods& periods, const Decimal<6>& stock_days) {
    ErrorCode refusal = ok;
    for (std::size_t index = 0; index < periods.size(); ++index) {
        if (!periods[index].enabled)
            continue;
        // The loop goes on after a refusal, so a later one replaces it, and missing stock days
        // replace them all.
        if (const ErrorCode found = check_one_period(periods, index); found != ok)
            refusal = found;
    }
    if (stock_days.is_zero())
        refusal = msg::stock_days_missing;
    return refusal;
}

std::optional<int> sales_period_of_day(const SalesPeriods& periods, DayNumber day) {
    // Walking backwards gives a day shared by two periods to the later one, so its sales are
    // counted once.
    for (int index = static_cast<int>(periods.size()) - 1; index >= 0; --index) {
        const SalesPeriod& period = periods[static_cast<std::size_t>(index)];
        if (period.enabled && period.from <= day && day <= period.to)
            return index;
    }
    return std::nullopt;
}

std::optional<DayRange> sales_periods_span(const SalesPeriods& periods) {
    std::optional<DayRange> span;
    for (const SalesPeriod& period : periods) {
        if (!period.enabled)
            continue;
        if (!span)
            span = DayRange{.first = period.from, .last = period.to};
        // The end is that of the last enabled period, not the largest end, so it holds only for
        // periods that passed the check.
        span->last = period.to;
    }
    return span;
}

Quantity weighted_sales_requirement(const CompanyRules& rules, const SalesPeriods& periods,
                                    std::span<const Quantity, 3> sold, const Decimal<6>& stock_days) {
    const int decimals = rules.quantity_decimals;
    const Amount hundred = 100_dec;
    Amount sum;
    for (std::size_t index = 0; index < periods.size(); ++index) {
        const SalesPeriod& period = periods[index];
        if (!period.enabled)
            continue;
        Amount days;
        (void)DNFromLong(0, period.to - period.from + 1, days);
        // The factor of a hundred protects the cuts when quantities have no decimals. For 90 sold
        // in 30 days at a weight of 50: 9000, 300, 15000, 150. Over 20 days of stock that is 3000
        // ÷ 100 = 30; unscaled, the daily 1,5 would be cut to 1 and give 20.
        Amount term = cut_product(decimals, quantity_as_amount(sold[index]), hundred);
        term = cut_quotient(decimals, term, days);
        term = cut_product(decimals, term, Amount(period.weight));
        term = cut_quotient(decimals, term, hundred);
        sum = rounded_sum(decimals, sum, term);
    }
    Amount requirement = cut_product(rate_decimals, sum, Amount(stock_days));
    requirement = cut_quotient(rate_decimals, requirement, hundred);
    return to_quantity(rounded(decimals, requirement));
}

PurchaseRowPrice price_purchase_row(const CompanyRules& rules, const DBMGRecord& article,
                                    const PurchaseRowPriceSources& sources) {
    const ProposedPurchase proposed = proposed_purchase_price(article, sources.rule);
    const ConvertedPrice converted =
        convert_price_list_price(rules, proposed.price, sources.listed, sources.supplier_currency);
    // The discount is the one of the proposed purchase, whatever price the conversion gives. A
    // warning does not stop the row from being priced.
    PurchaseRowPrice row{.price = converted.price, .discount = proposed.discount, .warning = converted.warning};
    row.net_price = price_less_discount(rules, row.price, row.discount.view());
    // VAT goes on the discounted price: 100 less 10% is 90, and at 22% it becomes 109,80.
    row.price_with_vat = calc_percent_of_amount_pair(rules, row.net_price, sources.vat_rate, PercentOptions::AddBase);
    return row;
}
