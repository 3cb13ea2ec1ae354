/*
 * Converts journal entries between the typed layouts, one for each kind of entry, and the single
 * stored form of a head with its rows. Each shape_entry checks the layout, clears the stored
 * entry, copies the head and builds the rows; each read_entry goes the other way and works the
 * totals out again. General and daily takings rows are made here, while VAT documents, EU
 * documents and takings pass through a VatDocument that shape_vat_document and read_vat_document
 * turn into rows and back. A total that overflows ends the conversion with an error code.
 */
#include "records/rules/journal_rows.h"

#include "framework/runtime/dates.h"
#include "records/rules/account_codes.h"
#include "records/rules/causals.h"
#include "records/rules/journal_row_parts.h"
#include "records/rules/percentages.h"
#include "records/rules/vat_document_rows.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <cstdio>
#include <span>

using namespace journal_row_parts;

namespace {

// The head fields that each layout shares with the stored head, listed once for both ways: `each(stored, typed)`
// is called for every pair.

struct CommonHead {
    // Stored and Typed are deduced, so either side may be const. One list thus serves both
    // directions, and a field added to it is both saved and read back.
    template <class Stored, class Typed, class Each>
    static void fields(Stored& head, Typed& typed, Each each) {
        each(head.head, typed.head);
        each(head.type, typed.type);
        each(head.date, typed.date);
        each(head.causal, typed.causal);
        each(head.document_ref, typed.document_ref);
    }
};

/// Type 1.
struct GeneralHead {
    // The VAT is a plain head field here, whereas documents and takings derive theirs from the
    // rows.
    template <class Stored, class Typed, class Each>
    static void fields(Stored& head, Typed& typed, Each each) {
        CommonHead::fields(head, typed, each);
        each(head.document_number, typed.document_number);
        each(head.document_date, typed.document_date);
        each(head.agent, typed.agent);
        each(head.payment_state, typed.payment_state);
        each(head.vat_handling, typed.vat_handling);
        each(head.deferred_vat, typed.deferred_vat);
        each(head.vat, typed.vat);
        each(head.traceability, typed.traceability);
    }
};

/// Types 2 and 3.
struct DocumentHead {
    // Party, open item and totals are left out because they travel by way of the VatDocument, and
    // shape_document and read_document deal with them.
    template <class Stored, class Typed, class Each>
    static void fields(Stored& head, Typed& typed, Each each) {
        CommonHead::fields(head, typed, each);
        each(head.document_number, typed.document_number);
        each(head.document_date, typed.document_date);
        each(head.vat_register, typed.vat_register);
        each(head.protocol, typed.protocol);
        each(head.payment_term, typed.payment_term);
        each(head.collection_causal, typed.collection_causal);
        each(head.agent, typed.agent);
        each(head.payment_state, typed.payment_state);
        each(head.vat_handling, typed.vat_handling);
        each(head.services, typed.services);
        each(head.instalments, typed.instalments);
        each(head.variation_note, typed.variation_note);
        each(head.traceability, typed.traceability);
        each(head.deferred_vat, typed.deferred_vat);
        each(head.foreign_supplier, typed.foreign_supplier);
        each(head.currency, typed.currency);
    }
};

/// Types 4 and 5.
struct TakingsHead {
    // The party and the takings total are not listed: they are found again in the rows.
    template <class Stored, class Typed, class Each>
    static void fields(Stored& head, Typed& typed, Each each) {
        CommonHead::fields(head, typed, each);
        each(head.vat_register, typed.vat_register);
        each(head.protocol, typed.protocol);
        each(head.collection_causal, typed.collection_causal);
    }
};

// The two overloads differ in which argument is the stored record: here it comes last and is
// written to.
template <class Head, class Typed>
void copy_head(const Typed& typed, DBPNRecord& head) {
    Head::fields(head, typed, [](auto& to, const auto& from) { to = from; });
    // Flags stay out of the field lists because the two directions differ: they are stored whole
    // but come back masked.
    head.flags = typed.flags;
}

/// The flags that the books set do not come back to the layout.
template <class Head, class Typed>
void copy_head(const DBPNRecord& head, Typed& typed) {
    Head::fields(head, typed, [](const auto& from, auto& to) { to = from; });
    typed.flags = head.flags.get() & ~entry_flags_set_by_books;
}

/// ER_PARAM for an entry that is not of its layout's type or holds a malformed amount.
template <class Typed>
ErrorCode check_layout(EntryType type, const Typed& typed) {
    // The type decides which layout the head is read by, so an entry with another type is refused
    // before anything is copied.
    return typed.record.type == type && has_well_formed_amounts(typed) ? ok : ER_PARAM;
}

/// Types 2 and 3; only an EU document has rows in a currency.
template <class Typed>
ErrorCode shape_document(const EntryTables& tables, EntryType type, const Typed& typed, StoredEntry& stored) {
    using Row = typename decltype(Typed::rows)::value_type;
    // Found out from the row type at compile time, so one template serves both layouts and the
    // currency code drops out for rows without that field.
    constexpr bool has_currency_rows = requires(const Row& row) { row.currency_taxable; };
    // Comes before the stored entry is cleared, so a refused entry leaves the caller's as it was.
    TRY(check_layout(type, typed));
    stored = {};
    copy_head<DocumentHead>(typed.record, stored.record);
    // An EU document that names no currency is shaped like one without currency rows.
    VatDocument document{type, typed.record.party, typed.record.open_item,
                         has_currency_rows && !typed.record.currency.is_blank()};
    for (const Row& row : typed.rows) {
        VatLine& line = document.lines.emplace_back();
        // The last value, the taxable in currency, starts empty and is filled in below for rows
        // that have one.
        line = {row.counter_account, row.taxable, row.vat, row.vat_code, row.description, {}};
        if constexpr (has_currency_rows)
            line.currency_taxable = row.currency_taxable;
    }
    return shape_vat_document(tables, document, stored);
}

/// Types 2 and 3: the totals come back without the sign of a credit note.
template <class Typed>
ErrorCode read_document(const EntryTables& tables, const StoredEntry& stored, Typed& typed) {
    using Row = typename decltype(Typed::rows)::value_type;
    constexpr bool has_currency_rows = requires(Row & row) { row.currency_taxable; };
    typed = {};
    copy_head<DocumentHead>(stored.record, typed.record);
    const VatDocument document = read_vat_document(tables, stored);
    typed.record.party = document.party;
    typed.record.open_item = document.open_item;
    for (const VatLine& line : document.lines) {
        Row& row = typed.rows.emplace_back();
        row.counter_account = line.account;
        row.taxable = line.taxable;
        row.vat_code = line.vat_code;
        row.vat = line.vat;
        row.description = line.description;
        if constexpr (has_currency_rows) {
            row.currency_taxable = line.currency_taxable;
            // The stored rows are the source of the currency total, which is built up line by
            // line. On overflow the typed entry is left partly filled.
            TRY(add_to(typed.record.currency_taxable, line.currency_taxable));
        }
    }
    // The rows hold no VAT in currency, so the total equals the taxable.
    if constexpr (has_currency_rows)
        typed.record.currency_total = typed.record.currency_taxable;
    // The head's amounts carry the sign of a credit note: a stored taxable of -100.00 and VAT of
    // -22.00 come back as 100.00 and 22.00, with a document total of 122.00.
    typed.record.taxable = unsigned_amount(tables, stored.record.taxable);
    typed.record.vat = unsigned_amount(tables, stored.record.vat);
    return sum_of(typed.record.taxable, typed.record.vat, typed.record.document_total);
}

/// A customer or supplier of a general row: the credit side's when both have one.
Text<6> party_of_row(const DBRNRow& row) {
    // The codes are trimmed because an account field is 10 characters wide and a party code at
    // most 6.
    if (is_party_code(row.credit.trimmed()))
        return Text<6>(row.credit.trimmed());
    if (is_party_code(row.debit.trimmed()))
        return Text<6>(row.debit.trimmed());
    return {};
}

} // namespace

// The first byte may hold the sign and scale bits and nothing else; any other bit makes the amount
// malformed. The remaining bytes are not looked at.
bool is_well_formed(const Amount& amount) {
    return (bytes_of(amount)[0] & ~(DecimalView::sign_bit | DecimalView::scale_bits)) == 0;
}

// Two characters of year and ten of document fill the reference exactly: "24" and "0000000123"
// make "240000000123". split_open_item_reference cuts at the same place, so the year must keep its
// full width.
Text<12> open_item_reference(const Text<2>& year, const Text<10>& document) {
    return Text<12>(std::string(year.view()) + std::string(document.view()));
}

Text<2> two_digit_year(DayNumber day) {
    // Padded with a zero, so 2005 gives "05" and the year keeps its two characters.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", calendar_date(day).year % 100);
    return Text<2>(std::string_view(digits, 2));
}

OpenItemReference split_open_item_reference(const Text<12>& reference) {
    const std::string_view text = reference.view();
    return {Text<2>(text.substr(0, Text<2>::size())), Text<10>(text.substr(Text<2>::size()))};
}

bool is_well_formed(const AmountPair& pair) { return is_well_formed(pair.first) && is_well_formed(pair.second); }

// Well-formed amounts

bool has_well_formed_amounts(const TypedGeneralEntry& entry) {
    return are_well_formed(entry.record.vat) && std::ranges::all_of(entry.rows, [](const GeneralEntryRow& row) {
               return are_well_formed(row.debit_amount, row.credit_amount);
           });
}

// The totals in the head are not tested: shaping takes its figures from the rows, and reading
// works the totals out afresh.
bool has_well_formed_amounts(const TypedVatEntry& entry) {
    return std::ranges::all_of(entry.rows,
                               [](const VatEntryRow& row) { return are_well_formed(row.taxable, row.vat); }) &&
           instalments_are_well_formed(entry.record.instalments);
}

bool has_well_formed_amounts(const TypedEuEntry& entry) {
    return std::ranges::all_of(
               entry.rows,
               [](const EuEntryRow& row) { return are_well_formed(row.taxable, row.vat, row.currency_taxable); }) &&
           instalments_are_well_formed(entry.record.instalments);
}

bool has_well_formed_amounts(const TypedTakingsEntry& entry) {
    return std::ranges::all_of(entry.rows, [](const TakingsEntryRow& row) { return are_well_formed(row.gross); });
}

// This layout has no amounts in rows; both stored rows are made from this one total.
bool has_well_formed_amounts(const TypedDailyTakingsEntry& entry) {
    return are_well_formed(entry.record.takings_total);
}

bool has_well_formed_amounts(const StoredEntry& entry) {
    return are_well_formed(entry.record.taxable, entry.record.vat) &&
           instalments_are_well_formed(entry.record.instalments) &&
           std::ranges::all_of(entry.rows, [](const DBRNRow& row) {
               return are_well_formed(row.debit_amount, row.credit_amount, row.taxable, row.vat, row.currency_debit,
                                      row.currency_credit, row.currency_taxable);
           });
}

// Typed to stored

ErrorCode shape_entry(const EntryTables&, const TypedGeneralEntry& typed, StoredEntry& stored) {
    TRY(check_layout(EntryType::General, typed));
    stored = {};
    copy_head<GeneralHead>(typed.record, stored.record);
    for (const GeneralEntryRow& typed_row : typed.rows) {
        // A line counts as empty when all six fields are; one with nothing but a description is
        // kept. The test has to come before make_row, which fills blank sides with the code for an
        // unused one.
        const bool is_empty = typed_row.debit.is_blank() && typed_row.credit.is_blank() &&
                              typed_row.debit_amount.is_zero() && typed_row.credit_amount.is_zero() &&
                              typed_row.description.is_blank() && typed_row.open_item.is_blank();
        if (is_empty)
            continue;
        DBRNRow row = make_row(typed_row.debit, typed_row.debit_amount, typed_row.credit, typed_row.credit_amount);
        row.open_item = typed_row.open_item;
        row.description = typed_row.description;
        // Taken from the finished row, so the party follows from the accounts and is not typed
        // separately.
        row.party = party_of_row(row);
        stored.rows.push_back(row);
    }
    return ok;
}

ErrorCode shape_entry(const EntryTables& tables, const TypedVatEntry& typed, StoredEntry& stored) {
    return shape_document(tables, EntryType::VatDocument, typed, stored);
}

ErrorCode shape_entry(const EntryTables& tables, const TypedEuEntry& typed, StoredEntry& stored) {
    return shape_document(tables, EntryType::EuDocument, typed, stored);
}

ErrorCode shape_entry(const EntryTables& tables, const TypedTakingsEntry& typed, StoredEntry& stored) {
    TRY(check_layout(EntryType::Takings, typed));
    stored = {};
    copy_head<TakingsHead>(typed.record, stored.record);
    // Takings have no open item, so that field keeps its default.
    VatDocument document{EntryType::Takings, typed.record.party};
    const AccountCurrency currency = tables.rules.currency_of(tables.rules.selected_year);
    for (const TakingsEntryRow& row : typed.rows) {
        std::optional<TBAIRecord> holder;
        const TBAIRecord* code = find_code(tables, row.vat_code, holder);
        // The typed amount includes the VAT. Without a known code there is none, and the whole
        // gross becomes taxable.
        const Amount vat = code ? calc_included_percent(tables.rules, code->rate, row.gross, currency) : Amount{};
        Amount taxable;
        // The taxable is what the VAT leaves of the gross, not a rounded figure of its own: 122.00
        // with 22.00 of VAT leaves 100.00. read_entry can therefore add the two and get the typed
        // gross back exactly.
        TRY(difference_of(row.gross, vat, taxable));
        document.lines.push_back({row.counter_account, taxable, vat, row.vat_code, row.description, {}});
    }
    return shape_vat_document(tables, document, stored);
}

ErrorCode shape_entry(const EntryTables& tables, const TypedDailyTakingsEntry& typed, StoredEntry& stored) {
    TRY(check_layout(EntryType::DailyTakings, typed));
    // The causal is required here, unlike in the other layouts, because it supplies the revenue
    // account.
    if (!tables.causal || !causal_fits_entry(EntryType::DailyTakings, tables.causal->type))
        return msg::causal_does_not_fit_form;
    // The revenue is the account that the causal proposes first on the credit side.
    const Text<10> revenue = tables.causal->proposals.front().credit;
    const Text<10> cash = tables.fixed.takings_cash_account;
    // Both accounts must be known before the stored entry is cleared. The unused side's code is a
    // filler and cannot serve as revenue.
    if (revenue.is_blank() || revenue == unused_side || cash.is_blank())
        return msg::fixed_account_missing;
    stored = {};
    copy_head<TakingsHead>(typed.record, stored.record);
    const Amount& total = typed.record.takings_total;
    // The cash row comes first, and read_entry relies on that order. Takings of 500.00 give a
    // debit of 500.00 to cash and a credit of 500.00 to revenue, so the entry balances.
    DBRNRow first = make_row(cash, total, {}, {});
    DBRNRow sale = make_row({}, {}, revenue, total);
    for (DBRNRow* row : {&first, &sale}) {
        row->taxable = total;
        row->description = typed.record.description;
    }
    // The revenue row is marked as the entry's VAT row although no VAT is split off: the whole
    // total stands as taxable and the VAT stays at zero.
    sale.flags = EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow | EntryRowFlags::SkipsVatTotals;
    stored.rows = {first, sale};
    stored.record.taxable = total;
    return ok;
}

// Stored to typed

ErrorCode read_entry(const EntryTables&, const StoredEntry& stored, TypedGeneralEntry& typed) {
    typed = {};
    copy_head<GeneralHead>(stored.record, typed.record);
    for (const DBRNRow& row : stored.rows) {
        GeneralEntryRow& typed_row = typed.rows.emplace_back();
        // Sides come back as they are stored, so one typed blank returns with the code for an
        // unused side.
        typed_row.debit = row.debit;
        typed_row.credit = row.credit;
        typed_row.debit_amount = row.debit_amount;
        typed_row.credit_amount = row.credit_amount;
        typed_row.open_item = row.open_item;
        typed_row.description = row.description;
        // The totals are not kept in the stored head but added up from the rows.
        TRY(add_to(typed.record.debit_total, row.debit_amount));
        TRY(add_to(typed.record.credit_total, row.credit_amount));
    }
    // Debit less credit: positive when the debits exceed the credits, and zero for an entry that
    // balances.
    return difference_of(typed.record.debit_total, typed.record.credit_total, typed.record.imbalance);
}

ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedVatEntry& typed) {
    return read_document(tables, stored, typed);
}

ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedEuEntry& typed) {
    return read_document(tables, stored, typed);
}

ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedTakingsEntry& typed) {
    typed = {};
    copy_head<TakingsHead>(stored.record, typed.record);
    const VatDocument document = read_vat_document(tables, stored);
    // The cash is the company's unless the entry named another.
    const bool has_own_cash = !stored.rows.empty() && stored.rows.front().debit != tables.fixed.takings_cash_account;
    typed.record.party = has_own_cash ? stored.rows.front().debit : Text<10>();
    for (const VatLine& line : document.lines) {
        TakingsEntryRow& row = typed.rows.emplace_back();
        row.counter_account = line.account;
        TRY(sum_of(line.taxable, line.vat, row.gross));
        row.vat_code = line.vat_code;
        row.description = line.description;
        TRY(add_to(typed.record.takings_total, row.gross));
    }
    return ok;
}

ErrorCode read_entry(const EntryTables&, const StoredEntry& stored, TypedDailyTakingsEntry& typed) {
    typed = {};
    copy_head<TakingsHead>(stored.record, typed.record);
    // An entry without rows gives a total of zero and no description, not an error.
    if (!stored.rows.empty()) {
        typed.record.takings_total = stored.rows.front().debit_amount;
        typed.record.description = stored.rows.front().description;
    }
    return ok;
}
