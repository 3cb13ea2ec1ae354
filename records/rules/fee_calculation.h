// The figures of a fee paid to a payee: its taxable split, the tax withheld, the INPS and INAIL contributions with the
// payee's and the company's shares, the totals; and the same figures spread over the instalments of a payment term.
//
// Each step works on both halves of every pair, each rounded half up to its own currency's amount decimals.
#pragma once

#include "records/rules/company_rules.h"

#include <optional>
#include <vector>

/// What a fee's figures take of its withholding causal; none when the causal is missing.
struct FeeCausalTerms {
    Percent taxable_share;      ///< of the gross fee
    Percent inps_taxable_share; ///< of the taxable part
    Percent inps_rate;          ///< of the INPS taxable amount
    Percent inps_payee_share;   ///< of the INPS contribution, charged to the payee
};

/// The fee as its form shows it. The percentages of INPS (`inps_taxable_share`, `inps_rate`) are the causal's,
/// shown on the form; those of INAIL are typed.
struct FeeFigures {
    AmountPair fee;         ///< the gross fee
    AmountPair expenses;    ///< not taxable, paid with the fee
    AmountPair taxable;     ///< the part of the fee that bears withholding
    AmountPair non_taxable; ///< the rest of the fee
    AmountPair withholding;
    AmountPair enasarco;

    bool inps_managed = false;
    Percent inps_taxable_share;
    Percent inps_rate;
    AmountPair inps_taxable;
    AmountPair inps_contribution; ///< the payee's and the company's shares together
    AmountPair inps_payee;
    AmountPair inps_company;

    bool inail_managed = false;
    Percent inail_taxable_share;
    Percent inail_rate;
    Percent inail_payee_share; ///< four decimals
    AmountPair inail_taxable;
    AmountPair inail_contribution;
    AmountPair inail_payee;
    AmountPair inail_company;

    AmountPair gross_total; ///< fee and expenses
    AmountPair to_pay;      ///< the gross total less what is withheld and the payee's contributions

    friend bool operator==(const FeeFigures&, const FeeFigures&) = default;
};

/// The causal's share of the fee is taxable and the rest is not; without a causal the whole fee is taxable.
void split_fee(const CompanyRules& rules, const std::optional<FeeCausalTerms>& causal, FeeFigures& figures);
/// The rate's percentage of the taxable part; nothing without a rate.
void compute_withholding(const CompanyRules& rules, const std::optional<Percent>& rate, FeeFigures& figures);
/// The INPS taxable amount from the taxable part.
void compute_inps_taxable(const CompanyRules& rules, FeeFigures& figures);
/// The INPS contribution on its taxable amount and its two shares; all three zero without a causal.
void compute_inps_contributions(const CompanyRules& rules, const std::optional<FeeCausalTerms>& causal,
                                FeeFigures& figures);
/// The INAIL taxable amount from the taxable part.
void compute_inail_taxable(const CompanyRules& rules, FeeFigures& figures);
/// The INAIL contribution on its taxable amount and its two shares.
void compute_inail_contributions(const CompanyRules& rules, FeeFigures& figures);
/// The shares of a contribution typed by hand make it up.
void add_up_inps_shares(const CompanyRules& rules, FeeFigures& figures);
void add_up_inail_shares(const CompanyRules& rules, FeeFigures& figures);
/// The gross total and what is left to pay.
void compute_fee_totals(const CompanyRules& rules, FeeFigures& figures);

/// Whether the taxable and non-taxable parts add up to the gross fee in both currencies.
bool fee_split_adds_up(const FeeFigures& figures);

/// INPS and INAIL not managed: their percentages and amounts cleared.
void clear_inps(FeeFigures& figures);
void clear_inail(FeeFigures& figures);

/// One registration for each instalment of the fee, whose gross fees are `instalments`. A single instalment keeps
/// the figures as they are. Of several, each is split and withheld on by the causal and the rate; the expenses, the
/// ENASARCO and the INPS and INAIL amounts are divided in proportion to the instalments, the remainder on the last,
/// so that the instalments add up to the whole; each has its own totals.
std::vector<FeeFigures> spread_fee_over_instalments(const CompanyRules& rules, const FeeFigures& whole,
                                                    const std::vector<AmountPair>& instalments,
                                                    const std::optional<FeeCausalTerms>& causal,
                                                    const std::optional<Percent>& rate);
