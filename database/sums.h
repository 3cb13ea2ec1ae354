// Totals of amount fields over a range of a key, added up inside the database: a ledger or a trial balance asks for
// the debit and credit of an account without a record crossing into the caller.
#pragma once

#include "database/errors.h"
#include "database/scan.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/stored.h"

#include <cstring>
#include <vector>

namespace db {

/// Some bytes of a record.
struct FieldBytes {
    std::size_t offset = 0;
    std::size_t size = 0;
};

/// What a range sum adds, in bytes of the record. A key that files a record more than once (as a journal row under
/// its debit and its credit account) adds, for the record met under filing n, the amount at `amounts[n]`.
struct RangeSumLayout {
    std::vector<FieldBytes> amounts;
    FieldBytes flags;          ///< an unsigned integer of up to 4 bytes; none when its size is 0
    std::uint32_t skipped = 0; ///< records whose flags have any of these bits are left out
    FieldBytes last;           ///< copied from the last record added, in the order of the key; with no amounts, of
                               ///< the last record that the flags leave in
};

struct RangeSumBytes {
    std::vector<Amount> amounts; ///< by filing; exact, at the largest scale met
    std::vector<int> counts;     ///< the records added, by filing
    ByteVector last;             ///< empty when none was added
    int largest_scale = 0;       ///< of the amounts added
};

/// Adds up the records of the archive whose key lies between the two keys, either of which may leave out segments,
/// as a Scan over that KeyRange would meet them, from one moment of the database. ER_RANGE when a total does not fit
/// an Amount; ER_BAD_CALL when an amount field is not 8 bytes, the flags are more than 4 or a field lies beyond the
/// record.
ErrorCode sum_key_range(FourCharCode archive, int key_number, ByteView from, ByteView through,
                        const RangeSumLayout& layout, RangeSumBytes& sums);

template <class Record, class Field>
FieldBytes field_bytes(Field Record::*field) {
    const Record sample{};
    const auto* base = reinterpret_cast<const std::uint8_t*>(&sample);
    return {static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(&(sample.*field)) - base), sizeof(Field)};
}

/// The same by field names:
///
///     db::RangeSum<DBRNRow, EntryRowFlags, DayNumber> sum{
///         .amounts = {&DBRNRow::debit_amount, &DBRNRow::credit_amount}, .flags = &DBRNRow::flags,
///         .skipped = EntryRowFlags::HiddenByFilter, .last = &DBRNRow::date};
///     db::RangeTotals<DayNumber> totals;
///     TRY(db::sum_range(JournalRowKey::by_account, {first, last}, sum, totals));
template <class Record, class Flags, class Last>
struct RangeSum {
    std::vector<Amount Record::*> amounts;
    Stored<Flags> Record::*flags = nullptr;
    Flags skipped{};
    Last Record::*last = nullptr;
};

template <class Last>
struct RangeTotals {
    std::vector<Amount> amounts;
    std::vector<int> counts;
    Last last{}; ///< as it was unless a record was added
    int largest_scale = 0;
};

template <class Record, class Flags, class Last, class... Segments>
ErrorCode sum_range(RecordKey<Record, Segments...> key, const KeyRange& range, const RangeSum<Record, Flags, Last>& sum,
                    RangeTotals<Last>& totals) {
    static_assert(sizeof(Flags) <= 4);
    RangeSumLayout layout;
    for (Amount Record::*amount : sum.amounts)
        layout.amounts.push_back(field_bytes(amount));
    if (sum.flags != nullptr) {
        layout.flags = field_bytes(sum.flags);
        layout.skipped = static_cast<std::uint32_t>(sum.skipped);
    }
    if (sum.last != nullptr)
        layout.last = field_bytes(sum.last);
    RangeSumBytes bytes;
    TRY(sum_key_range(Record::archive_code, key.number, range.from, range.through, layout, bytes));
    totals.amounts = std::move(bytes.amounts);
    totals.counts = std::move(bytes.counts);
    totals.largest_scale = bytes.largest_scale;
    if (bytes.last.size() == sizeof(Last))
        std::memcpy(static_cast<void*>(&totals.last), bytes.last.data(), sizeof(Last));
    return ok;
}

} // namespace db
