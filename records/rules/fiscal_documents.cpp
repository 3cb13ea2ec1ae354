/*
 * Tells from a document's own fields and rows whether it makes a stock movement and whether it
 * awaits an invoice, and converts its amounts from a foreign currency, without changing the
 * document.
 */
#include "records/rules/fiscal_documents.h"

#include "records/rules/document_totals.h"
#include "records/rules/rounding.h"

#include <algorithm>

bool is_text_row(const DBRIRow& row) { return is_description_row(row.article); }

bool is_article_row(const DBRIRow& row) { return !row.article.is_blank() && !is_text_row(row); }

bool has_moved_before(const DBDFRecord& document) {
    return has(document.flags.get(), DocumentFlags::Deferred) || document.invoice_number.get() != 0;
}

bool has_stock_movement(const DBDFRecord& document, std::span<const DBRIRow> rows) {
    // All four conditions must hold; a document with text rows only, or with no rows, moves
    // nothing.
    return !document.causal.is_blank() && document.kind.get() != DocumentKind::ProForma &&
           !has_moved_before(document) && std::ranges::any_of(rows, is_article_row);
}

bool counts_as_to_be_invoiced(const DBDFRecord& document) {
    return document.kind.get() == DocumentKind::DeliveryNote && has(document.flags.get(), DocumentFlags::Definitive) &&
           document.to_invoice.get() == YesNo::Yes && document.invoice_number.get() == 0;
}

AmountPair convert_document_value(const CompanyRules& rules, const DBDFRecord& document, const AmountPair& value,
                                  Precision precision) {
    // Returned as it is, without rounding to `precision`.
    if (document.currency.is_blank())
        return value;
    const AmountPair& exchange = document.exchange_value;
    AmountPair converted = value;
    // The halves use opposite operations: 100 at a first exchange value of 1500 gives 150000,
    // while 100 at a second one of 1.25 gives 80.
    if (!exchange.first.is_zero())
        converted.first =
            rounded_product(rules.decimals(AccountCurrency::Lire, precision), value.first, exchange.first);
    if (!exchange.second.is_zero())
        converted.second =
            rounded_quotient(rules.decimals(AccountCurrency::Euro, precision), value.second, exchange.second);
    return converted;
}
