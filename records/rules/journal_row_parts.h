// The small pieces that the journal's row shaping shares between its files: totals that must not overflow, a row on
// two sides, the sign of a credit note.
#pragma once

#include "records/rules/causals.h"
#include "records/rules/journal_rows.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <span>

namespace journal_row_parts {

// Gives a side without an account the code for an unused side, so a row built by make_row has no
// blank code.
inline Text<10> side_code(const Text<10>& code) { return code.is_blank() ? Text<10>(unused_side) : code; }

/// A total that does not fit is the entry's fault, not the program's.
inline ErrorCode add_to(Amount& total, const Amount& amount) {
    // The second operand is also the result, so the total grows in place.
    return DNAdd(ScaleRule::Larger, Rounding::Cut, amount, total).failed() ? msg::amount_overflow : ok;
}

// The result is overwritten with a before b is read, so it must not be the same object as b. The
// same holds for difference_of.
inline ErrorCode sum_of(const Amount& a, const Amount& b, Amount& sum) {
    sum = a;
    return add_to(sum, b);
}

inline ErrorCode difference_of(const Amount& a, const Amount& b, Amount& difference) {
    difference = a;
    return DNSubtract(ScaleRule::Larger, Rounding::Cut, b, difference).failed() ? msg::amount_overflow : ok;
}

// Takes single amounts and pairs alike, through the overloads of is_well_formed.
template <class... Amounts>
inline bool are_well_formed(const Amounts&... amounts) {
    return (is_well_formed(amounts) && ...);
}

inline bool instalments_are_well_formed(std::span<const InstalmentEntry> instalments) {
    return std::ranges::all_of(instalments,
                               [](const InstalmentEntry& instalment) { return is_well_formed(instalment.amount); });
}

// The other fields start out empty; the caller fills in party, description and flags.
inline DBRNRow make_row(const Text<10>& debit, const Amount& debit_amount, const Text<10>& credit,
                        const Amount& credit_amount) {
    DBRNRow row{};
    row.debit = side_code(debit);
    row.credit = side_code(credit);
    row.debit_amount = debit_amount;
    row.credit_amount = credit_amount;
    return row;
}

// Turns every amount of the row together, so that debit, credit, taxable and VAT keep agreeing in
// sign.
inline void negate_amounts(DBRNRow& row) {
    for (Amount* amount : {&row.debit_amount, &row.credit_amount, &row.taxable, &row.vat, &row.currency_debit,
                           &row.currency_credit, &row.currency_taxable})
        *amount = -*amount;
}

// An entry without a causal counts as an ordinary document.
inline bool is_credit_note(const EntryTables& tables) {
    return tables.causal && is_credit_causal_type(tables.causal->type);
}

// Changes the sign of a credit note's amount, so a stored -100.00 reads as 100.00.
inline Amount unsigned_amount(const EntryTables& tables, const Amount& amount) {
    return is_credit_note(tables) ? -amount : amount;
}

// The pointer leads into the holder, which must outlive it and not be reused meanwhile. It is null
// for a blank code, for tables without a lookup and for a code not found.
inline const TBAIRecord* find_code(const EntryTables& tables, const Text<4>& code, std::optional<TBAIRecord>& holder) {
    holder = code.is_blank() || !tables.vat_code ? std::nullopt : tables.vat_code(code);
    return holder ? &*holder : nullptr;
}

} // namespace journal_row_parts
