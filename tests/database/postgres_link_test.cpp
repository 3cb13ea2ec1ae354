#include "database/engine/postgres_link.h"
#include "database/errors.h"
#include "tests/support/postgres_server.h"
#include "tests/support/testing.h"

namespace {

// The link prepares each statement the first time it sends it. Whatever fails around that first time, the link and
// the server must go on agreeing on what is prepared: a statement is then sent again, not prepared twice or never.
class PostgresLinkTest : public testing::Test {
protected:
    PostgresLinkTest() : address(server.add_database()) {
        server.run_sql("CREATE TABLE numbers (n bigint PRIMARY KEY)");
        EXPECT_EQ(link.open(address), ok);
        EXPECT_EQ(other.open(address), ok);
    }

    /// The statement that each case sends for the first time around a failure, and again after it.
    ErrorCode count_numbers() { return link.number("SELECT count(*) FROM numbers WHERE n >= $1", {std::int64_t{0}}); }

    PostgresServer server;
    std::string address;
    db::PostgresLink link;
    db::PostgresLink other;
};

TEST_F(PostgresLinkTest, AFailureJustBeforeTheFirstSendingLeavesTheStatementToPrepare) {
    EXPECT_EQ(link.send("INSERT INTO numbers VALUES ($1)", {std::int64_t{1}}), ok);
    EXPECT_EQ(link.send("INSERT INTO numbers VALUES ($1)", {std::int64_t{1}}), ok);
    // The second row's failure comes with the wait that the first sending of the count needs, and takes the first row
    // with it: outside a transaction the statements of one wait are one.
    EXPECT_EQ(count_numbers(), ER_DATA_DAMAGED);
    EXPECT_EQ(count_numbers(), 0);
    EXPECT_EQ(count_numbers(), 0);
}

TEST_F(PostgresLinkTest, AStatementRefusedInAFailedTransactionIsPreparedAfterIt) {
    EXPECT_EQ(link.run("BEGIN"), ok);
    EXPECT_EQ(link.run("SELECT 1 / 0"), ER_STORAGE_FAILED);
    EXPECT_EQ(count_numbers(), ER_STORAGE_FAILED);
    EXPECT_EQ(link.run("ROLLBACK"), ok);
    EXPECT_EQ(count_numbers(), 0);
    EXPECT_EQ(count_numbers(), 0);
}

TEST_F(PostgresLinkTest, ALockTimeoutWhilePreparingLeavesTheStatementToPrepare) {
    EXPECT_EQ(other.run("BEGIN"), ok);
    EXPECT_EQ(other.run("LOCK TABLE numbers IN ACCESS EXCLUSIVE MODE"), ok);
    EXPECT_EQ(link.run("BEGIN"), ok);
    EXPECT_EQ(link.run("SELECT set_config('lock_timeout', '100', true)"), ok);
    EXPECT_EQ(count_numbers(), ER_DATABASE_BUSY);
    EXPECT_EQ(link.run("ROLLBACK"), ok);
    EXPECT_EQ(other.run("ROLLBACK"), ok);
    EXPECT_EQ(count_numbers(), 0);
    EXPECT_EQ(count_numbers(), 0);
}

TEST_F(PostgresLinkTest, AStatementPreparedInATransactionRolledBackStaysPrepared) {
    EXPECT_EQ(link.run("BEGIN"), ok);
    EXPECT_EQ(count_numbers(), 0);
    EXPECT_EQ(link.run("ROLLBACK"), ok);
    EXPECT_EQ(count_numbers(), 0);
}

} // namespace
