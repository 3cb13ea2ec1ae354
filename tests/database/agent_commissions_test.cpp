// The commissions as the database keeps them, whoever writes them: numbered from the company's counter, and closed to
// new dates up to the last definitive commission list.
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/sales/dbag.h"
#include "records/sales/dbpr.h"
#include "resources/sales/agents.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <string_view>
#include <utility>
#include <vector>

namespace {

DayNumber march(int day) { return *day_from_calendar({2025, 3, day}); }

db::Request<DBPRRecord> commission(DayNumber date) {
    db::Request<DBPRRecord> request;
    request.record.agent = Text<4>("A1");
    request.record.document_number = Text<10>("12");
    request.record.document_date = date;
    return request;
}

/// A write answers the new record's number on success.
ErrorCode outcome(ErrorCode result) { return result.failed() ? result : ErrorCode(ok); }

void list_commissions_until(DayNumber day) {
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    status.commissions_printed = day;
    must(QRMWrite_Systatus(status));
}

std::int32_t last_commission() {
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    return status.last_commission.get();
}

constexpr std::string_view books = "DBAG code=A1 name=\"Rossi Mario\" commission=5\n";

class AgentCommissions : public testing::Test {
protected:
    TestDatabase database{books};
};

/// Two days in a row whose low bytes sort the other way round: 255 and then 0.
std::pair<DayNumber, DayNumber> days_across_a_byte() {
    DayNumber day = march(1);
    while (day.value() % 256 != 255)
        day = day + 1;
    return {day, day + 1};
}

/// The commissions list reads each agent's commissions by date; the numbers are given in the order of the inserts.
void expect_numbers_in_order_of_inserts_and_the_agents_key_by_date() {
    const auto [earlier, later] = days_across_a_byte();
    auto first = commission(later);
    auto second = commission(earlier);
    ASSERT_OK(first.insert());
    ASSERT_OK(second.insert());
    DBPRRecord stored;
    ASSERT_OK(db::read(stored, second.id()));
    EXPECT_EQ(stored.head.number.get(), 2);
    EXPECT_EQ(last_commission(), 2);
    std::vector<std::int32_t> found;
    db::Scan<DBPRRecord> scan(CommissionKey::by_agent, Text<4>("A1"));
    for (const DBPRRecord& each : scan)
        found.push_back(each.head.number.get());
    ASSERT_OK(scan.status());
    EXPECT_EQ(found, (std::vector<std::int32_t>{2, 1}));
}

TEST_F(AgentCommissions, EachInsertTakesTheNextNumberOfTheCompany) {
    expect_numbers_in_order_of_inserts_and_the_agents_key_by_date();
}

TEST(AgentCommissionsOnAServer, EachInsertTakesTheNextNumberOfTheCompany) {
    TestDatabase database(books, EngineKind::Postgres);
    expect_numbers_in_order_of_inserts_and_the_agents_key_by_date();
}

TEST_F(AgentCommissions, ADateThatTheDefinitiveListClosedIsRefusedByTheCheckAndTheWrite) {
    auto kept = commission(march(5));
    ASSERT_OK(kept.insert());
    list_commissions_until(march(10));
    struct Case {
        DayNumber date;
        ErrorCode expected;
    } const cases[] = {
        {march(10), msg::commission_date_listed}, {march(1), msg::commission_date_listed}, {march(11), ok}};
    for (const Case& each : cases) {
        auto typed = commission(each.date);
        EXPECT_EQ(typed.check_insert(), each.expected) << DTDateToText(each.date);
        EXPECT_EQ(outcome(typed.insert()), each.expected) << DTDateToText(each.date);
    }
    EXPECT_EQ(last_commission(), 2) << "a refused insert uses up no number";

    // A listed commission may still be corrected, but not moved to another listed day.
    kept.record.description = Text<40>("Corretta");
    ASSERT_OK(kept.update());
    kept.record.document_date = march(9);
    EXPECT_EQ(kept.check_update(), msg::commission_date_listed);
    EXPECT_EQ(kept.update(), msg::commission_date_listed);
}

} // namespace
