// The code change over stored records: the coded fields offered come from the records' declarations, only the records
// of the range that hold the old value take the new one, and a new value that names nothing is refused.
#include "app/warehouse/utilities/code_change.h"
#include "database/database.h"
#include "records/ledger/dbcf.h"
#include "records/sales/dbag.h"
#include "resources/archives/lookups.h"
#include "tests/app/support/first_start.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <cstddef>

namespace {

Text<6> customer(int n) {
    const std::string digits = std::to_string(n);
    return Text<6>("C" + std::string(5 - digits.size(), '0') + digits);
}

class CodeChangeRun : public EmptyArchiveProgram {
protected:
    CodeChangeRun() {
        driver.call([] {
            for (const char* code : {"A001", "A002"}) {
                DBAGRecord agent{};
                agent.code = Text<4>(code);
                ASSERT_OK(db::append(agent));
            }
            // Every third customer has no agent, the others A001 and A003 in turn.
            for (int n = 1; n <= 60; ++n) {
                DBCFRecord party{};
                party.code = customer(n);
                party.name = Text<40>("Cliente " + std::to_string(n));
                party.agent = Text<4>(n % 3 == 0 ? "" : n % 3 == 1 ? "A001" : "A003");
                ASSERT_OK(db::append(party));
            }
        });
    }

    CodeField agent_field() {
        std::vector<CodeField> fields;
        driver.call([&] { fields = list_linked_code_fields(DBCFRecord::archive_code); });
        const auto agent =
            std::ranges::find(fields, static_cast<std::uint16_t>(offsetof(DBCFRecord, agent)), &CodeField::offset);
        EXPECT_NE(agent, fields.end());
        return agent != fields.end() ? *agent : CodeField{};
    }

    std::string agent_of(int n) {
        DBCFRecord party{};
        driver.call([&] { ASSERT_GT(db::find(party, PartyKey::by_code, customer(n)).value(), 0); });
        return std::string(without_padding(party.agent.view()));
    }

    CodeChangeOutcome run(const CodeChange& change) {
        CodeChangeOutcome outcome;
        driver.call([&] { outcome = run_code_change(change); });
        return outcome;
    }
};

TEST_F(CodeChangeRun, TheFieldsOfferedAreTheDeclaredLookupsOfTheArchive) {
    std::vector<CodeField> fields;
    driver.call([&] { fields = list_linked_code_fields(DBCFRecord::archive_code); });
    const auto refers_to = [&](FourCharCode archive) {
        return std::ranges::any_of(fields, [&](const CodeField& field) { return field.refers_to == archive; });
    };
    EXPECT_TRUE(refers_to("DBAG"_cc));
    EXPECT_TRUE(refers_to("TBPG"_cc));
    EXPECT_TRUE(refers_to("DBDR"_cc)); // the split over cost centres
    EXPECT_EQ(agent_field().title, "Agente");
    for (const FourCharCode archive : code_change_archives) {
        driver.call([&] { fields = list_linked_code_fields(archive); });
        EXPECT_FALSE(fields.empty()) << code_to_text(archive);
    }
}

TEST_F(CodeChangeRun, OnlyTheRecordsOfTheRangeWithTheOldValueTakeTheNewOne) {
    CodeChange change{.archive = DBCFRecord::archive_code,
                      .field = agent_field(),
                      .old_value = Text<16>("A001"),
                      .new_value = Text<16>("A002"),
                      .from_key = Text<16>("C00001"),
                      .to_key = Text<16>("C00050")};
    driver.call([&] { ASSERT_OK(check_new_code(change.field, change.new_value.view())); });
    const CodeChangeOutcome outcome = run(change);
    ASSERT_OK(outcome.failure);
    EXPECT_TRUE(outcome.not_changed.empty()) << outcome.not_changed.front();
    EXPECT_EQ(outcome.changed, 17); // 1, 4, ... 49
    EXPECT_EQ(agent_of(1), "A002");
    EXPECT_EQ(agent_of(49), "A002");
    EXPECT_EQ(agent_of(52), "A001"); // outside the range
    EXPECT_EQ(agent_of(2), "A003");
    EXPECT_EQ(agent_of(3), "");

    // A blank old value matches the blank fields; a reversed range changes nothing.
    change.old_value = Text<16>();
    change.from_key = Text<16>("C00010");
    change.to_key = Text<16>("C00001");
    EXPECT_EQ(run(change).changed, 0);
    change.from_key = Text<16>();
    change.to_key = Text<16>("C00006");
    EXPECT_EQ(run(change).changed, 2);
    EXPECT_EQ(agent_of(3), "A002");
    EXPECT_EQ(agent_of(6), "A002");
    EXPECT_EQ(agent_of(9), "");
}

TEST_F(CodeChangeRun, ANewValueThatNamesNoRecordIsRefused) {
    const CodeField agent = agent_field();
    driver.call([&] {
        EXPECT_EQ(check_new_code(agent, "A009"), msg::code_not_found);
        // Only the field's own length counts: the agent's code has four characters.
        EXPECT_OK(check_new_code(agent, "A0021"));
        EXPECT_OK(check_new_code(agent, ""));
    });
}

} // namespace
