/*
 * Translates between a stored document and the rules that compute its figures. On the way in, the
 * head and rows are copied into the rules' own inputs, and compute_stored_document_figures puts
 * those inputs together and runs the whole computation. On the way out, the results go back into
 * the row and the head, which are changed in memory only. The instalments make the round trip as a
 * DueDateCache, so that a later refresh can tell whether they still match their document.
 */
#include "records/rules/document_records.h"

#include "records/rules/amounts.h"

#include <algorithm>

namespace {

// The total is worked out here from the two parts: a taxable of 200 with VAT of 44 gives 244.
// compute_document_totals passes over an advance whose total is zero, so an unused deduction has
// no effect on the lines.
AdvanceInvoice advance_of(const CompanyRules& rules, const Deduction& deduction) {
    AdvanceInvoice advance{.code = deduction.vat_code, .taxable = deduction.taxable, .vat = deduction.vat};
    advance.total = deduction.taxable;
    add_amount_pair(rules, deduction.vat, advance.total);
    return advance;
}

} // namespace

DocumentRowInput document_row_input(const DBRIRow& row, const ArticleUnits& units) {
    return {.article = row.article,
            .unit = row.unit,
            .quantity = row.quantity,
            .price = row.unit_price,
            .discount = row.discount,
            .markup = row.increase,
            .vat_code = row.vat_code,
            .vat_rate = row.vat_rate,
            .unit_cost = row.reference_cost,
            .units = units};
}

void store_row_figures(const DocumentRowFigures& figures, DBRIRow& row) {
    row.net_unit_value = figures.totals.unit;
    row.fiscal_quantity = figures.fiscal.quantity;
    row.fiscal_unit_value = figures.fiscal.unit_value;
    row.unit_value_with_vat = figures.unit_with_vat;
}

// The summary puts the charges on a single VAT line, so one sum of the four is all it needs.
VatSummaryHead vat_summary_head(const CompanyRules& rules, const DBDFRecord& head, bool only_vat) {
    VatSummaryHead summary{.global_discount = head.global_discount, .date = head.date, .only_vat = only_vat};
    for (const AmountPair* charge :
         {&head.packing_charges, &head.transport_charges, &head.collection_charges, &head.sundry_charges})
        add_amount_pair(rules, *charge, summary.charges);
    return summary;
}

DocumentTotalsHead document_totals_head(const CompanyRules& rules, const DBDFRecord& head, const TBPGRecord* term,
                                        AccountCurrency shown_currency) {
    const YesNo charged = head.charges_expenses;
    // The stamp's second value says whether the duty is computed. When the term calls for one, the
    // stored amount is replaced by a fresh computation; otherwise the flag is false and the stored
    // amount is kept as it stands.
    return {.date = head.date,
            .charges_to_customer = charged,
            .stamp = {head.stamp_duty, calls_for_stamp_duty(charged, term)},
            .advances = {advance_of(rules, head.first_deduction), advance_of(rules, head.second_deduction)},
            .overdue = {head.first_overdue, head.second_overdue},
            .deposit = head.deposit,
            .cash_on_delivery = head.cash_on_delivery,
            .overdue_falls_due = head.due_split == 2,
            .shown_currency = shown_currency};
}

// The stamp duty is added to the taxable because instalments are built on that sum, as in
// DocumentTotals::instalment_taxable. Left out, a document with a duty would seem changed at the
// next refresh and lose its stored instalments.
DueDateCache stored_due_dates(const CompanyRules& rules, const DBDFRecord& head) {
    DueDateCache cache{.date = head.date, .term = head.payment_term, .taxable = head.taxable, .vat = head.vat};
    add_amount_pair(rules, head.stamp_duty, cache.taxable);
    std::ranges::transform(head.instalments, cache.table.begin(), [](const DocumentInstalment& instalment) {
        return InstalmentEntry{.due = instalment.due, .amount = instalment.amount};
    });
    return cache;
}

void store_document_figures(const DocumentFigures& figures, const DueDateCache& due_dates, DBDFRecord& head) {
    const DocumentTotals& totals = figures.totals;
    head.taxable = totals.taxable;
    head.vat = totals.vat;
    head.total = totals.total;
    head.stamp_duty = totals.stamp.amount;
    // Lines fill from the front, so the first one is blank only when no line has a code; the
    // head's first VAT fields then become blank too.
    const VatSummaryLine& first = figures.summary.lines[0];
    head.first_vat_taxable = first.taxable;
    head.first_vat_code = first.code;
    head.first_vat = first.vat;
    std::ranges::transform(due_dates.table, head.instalments.begin(), [](const InstalmentEntry& instalment) {
        return DocumentInstalment{.due = instalment.due, .amount = instalment.amount};
    });
}

ErrorOr<DocumentFigures> compute_stored_document_figures(const CompanyRules& rules, const VatSummarySettings& settings,
                                                         const DBDFRecord& head, std::span<const DBRIRow> rows,
                                                         const TBPGRecord* term, bool only_vat,
                                                         AccountCurrency shown_currency,
                                                         std::span<const ArticleUnits> units) {
    std::vector<DocumentRowInput> inputs;
    for (std::size_t i = 0; i < rows.size(); ++i)
        inputs.push_back(document_row_input(rows[i], i < units.size() ? units[i] : ArticleUnits{}));
    // The head feeds both steps: its discount and charges go to the VAT summary, its deductions,
    // overdue amounts and deposit to the totals.
    return compute_document_figures(rules, settings, inputs, vat_summary_head(rules, head, only_vat),
                                    document_totals_head(rules, head, term, shown_currency), term);
}
