/*
 * Gathers the settings of a company into one value that the calculations take as a constant
 * reference. The constructor reads the system status and the company record; the charges stay at
 * zero until set_charges copies them from the fixed codes.
 */
#include "records/rules/company_rules.h"

#include "records/core/tbut.h"

#include <algorithm>

// The exchange rate keeps its default of 1936.27 and find_discount stays null, so a discount code
// cannot be looked up until a caller sets it.
CompanyRules::CompanyRules(const SystemStatus& status, const TBUTRecord& company, FiscalYear selected)
    : first{.amounts = status.first_amount_decimals, .prices = status.first_price_decimals},
      second{.amounts = status.second_amount_decimals, .prices = status.second_price_decimals},
      quantity_decimals(status.quantity_decimals), current_year_currency(status.current_year_currency),
      previous_year_currency(status.previous_year_currency), price_currency(status.reference_currency),
      selected_year(selected), current_year{company.current_year_start, company.current_year_end},
      previous_year{company.previous_year_start, company.previous_year_end}, vat_year(status.vat_year),
      has_monthly_vat(company.vat_period == VatPeriod::Monthly), last_closed_day(status.last_closed_day),
      adds_markup_to_cost(status.uses_real_markup != 0), price_rounding(status.price_rounding),
      price_step(status.price_rounding_unit), postponement_day(status.postponement_day) {}

void CompanyRules::set_charges(const CompanyFixedData& fixed) {
    // The copy does not check the room: the source may hold at most four brackets here, and five
    // for the stamp below.
    std::ranges::copy(fixed.charge_brackets, charge_brackets.begin());
    bank_receipt_charge = fixed.bank_receipt_charge;
    draft_charge = fixed.draft_charge;
    direct_debit_charge = fixed.direct_debit_charge;
    stamp_per_thousand = fixed.draft_stamp_per_thousand;
    std::ranges::copy(fixed.bill_brackets, stamp_brackets.begin());
}
