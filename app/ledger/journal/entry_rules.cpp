/*
 * Decides on plain values which causals a form takes and why an entry is locked, and converts rows
 * between the form and the entry. Collecting skips rows without an account and packs the rest one
 * after the other; spreading lays packed rows out again at the form's stride. Both match fields by
 * code through the record layouts, so the two row shapes may differ.
 */
#include "app/ledger/journal/entry_rules.h"

#include "resources/ledger/journal.h"

#include <algorithm>
#include <cstring>

namespace {

/// The bytes of a text field of the row; empty when the row has no such field.
ByteSpan text_field(RecordDescriptor row, FourCharCode code) {
    FieldRef field;
    if (code == FourCharCode::None || FVFieldRef(field, row, code).failed())
        return {};
    return field.bytes;
}

// Spaces and zero bytes both count as blank, and so does an empty span, which is what text_field
// gives for a missing field.
bool is_blank(ByteView bytes) {
    return std::ranges::all_of(bytes, [](std::uint8_t byte) { return byte == ' ' || byte == 0; });
}

/// The side that is not used holds "#".
void mark_unused_side(ByteSpan account) {
    if (account.empty() || !is_blank(account))
        return;
    std::memset(account.data(), ' ', account.size());
    account[0] = '#';
}

} // namespace

bool causal_type_fits_form(CausalType type, int form_kind) {
    switch (form_kind) {
        case journal_form_kind::general: return type == CausalType::General;
        case journal_form_kind::document: return type != CausalType::General && type != CausalType::Takings;
        case journal_form_kind::takings: return type == CausalType::Takings;
        default: return false;
    }
}

// Each check overwrites the one before. An entry made by a procedure and dated 10 March, with the
// journal printed to 31 March, gives journal_already_printed.
ErrorCode decide_lock_reason(const EntryLockFacts& facts) {
    ErrorCode reason = ok;
    if (facts.made_by_procedure)
        reason = msg::entry_made_by_procedure;
    // A date equal to the last print or settlement is already closed.
    if (facts.has_vat_register && facts.entry_date.is_set() &&
        (facts.entry_date <= facts.register_printed || facts.entry_date <= facts.last_settlement))
        reason = msg::register_or_settlement_closed;
    if (facts.journal_printed.is_set() && facts.entry_date <= facts.journal_printed)
        reason = msg::journal_already_printed;
    // Differing flags lock the entry either way; an entry of the previous year is open to a
    // session on that year.
    if (facts.entry_of_previous_year != facts.session_on_previous_year)
        reason = msg::entry_of_other_year;
    return reason;
}

FourCharCode lock_reason_mark(ErrorCode reason) {
    if (reason == msg::entry_made_by_procedure)
        return "AUTO"_cc;
    if (reason == msg::register_or_settlement_closed)
        return "RIVA"_cc;
    if (reason == msg::journal_already_printed)
        return "BOLL"_cc;
    if (reason == msg::entry_of_other_year)
        return "ALTR"_cc;
    return FourCharCode::None;
}

int collect_typed_rows(const RowCollection& collection, ByteView typed_rows, int count, ByteVector& out) {
    out.clear();
    ByteVector typed(collection.typed.record_size);
    ByteVector sent(collection.sent.record_size);
    int kept = 0;
    for (int row = 0; row < count; ++row) {
        const std::size_t start = static_cast<std::size_t>(row) * collection.stride;
        // The buffer may hold fewer rows than count. With a stride of 48 and rows of 40 bytes, row
        // 2 starts at 96 and needs 136.
        if (start + typed.size() > typed_rows.size())
            break;
        std::memcpy(typed.data(), typed_rows.data() + start, typed.size());
        const RecordDescriptor source(collection.typed, typed);
        const ByteSpan first = text_field(source, collection.first_account);
        const ByteSpan second = text_field(source, collection.second_account);
        // With one account a row, second is empty and the first alone decides. With two, a row
        // with only the second filled is kept, and its first goes out as "#".
        if (is_blank(first) && (second.empty() || is_blank(second)))
            continue;
        // The buffer serves every row, so what the previous one left must go first.
        std::ranges::fill(sent, 0);
        const RecordDescriptor target(collection.sent, sent);
        FVClearRecord(target);
        FVCopyMatchingFields(source, target);
        if (!second.empty()) {
            mark_unused_side(text_field(target, collection.first_account));
            mark_unused_side(text_field(target, collection.second_account));
        }
        out.insert(out.end(), sent.begin(), sent.end());
        ++kept;
    }
    return kept;
}

// Runs over the whole typed buffer, not just count rows, so that rows beyond the last sent one end
// up cleared. The stride must be above 0, as it is what ends the loop.
void spread_sent_rows(const RowCollection& collection, ByteView sent_rows, int count, ByteSpan typed_rows) {
    const std::size_t size = collection.sent.record_size;
    for (int row = 0;; ++row) {
        const std::size_t start = static_cast<std::size_t>(row) * collection.stride;
        if (start + collection.typed.record_size > typed_rows.size())
            break;
        const RecordDescriptor target(collection.typed, typed_rows.subspan(start, collection.typed.record_size));
        FVClearRecord(target);
        if (row < count && (row + 1) * size <= sent_rows.size())
            FVCopyMatchingFields(ConstRecordDescriptor(collection.sent, sent_rows.subspan(row * size, size)), target);
    }
}
