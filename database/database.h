// The database as business code uses it: typed reads and writes, requests, scans, locks and transactions.
#pragma once

#include "database/qrm.h"
#include "database/record_lock.h"
#include "database/request.h"
#include "database/scan.h"
#include "database/transaction.h"

namespace db {

int current_company();

/// The bits of QRMSetCommonFlag.
ErrorCode common_flags();

// Reads include the company part. They answer ER_NO_KEY for an absent record, and leave the caller's as it was.

template <class Record>
ErrorCode read(Record& record, RecordId id, Warehouse warehouse = Warehouse::Reference) {
    return QRMGetArchFromREFRecID(Record::archive_code, id, writable_bytes_of(record), warehouse);
}

template <class Record, class... Segments, class Value, class... Values>
ErrorCode find(Record& record, Warehouse warehouse, RecordKey<Record, Segments...> key, const Value& first,
               const Values&... rest) {
    RecordId id = 0;
    TRY(QRMGetArchDataFromREFKey(Record::archive_code, key.number, key(first, rest...), warehouse,
                                 writable_bytes_of(record), id));
    return id;
}

/// Reads the first record whose key begins with these values, and returns its id.
template <class Record, class... Segments, class... Values>
ErrorCode find(Record& record, RecordKey<Record, Segments...> key, const Values&... values) {
    return find(record, Warehouse::Reference, key, values...);
}

template <class Record, class... Segments, class Value, class... Values>
ErrorCode find_id(RecordKey<Record, Segments...> key, const Value& first, const Values&... rest) {
    return QRMKey2RecID(Record::archive_code, key.number, key(first, rest...));
}

template <class Record, class... Segments, class... Values>
bool exists(RecordKey<Record, Segments...> key, const Values&... values) {
    return find_id(key, values...).succeeded();
}

ErrorCode count(FourCharCode archive);

/// The companies whose records may name a record of the current company's store of `archive` from `referring`: those
/// that see that same store, one for each store of `referring` that they see, the current company first.
ErrorCode companies_seeing(FourCharCode archive, FourCharCode referring, std::vector<int>& companies);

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
