/*
 * Computes a fee's taxable part, withholding, social contributions and amount to pay, and spreads
 * a whole fee over its instalments. The steps read and write the same figures, so their order
 * counts: the split of the fee gives the taxable amount that the withholding and both contribution
 * bases start from, each contribution needs its own base, and the totals come last. Where an
 * amount is divided in two, one part is rounded and the other is the difference, so that no cent
 * is lost.
 */
#include "records/rules/fee_calculation.h"

#include "records/rules/amounts.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"

#include <array>

namespace {

AmountPair sum_of(const CompanyRules& rules, AmountPair a, const AmountPair& b) {
    add_amount_pair(rules, b, a);
    return a;
}

AmountPair difference_of(const CompanyRules& rules, AmountPair a, const AmountPair& b) {
    subtract_amount_pair(rules, b, a);
    return a;
}

/// amount × part ÷ whole, each half at its own decimals; nothing of a whole that is zero.
Amount share_of(int decimals, const Amount& amount, const Amount& part, const Amount& whole) {
    if (whole.is_zero())
        return {};
    // Multiplying first keeps the precision: 100.00 × 50.00 ÷ 150.00 is 5000 ÷ 150, so 33.33 at
    // two decimals, with a single rounding to the amount's decimals.
    return rounded_quotient(decimals, rounded_product(4, amount, part), whole);
}

// Each half is shared by the halves of its own currency; nothing is converted.
AmountPair share_of(const CompanyRules& rules, const AmountPair& amount, const AmountPair& part,
                    const AmountPair& whole) {
    return {share_of(rules.first.amounts, amount.first, part.first, whole.first),
            share_of(rules.second.amounts, amount.second, part.second, whole.second)};
}

/// The amounts that a fee's instalments share in proportion.
constexpr std::array<AmountPair FeeFigures::*, 8> divided_amounts = {
    &FeeFigures::expenses,     &FeeFigures::enasarco,      &FeeFigures::inps_taxable, &FeeFigures::inps_payee,
    &FeeFigures::inps_company, &FeeFigures::inail_taxable, &FeeFigures::inail_payee,  &FeeFigures::inail_company,
};

} // namespace

void split_fee(const CompanyRules& rules, const std::optional<FeeCausalTerms>& causal, FeeFigures& figures) {
    // Without a causal the whole fee is taxable.
    if (!causal) {
        figures.taxable = figures.fee;
        figures.non_taxable = {};
        return;
    }
    figures.taxable = calc_percent_of_halves(rules, causal->taxable_share, figures.fee);
    // With a fee of 100.01 and a share of 33%, the taxable part is 33.00 and the rest 67.01, which
    // add up to the fee again.
    figures.non_taxable = difference_of(rules, figures.fee, figures.taxable);
}

void compute_withholding(const CompanyRules& rules, const std::optional<Percent>& rate, FeeFigures& figures) {
    // No rate means no withholding, and clears an earlier one.
    figures.withholding = rate ? calc_percent_of_halves(rules, *rate, figures.taxable) : AmountPair{};
}

void compute_inps_taxable(const CompanyRules& rules, FeeFigures& figures) {
    figures.inps_taxable = calc_percent_of_halves(rules, figures.inps_taxable_share, figures.taxable);
}

void compute_inps_contributions(const CompanyRules& rules, const std::optional<FeeCausalTerms>& causal,
                                FeeFigures& figures) {
    // The payee's share is known only from the causal; without it the contributions are cleared,
    // while their taxable amount stays.
    if (!causal) {
        figures.inps_contribution = figures.inps_payee = figures.inps_company = {};
        return;
    }
    const AmountPair contribution = calc_percent_of_halves(rules, figures.inps_rate, figures.inps_taxable);
    figures.inps_payee = calc_percent_of_halves(rules, causal->inps_payee_share, contribution);
    figures.inps_company = difference_of(rules, contribution, figures.inps_payee);
    add_up_inps_shares(rules, figures);
}

void compute_inail_taxable(const CompanyRules& rules, FeeFigures& figures) {
    figures.inail_taxable = calc_percent_of_halves(rules, figures.inail_taxable_share, figures.taxable);
}

// The payee's share comes from the figures here, not from the causal, so this works without one.
void compute_inail_contributions(const CompanyRules& rules, FeeFigures& figures) {
    const AmountPair contribution = calc_percent_of_halves(rules, figures.inail_rate, figures.inail_taxable);
    figures.inail_payee = calc_percent_of_halves(rules, figures.inail_payee_share, contribution);
    figures.inail_company = difference_of(rules, contribution, figures.inail_payee);
    add_up_inail_shares(rules, figures);
}

void add_up_inps_shares(const CompanyRules& rules, FeeFigures& figures) {
    figures.inps_contribution = sum_of(rules, figures.inps_payee, figures.inps_company);
}

void add_up_inail_shares(const CompanyRules& rules, FeeFigures& figures) {
    figures.inail_contribution = sum_of(rules, figures.inail_payee, figures.inail_company);
}

void compute_fee_totals(const CompanyRules& rules, FeeFigures& figures) {
    figures.gross_total = sum_of(rules, sum_of(rules, figures.taxable, figures.non_taxable), figures.expenses);
    AmountPair to_pay = figures.gross_total;
    // Only what is held back from the payee is deducted; the company's shares are not. A gross
    // total of 1050.00 with a withholding of 160.00 and no contributions leaves 890.00 to pay.
    for (const AmountPair* withheld :
         {&figures.withholding, &figures.enasarco, &figures.inps_payee, &figures.inail_payee})
        subtract_amount_pair(rules, *withheld, to_pay);
    figures.to_pay = to_pay;
}

// Both currencies must match exactly. Expenses are left out, since they come on top of the fee.
bool fee_split_adds_up(const FeeFigures& figures) {
    // Amounts keep at most their currency's decimals: at four the sum is exact.
    const AmountPair parts = {rounded_sum(4, figures.taxable.first, figures.non_taxable.first),
                              rounded_sum(4, figures.taxable.second, figures.non_taxable.second)};
    return parts == figures.fee;
}

// The totals are not touched: the amount to pay still reflects the old contributions until the
// totals are computed again.
void clear_inps(FeeFigures& figures) {
    figures.inps_taxable_share = figures.inps_rate = {};
    figures.inps_taxable = figures.inps_contribution = figures.inps_payee = figures.inps_company = {};
}

void clear_inail(FeeFigures& figures) {
    figures.inail_taxable_share = figures.inail_rate = figures.inail_payee_share = {};
    figures.inail_taxable = figures.inail_contribution = figures.inail_payee = figures.inail_company = {};
}

std::vector<FeeFigures> spread_fee_over_instalments(const CompanyRules& rules, const FeeFigures& whole,
                                                    const std::vector<AmountPair>& instalments,
                                                    const std::optional<FeeCausalTerms>& causal,
                                                    const std::optional<Percent>& rate) {
    // No instalments give an empty list. A single one keeps the whole's figures as they stand,
    // without computing them again, and takes only its fee from the instalment.
    if (instalments.size() <= 1) {
        std::vector<FeeFigures> one(instalments.size(), whole);
        if (!one.empty())
            one.front().fee = instalments.front();
        return one;
    }
    std::vector<FeeFigures> spread;
    spread.reserve(instalments.size());
    // What the instalments so far have received of each divided amount.
    std::array<AmountPair, divided_amounts.size()> given{};
    for (std::size_t n = 0; n < instalments.size(); ++n) {
        // Starting from a copy of the whole carries over the rates and shares; the amounts are
        // then replaced.
        FeeFigures& part = spread.emplace_back(whole);
        part.fee = instalments[n];
        split_fee(rules, causal, part);
        // Computed on the part's own taxable amount rather than shared out like the amounts below.
        compute_withholding(rules, rate, part);
        const bool last = n + 1 == instalments.size();
        for (std::size_t k = 0; k < divided_amounts.size(); ++k) {
            const AmountPair& total = whole.*divided_amounts[k];
            // The last instalment takes what the others left. Expenses of 100.00 on a fee of
            // 150.00 in three equal parts give 33.33, 33.33 and 33.34. If the whole fee is zero,
            // the earlier shares are zero and the last takes everything.
            part.*divided_amounts[k] =
                last ? difference_of(rules, total, given[k]) : share_of(rules, total, part.fee, whole.fee);
            add_amount_pair(rules, part.*divided_amounts[k], given[k]);
        }
        // Sharing the contributions out by themselves could leave them a cent away from their two
        // shares, so they are added up from these.
        add_up_inps_shares(rules, part);
        add_up_inail_shares(rules, part);
        // Last, because it deducts the withholding and the payee's shares just set.
        compute_fee_totals(rules, part);
    }
    return spread;
}
