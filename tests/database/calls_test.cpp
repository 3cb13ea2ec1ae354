/*
 * Drives the client calls against the sample books on both engines: flags and locks shared by two
 * workstations, change notices, the common counters, key lookups and stock by warehouse. These
 * tests take their open database from the Books fixture, and some need a second workstation or
 * warehouse made first. The last test uses no fixture: it starts a client of its own and checks
 * how a server address turns into a place to connect to.
 */
#include "framework/runtime/grow_buffer.h"
#include "records/core/cmmn.h"
#include "records/core/tbma.h"
#include "records/core/tbpu.h"
#include "tests/database/books.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

// Splits a reply in which a zero byte ends each line: "a", zero, "bc", zero gives two lines. The
// step takes off the line just added plus its zero byte, so the text must end with one; otherwise
// it would remove more than is left.
std::vector<std::string> lines_of(const GrowBuffer& reply) {
    std::vector<std::string> lines;
    for (std::string_view text = reply.text(); !text.empty(); text.remove_prefix(lines.back().size() + 1))
        lines.emplace_back(text.substr(0, text.find('\0')));
    return lines;
}

TEST_P(Books, TheWorkstationsShareFlagsAndSeeWhoHoldsWhat) {
    OtherWorkstation other(*database);
    ASSERT_OK(QRMSetCommonFlag(2));
    ASSERT_OK(QRMSetCommonFlag(8));
    ASSERT_OK(QRMClearCommonFlag(2));
    // Flags combine as bits: 2 and 8 make 10, and clearing 2 leaves 8, which the other workstation
    // sees although it set nothing.
    EXPECT_EQ(other.run([] { return db::common_flags(); }), 8);

    // The other workstation takes the lock and looks up its own client number, the second by
    // position, to compare with the holder reported below.
    const int other_id = other.run([] {
        must(QRMLock("DBXA"_cc, 2));
        ClientSessionRecord self;
        must(QRMClientDataFromNum(self, 2, ClientLookup::ByPosition));
        return self.client_id.get();
    });
    int holder = 0;
    EXPECT_EQ(QRMLockEx("DBXA"_cc, 2, holder), ER_RECORD_LOCKED);
    EXPECT_EQ(holder, other_id);
    EXPECT_OK(QRMLockEx("DBXA"_cc, 1, holder));
    // A lock that is granted sets the holder to 0, clearing the number left by the refusal before
    // it.
    EXPECT_EQ(holder, 0);
    // Unlocking a record that another client holds answers ok but frees nothing: the next attempt
    // to lock it is still refused.
    EXPECT_OK(QRMUnlock("DBXA"_cc, 2));
    EXPECT_EQ(QRMLock("DBXA"_cc, 2), ER_RECORD_LOCKED);

    GrowBuffer reply;
    // The blank after the command does no harm, and the reply has one line for each of the two
    // workstations.
    ASSERT_OK(QRMClientEXECMD("clients ", reply));
    EXPECT_EQ(lines_of(reply).size(), 2u);
    ASSERT_OK(QRMClientEXECMD("version", reply));
    EXPECT_EQ(lines_of(reply), std::vector<std::string>{std::string(QRMClientGetLibVersionCString())});
    // A known word at the start is not enough: the text as a whole is no command, so the result is
    // negative and the reply holds the message instead.
    EXPECT_LT(QRMClientEXECMD("locks; rm -rf /", reply), 0);
    EXPECT_EQ(lines_of(reply), std::vector<std::string>{"comando sconosciuto"});
}

TEST_P(Books, TheListenerHearsOnlyWhileAutomaticExportIsOn) {
    std::vector<std::pair<FourCharCode, RecordId>> told;
    database->connection.set_change_listener(
        [&](const db::StoredChange& change) { told.emplace_back(change.archive, change.id); });
    QRMSetAutoExpMode(false);
    ASSERT_EQ(withdrawal(1_dec).insert(), 1);
    QRMSetAutoExpMode(true);
    ASSERT_EQ(withdrawal(1_dec).insert(), 2);
    ASSERT_OK(QRMPutRecordFromRecID("DBXN"_cc, 2, bytes_of(Entry{})));
    ASSERT_OK(db::remove<Entry>(1));
    // The first insert is missing because export was off. Record 2 is told once, although it was
    // inserted and then overwritten, and record 1 appears only for its removal.
    EXPECT_EQ(told, (std::vector<std::pair<FourCharCode, RecordId>>{{"DBXN"_cc, 2}, {"DBXN"_cc, 1}}));
}

TEST_P(Books, AStaleCommonBlockTakesNoCounterBack) {
    CommonData stale;
    // This copy is taken before Bruno is inserted, so its user counter is one behind when it is
    // written back.
    ASSERT_OK(QRMUpdate_Local_CmmnData(stale));
    db::Request<TBPURecord> user;
    user.record.name = "Bruno";
    ASSERT_EQ(user.insert(), 2);
    stale.last_backup = DayNumber(46100);
    ASSERT_OK(QRMWrite_CmmnData(stale));
    // The write also brings the caller's copy up to date, while the new backup day is stored. Had
    // the old counter gone back, Carla would be given 2 again instead of 3.
    EXPECT_EQ(stale.last_user, 2);

    CommonData stored;
    ASSERT_OK(QRMUpdate_Local_CmmnData(stored));
    EXPECT_EQ(stored.last_user, 2);
    EXPECT_EQ(stored.last_backup, DayNumber(46100));
    user.record.name = "Carla";
    EXPECT_EQ(user.insert(), 3);
}

TEST_P(Books, KeysAreDescribedAndFoundExactlyOrAtOrAfter) {
    std::array<std::uint8_t, 64> description;
    int length = -1;
    ASSERT_EQ(QRMGetKeyInfo("DBXA"_cc, description, length), 8);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(std::vector(description.begin(), description.begin() + length),
              (std::vector<std::uint8_t>{1, 1, to_underlying(ValueKind::Text), 10, 2, 1,
                                         to_underlying(ValueKind::FoldedText), 40}));
    EXPECT_EQ(QRMGetKeyInfo("LGLG"_cc, description, length), 0);
    // The description needs 8 bytes, so a span of 7 is refused.
    EXPECT_EQ(QRMGetKeyInfo("DBXA"_cc, std::span(description).first(7), length), ER_BAD_CALL);

    RecordSpec spec;
    EXPECT_TRUE(QRMKey2RecSpec("DBXA"_cc, 1, bytes_of("CASSA"), spec));
    EXPECT_EQ(spec.id, 1);
    // The position is a place in the key's order, not the record's id: record 1 stands second
    // here.
    EXPECT_EQ(spec.position, 2);
    // "C" is only the beginning of "CASSA", so the exact search fails, while the search at or
    // after it stops at record 1. Nothing sorts at or after "D".
    EXPECT_FALSE(QRMKey2RecSpec("DBXA"_cc, 1, bytes_of("C"), spec));
    EXPECT_TRUE(QRMKeyLocateRecSpec("DBXA"_cc, 1, bytes_of("C"), spec));
    EXPECT_EQ(spec.id, 1);
    EXPECT_FALSE(QRMKeyLocateRecSpec("DBXA"_cc, 1, bytes_of("D"), spec));
    EXPECT_FALSE(QRMKey2RecSpec("NONE"_cc, 1, bytes_of("C"), spec));
}

// A key that no record has is an answer of its own, apart from a failure, and leaves the caller's record as it was.
TEST_P(Books, ALookupTellsNoneApartFromAFailure) {
    Account account;
    account.name = "Prima";
    const ErrorOr<RecordId> none = db::find(account, AccountKey::by_code, "NESSUNO");
    // Success alone does not mean that a record was found: the value 0 says none, and db::required
    // turns that into ER_NO_KEY for callers that cannot go on without one.
    ASSERT_TRUE(none.succeeded());
    EXPECT_EQ(none.value(), 0);
    EXPECT_EQ(account.name.trimmed(), "Prima") << "untouched";
    EXPECT_EQ(must(db::find_id(AccountKey::by_code, "NESSUNO")), 0);
    EXPECT_FALSE(must(db::exists(AccountKey::by_code, "NESSUNO")));
    EXPECT_EQ(db::required(db::find_id(AccountKey::by_code, "NESSUNO")), ER_NO_KEY);

    EXPECT_EQ(must(db::find(account, AccountKey::by_code, "CASSA")), 1);
    EXPECT_EQ(account.code.trimmed(), "CASSA");
    EXPECT_EQ(must(db::find_id(AccountKey::by_code, "CASSA")), 1);
    EXPECT_TRUE(must(db::exists(AccountKey::by_code, "CASSA")));
    EXPECT_EQ(db::required(db::find_id(AccountKey::by_code, "CASSA")), ErrorCode(1));
}

TEST_P(Books, WithoutAReferenceWarehouseTheFirstOneIsMeant) {
    db::Request<TBMARecord> second;
    second.record.code = "02";
    ASSERT_OK(second.insert());
    const Article article{.code = "VITE", .stock = 5_dec};
    // The stock of 5 goes to warehouse 01 alone; the same article read for 02 shows zero.
    ASSERT_EQ(db::append(article, warehouse_from_code("01")), 1);

    Article read;
    ASSERT_OK(QRMGetArchFromRecID("DBXM"_cc, 1, writable_bytes_of(read)));
    EXPECT_TRUE(read.stock == 5_dec);
    ASSERT_OK(QRMGetArchFromREFRecID("DBXM"_cc, 1, writable_bytes_of(read), warehouse_from_code("02")));
    EXPECT_TRUE(read.stock.is_zero());
    // From here a call that names no warehouse means 02, so the read by key finds zero where the
    // first read found 5.
    ASSERT_OK(QRMClientSetREF(warehouse_from_code("02")));
    ASSERT_OK(QRMGetArchFromKey("DBXM"_cc, 1, bytes_of("VITE"), writable_bytes_of(read)));
    EXPECT_TRUE(read.stock.is_zero());
}

TEST(Servers, AFixedAddressMeansTheDatabaseMoxalOnTheServerThere) {
    db::Connection connection;
    ASSERT_OK(QRMClientStart(4, 77, 0));
    const std::pair<std::uint32_t, std::string> cases[] = {
        {1133, "port 5432"}, {1134, "port 5432"}, {5001, "port 5000"}};
    for (const auto& [service_port, port] : cases) {
        const ServerEntry entry{.transport = ServerEntry::tcp, .address = {127, 0, 0, 1}, .service_port = service_port};
        ASSERT_OK(QRMSetServer(entry));
        LoginReply reply;
        // No server is expected to answer: the failed login is what brings the chosen address and
        // port into the error text, where they can be checked.
        EXPECT_EQ(QRMInternalLogin(77, 0, 0, reply), ER_DATABASE_UNREACHABLE);
        EXPECT_THAT(last_error_text(), HasSubstr("127.0.0.1")) << service_port;
        EXPECT_THAT(last_error_text(), HasSubstr(port)) << service_port;
    }

    must(create_database(db::Location::file("altrove.moxl")));
    ASSERT_OK(set_server_file("altrove.moxl"));
    LoginReply reply;
    EXPECT_GT(QRMInternalLogin(77, 0, 0, reply), 0);
    EXPECT_EQ(QRMSetServer(ServerEntry{.list_position = 1, .transport = ServerEntry::listed}), ER_BAD_CALL);
}

} // namespace
