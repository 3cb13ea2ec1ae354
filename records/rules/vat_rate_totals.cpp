/*
 * Adds VAT rows up into the totals of one register and code, then posts those totals to a summary
 * record. Each row goes to add_row_to_vat_summary, which splits its VAT into deductible and
 * non-deductible and spreads the parts by chargeability and causal. add_to_vat_summary_record runs
 * afterwards and depends on the taxable of EU self-invoices having been moved out of the ordinary
 * one. Both functions accumulate, so the same totals posted twice would count twice.
 */
#include "records/rules/vat_rate_totals.h"

#include "records/rules/amounts.h"

Amount non_deductible_vat(const CompanyRules& rules, const DBRNRow& row) {
    const bool credit_side = has(row.flags.get(), EntryRowFlags::SalesSide);
    Amount part = credit_side ? row.credit_amount : row.debit_amount;
    // With taxable 100, VAT 22 and a debit of 111, the part is 11, which leaves 11 deductible.
    subtract_amount_cur(rules, row.taxable, part);
    return part;
}

// A blank integrative causal in the setup matches nothing, so an entry without a causal is not
// taken for one.
bool is_eu_self_invoice_row(const DBPNRecord& head, const DBRNRow& row, const VatEntryCausals& causals) {
    return has(row.flags.get(), EntryRowFlags::EuDocument) && !causals.eu_integrative.is_blank() &&
           head.causal == causals.eu_integrative && !head.foreign_supplier.is_blank();
}

void add_row_to_vat_summary(const CompanyRules& rules, const DBPNRecord& head, const DBRNRow& row,
                            VatRateTotals& totals, VatHandling handling, bool reverse_charge,
                            const VatEntryCausals& causals) {
    const Amount& taxable = row.taxable;
    const Amount& vat = row.vat;
    const Amount non_deductible = non_deductible_vat(rules, row);
    const Amount deductible = diff_amounts(rules, vat, non_deductible);
    add_amount_cur(rules, taxable, totals.taxable);
    add_amount_cur(rules, non_deductible, totals.non_deductible);
    if (handling == VatHandling::SplitPayment) {
        add_amount_cur(rules, taxable, totals.split_payment_taxable);
        add_amount_cur(rules, deductible, totals.split_payment_vat);
    } else {
        add_amount_cur(rules, deductible, totals.vat);
    }
    if (handling == VatHandling::Deferred)
        add_amount_cur(rules, deductible, totals.deferred_vat);
    if (handling == VatHandling::CashBasis)
        add_amount_cur(rules, deductible, totals.cash_basis_vat);
    // The causal totals are independent of `handling`: one row may enter both these and the
    // reverse-charge totals below. They take the whole VAT, non-deductible part included.
    if (!causals.reverse_charge.is_blank() && head.causal == causals.reverse_charge) {
        add_amount_cur(rules, taxable, totals.reverse_charge_causal_taxable);
        add_amount_cur(rules, vat, totals.reverse_charge_causal_vat);
    }
    if (!causals.self_invoice.is_blank() && head.causal == causals.self_invoice) {
        add_amount_cur(rules, taxable, totals.self_invoice_causal_taxable);
        add_amount_cur(rules, vat, totals.self_invoice_causal_vat);
    }
    if (handling == VatHandling::ReverseCharge || (handling == VatHandling::PartialReverseCharge && reverse_charge)) {
        add_amount_cur(rules, taxable, totals.reverse_charge_taxable);
        add_amount_cur(rules, vat, totals.reverse_charge_vat);
    }
    if (handling == VatHandling::SelfInvoice) {
        add_amount_cur(rules, taxable, totals.self_invoice_taxable);
        add_amount_cur(rules, vat, totals.self_invoice_vat);
    }
    if (is_eu_self_invoice_row(head, row, causals)) {
        add_amount_cur(rules, taxable, totals.eu_self_invoiced_taxable);
        // Undoes the addition at the top, so the taxable is moved, not counted twice; the row's
        // VAT stays where it is.
        subtract_amount_cur(rules, taxable, totals.taxable);
    }
}

void add_to_vat_summary_record(const CompanyRules& rules, AccountCurrency currency, const VatRateTotals& totals,
                               bool eu, bool out_of_scope, TBPIRecord& summary) {
    const auto add = [&](const Amount& amount, AmountPair& pair) {
        add_amount_cur(rules, amount, half_of(pair, currency));
    };
    // For EU totals the part moved out is put back: 700 ordinary and 300 self-invoiced give 1000
    // for the period, while 700 and 300 go to the two EU fields.
    const Amount taxable = eu ? sum_amounts(rules, totals.taxable, totals.eu_self_invoiced_taxable) : totals.taxable;
    add(taxable, summary.period_taxable);
    add(totals.vat, summary.period_vat);
    add(totals.non_deductible, summary.period_non_deductible);
    if (eu) {
        add(totals.taxable, summary.period_eu_taxable);
        add(totals.eu_self_invoiced_taxable, summary.period_eu_self_invoiced);
    } else {
        add(totals.deferred_vat, summary.deferred_vat);
        add(totals.cash_basis_vat, summary.cash_basis_vat);
        add(totals.reverse_charge_taxable, summary.reverse_charge_taxable);
        add(totals.reverse_charge_causal_taxable, summary.reverse_charge_self_invoiced);
        add(totals.split_payment_taxable, summary.split_payment_taxable);
        add(totals.split_payment_vat, summary.split_payment_vat);
    }
    if (out_of_scope)
        add(taxable, summary.period_out_of_scope);
}
