// One key of a store: its entries in order, and their positions.
#pragma once

#include "database/core/counted_ranges.h"
#include "database/core/key_codec.h"
#include "database/core/store.h"
#include "framework/runtime/fields/key_entry.h"

namespace db {

/// A light value. A *key* is as callers pass it, each segment laid out as in a record; an *entry* is as it is stored.
class Index {
public:
    Index() = default;
    Index(const Store& store, const ArchiveKey& key) : store_(store), key_(&key) {}

    const Store& store() const { return store_; }
    const ArchiveKey& key() const { return *key_; }
    /// Rows are too many to count, and nobody lists them by position.
    bool has_positions() const { return !store_.archive().master; }

    NameRange all() const { return NameRange::with_prefix(prefix()); }
    /// A cut text is padded with blanks, and omitted segments match anything.
    NameRange matching(ByteView key) const;
    /// Those that begin with these very bytes.
    NameRange beginning_with(ByteView key) const;
    NameRange at_or_after(ByteView key) const;
    NameRange after(std::string entry) const;

    std::string entry_of(ByteView record, RecordId id, int filing) const;
    std::string entry_of(const FIKeyEntry& described) const;
    void describe(const Hit& hit, int position, FIKeyEntry& described) const;
    /// The encoded key within an entry.
    std::string_view key_in(std::string_view entry) const;

    /// Replaces the hits. They have their company parts.
    ErrorCode read(const NameRange& range, int limit, std::vector<Hit>& hits) const;
    /// ER_NO_KEY when the range is empty.
    ErrorCode read_first(const NameRange& range, Hit& hit) const;
    /// Returns the id, without reading the record.
    ErrorCode find_first(const NameRange& range, std::string& entry) const;
    /// From a position, counted from 1.
    ErrorCode read_at(int position, int limit, std::vector<Hit>& hits) const;

    ErrorCode count() const { return TRY_VALUE(store_.count()) * key_->filings; }
    /// Of the first entry at or after this one; 0 without positions.
    ErrorCode position_of(std::string_view entry) const;

    ErrorCode check_unique(std::string_view entry) const;
    /// Sends the lookup that check_unique() makes, for Storage::wait_for_lookups().
    ErrorCode send_unique_check(std::string_view entry) const;
    ErrorCode add(std::string_view entry) const;
    ErrorCode remove(std::string_view entry) const;

    CountedRanges ranges() const;

private:
    std::string prefix() const { return key_prefix(store_.id(), key_->number); }
    std::string entry_of_key(ByteView key, RecordId id, int filing) const;
    NameRange same_key(std::string_view entry) const;
    Page unique_check_page() const { return {.limit = key_->filings + 1}; }

    Store store_;
    const ArchiveKey* key_ = nullptr;
};

} // namespace db
