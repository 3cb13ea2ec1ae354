/*
 * Serves the rows of masters from memory, fetched by ranges of master numbers. A scan reports each
 * step through follow, which notes the master it stands on and, at the start of a batch, the
 * stretch worth reading together. read_all cuts one master's rows out of that stretch, or reads
 * them alone, and read_nth walks on through them. Storage generations tell whether rows in hand
 * still count.
 */
#include "database/core/rows_in_hand.h"

#include <algorithm>
#include <utility>

namespace db {

void RowsInHand::follow(const Cursor& masters) {
    scanned_master_ = masters.hit().id;
    scan_generation_ = masters.index().store().storage().generation();
    const std::span<const Hit> batch = masters.batch();
    // The stretch is set once for a batch, at its first hit. Its rows are read only when read_all
    // asks for them.
    if (&masters.hit() != &batch.front())
        return;
    const auto [lowest, highest] = std::ranges::minmax_element(batch, {}, &Hit::id);
    // Ids 10, 12 and 15 are three hits that span 5, less than 6, so masters 10 to 15 share one
    // read. With 16 in place of 15 the span is 6, and each master is read alone.
    const bool lie_close = highest->id - lowest->id < 2 * std::ssize(batch);
    ahead_.first = lie_close ? lowest->id : 0;
    ahead_.last = lie_close ? highest->id : 0;
    ahead_.generation = 0;
}

ErrorCode RowsInHand::fill(const Store& store, Stretch& stretch) {
    // Cleared first, so that a failed read does not leave an old generation vouching for the rows.
    stretch.generation = 0;
    TRY(store.read_rows(stretch.first, stretch.last, stretch.rows));
    stretch.generation = store.storage().generation();
    return ok;
}

ErrorCode RowsInHand::read_all(const Store& store, RecordId master, std::span<const Hit>& rows) {
    current_master_ = 0;
    const std::uint64_t generation = store.storage().generation();
    // Once the connection has written, what the scan read ahead is of no more use.
    const bool is_ahead = std::exchange(scanned_master_, 0) == master && master > 0 && master >= ahead_.first &&
                          master <= ahead_.last && scan_generation_ == generation;
    if (!is_ahead) {
        single_.first = single_.last = master;
        TRY(fill(store, single_));
    } else if (ahead_.generation != generation) {
        TRY(fill(store, ahead_));
    }
    source_ = is_ahead ? &ahead_ : &single_;
    const auto master_of = [](const Hit& row) { return record_in<RowHead>(row.record).master.get(); };
    // The search relies on the rows being sorted by master. A master without rows gets an empty
    // span.
    current_ = std::ranges::equal_range(source_->rows, master, {}, master_of);
    current_master_ = master;
    last_row_ = 0;
    rows = current_;
    return ok;
}

ErrorCode RowsInHand::read_nth(const Store& store, RecordId master, int n, ByteView& row) {
    // After row 2, row 3 of the same master comes from memory; row 3 asked for again reads them
    // anew.
    const bool is_next =
        n > 1 && n - 1 == last_row_ && master == current_master_ && source_->generation == store.storage().generation();
    if (!is_next)
        TRY(read_all(store, master, current_));
    last_row_ = n;
    if (n > std::ssize(current_))
        return ER_END_OF_SCAN;
    row = current_[n - 1].record;
    return ok;
}

} // namespace db
