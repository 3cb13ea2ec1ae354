// The rules of a company whose books are in euro, for the tests of rules that need no database.
#pragma once

#include "framework/runtime/dates.h"
#include "records/rules/company_rules.h"

#include <map>
#include <string>

/// Amounts, prices and quantities with 2 decimals, lire with none; the fiscal and VAT year is 2026.
inline CompanyRules euro_rules() {
    CompanyRules rules;
    rules.first = {.amounts = 0, .prices = 0};
    rules.second = {.amounts = 2, .prices = 2};
    rules.quantity_decimals = 2;
    rules.current_year_currency = rules.previous_year_currency = rules.price_currency = AccountCurrency::Euro;
    rules.current_year = {DTDayFromYMD(2026, 1, 1), DTDayFromYMD(2026, 12, 31)};
    rules.previous_year = {DTDayFromYMD(2025, 1, 1), DTDayFromYMD(2025, 12, 31)};
    rules.vat_year = 2026;
    return rules;
}

/// The table of discounts that a test fills.
inline std::map<std::string, DiscountText>& test_discounts() {
    static std::map<std::string, DiscountText> table;
    return table;
}

inline std::optional<DiscountText> find_test_discount(const Text<2>& code) {
    const auto found = test_discounts().find(std::string(code.view()));
    return found == test_discounts().end() ? std::nullopt : std::optional(found->second);
}
