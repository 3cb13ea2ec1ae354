// What a commission comes to: the row's net total and net unit value after its own and the document's discounts, and
// the fixed and variable amounts that the agent earns on that total, in both currencies.
#pragma once

#include "records/rules/company_rules.h"

#include <string_view>

struct CommissionFigures {
    AmountPair net_total; ///< price times quantity, less the row's and the document's discounts
    AmountPair net_unit;  ///< the net total of one unit, at the price decimals; zero for a zero quantity
    AmountPair fixed;     ///< the fixed rate of the net total, at the amount decimals
    AmountPair variable;  ///< the variable rate of it
    AmountPair total;     ///< fixed and variable together

    friend bool operator==(const CommissionFigures&, const CommissionFigures&) = default;
};

struct CommissionTerms {
    AmountPair unit_price;
    Quantity quantity;
    std::string_view discount;        ///< the row's expression
    std::string_view global_discount; ///< the document's expression
    Percent fixed_rate;
    Percent variable_rate;
};

/// A discount expression that does not parse takes nothing off: the window refuses it before it gets here.
CommissionFigures compute_commission_figures(const CompanyRules& rules, const CommissionTerms& terms);

/// The fixed amount and the variable one together, each currency at its amount decimals.
AmountPair commission_total(const CompanyRules& rules, const AmountPair& fixed, const AmountPair& variable);
