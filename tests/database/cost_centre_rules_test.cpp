// What the database keeps true of the allocation rules and the aggregations of cost centres, whoever writes them, an
// import included: a rule divides the whole, an aggregation never holds itself, and what is named stays.
#include "database/database.h"
#include "database/qrm.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbdr.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbcr.h"
#include "resources/ledger/cost_centres.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <initializer_list>
#include <utility>

namespace {

constexpr std::string_view books = R"(TBCR code=SEDE description="Sede"
TBCR code=FILIALE description="Filiale"
TBCR code=MAGAZZINO description="Magazzino"
TBCR code=LIBERO description="Centro non usato"
DBSK code=07 description="Costi" level=1 nature=3
DBSK code=07.01 description="Servizi" level=2
DBSK code=07.01.001 description="Energia" level=3 cost_centre_split=ENERGIA
)";

Percent percent(std::string_view text) {
    Percent value{};
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, value));
    return value;
}

using Rule = db::Request<DBDRRecord>;
using Aggregation = db::Request<DBCARecord>;

Rule rule(std::string_view code, std::initializer_list<std::pair<std::string_view, std::string_view>> shares) {
    Rule made;
    made.record.code = Text<10>(code);
    made.record.description = Text<40>("Ripartizione");
    for (const auto& [centre, share] : shares) {
        DBRHRow row{};
        row.cost_centre = Text<16>(centre);
        row.share = percent(share);
        made.rows.push_back(row);
    }
    return made;
}

/// Members named by code: an aggregation's code begins with "@", anything else is a cost centre.
Aggregation aggregation(std::string_view code, std::initializer_list<std::string_view> members) {
    Aggregation made;
    made.record.code = Text<10>(code);
    made.record.description = Text<40>(code);
    for (const std::string_view member : members) {
        DBRFRow row{};
        row.share = percent("100");
        if (member.starts_with('@')) {
            row.kind = AggregationMemberKind::Aggregation;
            row.aggregation = Text<10>(member);
        } else {
            row.kind = AggregationMemberKind::CostCentre;
            row.cost_centre = Text<16>(member);
        }
        made.rows.push_back(row);
    }
    return made;
}

class CostCentreRules : public testing::Test {
protected:
    TestDatabase database{books};
};

TEST_F(CostCentreRules, ARuleIsStoredOnlyWhenTheSharesOfItsCentresMakeTheWhole) {
    struct Case {
        const char* what;
        Rule rule;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"thirds that make 100", rule("TERZI", {{"SEDE", "33.33"}, {"FILIALE", "33.33"}, {"MAGAZZINO", "33.34"}}), ok},
        {"thirds that fall short", rule("CORTI", {{"SEDE", "33.33"}, {"FILIALE", "33.33"}, {"MAGAZZINO", "33.33"}}),
         msg::shares_not_whole},
        {"a share without a centre counts for nothing", rule("META", {{"SEDE", "50"}, {"FILIALE", "50"}, {"", "20"}}),
         ok},
        {"a share without a centre does not make up the rest", rule("MANCA", {{"SEDE", "50"}, {"", "50"}}),
         msg::shares_not_whole},
        {"no row at all", rule("VUOTA", {}), msg::shares_not_whole},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.what);
        Rule checked = tried.rule;
        EXPECT_EQ(checked.check_insert(), tried.expected);
        Rule stored = tried.rule;
        EXPECT_EQ(stored.insert().failed(), tried.expected.failed());
    }
    EXPECT_EQ(db::count(DBDRRecord::archive_code).value(), 2);

    // Changing a stored rule is judged the same way, and leaves it as it was.
    Rule changed = rule("TERZI2", {{"SEDE", "60"}, {"FILIALE", "40"}});
    must(changed.insert());
    changed.rows[1].share = percent("30");
    EXPECT_EQ(changed.update(), msg::shares_not_whole);
    std::vector<DBRHRow> rows;
    must(db::read_rows(rows, changed.id()));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].share, percent("40"));
}

TEST_F(CostCentreRules, AnAggregationNeverComesToHoldItself) {
    must(aggregation("@C", {"SEDE"}).insert());
    Aggregation b = aggregation("@B", {"FILIALE", "@C"});
    must(b.insert());
    Aggregation a = aggregation("@A", {"SEDE", "@B"});
    must(a.insert());

    EXPECT_EQ(aggregation("@D", {"@D"}).check_insert(), msg::aggregation_contains_itself);
    // @C is inside @A through @B: taking @A into @C would go round for ever.
    Aggregation c;
    must(c.load(db::find_id(CostAggregationKey::by_code, Text<10>("@C")).value()));
    DBRFRow loop{};
    loop.kind = AggregationMemberKind::Aggregation;
    loop.aggregation = Text<10>("@A");
    loop.share = percent("100");
    c.rows.push_back(loop);
    EXPECT_EQ(c.update(), msg::aggregation_contains_itself);
    a.rows.push_back(loop);
    EXPECT_EQ(a.update(), msg::aggregation_contains_itself);

    // Two aggregations may share a third, and one may name one that does not exist yet.
    EXPECT_OK(aggregation("@E", {"@B", "@C", "@NUOVA"}).insert());
}

TEST_F(CostCentreRules, WhatAnAccountOrARuleNamesStays) {
    Rule energy = rule("ENERGIA", {{"SEDE", "100"}});
    must(energy.insert());
    Rule unused = rule("ALTRA", {{"FILIALE", "100"}});
    must(unused.insert());
    EXPECT_EQ(QRMDeleteArc(DBDRRecord::archive_code, energy.id()), msg::allocation_rule_in_use);
    EXPECT_EQ(QRMDeleteArc(DBDRRecord::archive_code, unused.id()), ok);

    // A centre that a rule divides into is only marked; one that nothing names goes.
    const RecordId head_office = db::find_id(CostCentreKey::by_code, Text<16>("SEDE")).value();
    const RecordId idle = db::find_id(CostCentreKey::by_code, Text<16>("LIBERO")).value();
    EXPECT_EQ(QRMDeleteArc(TBCRRecord::archive_code, head_office), record_in_use);
    EXPECT_EQ(QRMDeleteArc(TBCRRecord::archive_code, idle), ok);
}

} // namespace
