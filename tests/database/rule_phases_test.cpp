#include "database/posting/rules.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;

/// A check that notes its name when it runs.
db::ArchiveRules::Observer noting(std::vector<std::string>& ran, std::string name) {
    return [&ran, name](const db::RuleContext&, const db::RecordBytes*, const db::RecordBytes*) {
        ran.push_back(name);
        return ErrorCode(ok);
    };
}

// The journal adds its rules before the bills do because of its phase, not because it is called first.
TEST(RulePhases, RulesThatShareAnArchiveRunByPhaseAndInTheOrderAddedWithinOne) {
    std::vector<std::string> ran;
    db::Rules rules;
    const auto add = [&](db::RulePhase phase, std::string name) {
        const db::Rules::Phase in(rules, phase);
        rules.of("DBPN"_cc).checks.add(rules.phase(), noting(ran, std::move(name)));
    };
    add(db::RulePhase::Bills, "bills");
    add(db::RulePhase::Journal, "journal first");
    rules.of("DBPN"_cc).checks.push_back(noting(ran, "no phase"));
    add(db::RulePhase::Parties, "parties");
    add(db::RulePhase::Journal, "journal second");
    for (const auto& check : rules.of("DBPN"_cc).checks)
        EXPECT_OK(check({.company = 1}, nullptr, nullptr));
    EXPECT_THAT(ran, ElementsAre("parties", "journal first", "journal second", "bills", "no phase"));
    EXPECT_EQ(rules.phase(), db::RulePhase::Added) << "a phase ends with its scope";
}

} // namespace
