// The arithmetic of a periodic VAT settlement: settlement units, the apportionment of the takings over the rates of
// the purchases for resale, the totals of a register and of its rates, and the settlement's figures from them.
//
// Amounts are those of the selected year's currency. Nothing here reads a record store or shows anything.
#pragma once

#include "records/rules/company_rules.h"
#include "records/tables/tbrv.h"

#include <span>
#include <vector>

// Settlement units

/// To whole euros, half up; in lire to thousands, a remainder of exactly 500 rounding down. The sign is kept.
Amount to_settlement_units(const CompanyRules& rules, const Amount& amount);
/// Back from settlement units to the currency's amounts.
Amount from_settlement_units(const CompanyRules& rules, const Amount& amount);

/// The same in place, when `units` is set; nothing otherwise.
void round_settlement_amount(const CompanyRules& rules, bool units, Amount& amount);
void expand_settlement_amount(const CompanyRules& rules, bool units, Amount& amount);

// Apportionment of takings

/// The purchases for resale at one VAT rate: those of the year up to this period, and those of this period.
struct ResalePurchaseEntry {
    Text<4> vat_code;
    Amount year_purchases;
    Percent rate;
    Amount period_purchases;
};

/// One rate's part of the takings.
struct ApportionedRate {
    Text<4> vat_code;
    Amount purchases;
    Amount gross_purchases; ///< with their VAT
    Percent share;          ///< of 100, three decimals
    Amount takings;
    Amount vat;     ///< included in the takings
    Amount taxable; ///< the takings less that VAT
};

struct Apportionment {
    std::vector<ApportionedRate> rates;
    Amount purchases;
    Amount gross_purchases;
    Percent shares;
    Amount takings;
    Amount vat;
    Amount taxable;
    /// There were takings but no purchases for resale to share them by: no VAT was apportioned.
    bool takings_without_basis = false;
};

/// The takings spread over the rates in proportion to the purchases with their VAT, and the VAT inside each part.
/// The largest share takes what the rounding of the shares leaves, and its part what the rounding of the parts leaves.
Apportionment apportion_takings(const CompanyRules& rules, std::span<const ResalePurchaseEntry> table,
                                const Amount& takings);

/// Adds purchases at a rate to the table, the new entry taking the rate's percentage.
void add_resale_purchase(std::vector<ResalePurchaseEntry>& table, const Text<4>& vat_code, const Percent& rate,
                         const Amount& year_purchases, const Amount& period_purchases);

// Register totals

/// The totals of a register over a period.
struct RegisterVatSummary {
    Text<2> vat_register;
    RegisterType type = RegisterType::Sales;
    Text<10> activity;
    Amount vat; ///< due, or deductible for purchases
    Amount ordinary_taxable;
    Amount integrative_taxable;
    Amount eu_self_invoiced_taxable;
    Amount out_of_scope_taxable;
    Amount deferred_vat;
    Amount deferred_now_payable;
    Amount cash_basis_vat;
    Amount cash_basis_now_payable;
    Amount split_payment_vat;

    bool is_purchases() const { return type == RegisterType::Purchases; }
};

/// The deductible VAT under a pro-rata percentage: 0 deducts all, 999.00 nothing.
Amount pro_rata_vat(const CompanyRules& rules, const Percent& pro_rata, const Amount& vat);
inline constexpr Percent no_deduction_pro_rata = 999.00_dec;

// The settlement

/// What the figures start from: the registers' totals, and the company's VAT balances before this settlement.
struct SettlementInputs {
    bool in_units = false; ///< the totals in settlement units
    bool first_period = false;
    bool deducts_advance = false;
    Amount carried_balance; ///< positive a credit, negative a debt
    Amount december_advance;
    Percent quarterly_interest;
    Amount minimum_payment;
    Amount credit_for_offsetting;
    Amount credit_used_in_offsetting;
    Amount credit_used_in_settlements;
    Amount credit_used_now; ///< to offset other taxes in this period
};

/// The figures of a settlement; the register totals as the summaries give them, the rest as the settlement works them.
struct SettlementFigures {
    Amount sales_taxable;
    Amount sales_integrative;
    Amount purchases_taxable;
    Amount purchases_integrative;
    Amount vat_payable; ///< less the split-payment VAT
    Amount vat_deducted;
    Amount quarterly_interest;
    Amount total_due;
    Amount total_credit;
    Amount to_pay; ///< zero below the minimum payment
    Amount period_debit;
    Amount period_credit;
    Amount credit_used_now;
    Amount tax_variations_credit; ///< never set
    Amount unpaid_vat;            ///< never set
    Amount previous_debit;
    Amount previous_credit;
    Amount annual_credit_deducted;
    Amount special_credits; ///< never set
    Amount advance_paid;
    Amount amount_due; ///< the VAT due with the interest, less the advance
    Amount vat_payable_with_split_payment;
    Amount split_payment_vat;

    Amount deferred_sales;
    Amount deferred_sales_now_payable;
    Amount deferred_purchases;
    Amount deferred_purchases_now_deductible;
    Amount cash_basis_sales;
    Amount cash_basis_sales_now_payable;
    Amount cash_basis_purchases;
    Amount cash_basis_purchases_now_deductible;

    /// The balance of the period: positive a debt, negative a credit.
    Amount balance;
    /// The previous year's credit used against VAT debits, with this settlement.
    Amount credit_used_in_settlements;

    /// The balance that the next settlement starts from: a credit, or a debt that was not paid for being below the
    /// minimum, as a negative value.
    Amount carried_balance() const;
};

/// Works the settlement out from the summaries of its registers, in their order.
SettlementFigures compute_settlement(const CompanyRules& rules, std::span<const RegisterVatSummary> registers,
                                     const SettlementInputs& inputs);
