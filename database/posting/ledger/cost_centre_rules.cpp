// The allocation rules and the aggregations of cost centres: a rule divides the whole of an amount, an aggregation
// never holds itself, and a rule that an account, a journal row or the company names stays.
#include "database/database.h"
#include "database/posting/ledger/cost_centres.h"
#include "database/posting/rules.h"
#include "database/posting/tables/code_references.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbdr.h"
#include "records/schema.h"
#include "resources/ledger/cost_centres.h"

#include <algorithm>
#include <vector>

namespace db {

namespace {

constexpr Percent whole_share = 100_dec;

/// The shares of the rows that name a cost centre: a row without one divides nothing.
ErrorCode check_rule_shares(const RuleContext&, const WithRows<DBDRRecord>*, const WithRows<DBDRRecord>& rule) {
    Percent total{};
    for (const DBRHRow& row : rule.rows)
        if (!row.cost_centre.is_blank())
            TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, row.share, total));
    return total == whole_share ? ok : msg::shares_not_whole;
}

/// An account card, a journal row or the company's defaults that name the rule would be left with none.
ErrorCode keep_rule_in_use(const RuleContext&, const RecordBytes* stored, const RecordBytes*) {
    if (!stored)
        return ok;
    const ErrorCode used = is_code_in_use(program_schema(), DBDRRecord::archive_code, stored->record);
    if (used.failed())
        return used;
    return used == record_in_use ? msg::allocation_rule_in_use : ok;
}

ErrorCode holds_along(const Text<10>& current, const Text<10>& candidate, std::vector<Text<10>>& seen) {
    if (candidate == current)
        return 1;
    if (std::ranges::find(seen, candidate) != seen.end())
        return 0;
    seen.push_back(candidate);
    DBCARecord aggregation;
    const RecordId id = TRY_VALUE(find(aggregation, CostAggregationKey::by_code, candidate));
    if (id == 0)
        return 0;
    std::vector<DBRFRow> members;
    TRY(read_rows(members, id));
    for (const DBRFRow& member : members)
        if (member.kind.get() == AggregationMemberKind::Aggregation &&
            TRY_VALUE(holds_along(current, member.aggregation, seen)) == 1)
            return 1;
    return 0;
}

/// A member that is the aggregation itself, or an aggregation that holds it, would make the expansion endless.
ErrorCode check_members(const RuleContext&, const WithRows<DBCARecord>*, const WithRows<DBCARecord>& aggregation) {
    for (const DBRFRow& member : aggregation.rows) {
        if (member.kind.get() != AggregationMemberKind::Aggregation || member.aggregation.is_blank())
            continue;
        if (TRY_VALUE(aggregation_holds(aggregation.record.code, member.aggregation)) == 1)
            return msg::aggregation_contains_itself;
    }
    return ok;
}

} // namespace

ErrorCode aggregation_holds(const Text<10>& current, const Text<10>& candidate) {
    std::vector<Text<10>> seen;
    return holds_along(current, candidate, seen);
}

void add_allocation_rule_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::CostCentres);
    rules.check(check_rule_shares);
    rules.of(DBDRRecord::archive_code).deletion_checks.add(rules.phase(), keep_rule_in_use);
}

void add_cost_aggregation_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::CostCentres);
    rules.check(check_members);
}

} // namespace db
