// The two commission rates of a sale row: a fixed one and a variable one, by the agent, by the article, or by a
// commission category, whose scales reward a smaller discount and whose markup bounds reward a larger markup.
#pragma once

#include "records/core/syst.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbcp.h"

#include <optional>

struct CommissionRates {
    Percent fixed;
    Percent variable;

    friend bool operator==(const CommissionRates&, const CommissionRates&) = default;
};

/// What the discount granted on a row is measured by: the row's own discount, or everything that brings the gross
/// amount down to the net one (the surcharge then lowers it).
enum class CommissionDiscountBasis { RowDiscount, GrossLessNet };

/// The company's value: 1 is gross less net, any other the row's discount.
inline CommissionDiscountBasis commission_discount_basis(std::int16_t stored) {
    return stored == 1 ? CommissionDiscountBasis::GrossLessNet : CommissionDiscountBasis::RowDiscount;
}

/// A row's figures as the commission rules read them; the amounts in both currencies, the currency shown picks one.
struct CommissionRow {
    Quantity quantity;
    AmountPair gross;
    AmountPair discount;
    AmountPair net;
    AmountPair unit_cost; ///< the reference cost of one unit
};

/// What the records of the row's agent, article and category give; none where the record is missing.
struct CommissionSources {
    std::optional<Percent> agent_rate;   ///< of the row's agent, when it exists
    std::optional<Percent> article_rate; ///< of the row's article, when it exists
    const TBCPRecord* category = nullptr;
};

/// What a row whose discount no scale covers earns: nothing (the documents), or the rate of the last scale read (the
/// customers' orders, whose scales are read on while the discount granted exceeds each one's).
enum class UncoveredDiscount { NoRate, LastScaleRate };

/// How a markup bound of a category reads: a plain number n as 100 - n and "*n" as n (the documents), or both as the
/// expression's value, n (the customers' orders).
enum class MarkupBoundReading { HundredLessPlain, ExpressionValue };

struct CommissionSettings {
    CommissionMode mode = CommissionMode::PerAgent;
    CommissionDiscountBasis basis = CommissionDiscountBasis::RowDiscount;
    AccountCurrency shown = AccountCurrency::Euro;
    UncoveredDiscount uncovered = UncoveredDiscount::NoRate;
    MarkupBoundReading bounds = MarkupBoundReading::HundredLessPlain;
};

/// The rates of a row, starting from those it holds: a mode whose record is missing leaves them as they are.
/// PerAgent: the agent's rate. PerAgentWithCategory and PerArticleWithCategory: the category's base rate and the
/// variable rate of its scales; PerArticle: the article's rate; PerArticleProportional: the category's rate by the
/// row's markup. The category is the caller's to choose (the agreement's group, else the agent's or the article's).
CommissionRates compute_commissions(const CompanyRules& rules, const CommissionSettings& settings,
                                    const CommissionRow& row, const CommissionSources& sources, CommissionRates held);

/// The variable rate of the first scale whose discount on the gross amount covers the discount granted; 0 when a blank
/// scale comes first; when none covers it, as the settings say. A scale that does not parse is passed over.
Percent commission_by_scales(const CompanyRules& rules, const TBCPRecord& category, const CommissionSettings& settings,
                             const CommissionRow& row);

/// The rate by the row's markup: the lowest rate up to the lowest markup, the highest from the highest markup, and in
/// between the highest rate in proportion.
Percent commission_by_markup(const CompanyRules& rules, const TBCPRecord& category, const Percent& markup,
                             MarkupBoundReading reading = MarkupBoundReading::HundredLessPlain);

/// A markup bound as the category holds it: "*n" is n; a plain expression n is 100 - n when read as the documents read
/// the stored categories, n when read as its value. An expression that is not a percentage gives the fallback.
Amount markup_bound(const CompanyRules& rules, std::string_view expression, const Amount& fallback,
                    MarkupBoundReading reading = MarkupBoundReading::HundredLessPlain);
