// What is left of a customer's credit once its exposures are taken from it, and which customers the list of those
// over their credit takes.
#pragma once

#include "records/ledger/dbcf.h"
#include "records/rules/company_rules.h"

/// The credit granted less the accounting exposure, the bills falling due and the invoices still to issue, each half
/// of the pair in its own currency.
AmountPair residual_credit(const CompanyRules& rules, const DBCFRecord& customer);

/// Whether the residual credit, in the currency of the selected year, is below zero by more than the threshold: a
/// customer exactly at minus the threshold is not over it.
bool is_beyond_credit(const CompanyRules& rules, const AmountPair& residual, const AmountPair& threshold);
