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

class AgentCommissions : public testing::Test {
protected:
    TestDatabase database{"DBAG code=A1 name=\"Rossi Mario\" commission=5\n"};
};

TEST_F(AgentCommissions, EachInsertTakesTheNextNumberOfTheCompany) {
    auto first = commission(march(10));
    auto second = commission(march(11));
    ASSERT_OK(first.insert());
    ASSERT_OK(second.insert());
    DBPRRecord stored;
    ASSERT_OK(db::read(stored, second.id()));
    EXPECT_EQ(stored.head.number.get(), 2);
    EXPECT_EQ(last_commission(), 2);
    std::int32_t found = 0;
    db::Scan<DBPRRecord> scan(CommissionKey::by_agent, Text<4>("A1"));
    for (const DBPRRecord& each : scan)
        found = found * 10 + each.head.number.get();
    ASSERT_OK(scan.status());
    EXPECT_EQ(found, 12) << "the agent's commissions in the order of their dates";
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
