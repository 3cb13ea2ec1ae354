// A VAT document (types 2 to 4 of the journal) as lines of taxable and VAT, and how it becomes the stored rows and
// comes back from them.
#pragma once

#include "records/rules/journal_rows.h"

#include <vector>

namespace journal_row_parts {

// Types 2 to 4 share one shape: a first row on the party or the cash, a VAT row for each typed row, a last row on
// the VAT account.

struct VatLine {
    Text<10> account;
    Amount taxable;
    Amount vat;
    Text<4> vat_code;
    Text<24> description;
    Amount currency_taxable;
};

struct VatDocument {
    EntryType type;
    Text<10> party;     ///< P; for takings the customer who stands for the cash
    Text<12> open_item; ///< of the party's rows
    bool has_currency = false;
    std::vector<VatLine> lines;
};

ErrorCode shape_vat_document(const EntryTables& tables, const VatDocument& document, StoredEntry& stored);

/// The typed rows are the VAT rows, with their account on the side that the party is not charged on.
VatDocument read_vat_document(const EntryTables& tables, const StoredEntry& stored);

} // namespace journal_row_parts
