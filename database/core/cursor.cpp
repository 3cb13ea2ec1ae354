/*
 * Serves a scan from batches of records. A step takes the next record of the batch, or reads
 * another batch when this one is used up or the storage's generation has moved on. The new batch
 * starts just after the last record given.
 */
#include "database/core/cursor.h"

namespace db {
namespace {

constexpr std::size_t shortest_read = 2;
constexpr std::size_t longest_read = 256;

} // namespace

void Cursor::locate(ByteView key) {
    rest_.from = std::max(bounds_.from, index_.at_or_after(key).from);
    taken_ = 0;
    generation_ = 0;
    position_.reset();
    stopped_ = ok;
}

void Cursor::end_after(ByteView key) {
    rest_.to = std::min(bounds_.to, index_.matching(key).to);
    // The batch may reach past the new end, so it is dropped; taken_ stays, to resume after the
    // current record.
    generation_ = 0;
}

ErrorCode Cursor::step() {
    TRY(stopped_);
    if (taken_ == ahead_.size() || generation_ != index_.store().storage().generation())
        stopped_ = read_ahead();
    TRY(stopped_);
    ++taken_;
    if (position_)
        ++*position_;
    return ok;
}

/// Reads more each time, so that neither a short scan nor one that writes as it goes reads much in vain.
ErrorCode Cursor::read_ahead() {
    const std::uint64_t generation = index_.store().storage().generation();
    const bool was_all_used = generation_ == generation;
    if (was_all_used && ahead_.size() < asked_)
        return ER_END_OF_SCAN;
    if (taken_ > 0)
        rest_.from = index_.after(hit().entry).from;
    // Without writes in between: 2, 8, 32, 128, then 256.
    asked_ = was_all_used ? std::min(asked_ * 4, longest_read) : shortest_read;
    taken_ = 0;
    generation_ = generation;
    TRY(index_.read(rest_, static_cast<int>(asked_), ahead_));
    return ahead_.empty() ? ER_END_OF_SCAN : ok;
}

} // namespace db
