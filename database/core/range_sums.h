// The meaning of a range sum: the entries of one key between two keys, their records read in long pages from one
// moment of the database, and the amounts added up as they come from the engine.
#pragma once

#include "database/core/index.h"
#include "database/sums.h"

namespace db {

ErrorCode sum_range_of(const Index& index, ByteView from, ByteView through, const RangeSumLayout& layout,
                       RangeSumBytes& sums);

} // namespace db
