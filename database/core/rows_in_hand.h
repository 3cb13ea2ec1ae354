// The rows of one archive that a caller is going through, fetched in as few reads as possible.
#pragma once

#include "database/core/cursor.h"

namespace db {

/// When a scan has read ahead masters whose numbers lie close together, the rows of all of them come in one read. They
/// serve only the master that the scan has just reached, so they are never older than the master itself.
class RowsInHand {
public:
    /// After each step of a scan over the masters.
    void follow(const Cursor& masters);

    /// The span lasts until the next call.
    ErrorCode read_all(const Store& store, RecordId master, std::span<const Hit>& rows);
    /// Row 1 reads them all, and each next row comes from those.
    ErrorCode read_nth(const Store& store, RecordId master, int n, ByteView& row);

private:
    struct Stretch {
        RecordId first = 0;
        RecordId last = 0;
        std::uint64_t generation = 0; ///< of the storage, when the rows were read
        std::vector<Hit> rows;
    };

    static ErrorCode fill(const Store& store, Stretch& stretch);

    RecordId scanned_master_ = 0;
    std::uint64_t scan_generation_ = 0;
    Stretch ahead_;
    Stretch single_;

    const Stretch* source_ = &single_; ///< of `current_`
    std::span<const Hit> current_;
    RecordId current_master_ = 0;
    int last_row_ = 0;
};

} // namespace db
