/*
 * Flattens an aggregation depth first into the caller's list, and asks the database layer whether
 * one aggregation holds another. The recursion shares two vectors: the list, which only grows, and
 * the path of codes still open above the current one.
 */
#include "app/ledger/cost_centres/aggregations.h"

#include "database/database.h"
#include "database/posting/ledger/cost_centres.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/cost_centres.h"

#include <algorithm>

namespace {

constexpr Percent whole_share = 100_dec;

ErrorCode expand_along(const Text<10>& code, std::vector<WeightedCostCentre>& list, std::vector<Text<10>>& path) {
    // Only open ancestors count: if A holds B and C, and both hold D, D's centres are appended
    // twice.
    if (std::ranges::find(path, code) != path.end())
        return 0;
    DBCARecord aggregation;
    const RecordId id = TRY_VALUE(db::find(aggregation, CostAggregationKey::by_code, code));
    if (id == 0)
        return 0;
    std::vector<DBRFRow> members;
    TRY(db::read_rows(members, id));
    path.push_back(code);
    std::int32_t appended = 0;
    for (const DBRFRow& member : members) {
        if (member.kind.get() == AggregationMemberKind::Aggregation) {
            // The returned code carries a count on success: two direct centres and a nested three
            // make 5.
            appended += TRY_VALUE(expand_along(member.aggregation, list, path));
            continue;
        }
        const bool weighted = member.share != whole_share;
        list.push_back({.cost_centre = member.cost_centre, .weighted = weighted, .share = member.share});
        ++appended;
    }
    // Lets a sibling branch expand this code again; a failed read skips this, but then the whole
    // expansion ends.
    path.pop_back();
    return appended;
}

} // namespace

ErrorCode expand_cost_centre_aggregation(const Text<10>& code, std::vector<WeightedCostCentre>& list) {
    std::vector<Text<10>> path;
    return expand_along(code, list, path);
}

bool aggregation_contains(const Text<10>& current, const Text<10>& candidate) {
    const ErrorCode held = db::aggregation_holds(current, candidate);
    if (held.failed()) {
        if (!is_engine_failure(held))
            report_error(held);
        return false;
    }
    return held.value() == 1;
}
