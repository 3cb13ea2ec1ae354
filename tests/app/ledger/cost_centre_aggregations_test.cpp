// An aggregation of cost centres turned into the flat list of its centres: nested aggregations in their place with
// their own shares, the nested member's share left out, and a loop in the stored members followed only once.
#include "app/ledger/cost_centres/aggregations.h"
#include "database/database.h"
#include "records/ledger/cost_centres.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace {

struct Member {
    std::string_view centre; ///< blank for a nested aggregation
    std::string_view aggregation;
    Percent share = 100_dec;
};

DBRFRow member_row(const Member& member) {
    DBRFRow row{};
    row.kind = member.centre.empty() ? AggregationMemberKind::Aggregation : AggregationMemberKind::CostCentre;
    row.cost_centre = Text<16>(member.centre);
    row.aggregation = Text<10>(member.aggregation);
    row.share = member.share;
    return row;
}

db::Request<DBCARecord> aggregation_head(std::string_view code) {
    db::Request<DBCARecord> aggregation;
    aggregation.record.code = Text<10>(code);
    aggregation.record.description = Text<40>(std::string("Aggregazione ") + std::string(code));
    return aggregation;
}

void store_aggregation(std::string_view code, std::initializer_list<Member> members) {
    db::Request<DBCARecord> aggregation = aggregation_head(code);
    for (const Member& member : members)
        aggregation.rows.push_back(member_row(member));
    ASSERT_OK(aggregation.insert());
}

/// Members written past the rules, which refuse a loop, as older or repaired data may hold them.
void store_aggregation_raw(std::string_view code, std::initializer_list<Member> members) {
    db::Request<DBCARecord> aggregation = aggregation_head(code);
    const ErrorCode number = aggregation.insert();
    ASSERT_OK(number);
    std::int16_t position = 0;
    for (const Member& member : members) {
        DBRFRow row = member_row(member);
        row.head = {.master = number.value(), .number = ++position};
        ASSERT_OK(db::append(row));
    }
}

/// "X" for a centre at its whole share, "Y 30" for one at a share.
std::vector<std::string> shown(const std::vector<WeightedCostCentre>& list) {
    std::vector<std::string> entries;
    for (const WeightedCostCentre& entry : list) {
        std::string text(entry.cost_centre.trimmed());
        if (entry.weighted)
            text += " " + DNToText(entry.share);
        entries.push_back(text);
    }
    return entries;
}

TEST(CostCentreAggregations, ExpandNestedAggregationsInPlaceWithTheirOwnShares) {
    TestCompany company;
    store_aggregation("A", {{"X", ""}, {"", "B", 50_dec}, {"W", "", 25_dec}});
    store_aggregation("B", {{"Y", "", 30_dec}, {"Z", ""}});
    store_aggregation("TWICE", {{"", "B"}, {"", "B"}});
    store_aggregation("EMPTY", {});
    // A loop that only data stored past the rules can make.
    store_aggregation_raw("C", {{"", "D"}, {"V", ""}});
    store_aggregation_raw("D", {{"", "C"}, {"U", "", 10_dec}});
    store_aggregation_raw("SELF", {{"", "SELF"}, {"T", ""}});

    const struct {
        std::string_view code;
        std::vector<std::string> entries;
    } cases[] = {
        {"A", {"X", "Y 30", "Z", "W 25"}},
        {"B", {"Y 30", "Z"}},
        {"TWICE", {"Y 30", "Z", "Y 30", "Z"}}, // a member twice is no loop
        {"EMPTY", {}},
        {"NONE", {}},
        {"C", {"U 10", "V"}},
        {"D", {"V", "U 10"}},
        {"SELF", {"T"}},
    };
    for (const auto& c : cases) {
        std::vector<WeightedCostCentre> list{{.cost_centre = Text<16>("KEPT")}};
        const ErrorCode appended = expand_cost_centre_aggregation(Text<10>(c.code), list);
        ASSERT_OK(appended) << c.code;
        EXPECT_EQ(appended.value(), static_cast<int>(c.entries.size())) << c.code;
        std::vector<std::string> expected{"KEPT"};
        expected.insert(expected.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(shown(list), expected) << c.code << ": appended after what the list held";
    }
}

} // namespace
