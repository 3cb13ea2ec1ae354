// How a VAT document's lines become the party row, a VAT row for each line and the row on the VAT account, and how
// the stored rows are read back into lines.
#include "records/rules/vat_document_rows.h"

#include "records/rules/account_codes.h"
#include "records/rules/journal_row_parts.h"
#include "records/rules/percentages.h"
#include "resources/ledger/journal.h"

#include <algorithm>

namespace journal_row_parts {

namespace {

/// Everything the rows need, summed over the typed rows.
struct VatTotals {
    Amount taxable;
    Amount vat;
    Amount deductible; ///< Σ(V−N)
    Amount taken_back; ///< R: the VAT that the integration entry charges instead of P
    Amount gross;      ///< Σ(T+V)
    Amount currency_taxable;
};

/// What the causal and the type decide about the rows of a VAT document.
struct VatDocumentShape {
    const TBCCRecord* causal = nullptr;
    EntryFixedAccounts fixed;
    Text<10> cash; ///< of takings: the account that they name, or the company's
    bool is_sale = false;
    bool is_split = false;
    bool is_takings = false;
    bool has_party_in_vat_rows = false; ///< the rows name the party both ways: it is charged the taxable only
};

ErrorCode shape_of(const EntryTables& tables, const VatDocument& document, VatDocumentShape& shape) {
    if (!tables.causal || !causal_fits_entry(document.type, tables.causal->type))
        return msg::causal_does_not_fit_form;
    const TBCCRecord& causal = *tables.causal;
    const VatHandling handling = causal.vat_handling;
    shape.causal = &causal;
    shape.is_sale = is_sales_causal(causal);
    shape.fixed = entry_fixed_accounts(document.type, causal, tables.fixed);
    shape.is_split = document.type == EntryType::VatDocument && handling == VatHandling::SplitPayment;
    shape.is_takings = document.type == EntryType::Takings;
    shape.cash = shape.is_takings && !document.party.is_blank() ? document.party : shape.fixed.cash;
    const bool is_eu_purchase = !shape.is_sale && document.type == EntryType::EuDocument;
    const bool is_integrated = !shape.is_sale && document.type == EntryType::VatDocument && makes_integration(handling);
    shape.has_party_in_vat_rows = shape.is_split || is_eu_purchase;

    const EntryFixedAccounts& fixed = shape.fixed;
    if (fixed.vat.is_blank() || (shape.is_split && fixed.split.is_blank()) ||
        ((is_eu_purchase || is_integrated) && fixed.integral.is_blank()) || (shape.is_takings && shape.cash.is_blank()))
        return msg::fixed_account_missing;
    return ok;
}

/// A row left empty in the window is no row of the document.
bool is_empty(const VatLine& line) {
    return line.account.is_blank() && line.taxable.is_zero() && line.vat.is_zero() && line.vat_code.is_blank() &&
           line.description.is_blank();
}

/// Adds the VAT row of a typed row, and its amounts to the totals.
ErrorCode add_vat_row(const EntryTables& tables, const VatDocumentShape& shape, const VatDocument& document,
                      const VatLine& line, VatTotals& totals, std::vector<DBRNRow>& rows) {
    const bool is_sale = shape.is_sale;
    const bool has_party = shape.has_party_in_vat_rows;
    std::optional<TBAIRecord> holder;
    const TBAIRecord* code = find_code(tables, line.vat_code, holder);
    const Amount non_deductible = is_sale ? Amount{} : calc_vat_amount(tables.rules, code, line.vat);
    Amount cost, deductible, gross;
    TRY(sum_of(line.taxable, non_deductible, cost));
    TRY(difference_of(line.vat, non_deductible, deductible));
    TRY(sum_of(line.taxable, line.vat, gross));
    TRY(add_to(totals.taxable, line.taxable));
    TRY(add_to(totals.vat, line.vat));
    TRY(add_to(totals.deductible, deductible));
    TRY(add_to(totals.gross, gross));
    TRY(add_to(totals.currency_taxable, line.currency_taxable));
    // A split payment's VAT goes to its own account; any other VAT that the party is not charged is taken back.
    if (!shape.is_split && !is_vat_charged_to_party(document.type, *shape.causal, code))
        TRY(add_to(totals.taken_back, line.vat));

    DBRNRow row;
    if (is_sale)
        row = make_row(shape.is_split ? document.party : Text<10>(), shape.is_split ? line.taxable : Amount{},
                       line.account, line.taxable);
    else
        row =
            make_row(line.account, cost, has_party ? document.party : Text<10>(), has_party ? line.taxable : Amount{});
    row.vat_code = line.vat_code;
    row.description = line.description;
    row.taxable = line.taxable;
    row.vat = line.vat;
    row.flags = rows.empty() ? EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow : EntryRowFlags::VatRow;
    if (has_party)
        row.open_item = document.open_item;
    if (document.has_currency) {
        row.currency_taxable = line.currency_taxable;
        (is_sale ? row.currency_credit : row.currency_debit) = line.currency_taxable;
        if (has_party)
            (is_sale ? row.currency_debit : row.currency_credit) = line.currency_taxable;
    }
    rows.push_back(row);
    return ok;
}

/// The first row, on the party or the cash: charged the gross less the VAT taken back.
ErrorCode party_row(const VatDocumentShape& shape, const VatDocument& document, const VatTotals& totals,
                    DBRNRow& first) {
    Amount charged;
    TRY(difference_of(totals.gross, totals.taken_back, charged));
    first = shape.is_takings ? make_row(shape.cash, charged, {}, {})
            : shape.is_sale  ? make_row(document.party, charged, {}, {})
                             : make_row({}, {}, document.party, charged);
    first.taxable = totals.taxable;
    TRY(difference_of(charged, totals.taxable, first.vat));
    if (!shape.is_takings)
        first.open_item = document.open_item;
    if (document.has_currency && !shape.is_takings) {
        first.currency_taxable = totals.currency_taxable;
        (shape.is_sale ? first.currency_debit : first.currency_credit) = totals.currency_taxable;
    }
    return ok;
}

/// The last row, on the VAT account; none when it moves nothing.
std::optional<DBRNRow> vat_account_row(const VatDocumentShape& shape, const VatTotals& totals) {
    const EntryFixedAccounts& fixed = shape.fixed;
    DBRNRow last;
    if (shape.is_sale)
        last = shape.is_split ? make_row(fixed.split, totals.vat, fixed.vat, totals.vat)
                              : make_row({}, {}, fixed.vat, totals.vat);
    else if (shape.is_split)
        last = make_row(fixed.vat, totals.deductible, fixed.split, totals.vat);
    else
        last = make_row(fixed.vat, totals.deductible, totals.taken_back.is_zero() ? Text<10>() : fixed.integral,
                        totals.taken_back);
    last.flags = EntryRowFlags::SkipsVatTotals;
    // All the VAT taken back, or none deductible: the side that moves nothing is not used.
    if (last.debit_amount.is_zero())
        last.debit = unused_side;
    if (last.credit_amount.is_zero())
        last.credit = unused_side;
    if (last.debit_amount.is_zero() && last.credit_amount.is_zero())
        return std::nullopt;
    return last;
}

} // namespace

ErrorCode shape_vat_document(const EntryTables& tables, const VatDocument& document, StoredEntry& stored) {
    VatDocumentShape shape;
    TRY(shape_of(tables, document, shape));
    VatTotals totals;
    std::vector<DBRNRow> vat_rows;
    for (const VatLine& line : document.lines)
        if (!is_empty(line))
            TRY(add_vat_row(tables, shape, document, line, totals, vat_rows));

    stored.rows.clear();
    if (!shape.has_party_in_vat_rows) {
        DBRNRow first;
        TRY(party_row(shape, document, totals, first));
        stored.rows.push_back(first);
    }
    std::ranges::copy(vat_rows, std::back_inserter(stored.rows));
    if (const std::optional<DBRNRow> last = vat_account_row(shape, totals))
        stored.rows.push_back(*last);

    // Only a customer or supplier is the entry's party; takings may name their own cash account instead.
    const Text<6> party_code(is_party_code(document.party.trimmed()) ? document.party.trimmed() : "");
    for (DBRNRow& row : stored.rows)
        row.party = party_code;
    stored.record.taxable = totals.taxable;
    stored.record.vat = totals.vat;
    if (is_credit_causal_type(shape.causal->type)) {
        for (DBRNRow& row : stored.rows)
            negate_amounts(row);
        stored.record.taxable = -stored.record.taxable;
        stored.record.vat = -stored.record.vat;
    }
    return ok;
}

VatDocument read_vat_document(const EntryTables& tables, const StoredEntry& stored) {
    const bool is_sale =
        tables.causal ? is_sales_causal(*tables.causal) : has(stored.record.flags.get(), EntryFlags::SalesSide);
    VatDocument document{stored.record.type};
    document.has_currency = !stored.record.currency.is_blank();
    if (!stored.rows.empty())
        document.party = stored.rows.front().party.trimmed();
    for (const DBRNRow& row : stored.rows) {
        const bool names_party =
            !document.party.is_blank() && (row.debit == document.party || row.credit == document.party);
        if (names_party && document.open_item.is_blank())
            document.open_item = row.open_item;
        if (!has(row.flags.get(), EntryRowFlags::VatRow))
            continue;
        VatLine& line = document.lines.emplace_back();
        line.account = is_sale ? row.credit : row.debit;
        line.taxable = unsigned_amount(tables, row.taxable);
        line.vat = unsigned_amount(tables, row.vat);
        line.vat_code = row.vat_code;
        line.description = row.description;
        if (document.has_currency)
            line.currency_taxable = unsigned_amount(tables, row.currency_taxable);
    }
    return document;
}

} // namespace journal_row_parts
