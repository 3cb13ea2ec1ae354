// The state of a scan: the last entry read, and the records read ahead of it.
#pragma once

#include "database/core/index.h"

namespace db {

/// Holds nothing in the engine between steps. What it read ahead is dropped as soon as the connection writes.
class Cursor {
public:
    Cursor(const Index& index, NameRange range) : index_(index), bounds_(range), rest_(std::move(range)) {}

    const Index& index() const { return index_; }

    void locate(ByteView key);
    void end_after(ByteView key);

    /// ER_END_OF_SCAN at the end. The end and a failure are both given again, until the next locate.
    ErrorCode step();

    /// After a step that succeeded.
    const Hit& hit() const { return ahead_[taken_ - 1]; }
    /// The records that were read together with that one.
    std::span<const Hit> batch() const { return ahead_; }
    /// 0 after a locate.
    int position() const { return position_.value_or(0); }

private:
    ErrorCode read_ahead();

    Index index_;
    NameRange bounds_;
    NameRange rest_; ///< what had not been stepped over when the records ahead were read
    std::vector<Hit> ahead_;
    std::size_t taken_ = 0;
    std::size_t asked_ = 0;
    std::uint64_t generation_ = 0; ///< of the storage, when they were read; 0 when they must not be used
    std::optional<int> position_ = 0;
    ErrorCode stopped_;
};

} // namespace db
