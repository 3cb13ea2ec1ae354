// The database as business code uses it: typed reads and writes, requests, scans, locks and transactions.
#pragma once

#include "database/qrm.h"
#include "database/record_lock.h"
#include "database/request.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/error_report.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace db {

int current_company();

/// The bits of QRMSetCommonFlag.
ErrorCode common_flags();
/// The bit set by the warehouse's take-over, which deletes the movements it is about to load again: while it is set,
/// deleting a movement removes it with its rows and posts nothing, as its stock goes with the articles' blocks that
/// the take-over writes itself.
inline constexpr std::uint16_t stock_take_over_flag = 8;

/// The warehouse that Warehouse::Reference stands for: the connection's reference warehouse, or the company's first
/// one while none is set; Reference itself when the company has none.
ErrorOr<Warehouse> reference_warehouse();

// Reads include the company part. They leave the caller's record as it was when none is found: read answers
// ER_NO_KEY, the key reads an id of 0.

template <class Record>
ErrorCode read(Record& record, RecordId id, Warehouse warehouse = Warehouse::Reference) {
    return QRMGetArchFromREFRecID(Record::archive_code, id, writable_bytes_of(record), warehouse);
}

/// The id that a key read answers: 0 when no record has the key, else the failure of the read.
ErrorOr<RecordId> found_id(ErrorCode read, RecordId id);

/// Reads the first record whose key begins with these values, and answers its id; 0 when there is none, which leaves
/// the caller's record as it was. A failure of the storage is a failure, never "none".
template <class Record, class... Segments, class Value, class... Values>
ErrorOr<RecordId> find(Record& record, Warehouse warehouse, RecordKey<Record, Segments...> key, const Value& first,
                       const Values&... rest) {
    RecordId id = 0;
    const ErrorCode read = QRMGetArchDataFromREFKey(Record::archive_code, key.number, key(first, rest...), warehouse,
                                                    writable_bytes_of(record), id);
    return found_id(read, id);
}

template <class Record, class... Segments, class... Values>
ErrorOr<RecordId> find(Record& record, RecordKey<Record, Segments...> key, const Values&... values) {
    return find(record, Warehouse::Reference, key, values...);
}

/// As find, without reading the record.
template <class Record, class... Segments, class Value, class... Values>
ErrorOr<RecordId> find_id(RecordKey<Record, Segments...> key, const Value& first, const Values&... rest) {
    const ErrorCode read = QRMKey2RecID(Record::archive_code, key.number, key(first, rest...));
    return found_id(read, read.succeeded() ? read.value() : 0);
}

/// Whether a record has the key; a failure of the storage is a failure, not false.
template <class Record, class... Segments, class... Values>
ErrorOr<bool> exists(RecordKey<Record, Segments...> key, const Values&... values) {
    const ErrorOr<RecordId> id = find_id(key, values...);
    if (id.failed())
        return id.error();
    return id.value() != 0;
}

/// For a caller that can only show or leave out what it finds (a description beside a field, a default, a figure):
/// the value, or the empty value when the lookup failed. The database shows a failure of the engine to the user itself,
/// and that failure dooms the open transaction; any other failure is reported here. None passes unseen as "none".
template <class T>
T value_or_reported(const ErrorOr<T>& found) {
    if (found.succeeded())
        return found.value();
    if (!is_engine_failure(found.error()))
        report_error(found.error());
    return T{};
}

/// The record of a code, for a caller that can only show or leave out what it finds: none for a blank code, for a code
/// that no record has and for a lookup that failed, which is reported as `value_or_reported` says.
template <class Record, class... Segments, class Code>
std::optional<Record> find_coded(RecordKey<Record, Segments...> key, const Code& code) {
    if (code.is_blank())
        return std::nullopt;
    Record record{};
    if (value_or_reported(find(record, key, code)) <= 0)
        return std::nullopt;
    return record;
}

/// The id as an ErrorCode that answers ER_NO_KEY for none, for a caller to whom a missing record is a failure.
inline ErrorCode required(const ErrorOr<RecordId>& found) {
    if (found.failed())
        return found.error();
    return found.value() == 0 ? ErrorCode(ER_NO_KEY) : ErrorCode(found.value());
}

ErrorCode count(FourCharCode archive);

/// The companies whose records may name a record of the current company's store of `archive` from `referring`: those
/// that see that same store, one for each store of `referring` that they see, the current company first.
ErrorCode companies_seeing(FourCharCode archive, FourCharCode referring, std::vector<int>& companies);

/// Each warehouse's figures of a record, in every company that has written some: the record with the fields declared
/// `warehouse` filled in and the rest cleared. A warehouse that holds nothing of it reads as zeros, and is left out.
using WarehouseVisitor = std::function<ErrorCode(int company, Warehouse warehouse, ByteView record)>;
ErrorCode for_each_warehouse_of(FourCharCode archive, RecordId id, const WarehouseVisitor& visit);

ErrorCode read_row_bytes(FourCharCode row_archive, RecordId master, ByteVector& rows);

template <class Row>
ErrorCode read_rows(std::vector<Row>& rows, RecordId master) {
    ByteVector bytes;
    TRY(read_row_bytes(Row::archive_code, master, bytes));
    rows.resize(bytes.size() / sizeof(Row));
    std::ranges::copy(bytes, reinterpret_cast<std::uint8_t*>(rows.data()));
    return ok;
}

// Raw writes run no rule and ignore locks. They are for posting rules and repairs; all else uses a Request.

/// With the company part.
template <class Record>
ErrorCode put(const Record& record, RecordId id, Warehouse warehouse = Warehouse::Reference) {
    return id == 0 ? ER_NO_KEY : QRMPutArchFromREFRecID(Record::archive_code, id, bytes_of(record), warehouse);
}

/// Returns the new id. A row goes after the other rows of the master that it names.
template <class Record>
ErrorCode append(const Record& record, Warehouse warehouse = Warehouse::Reference) {
    return QRMPutArchFromREFRecID(Record::archive_code, 0, bytes_of(record), warehouse);
}

/// Reads a record, lets `change` edit it and writes it back, with no other writer in between. `change` returns nothing
/// or an ErrorCode.
template <class Record, class Change>
ErrorCode modify(RecordId id, Change change, Warehouse warehouse = Warehouse::Reference) {
    Transaction transaction;
    Record record;
    TRY(read(record, id, warehouse));
    if constexpr (std::is_void_v<decltype(change(record))>)
        change(record);
    else
        TRY(change(record));
    TRY(put(record, id, warehouse));
    return transaction.commit();
}

/// Deletes through the rules. Answers record_in_use when the record could only be marked.
template <class Record>
ErrorCode remove(RecordId id) {
    return QRMDeleteArc(Record::archive_code, id);
}

} // namespace db
