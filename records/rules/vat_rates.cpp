/*
 * Checks a VAT rate's range and compares typed VAT with the VAT recomputed from the taxable.
 */
#include "records/rules/vat_rates.h"

#include "records/rules/amounts.h"
#include "records/rules/percentages.h"

bool is_valid_vat_rate(const Percent& rate) { return !rate.is_negative() && rate <= 100.00_dec; }

std::optional<Amount> vat_off_its_rate(const CompanyRules& rules, const Amount& taxable, const Percent& rate,
                                       const Amount& typed) {
    const Amount computed = calc_rounded_percent_cur(rules, rate, taxable);
    const Amount difference = diff_amounts(rules, typed, computed).abs();
    const Amount unit = Amount::from_units(1, rules.current_amount_decimals());
    // With two decimals, 22.01 typed against a computed 22.00 passes; 22.02 gets 22.00 back.
    if (difference <= unit)
        return std::nullopt;
    return computed;
}
