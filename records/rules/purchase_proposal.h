// What the purchase order generation proposes: an article's shortage and the quantity to order, what the passes over
// articles and customers' orders count as available and required, the requirement from weighted sales periods and
// the check of those periods, and the price of a row of a generated supplier order.
#pragma once

#include "records/core/syst.h"
#include "records/orders/dbor.h"
#include "records/rules/company_rules.h"
#include "records/rules/order_rows.h"
#include "records/warehouse/dbmg.h"

#include <array>
#include <optional>
#include <span>

/// What the generation knows of an article: available is stock plus what is on order from suppliers, required what
/// minimum stock and customers ask for.
struct ProposalFigures {
    Quantity available;
    Quantity required;
    Quantity minimum_purchase; ///< "Minimo riordino": an order is never smaller
};

/// Required less available, when the article lacks something; none when nothing is to be ordered.
std::optional<Quantity> proposal_shortage(const CompanyRules& rules, const ProposalFigures& figures);
/// The shortage raised to the minimum purchase; zero when nothing is to be ordered.
Quantity proposal_quantity_to_order(const CompanyRules& rules, const ProposalFigures& figures);

/// The supplier that the article is bought from: the active one, a number outside 1 to 3 counting as the first.
const ArticleSupplier& preferred_supplier(const DBMGRecord& article);

/// The figures of the pass over the articles: available = stock + on order from suppliers; required = the minimum
/// stock (when asked) + what customers have committed (when no order selection counts the orders themselves).
ProposalFigures article_pass_figures(const CompanyRules& rules, const Quantity& stock, const DBMGRecord& article,
                                     bool with_minimum_stock, bool with_committed);

/// What an open row of a customer's order still asks for: ordered less delivered less not deliverable, never below
/// zero, so that a row delivered beyond its quantity takes nothing from the others.
Quantity open_order_quantity(const CompanyRules& rules, const DBRORow& row);

/// An article first met in the pass over the orders: what it has, and the open quantity with its minimum stock when
/// the analysis counts minimum stock, so that an article that also lacks stock does not lose that part.
ProposalFigures order_pass_figures(const CompanyRules& rules, const Quantity& stock, const DBMGRecord& article,
                                   const Quantity& open, bool with_minimum_stock);

/// One analysis period of the sales: its days, both included, the quantity sold in it and its weight in percent.
struct SalesPeriod {
    bool enabled = false;
    DayNumber from;
    DayNumber to;
    Decimal<6> weight;
};
using SalesPeriods = std::array<SalesPeriod, 3>;

/// Ok, or the refusal of the periods window: a period without its first day, days out of order or overlapping the
/// period before, a period enabled without the ones before it, no days of stock. The last refusal found is the one
/// shown, so that the days of stock are always asked for.
ErrorCode check_sales_periods(const SalesPeriods& periods, const Decimal<6>& stock_days);

/// The period a day of sales counts in: the last enabled one that holds it; none outside them all.
std::optional<int> sales_period_of_day(const SalesPeriods& periods, DayNumber day);
/// The first and last day that the movements are read for.
std::optional<DayRange> sales_periods_span(const SalesPeriods& periods);

/// The quantity that covers the days of stock at the rate the article sold in the periods: the sum over the enabled
/// periods of sold ÷ days × weight ÷ 100, times the days of stock, rounded to the company's quantity decimals.
Quantity weighted_sales_requirement(const CompanyRules& rules, const SalesPeriods& periods,
                                    std::span<const Quantity, 3> sold, const Decimal<6>& stock_days);

/// Where the price of a generated purchase row comes from.
struct PurchaseRowPriceSources {
    ProposedPurchasePrice rule = ProposedPurchasePrice::Variable; ///< the company's choice
    /// The article's price in the supplier's price list, with the list's currency; none when the supplier has no
    /// list or the list lacks the article.
    std::optional<ListedPrice> listed;
    CurrencyRate supplier_currency; ///< its rate only when the currency is set and known
    Percent vat_rate;
};

struct PurchaseRowPrice {
    AmountPair price; ///< before the discount
    DiscountText discount;
    AmountPair net_price;      ///< the price less the discount, for one unit
    AmountPair price_with_vat; ///< the net price with the row's VAT
    /// msg::exchange_rate_zero when a rate of zero left the price unconverted.
    ErrorCode warning = ok;
};

/// The list price with the supplier's discount or the supplier's purchase price, by the company's choice; the
/// supplier's price list over both, brought to the supplier's currency; the net price and the price with VAT from
/// it, as a supplier order's row works them out.
PurchaseRowPrice price_purchase_row(const CompanyRules& rules, const DBMGRecord& article,
                                    const PurchaseRowPriceSources& sources);
