// What a fiscal document is to the stock and to its customer's exposure, read from the document alone: which rows are
// goods, whether the document has a stock movement of its own, whether it counts in what is still to be invoiced,
// and its values in the company's currencies.
#pragma once

#include "records/rules/company_rules.h"
#include "records/sales/dbdf.h"

#include <span>

/// A row of text only: its code begins with '#'.
bool is_text_row(const DBRIRow& row);
/// A row of goods: a code that is not blank and not of a text row.
bool is_article_row(const DBRIRow& row);

/// A document moves goods through a stock movement of its own when it names a warehouse causal and has an article
/// row. A pro-forma never does; nor does a document whose goods moved before it: a deferred invoice or one made from
/// till receipts, and a delivery note already invoiced, whose movement its invoice took over.
bool has_stock_movement(const DBDFRecord& document, std::span<const DBRIRow> rows);
/// Whose goods moved with other documents: it neither makes nor removes a movement of its own.
bool has_moved_before(const DBDFRecord& document);

/// A definitive delivery note to be invoiced that no invoice has taken yet counts with its total in its customer's
/// amount still to be invoiced.
bool counts_as_to_be_invoiced(const DBDFRecord& document);

/// A value of a document in a foreign currency (a currency code is set) in the company's two: its first half times
/// the first exchange value, its second half divided by the second. A zero exchange value leaves its half as it is.
AmountPair convert_document_value(const CompanyRules& rules, const DBDFRecord& document, const AmountPair& value,
                                  Precision precision);
