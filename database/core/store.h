// One store of an archive: its records with their keys, counts, company parts and notes kept in step.
#pragma once

#include "database/core/catalogue.h"
#include "records/record_head.h"

namespace db {

struct StoreState {
    Int32 count;
    UInt32 stamp;
    Int32 last_id; ///< the highest ever used
};

/// A record met in a walk.
struct Hit {
    RecordId id;
    ByteVector record;
    std::string entry; ///< empty in a walk by id

    int filing() const { return entry.back(); }
};

ByteVector joined_records(std::span<const Hit> hits);

inline RecordHead& head_of(ByteSpan record) { return view_as<RecordHead>(record); }
inline RowHead& row_head_of(ByteSpan row) { return view_as<RowHead>(row); }

/// A light value: the store as one company and warehouse see it. Its writes need an open transaction, which a failure
/// leaves to be rolled back. They take records of the right size, and change nothing in them.
class Store {
public:
    Store() = default;
    Store(Storage& storage, const Archive& archive, int owner, int company, Warehouse warehouse = {})
        : storage_(&storage), archive_(&archive), owner_(owner), company_(company), warehouse_(warehouse) {}

    Storage& storage() const { return *storage_; }
    const Archive& archive() const { return *archive_; }
    const ArchiveSchema& schema() const { return archive_->schema; }
    StoreId id() const { return {archive_->number, owner_}; }
    int company() const { return company_; }

    Store rows() const { return {*storage_, *archive_->rows, owner_, company_, warehouse_}; }
    Store master() const { return {*storage_, *archive_->master, owner_, company_, warehouse_}; }

    ErrorCode read_state(StoreState& state) const;
    ErrorCode count() const;
    /// Of the hidden sequence.
    ErrorCode take_next_id() const;

    /// With the company part; ER_NO_KEY when it is absent.
    ErrorCode read(RecordId id, ByteVector& record) const;
    /// The company part reads as cleared.
    ErrorCode read_bare(RecordId id, ByteVector& record) const;
    /// 1 or 0.
    ErrorCode contains(RecordId id) const;
    /// Checks the size of bare records and adds their company parts.
    ErrorCode complete(std::span<Hit> hits) const;
    /// Reads the parts of these records, of any stores, in one wait, so that complete() finds them in memory for the
    /// rest of the transaction or snapshot.
    static ErrorCode read_parts_ahead(Storage& storage, std::span<const std::pair<Store, RecordId>> records);
    /// The store is damaged when a bare record has not its size.
    ErrorCode check_size(ByteView record) const;
    /// The bare records in the order of their ids, whatever their size. The visitor may write.
    ErrorCode for_each(const std::function<ErrorCode(Hit&)>& visit) const;
    /// Of a row store: those of a master, in their order.
    ErrorCode read_rows(RecordId master, std::vector<Hit>& rows) const { return read_rows(master, master, rows); }
    ErrorCode read_rows(RecordId first_master, RecordId last_master, std::vector<Hit>& rows) const;

    /// The error of a taken key if a record other than `id` has one of this record's unique keys.
    ErrorCode check_unique_keys(ByteView record, RecordId id) const;
    ErrorCode key_taken() const;

    // These leave the company parts alone.
    ErrorCode insert(RecordId id, ByteView record) const;
    ErrorCode rewrite(RecordId id, ByteView old_record, ByteView record) const;

    /// Each warehouse part that a company has written for the record: the record with that part alone, the rest as
    /// cleared. A warehouse that has written none reads as cleared, and is not visited.
    using PartVisitor = std::function<ErrorCode(int company, Warehouse warehouse, ByteView record)>;
    ErrorCode for_each_warehouse_part(RecordId id, const PartVisitor& visit) const;

    /// The mark in the record's head is the caller's to set.
    ErrorCode write_notes(RecordId id, ByteView notes) const;
    ErrorCode write_parts(RecordId id, ByteView record) const;
    ByteVector without_parts(ByteView record) const;

    /// With its notes and the parts of every company, but not its rows.
    ErrorCode erase(RecordId id, ByteView old_record) const;

    // For a store with one key and records without head, parts or rows, many records at once, in a few statements
    // whatever their number. They return the count of records written.

    /// One record for each record of `source` whose id its key `by_id` holds alone: `record`, with the source's id in
    /// the four bytes at `id_offset`, which this store's key must encode as it encodes an id. A source whose record
    /// is here already, by the key, gets none.
    ErrorCode insert_for_each(const Store& source, int by_id, ByteView record, std::size_t id_offset) const;
    /// Those whose key begins with these bytes, laid out as in a record.
    ErrorCode erase_beginning_with(ByteView key) const;

    std::string notes_name(RecordId id) const { return fact_name(Fact::Notes, {this->id().number(), unsigned(id)}); }
    std::string parts_prefix(RecordId id) const { return fact_name(Fact::Part, {this->id().number(), unsigned(id)}); }

private:
    /// Also moves the stamp.
    ErrorCode edit_state(StoreState*& state) const;
    std::vector<std::string> roots() const;
    ErrorCode read_roots_ahead() const;
    ErrorCode move_stamp() const;
    std::string part_name(RecordId id, FieldOwner part) const;
    const FieldSet& fields_of(FieldOwner part) const;

    Storage* storage_ = nullptr;
    const Archive* archive_ = nullptr;
    int owner_ = shared_owner;
    int company_ = 0;
    Warehouse warehouse_{};
};

} // namespace db
