/*
 * Works out a period's VAT settlement, along with the sharing of takings among rates, the resale
 * purchase table and the pro rata. compute_settlement sums the registers, moves deferred and
 * cash-basis VAT between periods, rounds to settlement units when asked, and derives debt, credit,
 * interest and payment from the rounded figures. Its steps switch between units and currency
 * amounts, so their order matters. In euro a unit is one euro, in lire a thousand. A positive
 * balance is a debt; carried_balance turns the sign, giving it as the carried input of a
 * settlement expects.
 */
#include "records/rules/vat_settlement.h"

#include "records/rules/amounts.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"

#include <algorithm>

namespace {

constexpr int share_decimals = 3;
const Amount hundred = 100_dec;
const Amount thousand = 1000_dec;
const Amount lire_half_unit = 500_dec;

int amount_decimals(const CompanyRules& rules) { return rules.current_amount_decimals(); }

bool in_euro(const CompanyRules& rules) { return get_selected_year_currency(rules) == AccountCurrency::Euro; }

// Takes no negative amount; to_settlement_units strips the sign first. In lire exactly half a
// thousand goes down: 1500 gives 1, 1501 gives 2.
Amount units_of_positive(const CompanyRules& rules, const Amount& amount) {
    if (in_euro(rules))
        return rounded(0, amount);
    const Amount thousands = cut_quotient(0, amount, thousand);
    const Amount remainder =
        rounded_difference(amount_decimals(rules), amount, rounded_product(0, thousands, thousand));
    return remainder > lire_half_unit ? rounded_sum(0, thousands, 1_dec) : thousands;
}

Amount add(const CompanyRules& rules, const Amount& a, const Amount& b) { return sum_amounts(rules, a, b); }
Amount sub(const CompanyRules& rules, const Amount& a, const Amount& b) { return diff_amounts(rules, a, b); }

/// Sums at the scale of the wider operand, so that settlement units and amounts both keep theirs.
Amount plus(const Amount& a, const Amount& b) { return rounded_sum(std::max(a.scale(), b.scale()), a, b); }
Amount minus(const Amount& a, const Amount& b) { return rounded_difference(std::max(a.scale(), b.scale()), a, b); }

} // namespace

// Rounding the absolute value treats debts and credits alike: -1501 lire gives -2, as 1501 gives
// 2.
Amount to_settlement_units(const CompanyRules& rules, const Amount& amount) {
    const Amount units = units_of_positive(rules, amount.abs());
    return amount.is_negative() ? -units : units;
}

// What rounding dropped does not come back: 12.34 euro becomes 12 units and then 12.00.
Amount from_settlement_units(const CompanyRules& rules, const Amount& amount) {
    if (in_euro(rules))
        return rounded(amount_decimals(rules), amount);
    return rounded_product(amount_decimals(rules), amount, thousand);
}

void round_settlement_amount(const CompanyRules& rules, bool units, Amount& amount) {
    if (units)
        amount = to_settlement_units(rules, amount);
}

void expand_settlement_amount(const CompanyRules& rules, bool units, Amount& amount) {
    if (units)
        amount = from_settlement_units(rules, amount);
}

// Shares the takings by each rate's part of the purchases including VAT, then takes the VAT out of
// each part. Purchases of 100 at 22 % and 100 at 10 % are 122 and 110 gross, so the shares are
// 52.586 and 47.414 %; takings of 1000 become 525.86 and 474.14.
Apportionment apportion_takings(const CompanyRules& rules, std::span<const ResalePurchaseEntry> table,
                                const Amount& takings) {
    Apportionment result;
    result.takings = takings;
    const int decimals = amount_decimals(rules);
    std::vector<Amount> gross(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        gross[i] = add(rules, table[i].year_purchases,
                       calc_rounded_percent_cur(rules, table[i].rate, table[i].year_purchases));
        result.purchases = add(rules, result.purchases, table[i].year_purchases);
        result.gross_purchases = add(rules, result.gross_purchases, gross[i]);
    }
    // Without purchases for resale there is nothing to share the takings by, and no VAT can be told inside them.
    if (result.gross_purchases.is_zero()) {
        result.takings_without_basis = !takings.is_zero();
        for (std::size_t i = 0; i < table.size(); ++i)
            result.rates.push_back({table[i].vat_code, table[i].year_purchases, gross[i], {}, {}, {}, {}});
        return result;
    }
    std::vector<Amount> shares(table.size());
    Amount share_total;
    std::size_t largest = table.size();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // A code without purchases keeps a zero share and cannot be picked to take the remainders.
        if (table[i].year_purchases.is_zero())
            continue;
        shares[i] = rounded_quotient(share_decimals, rounded_product(decimals + share_decimals, gross[i], hundred),
                                     result.gross_purchases);
        share_total = rounded_sum(share_decimals, share_total, shares[i]);
        // On a tie the first rate stays the largest. Three equal ones get 33.333 each, and the
        // first then takes the missing 0.001 to make 100.
        if (largest == table.size() || shares[i] > shares[largest])
            largest = i;
    }
    if (largest < table.size())
        shares[largest] =
            rounded_sum(share_decimals, shares[largest], rounded_difference(share_decimals, hundred, share_total));
    std::vector<Amount> parts(table.size());
    Amount part_total;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].year_purchases.is_zero())
            continue;
        parts[i] = rounded_quotient(decimals, rounded_product(decimals + share_decimals, takings, shares[i]), hundred);
        part_total = add(rules, part_total, parts[i]);
    }
    // Same for the takings: the rounding remainder goes to the largest share, so the parts add up
    // to the takings exactly.
    if (largest < table.size())
        parts[largest] = add(rules, parts[largest], sub(rules, takings, part_total));
    for (std::size_t i = 0; i < table.size(); ++i) {
        ApportionedRate rate{.vat_code = table[i].vat_code,
                             .purchases = table[i].year_purchases,
                             .gross_purchases = gross[i],
                             .share = to_percent(shares[i]),
                             .takings = parts[i]};
        rate.vat = calc_included_percent(rules, table[i].rate, parts[i], get_selected_year_currency(rules));
        rate.taxable = sub(rules, parts[i], rate.vat);
        result.shares = to_percent(rounded_sum(share_decimals, result.shares, shares[i]));
        result.vat = add(rules, result.vat, rate.vat);
        result.taxable = add(rules, result.taxable, rate.taxable);
        result.rates.push_back(rate);
    }
    return result;
}

void add_resale_purchase(std::vector<ResalePurchaseEntry>& table, const Text<4>& vat_code, const Percent& rate,
                         const Amount& year_purchases, const Amount& period_purchases) {
    auto entry = std::ranges::find(table, vat_code, &ResalePurchaseEntry::vat_code);
    if (entry == table.end()) {
        // The rate is fixed by the first call for a code; a later call with another rate still
        // adds to this entry.
        table.push_back({.vat_code = vat_code, .rate = rate});
        entry = table.end() - 1;
    }
    // The widest scale of the three is used, so no decimal of a sum is rounded away.
    const int decimals = std::max({entry->year_purchases.scale(), year_purchases.scale(), period_purchases.scale()});
    entry->year_purchases = rounded_sum(decimals, entry->year_purchases, year_purchases);
    entry->period_purchases = rounded_sum(decimals, entry->period_purchases, period_purchases);
}

Amount pro_rata_vat(const CompanyRules& rules, const Percent& pro_rata, const Amount& vat) {
    // Zero means that no pro rata applies, not that nothing is deductible; a pro rata of 40 on VAT
    // of 200 leaves 80.
    if (pro_rata.is_zero())
        return vat;
    if (pro_rata == no_deduction_pro_rata)
        return {};
    return calc_percent_of_amount_cur(rules, pro_rata, vat);
}

// A credit of 50, balance -50, is carried as 50; a debt of 20 below the minimum payment as -20.
Amount SettlementFigures::carried_balance() const {
    // A debt is carried exactly when nothing is paid for it; a debt that is paid leaves nothing to carry.
    if (balance.is_negative() || to_pay.is_zero())
        return -balance;
    return {};
}

SettlementFigures compute_settlement(const CompanyRules& rules, std::span<const RegisterVatSummary> registers,
                                     const SettlementInputs& in) {
    SettlementFigures f;
    Amount split_payment;
    for (const RegisterVatSummary& r : registers) {
        const Amount taxable = add(rules, r.ordinary_taxable, r.integrative_taxable);
        if (r.is_purchases()) {
            f.purchases_taxable = add(rules, f.purchases_taxable, taxable);
            f.purchases_integrative = add(rules, f.purchases_integrative, r.integrative_taxable);
            f.vat_deducted = add(rules, f.vat_deducted, r.vat);
            f.deferred_purchases = add(rules, f.deferred_purchases, r.deferred_vat);
            f.deferred_purchases_now_deductible =
                add(rules, f.deferred_purchases_now_deductible, r.deferred_now_payable);
            f.cash_basis_purchases = add(rules, f.cash_basis_purchases, r.cash_basis_vat);
            f.cash_basis_purchases_now_deductible =
                add(rules, f.cash_basis_purchases_now_deductible, r.cash_basis_now_payable);
        } else {
            f.sales_taxable = add(rules, f.sales_taxable, taxable);
            f.sales_integrative = add(rules, f.sales_integrative, r.integrative_taxable);
            f.vat_payable = add(rules, f.vat_payable, r.vat);
            f.deferred_sales = add(rules, f.deferred_sales, r.deferred_vat);
            f.deferred_sales_now_payable = add(rules, f.deferred_sales_now_payable, r.deferred_now_payable);
            f.cash_basis_sales = add(rules, f.cash_basis_sales, r.cash_basis_vat);
            f.cash_basis_sales_now_payable = add(rules, f.cash_basis_sales_now_payable, r.cash_basis_now_payable);
            split_payment = add(rules, split_payment, r.split_payment_vat);
        }
    }
    const bool units = in.in_units;
    const auto round = [&](Amount& a) { round_settlement_amount(rules, units, a); };
    const auto expand = [&](Amount& a) { expand_settlement_amount(rules, units, a); };

    f.split_payment_vat = split_payment;
    // The deferred VAT of the period is due only once collected; what became chargeable is due now.
    f.vat_payable = add(rules, sub(rules, sub(rules, f.vat_payable, f.deferred_sales), f.cash_basis_sales),
                        add(rules, f.deferred_sales_now_payable, f.cash_basis_sales_now_payable));
    // VAT of 500 with 100 deferred in the period and 40 now deductible gives 440.
    f.vat_deducted = add(rules, sub(rules, sub(rules, f.vat_deducted, f.deferred_purchases), f.cash_basis_purchases),
                         add(rules, f.deferred_purchases_now_deductible, f.cash_basis_purchases_now_deductible));
    if (in.deducts_advance)
        f.advance_paid = in.december_advance;
    const Amount& b = in.carried_balance;
    // A positive carried balance is a credit, counted as the annual one in the first period; a
    // zero or negative one becomes the debt, with its sign turned.
    if (!b.is_positive())
        f.previous_debit = -b;
    else if (in.first_period)
        f.annual_credit_deducted = b;
    else
        f.previous_credit = b;
    f.credit_used_now = in.credit_used_now;
    f.vat_payable_with_split_payment = f.vat_payable;
    f.vat_payable = sub(rules, f.vat_payable, f.split_payment_vat);
    // Rounded before any balance is drawn, so the differences below agree with the figures shown.
    // The deferred and cash-basis sums are not in the list and stay in currency amounts, so they
    // are not expanded at the end either.
    for (Amount* a :
         {&f.sales_taxable, &f.sales_integrative, &f.purchases_taxable, &f.purchases_integrative,
          &f.vat_payable_with_split_payment, &f.split_payment_vat, &f.vat_payable, &f.vat_deducted, &f.previous_credit,
          &f.previous_debit, &f.annual_credit_deducted, &f.credit_used_now, &f.advance_paid})
        round(*a);

    // The net VAT of this period alone, less the advance, without carried credits; held in
    // currency amounts for the credit use further down.
    Amount n = minus(minus(f.vat_payable, f.vat_deducted), f.advance_paid);
    expand(n);
    const Amount d = minus(f.vat_payable, f.vat_deducted);
    if (d.is_positive())
        f.period_debit = d;
    else
        f.period_credit = -d;
    Amount o =
        minus(plus(plus(plus(f.period_debit, f.credit_used_now), f.unpaid_vat), f.previous_debit),
              plus(plus(plus(f.period_credit, f.tax_variations_credit), f.previous_credit), f.annual_credit_deducted));
    // Set before the advance comes off: a debt of 100 with an advance of 130 leaves total_due at
    // 100 and, below, total_credit at 30.
    if (o.is_positive())
        f.total_due = o;
    // The advance input is an unrounded currency amount, so `o` is expanded for the subtraction,
    // then rounded and expanded again: 100 less 30.40 is 69.60, which in euro units becomes 70.
    expand(o);
    if (in.deducts_advance)
        o = sub(rules, o, in.december_advance);
    round(o);
    if (o.is_negative())
        f.total_credit = -o;
    expand(o);
    // Already a currency amount, so it is absent from the final expansion; adding it there would
    // multiply lire by a thousand twice.
    f.balance = o;

    const Amount interest_base = o.is_positive() ? o : Amount();
    f.quarterly_interest = in.quarterly_interest.is_zero()
                               ? Amount()
                               : calc_percent_of_amount_cur(rules, in.quarterly_interest, interest_base);
    round(f.quarterly_interest);
    f.amount_due = minus(minus(plus(f.total_due, f.quarterly_interest), f.special_credits), f.advance_paid);
    if (f.amount_due.is_negative())
        f.amount_due = {};
    // Brought to the same unit as amount_due before comparing. A debt equal to the minimum is
    // paid; a smaller one sets to_pay to zero, which makes carried_balance carry it on.
    Amount minimum = in.minimum_payment;
    round(minimum);
    f.to_pay = f.amount_due < minimum ? Amount() : f.amount_due;

    // The previous year's credit that this period's debt uses, within what is left of it.
    const Amount available =
        sub(rules, sub(rules, in.credit_for_offsetting, in.credit_used_in_offsetting), in.credit_used_in_settlements);
    Amount used = in.credit_used_in_settlements;
    // Carried credit beyond what is left of the previous year's lowers the debt first: n = 500
    // with 200 available and 300 carried gives 400.
    if (b > available)
        n = sub(rules, add(rules, n, available), b);
    if (n.is_positive()) {
        used = add(rules, used, n);
        // Expanded in a copy, as the final loop expands the field itself.
        Amount interest = f.quarterly_interest;
        expand(interest);
        used = add(rules, used, interest);
        const Amount claimed = add(rules, add(rules, in.credit_used_in_offsetting, in.credit_used_now), used);
        // Caps the total claimed: with 1000 for offsetting, 100 used elsewhere and 1100 here, the
        // excess of 200 brings this to 900.
        if (claimed > in.credit_for_offsetting)
            used = sub(rules, used, sub(rules, claimed, in.credit_for_offsetting));
    }
    // Without a debt left in `n`, the earlier use passes through unchanged.
    f.credit_used_in_settlements = used;
    // The figures are shown and stored in the currency's amounts, whatever unit they were worked in.
    for (Amount* a : {&f.sales_taxable,
                      &f.sales_integrative,
                      &f.purchases_taxable,
                      &f.purchases_integrative,
                      &f.vat_payable,
                      &f.vat_deducted,
                      &f.quarterly_interest,
                      &f.total_due,
                      &f.total_credit,
                      &f.to_pay,
                      &f.period_debit,
                      &f.period_credit,
                      &f.credit_used_now,
                      &f.previous_debit,
                      &f.previous_credit,
                      &f.annual_credit_deducted,
                      &f.advance_paid,
                      &f.amount_due,
                      &f.vat_payable_with_split_payment,
                      &f.split_payment_vat})
        expand(*a);
    return f;
}
