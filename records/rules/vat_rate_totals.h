// The totals of a VAT register at one VAT code, as the settlements and the register print add up a journal entry's
// VAT rows: taxable, deductible and non-deductible VAT, and the parts of each kind of chargeability.
#pragma once

#include "records/ledger/dbpn.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbpi.h"

/// One register and one VAT code. Every amount is in the currency of the selected year.
struct VatRateTotals {
    Text<2> vat_register;
    Text<4> vat_code;
    Amount taxable;
    /// Deductible VAT for purchases, chargeable VAT for sales; without the split-payment VAT.
    Amount vat;
    Amount non_deductible;
    /// Taxable of the EU integrative self-invoices, taken out of `taxable`.
    Amount eu_self_invoiced_taxable;
    Amount deferred_vat;
    /// Reverse charge (type 5, or type 7 at a rate that requires it).
    Amount reverse_charge_taxable;
    Amount reverse_charge_causal_taxable;
    Amount reverse_charge_vat;
    Amount reverse_charge_causal_vat;
    Amount self_invoice_taxable;
    Amount self_invoice_causal_taxable;
    Amount self_invoice_vat;
    Amount self_invoice_causal_vat;
    Amount cash_basis_vat;
    Amount split_payment_taxable;
    Amount split_payment_vat;
};

/// The company's causals that single out kinds of VAT entry (`CompanyFixedData`).
struct VatEntryCausals {
    Text<4> eu_integrative;
    Text<4> reverse_charge;
    Text<4> self_invoice;
};

/// The part of a VAT row's VAT that cannot be deducted: the cost row carries it beside the taxable, so it is the
/// row's amount on its side (credit for a sales-side row) less its taxable.
Amount non_deductible_vat(const CompanyRules& rules, const DBRNRow& row);

/// Whether the row is the taxable of an EU integrative self-invoice: an EU row of an entry with the integrative
/// causal and a foreign supplier.
bool is_eu_self_invoice_row(const DBPNRecord& head, const DBRNRow& row, const VatEntryCausals& causals);

/// Adds one VAT row of the entry to the totals of its register and code. `reverse_charge` tells whether the row's
/// rate requires reverse charge; `handling` is the entry's VAT chargeability.
void add_row_to_vat_summary(const CompanyRules& rules, const DBPNRecord& head, const DBRNRow& row,
                            VatRateTotals& totals, VatHandling handling, bool reverse_charge,
                            const VatEntryCausals& causals);

/// Adds the totals of a register's code to its summary record, in the half of `currency`: those of ordinary entries
/// to the period's taxable, VAT and their kinds, those of EU entries (`eu`) to the taxable, the EU taxable and the EU
/// self-invoices. `out_of_scope` (a code outside the lists' taxable) also adds the taxable to the out-of-scope part.
void add_to_vat_summary_record(const CompanyRules& rules, AccountCurrency currency, const VatRateTotals& totals,
                               bool eu, bool out_of_scope, TBPIRecord& summary);
