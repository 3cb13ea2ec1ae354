/*
 * Exercises the way into the books on SQLite files and PostgreSQL servers: the moxal-db tool
 * creates, checks and copies them, then client calls log in, read, write and log out. The QRM
 * calls act on one current session, so their order matters: start the client, choose a server, log
 * in, then set company, warehouse and user. Refused openings are tested on a bare connection and
 * must leave files as they were. Further tests cover passwords, messages and locks between
 * workstations, and journals that survive a rollback.
 */
#include "database/administration.h"
#include "database/core/client.h"
#include "database/core/writes.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/grow_buffer.h"
#include "records/core/cmmn.h"
#include "records/core/ierr.h"
#include "records/core/lglg.h"
#include "records/core/tbma.h"
#include "records/core/tbmf.h"
#include "records/core/tbpu.h"
#include "records/core/tbut.h"
#include "records/core/tbva.h"
#include "records/core/tbxf.h"
#include "tests/database/books.h"

namespace {

// Puts the path of the built tool before the arguments and runs it. The vector is taken by value,
// so the caller's list stays as it was. A run that went well shows in empty `errors`, a refused
// one in `exit_code` 1.
ProgramResult moxal_db(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), build_path("moxal-db"));
    return run_program(arguments);
}

class Tool : public testing::TestWithParam<EngineKind> {};

INSTANTIATE_TEST_SUITE_P(On, Tool, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

TEST_P(Tool, MakesADatabaseThatAnswersALogin) {
    // Declared outside the branch so that the server, when there is one, runs until the test ends;
    // SQLite never starts it.
    std::optional<PostgresServer> server;
    std::string address = sandbox_path("home/moxal/Alfa.moxl");
    if (GetParam() == EngineKind::Postgres) {
        address = server.emplace().add_database();
        // A server address carries no file name to show, so this list line supplies "Alfa". On
        // SQLite the name comes from Alfa.moxl, and both engines can then be held to the same
        // expected name.
        write_file("home/moxal/databases.cnf", "# Sede\nAlfa | Ufficio | " + address + "\n");
    }
    ASSERT_EQ(moxal_db({"create", address}).errors, "");
    // The same address a second time must be refused, not overwritten.
    EXPECT_EQ(moxal_db({"create", address}).exit_code, 1);
    EXPECT_EQ(moxal_db({"add-warehouse", address, "b2", "Deposito di Forlì"}).errors, "");
    // Codes differing only in case count as the same: after "b2", "B2" is taken. The search
    // further down finds the warehouse as "B2".
    EXPECT_EQ(moxal_db({"add-warehouse", address, "B2", "Doppio"}).exit_code, 1);
    EXPECT_EQ(moxal_db({"check", address}).output, "ok\n");

    ASSERT_OK(QRMClientInit({}));
    ASSERT_OK(QRMClientStart(4, 77, 0));
    std::array<ServerEntry, 4> servers;
    ASSERT_EQ(QRMGetServerList(servers), 1);
    EXPECT_EQ(servers[0].product_code, 77);
    ASSERT_OK(QRMSetServer(servers[0]));
    LoginReply reply;
    ASSERT_GT(QRMInternalLogin(77, 0, 0, reply), 0);

    EXPECT_EQ(QRMNeedsUserName(), UserNames::NotNeeded);
    TBPURecord user;
    ASSERT_OK(QRMGetRecordFromRecID("TBPU"_cc, 1, writable_bytes_of(user)));
    EXPECT_EQ(user.name, "*Amministratore");
    // New books hold company 1 alone. Choosing a missing one gives ER_NO_KEY, and the valid choice
    // follows because the later reads need a current company.
    EXPECT_EQ(QRMClientSetCurrentAzienda(2), ER_NO_KEY);
    ASSERT_OK(QRMClientSetCurrentAzienda(1));
    ASSERT_OK(QRMClientSetREF(Warehouse::Reference));
    ASSERT_OK(QRMClientSetUserID(user.head.number));

    QRMRequestRef request;
    const CatalogueReply catalogue = ask_catalogue(request);
    EXPECT_EQ(catalogue.database_name, "Alfa");
    EXPECT_EQ(catalogue.entries.size(), program_schema().archives().size());
    // Compares two independent counts for each archive: the one in the catalogue and the one a
    // Count request gets through key 1. Archives for which QRMGetKeyInfo gives 0 are passed over.
    for (const CatalogEntry& archive : catalogue.entries) {
        std::array<std::uint8_t, 1024> description;
        int length = 0;
        if (must(QRMGetKeyInfo(archive.code, description, length)) == 0)
            continue;
        const QRMRequestRef count = new_request(archive.code, RequestCode::Count);
        count->header.key_number = 1;
        ASSERT_OK(QRMProcessReq(*count));
        EXPECT_EQ(record_in<CountReply>(QRMGetRAWDataPtr(*count)).count, archive.count);
    }

    // The first warehouse is the 16 bits at offset 26, the first byte high.
    FIKeyEntry entry;
    // Read as raw bytes, not as a TBMARecord, so that the layout itself is tested: bytes 0x30 and
    // 0x31 at offsets 26 and 27 make 0x30 << 8 | 0x31 = 0x3031. Moving the field or swapping its
    // bytes breaks this.
    std::array<std::uint8_t, 70> first_warehouse;
    ASSERT_OK(QRMGetKey("TBMA"_cc, 1, KeyMode::Nth, 1, entry));
    ASSERT_OK(QRMGetRecordFromRecID("TBMA"_cc, FIKeyGetRecID(entry), first_warehouse));
    const auto reference = static_cast<Warehouse>(first_warehouse[26] << 8 | first_warehouse[27]);
    EXPECT_EQ(reference, Warehouse{0x3031});
    ASSERT_OK(QRMClientSetREF(reference));
    TBMARecord warehouse;
    ASSERT_OK(db::required(db::find(warehouse, WarehouseKey::by_code, "B2")));
    EXPECT_EQ(warehouse.description, "Deposito di Forlì"_w);

    CommonData common;
    SystemStatus status;
    CompanyFixedData fixed_data;
    TBUTRecord company;
    TBVARecord euro;
    ASSERT_OK(QRMUpdate_Local_CmmnData(common));
    ASSERT_OK(QRMUpdate_Local_Systatus(status));
    ASSERT_OK(QRMUpdate_Local_CoFix(fixed_data));
    ASSERT_OK(db::read(company, 1));
    ASSERT_OK(QRMGetRecordFromKey("TBVA"_cc, 1, bytes_of("EU"), writable_bytes_of(euro)));
    EXPECT_EQ(common.upgrades, DataUpgrades{0x77840});
    EXPECT_EQ(common.company_count, 1);
    EXPECT_EQ(calendar_date(company.current_year_start).year, status.vat_year);
    EXPECT_TRUE(euro.lire_per_unit == 1936.27_dec);
    // Starts at -1 so that the 0 expected below can only come from the call.
    std::int32_t errors = -1;
    ASSERT_OK(QRMGetDBStatus("IERR"_cc, 0, errors));
    EXPECT_EQ(errors, 0);
    QRMAdd2Journal("CAMB"_cc, 0);
    // The flag must still be clear in new books, since logging in does not set it; the caller sets
    // it and writes the status back.
    EXPECT_FALSE(has(status.flags, StatusFlags::FirstLoginDone));
    status.flags |= StatusFlags::FirstLoginDone;
    EXPECT_OK(QRMWrite_Systatus(status));
    TBMFRecord register_record;
    EXPECT_EQ(QRMGetRecordFromKey("TBMF"_cc, 1, bytes_of("1   "), writable_bytes_of(register_record)), ER_NO_KEY);

    // Opened by its address, as the wizard opens what it has made, it keeps the name that the list gives it.
    QRMLogout();
    // The address replaces the server chosen from the list, so this login does not pass through
    // QRMSetServer.
    ASSERT_OK(set_server_file(address));
    ASSERT_GT(QRMInternalLogin(77, 0, 0, reply), 0);
    EXPECT_EQ(ask_catalogue(request).database_name, "Alfa");

    QRMClientEnd();
    EXPECT_EQ(QRMClientNum(), 0);
}

// Before the program's first start its data folder is not there yet: new books and copies make their folders.
TEST(ToolOnFiles, MakesTheFoldersOfNewBooksAndCopies) {
    const std::string books = sandbox_path("home/.local/share/moxal/Alfa.moxl");
    const std::string copy = sandbox_path("copie/marzo/Alfa.moxl");
    // Without this the test would prove nothing: had the sandbox already made the folder, `create`
    // would not need to.
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::path(books).parent_path()));
    EXPECT_EQ(moxal_db({"create", books, "Preimpostato"}).errors, "");
    EXPECT_EQ(moxal_db({"copy", books, copy}).errors, "");
    EXPECT_EQ(moxal_db({"check", copy}).output, "ok\n");

    // A file where a folder must go is no folder, and nothing is made.
    write_file("occupato", "");
    const ProgramResult refused = moxal_db({"create", sandbox_path("occupato/Beta.moxl")});
    EXPECT_EQ(refused.exit_code, 1);
    // The message must name the path in the way, so that the user can tell which folder could not
    // be made.
    EXPECT_NE(refused.errors.find("occupato"), std::string::npos) << refused.errors;
    EXPECT_EQ(read_file("occupato"), "");
}

TEST(Login, RefusesWhatIsNotOneOfOurDatabasesAndLeavesItAlone) {
    must(create_database(db::Location::file("cut.moxl")));
    // The first 5000 bytes keep the start of a real SQLite file, so it is recognised but found
    // damaged. The 5000 letters of text.moxl have no such start and give ER_NOT_A_DATABASE
    // instead.
    write_file("cut.moxl", read_file("cut.moxl").substr(0, 5000));
    write_file("text.moxl", std::string(5000, 'x'));
    write_file("empty.moxl", "");
    // A sound SQLite database, but with somebody else's table: being readable is not enough to be
    // accepted.
    run_program({"sqlite3", "other.moxl", "CREATE TABLE facts (name, value)"});

    const std::pair<std::string, ErrorCode> cases[] = {
        {"missing.moxl", ER_DATABASE_UNREACHABLE}, {"cut.moxl", ER_DATABASE_CORRUPT},
        {"text.moxl", ER_NOT_A_DATABASE},          {"empty.moxl", ER_NOT_A_DATABASE},
        {"other.moxl", ER_NOT_A_DATABASE},         {"host=/nowhere", ER_DATABASE_UNREACHABLE}};
    // One connection serves all the cases, so a failed opening must leave it fit for the next.
    db::Connection connection;
    for (const auto& [address, expected] : cases) {
        const std::string before = read_file(address);
        EXPECT_EQ(connection.open(db::Location::parse(address)), expected) << address;
        EXPECT_NE(last_error_text(), "");
        EXPECT_EQ(read_file(address), before) << address;
    }
    // SQLite by default creates a missing file on opening it; a mistyped address must not leave an
    // empty one behind.
    EXPECT_FALSE(std::filesystem::exists("missing.moxl"));
    EXPECT_EQ(db::count("TBMA"_cc), ER_NOT_LOGGED_IN);

    PostgresServer server;
    const std::string empty = server.add_database();
    EXPECT_EQ(connection.open(db::Location::server(empty)), ER_NOT_A_DATABASE);
    must(create_database(db::Location::server(empty)));
    // The role may log in but has been granted nothing on the tables, so the opening fails
    // although the books are there.
    server.run_sql("CREATE ROLE guest LOGIN");
    EXPECT_EQ(connection.open(db::Location::server(empty + " user=guest")), ER_DATABASE_UNREACHABLE);
    EXPECT_EQ(connection.open(db::Location::server(empty + " password=segreta")), ER_DATABASE_UNREACHABLE);
}

// A server that wants a password from a role says so, and the password comes from the workstation's ~/.pgpass; a wrong
// one there is not a missing one.
TEST(Login, AServerThatAsksForAPasswordSaysSoAndTakesItFromPgpass) {
    PostgresServer server;
    const std::string books = server.add_database();
    must(create_database(db::Location::server(books)));
    // The grants let anna use the tables once she is in. Without them the right password would end
    // like the guest's login in the test above.
    server.run_sql("CREATE ROLE anna LOGIN PASSWORD 'segreta';"
                   "GRANT ALL ON records, keys, facts, clients, messages TO anna");
    const std::string access = server.data_folder() + "/pg_hba.conf";
    // PostgreSQL applies the first line of pg_hba.conf that matches, so anna's must come before
    // the existing ones. The restart below makes the server read the file again.
    write_file(access, "local all anna scram-sha-256\n" + read_file(access));
    server.crash();
    server.start();

    const std::string pgpass = sandbox_path("home/.pgpass");
    // libpq reads this file in place of ~/.pgpass, which keeps the test off the real one.
    setenv("PGPASSFILE", pgpass.c_str(), 1);
    const db::Location anna = db::Location::server(books + " user=anna");
    const std::pair<std::string, ErrorCode> cases[] = {{"", ER_SERVER_WANTS_PASSWORD},
                                                       {"*:*:*:anna:sbagliata\n", ER_DATABASE_UNREACHABLE},
                                                       {"*:*:*:anna:segreta\n", ok}};
    for (const auto& [lines, expected] : cases) {
        write_file(pgpass, lines);
        // libpq ignores a password file that group or others can access, so without this even the
        // right password would count as missing.
        std::filesystem::permissions(pgpass, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        db::Connection connection;
        const ErrorCode opened = connection.open(anna);
        // A successful opening may return a value other than `ok`; every success is reduced to
        // `ok` before the comparison, while failures keep their code.
        EXPECT_EQ(opened.failed() ? opened : ErrorCode(ok), expected) << lines;
        if (expected == ER_SERVER_WANTS_PASSWORD) {
            EXPECT_NE(last_error_text().find("~/.pgpass"), std::string::npos) << last_error_text();
        }
    }
    unsetenv("PGPASSFILE");
}

TEST(Login, TheServerListsTheSessionsUnderTheProgramsNameOrTheOneThatPgappnameGives) {
    TestDatabase database({}, EngineKind::Postgres);
    const auto names = [&] {
        // Leaves out the session that runs this very query, and sorts the distinct names so that
        // the answer does not depend on the order of connection.
        return database.server->run_sql("SELECT string_agg(DISTINCT application_name, ' ' ORDER BY application_name)"
                                        " FROM pg_stat_activity WHERE datname = 'moxal' AND pid <> pg_backend_pid()");
    };
    EXPECT_EQ(names(), "moxal");
    // libpq reads the variable when it connects, so it is set just around the second workstation's
    // login. The first session keeps "moxal".
    setenv("PGAPPNAME", "postazione-2", 1);
    const OtherWorkstation other(database);
    unsetenv("PGAPPNAME");
    EXPECT_EQ(names(), "moxal postazione-2");
}

TEST(Login, SurvivesASpoiltListOfClients) {
    TestDatabase database;
    EXPECT_EQ(std::filesystem::status(database.location.address).permissions(), std::filesystem::perms{0600});
    QRMLogout();
    // Spoilt while nobody is logged in. The next login must get past the unreadable list and count
    // itself as the one client.
    write_file(database.location.address + "-clients", std::string(8192, 'x'));
    database.log_in();
    EXPECT_EQ(QRMClientNum(), 1);
}

TEST_P(Books, PasswordsAreCheckedAndNeverReadBack) {
    db::Request<TBPURecord> anna;
    anna.record.name = "Anna";
    anna.record.password = "prima";
    // The caller sends the mark along with a plain password. After loading, both are gone: the
    // password reads as blank and the flags as None.
    anna.record.head.flags = TBPURecord::enciphered_password;
    ASSERT_EQ(anna.insert(), 2);
    ASSERT_OK(anna.load(2));
    EXPECT_TRUE(anna.record.password.is_blank());
    EXPECT_EQ(anna.record.head.flags, HeadFlags::None);
    // Writes the record back with the blank password it was loaded with. That must not erase the
    // stored one, as the login with "prima" below proves.
    ASSERT_OK(anna.update());

    RecordId user = 0;
    // Names match whatever their case, and trailing blanks count in neither name nor password; the
    // case of the password does, as "PRIMA" shows.
    EXPECT_OK(QRMAuthenticateUser("ANNA   ", "prima   ", user));
    EXPECT_EQ(user, 2);
    EXPECT_EQ(QRMAuthenticateUser("Anna", "PRIMA", user), ER_WRONG_USER_OR_PASSWORD);
    EXPECT_EQ(QRMAuthenticateUser("Anna", "", user), ER_WRONG_USER_OR_PASSWORD);
    EXPECT_EQ(QRMAuthenticateUser("", "", user), ER_WRONG_USER_OR_PASSWORD);
    // The administrator has no password yet: a blank one is accepted and any other refused, not
    // ignored.
    EXPECT_EQ(QRMAuthenticateUser("*Amministratore", "prima", user), ER_WRONG_USER_OR_PASSWORD);
    EXPECT_OK(QRMAuthenticateUser("*amministratore", "  ", user));

    // A record that still waits for its password to be enciphered loses the mark with a new password.
    ASSERT_OK(db::with_transaction([](db::Session& session) {
        return db::set_mark(session.shared_store(TBPURecord::archive_code), 2, TBPURecord::enciphered_password, true);
    }));
    ASSERT_OK(set_password(2, "terza"));
    ASSERT_OK(anna.load(2));
    EXPECT_EQ(anna.record.head.flags, HeadFlags::None);
    EXPECT_OK(QRMAuthenticateUser("Anna", "terza", user));

    // A blank password given here removes the stored one, unlike a blank one in an updated record.
    ASSERT_OK(set_password(2, ""));
    EXPECT_FALSE(has_password(2));
    ASSERT_OK(db::modify<TBPURecord>(2, [](TBPURecord& record) { record.password = "seconda"; }));
    EXPECT_TRUE(has_password(2));
    ASSERT_OK(db::remove<TBPURecord>(2));
    EXPECT_FALSE(has_password(2));

    ASSERT_OK(QRMSetTBPUMode(true));
    database->log_in();
    EXPECT_EQ(QRMNeedsUserName(), UserNames::Needed);
}

TEST_P(Books, WorkstationsSeeMessageAndRemoveEachOther) {
    int list_changes = 0;
    // The comparison adds 1 for a change in the client list and 0 for other notices, so the total
    // below counts only the former.
    must(QRMClientInit(
        [&](ClientNotice notice, auto...) { return list_changes += notice == ClientNotice::ClientListChanged; }));
    const std::uint32_t stamp = catalogue_entry("DBXN"_cc).stamp;
    OtherWorkstation other(*database);
    other.run([] {
        QRMDeclareClientState("JOUR"_cc);
        must(withdrawal(1_dec).insert());
        must(QRMLock("DBXN"_cc, 1));
        must(QRMSendMessage("uno", all_clients));
        must(QRMSendMessage("due", 1));
    });

    EXPECT_EQ(QRMClientNum(), 2);
    ClientSessionRecord client;
    ASSERT_OK(QRMClientDataFromNum(client, 2, ClientLookup::ByPosition));
    EXPECT_EQ(client.procedure, "JOUR"_cc);
    EXPECT_TRUE(has(client.flags, ClientFlags::LoggedIn));
    GrowBuffer reply;
    ASSERT_OK(QRMClientEXECMD("locks", reply));
    EXPECT_STREQ(reply.text().data(), "DBXN azienda 1 record 1: postazione 2");
    // Only known commands are answered; SQL sent as one fails and the records stay, as the later
    // count shows.
    EXPECT_TRUE(QRMClientEXECMD("DROP TABLE records", reply).failed());

    QRMRequestRef request = new_request(FourCharCode::None, RequestCode::Catalogue);
    ASSERT_OK(QRMAsyncReq(request));
    // Sending does not complete the request: the answer arrives in QRMClientIdle, which the caller
    // must keep calling.
    EXPECT_EQ(request->header.completed, 0);
    QRMClientIdle();
    EXPECT_EQ(request->header.completed, 1);
    EXPECT_EQ(catalogue_reply(*request).message, "uno");
    // Each catalogue answer delivers one waiting message, oldest first, then blank text. The
    // message for everyone and the one for client 1 share the queue.
    EXPECT_EQ(ask_catalogue(request).message, "due");
    EXPECT_EQ(ask_catalogue(request).message, "");
    EXPECT_NE(catalogue_entry("DBXN"_cc).stamp, stamp);
    EXPECT_EQ(list_changes, 1);

    ASSERT_OK(QRMRemoveClient(client.client_id));
    other.run([&] {
        // The polling tells a removed client, which from then on cannot write.
        EXPECT_TRUE(ask_catalogue(request).must_close);
        EXPECT_EQ(withdrawal(1_dec).insert(), ER_CONNECTION_LOST);
        // The removed client can still read: its first withdrawal is there, the refused one is
        // not.
        EXPECT_EQ(db::count("DBXN"_cc), 1);
        QRMLogout();
    });
    EXPECT_EQ(QRMClientNum(), 1);
    // Record 1 was locked by the other workstation, so this succeeds only because its lock went
    // with it.
    EXPECT_OK(QRMLock("DBXN"_cc, 1));
}

// Lists the events in record order from record 1, stopping at the first that cannot be read: with
// two events held, it tries record 3. A gap in the numbers would therefore end the list early.
std::vector<std::int32_t> journal_events() {
    std::vector<std::int32_t> events;
    LGLGRecord entry;
    while (db::read(entry, static_cast<RecordId>(events.size()) + 1).succeeded())
        events.push_back(entry.event);
    return events;
}

TEST_P(Books, JournalsOutliveRollbacksAndWaitForTheWriter) {
    ASSERT_OK(QRMClientSetUserID(7));
    auto entry = withdrawal(1_dec);
    ASSERT_OK(entry.insert());
    LGLGRecord logged;
    ASSERT_OK(db::read(logged, 2));
    EXPECT_EQ(logged.user, 7);
    EXPECT_EQ(logged.code, code_value("DBXN"_cc));
    EXPECT_TRUE(std::ranges::equal(logged.summary, bytes_of(entry.record).first(logged.summary.size())));
    // With the journal off, the update must go through without leaving an entry; it is switched on
    // again for what follows.
    QRMSetJournalMode(false);
    ASSERT_OK(entry.update());
    QRMSetJournalMode(true);

    {
        // Never committed, so the end of the block rolls the removal back. The visitor, declared
        // last, is destroyed first: it comes and goes entirely while this transaction is open.
        db::Transaction procedure;
        ASSERT_OK(db::remove<Entry>(1));
        QRMAdd2Journal(FourCharCode{100}, 0);
        QRMAdd_Internal_Err("PROV"_cc, -1, 2, "guasto");
        OtherWorkstation visitor(*database);
    }
    QRMRequestRef request;
    ask_catalogue(request);
    ASSERT_OK(QRMKillArchFromRecID("DBXN"_cc, 1));
    // 8 is the insertion and 100 the entry added inside the transaction, which outlives the
    // rollback. Nothing stands between them for the unjournalled update or the undone removal. The
    // second 38 comes after 100, though the visitor arrived while the transaction was open.
    EXPECT_EQ(journal_events(), (std::vector{38, 8, 100, 38, 39, 42}));

    IERRRecord error;
    ASSERT_OK(db::read(error, 1));
    EXPECT_EQ(error.text, "guasto");
    ASSERT_OK(QRMDelAdminJourn());
    QRMAdd_Internal_Err("PROV"_cc, -3, 4);
    // Record 1 again: clearing the archive starts its numbering afresh, so the new error takes the
    // place of "guasto".
    ASSERT_OK(db::read(error, 1));
    EXPECT_EQ(error.error, -3);
}

} // namespace

namespace {

TEST(ServerList, TheDatabasesFileNamesFilesFromTheDataFolderOrFromTheRoot) {
    for (const char* file : {"home/moxal/Zeta.moxl", "home/moxal/sub/a.moxl", "home/b.moxl", "home/c.moxl"})
        write_file(file, "");
    // Relative names start from the data folder, so ../b.moxl is home/b.moxl; the third file is
    // given from the root. The line with # is skipped, or there would be two named C.
    write_file("home/moxal/databases.cnf", "A | Uno | sub/a.moxl\nB | Due | ../b.moxl\n# C | Tre | c.moxl\nC | Tre | " +
                                               sandbox_path("home/c.moxl").string() + "\n");
    const std::vector<KnownDatabase> known = known_databases(program_folder());
    // Zeta has no line and is found by being in the data folder; the other three come from the
    // list, in its order. The assertion also keeps the loop below within `expected`.
    ASSERT_EQ(known.size(), 4u);
    const char* expected[][2] = {
        {"Zeta", "home/moxal/Zeta.moxl"}, {"A", "home/moxal/sub/a.moxl"}, {"B", "home/b.moxl"}, {"C", "home/c.moxl"}};
    for (std::size_t i = 0; i < known.size(); ++i) {
        EXPECT_EQ(known[i].name, expected[i][0]);
        // Compares the files themselves, not the text of their paths, so an address that still
        // contains ".." passes.
        EXPECT_TRUE(std::filesystem::equivalent(known[i].location.address, sandbox_path(expected[i][1])))
            << known[i].location.address;
    }
}

} // namespace
