// What the database answers for the codes of the unwanted articles and of the inventory data, whoever writes them:
// a blank code is refused, and so is one that another record has; the same code may stand in both archives.
#include "database/database.h"
#include "database/request.h"
#include "records/warehouse/dbin.h"
#include "records/warehouse/dbmi.h"
#include "resources/database/messages.h"
#include "resources/warehouse/messages.h"
#include "tests/app/support/first_start.h"
#include "tests/support/testing.h"

namespace {

class WarehouseCodes : public EmptyArchiveProgram {};

template <class Record>
ErrorCode checked(std::string_view code) {
    db::Request<Record> request;
    request.record.code = Text<16>(code);
    return request.check_insert();
}

TEST_F(WarehouseCodes, ABlankCodeAndATakenOneAreRefusedInEitherArchive) {
    driver.call([] {
        DBMIRecord unwanted{};
        unwanted.code = "A001";
        ASSERT_OK(db::append(unwanted));
        DBINRecord data{};
        data.code = "A002";
        ASSERT_OK(db::append(data));
    });
    const struct {
        const char* what;
        FourCharCode archive;
        std::string_view code;
        ErrorCode expected;
    } cases[] = {
        {"unwanted, blank", "DBMI"_cc, "", msg::code_missing},
        {"unwanted, taken", "DBMI"_cc, "A001", msg::code_exists},
        {"unwanted, an inventory code", "DBMI"_cc, "A002", ok},
        {"inventory, blank", "DBIN"_cc, "  ", msg::code_missing},
        {"inventory, taken", "DBIN"_cc, "A002", msg::code_exists},
        {"inventory, an unwanted code", "DBIN"_cc, "A001", ok},
    };
    for (const auto& c : cases) {
        ErrorCode answer = ok;
        driver.call(
            [&] { answer = c.archive == "DBMI"_cc ? checked<DBMIRecord>(c.code) : checked<DBINRecord>(c.code); });
        EXPECT_EQ(answer, c.expected) << c.what;
    }
}

} // namespace
