// Journal entries sent and read in the layout of their type, as the journal window and the procedures send them.
#pragma once

#include "database/request_block.h"
#include "records/ledger/dbpn.h"

#include <vector>

template <class Head, class Row>
struct TypedEntry {
    Head head{};
    std::vector<Row> rows;
};

using TypedGeneral = TypedEntry<GeneralEntry, GeneralEntryRow>;
using TypedVat = TypedEntry<VatEntry, VatEntryRow>;
using TypedEu = TypedEntry<EuEntry, EuEntryRow>;
using TypedTakings = TypedEntry<TakingsEntry, TakingsEntryRow>;
using TypedDailyTakings = TypedEntry<DailyTakingsEntry, DailyTakingsEntryRow>;

/// Sends a head and its rows in a record kind; answers the new number for an insert, else the request's status.
ErrorCode send_entry(RequestCode code, RecordId id, int kind, ByteView head, ByteView rows, int row_count,
                     int row_size);

/// Insert, Update or one of the checks. Requests of kind 5 carry no rows.
template <class Head, class Row>
ErrorCode send_entry(RequestCode code, const TypedEntry<Head, Row>& entry, RecordId id = 0) {
    const bool has_rows = Head::record_kind != DailyTakingsEntry::record_kind && !entry.rows.empty();
    const auto* rows = reinterpret_cast<const std::uint8_t*>(entry.rows.data());
    return send_entry(code, id, Head::record_kind, bytes_of(entry.head),
                      has_rows ? ByteView(rows, entry.rows.size() * sizeof(Row)) : ByteView(),
                      has_rows ? static_cast<int>(entry.rows.size()) : 0, sizeof(Row));
}

/// The stored entry read back in the layout of its type, or in the common one with kind 0.
ErrorCode read_entry_bytes(RecordId id, int kind, ByteVector& head, ByteVector& rows);

template <class Head, class Row>
ErrorCode read_typed_entry(RecordId id, TypedEntry<Head, Row>& entry) {
    ByteVector head, rows;
    TRY(read_entry_bytes(id, Head::record_kind, head, rows));
    if (head.size() != sizeof(Head) || rows.size() % sizeof(Row) != 0)
        return ER_BAD_CALL;
    std::memcpy(&entry.head, head.data(), sizeof(Head));
    entry.rows.resize(rows.size() / sizeof(Row));
    std::memcpy(entry.rows.data(), rows.data(), rows.size());
    return ok;
}
