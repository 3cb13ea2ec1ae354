// What a VAT rate may be, and whether the VAT typed on a row is the one that its rate gives.
#pragma once

#include "records/rules/company_rules.h"

#include <optional>

/// A rate is a share of the taxable: from 0 to 100 %.
bool is_valid_vat_rate(const Percent& rate);

/// The VAT that the rate gives on the taxable, rounded in the selected year's currency, when the typed VAT differs
/// from it by more than one unit of that currency's last decimal, which is what rounding the exact figure either way
/// may leave; none when the typed VAT is one that rounding allows.
std::optional<Amount> vat_off_its_rate(const CompanyRules& rules, const Amount& taxable, const Percent& rate,
                                       const Amount& typed);
