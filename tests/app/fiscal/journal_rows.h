// Journal entries stored as they lie in the journal and with no rule: of one row each, for the tests of the prints
// that read the rows by account, and VAT entries with their VAT rows, for those of the VAT settlements.
#pragma once

#include "database/database.h"
#include "records/ledger/dbpn.h"
#include "tests/database/support/test_database.h"

#include <initializer_list>
#include <string_view>

struct OneRowEntry {
    std::string_view debit;
    std::string_view credit;
    Amount amount;
    DayNumber date;
    EntryRowFlags flags = EntryRowFlags::None;
    std::int16_t year_mark = 0; ///< 1 for the previous fiscal year
    std::string_view causal = "GIR";
};

/// The entry's number.
inline RecordId write_one_row_entry(const OneRowEntry& typed) {
    DBPNRecord head{};
    head.type = EntryType::General;
    head.date = typed.date;
    head.causal = Text<4>(typed.causal);
    const RecordId id = must(db::append(head));
    DBRNRow row{};
    row.head.master = id;
    row.head.number = 1;
    row.date = typed.date;
    row.debit = Text<10>(typed.debit);
    row.credit = Text<10>(typed.credit);
    row.debit_amount = typed.amount;
    row.credit_amount = typed.amount;
    row.flags = typed.flags;
    row.year_mark = typed.year_mark;
    must(db::append(row));
    return id;
}

struct VatRow {
    const char* code;
    Amount taxable;
    Amount vat;
    EntryRowFlags extra = EntryRowFlags::None;
};

/// A VAT entry with its VAT rows, as the journal stores it. `sales` puts the rows on the credit side.
inline RecordId write_vat_entry(const char* vat_register, DayNumber date, bool sales,
                                std::initializer_list<VatRow> rows, const Text<10>& account = Text<10>("20.01.001")) {
    DBPNRecord head{};
    head.type = EntryType::VatDocument;
    head.date = date;
    head.vat_register = Text<2>(vat_register);
    head.vat_handling = VatHandling::Immediate;
    head.flags = sales ? EntryFlags::VatDocument | EntryFlags::SalesSide : EntryFlags::VatDocument;
    const RecordId id = must(db::append(head));
    std::int16_t number = 0;
    for (const VatRow& typed : rows) {
        DBRNRow row{};
        row.head.master = id;
        row.head.number = ++number;
        row.date = date;
        row.vat_code = Text<4>(typed.code);
        row.taxable = typed.taxable;
        row.vat = typed.vat;
        row.flags = EntryRowFlags::VatRow | typed.extra | (sales ? EntryRowFlags::SalesSide : EntryRowFlags::None);
        if (sales) {
            row.credit = account;
            row.credit_amount = typed.taxable;
        } else {
            row.debit = account;
            row.debit_amount = typed.taxable;
        }
        must(db::append(row));
    }
    return id;
}
