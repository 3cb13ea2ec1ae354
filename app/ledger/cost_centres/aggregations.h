// The cost centres that an aggregation of cost centres stands for, each with the share it counts with, for the
// cost-centre reports and the distribution of costs over centres.
#pragma once

#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"

#include <vector>

struct WeightedCostCentre {
    Text<16> cost_centre;
    bool weighted = false; ///< its member's share is not 100%: its amounts count for that share only
    Percent share;         ///< read only when weighted
};

/// Appends the aggregation's cost centres in the order of its members. A member that is itself an aggregation puts
/// its own centres in its place, with their own shares: the member's share is not applied to them. An aggregation
/// already being expanded further up the path is not followed again, so that a loop in the stored members ends.
/// The number of entries appended: 0 for an unknown or empty aggregation; a failed read otherwise (what was appended
/// stays).
ErrorCode expand_cost_centre_aggregation(const Text<10>& code, std::vector<WeightedCostCentre>& list);

/// Whether the aggregation `candidate` is `current` or holds it, directly or through its nested aggregations: a member
/// that would make an aggregation hold itself. A failed read is reported and answers false; the store checks again.
bool aggregation_contains(const Text<10>& current, const Text<10>& candidate);
