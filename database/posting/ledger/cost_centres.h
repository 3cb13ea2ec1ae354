// What the cost-centre archives must satisfy beyond their own records: an aggregation never comes to hold itself.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/text.h"

namespace db {

/// 1 when the aggregation `candidate` is `current` or holds it, directly or through the aggregations among its
/// members, as they are stored; else 0 (also for a candidate that does not exist). A loop already in the stored
/// members ends the search.
ErrorCode aggregation_holds(const Text<10>& current, const Text<10>& candidate);

} // namespace db
