// Walks an archive in the order of one of its keys.
#pragma once

#include "database/errors.h"
#include "database/types.h"
#include "records/record_key.h"

#include <iterator>
#include <memory>

namespace db {

/// A Scan on plain bytes. It keeps the company and the warehouse that it began with, sees the connection's own writes,
/// and survives the deletion or rewriting of any record.
class ByteScan {
public:
    /// Over the records whose key begins with these segments, as the current company sees them or, when one is
    /// named, as another company does.
    ByteScan(FourCharCode archive, int key_number, ByteView leading_segments = {},
             Warehouse warehouse = Warehouse::Reference, int as_company = 0);
    /// Asserts that a failure was read with status().
    ~ByteScan();
    ByteScan(const ByteScan&) = delete;
    ByteScan& operator=(const ByteScan&) = delete;

    /// Starts again, at the first record at or after the key.
    void from(ByteView key);
    /// Ends after the last record whose key begins with these segments.
    void through(ByteView key);

    /// False at the end and after a failure.
    bool next(ByteSpan record);

    /// Of the record last read.
    RecordId id() const;
    /// From 0: under which of its entries it was found, in a key that files a record twice.
    int filing() const;

    /// ok, unless a failure stopped the scan.
    ErrorCode status();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Two results of a key, either of which may leave out segments: `{Key::by_date(first), Key::by_date(last)}`.
struct KeyRange {
    KeyBytes from;
    KeyBytes through;
};

///     Scan items(DBPARecord::Key::by_account, account);
///     for (const DBPARecord& item : items)
///         TRY(settle(item));
///     TRY(items.status());
template <class Record>
class Scan : private ByteScan {
public:
    /// Over the records whose key begins with these values; with none, over all.
    template <class... Segments, class... Values>
    explicit Scan(RecordKey<Record, Segments...> key, const Values&... values)
        : Scan(Warehouse::Reference, key, values...) {}

    template <class... Segments, class... Values>
    Scan(Warehouse warehouse, RecordKey<Record, Segments...> key, const Values&... values)
        : ByteScan(Record::archive_code, key.number, key(values...), warehouse) {}

    template <class... Segments>
    Scan(RecordKey<Record, Segments...> key, const KeyRange& range) : Scan(Warehouse::Reference, key, range) {}

    template <class... Segments>
    Scan(Warehouse warehouse, RecordKey<Record, Segments...> key, const KeyRange& range) : Scan(warehouse, key) {
        from(range.from);
        through(range.through);
    }

    using ByteScan::filing;
    using ByteScan::from;
    using ByteScan::id;
    using ByteScan::status;
    using ByteScan::through;

    /// Null at the end and after a failure. The record is the scan's own copy, until the next step.
    Record* next() { return ByteScan::next(writable_bytes_of(record_)) ? &record_ : nullptr; }

    struct Iterator {
        Record& operator*() const { return *record; }
        void operator++() { record = scan->next(); }
        bool operator==(std::default_sentinel_t) const { return record == nullptr; }

        Scan* scan;
        Record* record;
    };

    Iterator begin() { return {this, next()}; }
    std::default_sentinel_t end() const { return {}; }

private:
    Record record_{};
};

} // namespace db
