// The figures of a stored fiscal document: what its head and rows give the rules of document_totals.h, and what a
// save writes back into them.
#pragma once

#include "records/rules/document_totals.h"
#include "records/sales/dbdf.h"

/// The article's units only matter to the fiscal quantity and value.
DocumentRowInput document_row_input(const DBRIRow& row, const ArticleUnits& units = {});

/// What a save keeps in the row beside what was typed: the net unit value, the fiscal quantity and value and the
/// value with VAT.
void store_row_figures(const DocumentRowFigures& figures, DBRIRow& row);

/// The charges are the head's four.
VatSummaryHead vat_summary_head(const CompanyRules& rules, const DBDFRecord& head, bool only_vat);

/// The stored stamp duty counts as computed when the document's term calls for one.
DocumentTotalsHead document_totals_head(const CompanyRules& rules, const DBDFRecord& head, const TBPGRecord* term,
                                        AccountCurrency shown_currency);

/// The instalments as stored, with what they were built from: of the document as it was loaded, or as it was
/// stored before this save, so that a change of its date, term or amounts rebuilds them.
DueDateCache stored_due_dates(const CompanyRules& rules, const DBDFRecord& head);

/// The totals, the stamp duty, the first VAT line (which a later document may deduct) and the instalments.
void store_document_figures(const DocumentFigures& figures, const DueDateCache& due_dates, DBDFRecord& head);

/// The figures of a stored document and its rows. The units of each row's article, in the order of the rows, give
/// the rows' fiscal figures; a row beyond them keeps its quantity and value.
ErrorOr<DocumentFigures> compute_stored_document_figures(const CompanyRules& rules, const VatSummarySettings& settings,
                                                         const DBDFRecord& head, std::span<const DBRIRow> rows,
                                                         const TBPGRecord* term, bool only_vat,
                                                         AccountCurrency shown_currency,
                                                         std::span<const ArticleUnits> units = {});
