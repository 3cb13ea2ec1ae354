/*
 * Takes a database through its life as a whole: it is copied between files and a server, damaged
 * and checked, created from a text template, and upgraded to a newer definition. The Books tests
 * are parameterised and use the fixture's database, while the others build their own. Results are
 * judged from outside as well, with sqlite3, child processes and folder listings, and
 * check_database lists the faults it finds. A connection that is still open can hold others off or
 * keep a side file alive, so several tests call QRMLogout before another program or definition
 * takes over.
 */
#include "database/qrm.h"
#include "framework/runtime/grow_buffer.h"
#include "framework/runtime/system_error.h"
#include "records/core/tbpu.h"
#include "tests/database/books.h"
#include "tests/database/next_version/books.h"
#include "tests/database/next_version/schema.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

using db::Location;
using testing::HasSubstr;

namespace {

// Hex turns binary values, NUL bytes included, into plain text that can be compared. A failed run
// would give an empty text, so a caller comparing two dumps should also make sure that they hold
// something.
std::string table_dump(const std::string& path) {
    return run_program({"sqlite3", path,
                        "SELECT ref, hex(data) FROM records; SELECT hex(entry), ref FROM keys;"
                        "SELECT hex(name), hex(value) FROM facts ORDER BY name"})
        .output;
}

TEST_P(Books, ACopyTakenDuringWritesIsSound) {
    // The parent gives up its own session first. The child logs in for itself and is then the one
    // that writes.
    QRMLogout();
    Child writer([&](Child& self) {
        database->log_in();
        for (;;)
            self.report(must(withdrawal(1_dec).insert()));
    });
    // Waits until the entries have reached number 400, so the copy starts with the writer in full
    // course and has something to catch.
    while (writer.next_report().value() < 400) {
    }
    ASSERT_EQ(run_program({build_path("moxal-db"), "copy", database->location.address, "copia.moxl"}).errors, "");
    // The writer is stopped only after the copy is finished. Stopping it earlier would leave a
    // quiet database to copy.
    writer.kill();

    EXPECT_EQ(run_program({"sqlite3", "copia.moxl", "PRAGMA integrity_check"}).output, "ok\n");
    std::vector<std::string> faults;
    ASSERT_OK(check_database(Location::file("copia.moxl"), faults, definition()));
    EXPECT_THAT(faults, testing::IsEmpty());
    ASSERT_OK(database->connection.open(Location::file("copia.moxl")));
    const int count = must(db::count("DBXN"_cc));
    EXPECT_GE(count, 400);
    // Each withdrawal changes this balance by 3, so 400 entries give 1200. A copy that caught an
    // entry without its effect on the account, or the reverse, would break the equation, whatever
    // the count is.
    EXPECT_TRUE(balance_of("CASSA") == Amount::from_units(3 * count, 0));
    // An existing file is refused as a target and not overwritten.
    EXPECT_EQ(copy_database(database->location, Location::file("copia.moxl")), ER_FILE_EXISTS);
}

TEST(Copy, ToAServerAndBackKeepsEverythingAndNoFileHoldsAPassword) {
    TestDatabase database(two_accounts, EngineKind::Sqlite, definition());
    db::Transaction filling;
    for (int i = 0; i < 600; ++i)
        ASSERT_OK(withdrawal(1_dec).insert());
    // Leaves a gap in the numbering, which the copies have to reproduce instead of closing it up.
    ASSERT_OK(db::remove<Entry>(7));
    GrowBuffer notes(5000);
    // NUL bytes would be cut short or refused wherever the data were handled as text on the way to
    // the server or back.
    ASSERT_OK(BFAppend(notes, std::string(5000, '\0')));
    ASSERT_OK(QRMWrite_Notes("DBXN"_cc, 8, {}, 8, 0, notes));
    ASSERT_OK(db::modify<TBPURecord>(1, [](TBPURecord& user) { user.password = "zafferano"; }));
    ASSERT_OK(filling.commit());

    PostgresServer server;
    const Location on_server = Location::server(server.add_database());
    ASSERT_OK(copy_database(database.location, on_server));
    // The server's database is filled by now, so a second copy must not be laid over it.
    EXPECT_TRUE(copy_database(database.location, on_server).failed());
    ASSERT_OK(copy_database(on_server, Location::file("ritorno.moxl")));
    // grep lists the files that contain the password in clear, in the working folder and in the
    // server's own data. No output means none, the two copies included.
    EXPECT_EQ(run_program({"grep", "-rl", "zafferano", ".", server.data_folder()}).output, "");
    // Guards the comparison below, which two empty dumps would pass as well.
    EXPECT_GT(table_dump("ritorno.moxl").size(), 600 * sizeof(Entry));
    EXPECT_TRUE(table_dump("ritorno.moxl") == table_dump(database.location.address));

    ASSERT_OK(database.connection.open(on_server));
    RecordId user = 0;
    // The password is not found in clear, yet it must still open the user's session after the
    // journey.
    EXPECT_OK(QRMAuthenticateUser("*Amministratore", "zafferano", user));
}

/// The names in the folder, sorted.
std::vector<std::string> folder_listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    // The order in which a directory is read is not specified, so the lists could not be compared
    // without sorting.
    std::ranges::sort(names);
    return names;
}

// The side file of a database's locks goes with the last program that had it open, so a copy, and moving the books
// out of their folder afterwards, leave nothing beside them.
TEST(Copy, LeavesNoSideFileBehind) {
    TestDatabase database(two_accounts, EngineKind::Sqlite, definition());
    const std::filesystem::path folder = sandbox_path("libri");
    std::filesystem::create_directory(folder);
    // The side file has to be seen while the database is open. Otherwise its absence after the
    // logout would prove nothing.
    EXPECT_TRUE(std::filesystem::exists(database.location.address + "-locks"));
    QRMLogout();
    EXPECT_FALSE(std::filesystem::exists(database.location.address + "-locks"));

    const std::string books = (folder / "Alfa.moxl").string();
    std::filesystem::rename(database.location.address, books);
    // The copy is run as a separate program, which opens and closes the books itself and so has to
    // clear away its own side file.
    ASSERT_EQ(run_program({build_path("moxal-db"), "copy", books, (folder / "copia.moxl").string()}).errors, "");
    EXPECT_EQ(folder_listing(folder), (std::vector<std::string>{"Alfa.moxl", "copia.moxl"}));
    std::filesystem::rename(books, sandbox_path("Alfa-prima.moxl"));
    EXPECT_EQ(folder_listing(folder), std::vector<std::string>{"copia.moxl"});
}

TEST(Check, FindsWhatDoesNotMatchTheRecords) {
    // Records are picked by the length of their data. Used with = the subquery yields a single
    // ref, so one of the two entries is damaged and the other stays, hence 1 entries for 2. The
    // zeroblob keeps the same length, so only the contents disagree with the key.
    const std::string entries = "SELECT ref FROM records WHERE length(data) = 392";
    const std::string rows = "SELECT ref FROM records WHERE length(data) = 148";
    const std::pair<std::string, std::string> cases[] = {
        {"DELETE FROM keys WHERE ref = (" + entries + ")", "key 2 has 1 entries for 2"},
        {"DELETE FROM records WHERE ref = (" + entries + ")", "the count is 2, but there are 1"},
        {"DELETE FROM records WHERE ref = (" + rows + ")", "record 1 does not have its rows"},
        {"UPDATE records SET data = zeroblob(392) WHERE ref = (" + entries + ")", "does not match its entry in key 2"},
        {"DELETE FROM facts WHERE name >= x'52' AND name < x'53'", "counts its positions wrongly"}};
    TestDatabase database(two_accounts, EngineKind::Sqlite, definition());
    ASSERT_OK(withdrawal(1_dec).insert());
    ASSERT_OK(withdrawal(1_dec).insert());
    // Each kind of damage is done to a fresh copy, 1.moxl, 2.moxl and so on, so the faults of one
    // case cannot appear in the next.
    for (int number = 0; const auto& [damage, fault] : cases) {
        const Location copy = Location::file(std::to_string(++number) + ".moxl");
        ASSERT_OK(copy_database(database.location, copy));
        run_program({"sqlite3", copy.address, damage});
        std::vector<std::string> faults;
        ASSERT_OK(check_database(copy, faults, definition()));
        // The check itself succeeds and reports faults in the list. One piece of damage may cause
        // several, so the expected one only has to be among them.
        EXPECT_THAT(faults, testing::Contains(HasSubstr(fault))) << damage;
    }
}

TEST(Template, FillsAndUpdatesRecordsOrCreatesNothing) {
    // The text mixes what the format allows: both line endings, comments, doubled quotes and a #
    // inside a quoted value, blank lines, and a record continued on an indented line. CASSA comes
    // twice, and the second time updates it.
    const TestDatabase database("# Conti\r\n"
                                "DBXA code=CASSA name=\"Città \"\"alta\"\" #1\" # commento\n"
                                "\n"
                                "DBXA code=CASSA\n"
                                "     balance=12.50\n"
                                "DBXN head.number=9 date=31/12/2025\n"
                                "DBXR debit=CASSA\n"
                                "DBXR debit=BANCA",
                                EngineKind::Sqlite, definition());
    Account cash;
    ASSERT_EQ(db::required(db::find(cash, AccountKey::by_code, "CASSA")), 1);
    // The second CASSA line gave only a balance, so the name from the first must have survived.
    EXPECT_EQ(cash.name, "Città \"alta\" #1"_w);
    EXPECT_TRUE(cash.balance == 12.5_dec);
    std::vector<EntryRow> rows;
    // The two DBXR lines name no entry. They belong to the DBXN line before them, whose number 9
    // is used here to read them.
    ASSERT_OK(db::read_rows(rows, 9));
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(database.faults(), std::vector<std::string>());

    for (const char* line : {"NONE code=1", "DBXA colour=red", "DBXA limit=molto", "DBXA name=\"aperta", "DBXA name",
                             "DBXA name=日本", "DBXR debit=ORFANA"}) {
        // The folder does not exist yet, so even an empty template must fail here.
        EXPECT_TRUE(create_database(Location::file("nuovo/x.moxl"), {}, definition()).failed());
        std::filesystem::create_directory("nuovo");
        // The line break in front puts the faulty line second, so that the message can be tested
        // for the right line number.
        EXPECT_TRUE(create_database(Location::file("nuovo/x.moxl"), std::string("\n") + line, definition()).failed());
        EXPECT_THAT(last_error_text(), HasSubstr("riga 2")) << line;
        // A folder that is not empty cannot be removed this way, so success shows that the failed
        // creation left no file in it. It also clears the way for the next line.
        EXPECT_TRUE(std::filesystem::remove("nuovo"));
    }
}

TEST(Template, ItsRowsAreShownAsTheyLoadAndNothingElseIsHeard) {
    std::vector<std::pair<ClientNotice, int>> heard;
    ASSERT_OK(QRMClientInit([&](ClientNotice notice, int, std::int32_t, std::int32_t b, std::int32_t) {
        heard.emplace_back(notice, b);
        return 0;
    }));
    ASSERT_OK(create_database(Location::file("nuovo.moxl"), "DBXA code=CASSA\nDBXA code=BANCA\n", definition()));
    // The box is opened with 2, the number of records in the template, and the steps count from 0.
    EXPECT_EQ(heard, (std::vector<std::pair<ClientNotice, int>>{{ClientNotice::OpenWorkBox, 2},
                                                                {ClientNotice::StepWorkBox, 0},
                                                                {ClientNotice::StepWorkBox, 1},
                                                                {ClientNotice::CloseWorkBox, 0}}));
    // A failed creation tells its reason through its result alone.
    heard.clear();
    // The file was created just above, so this attempt fails because it exists.
    EXPECT_TRUE(create_database(Location::file("nuovo.moxl"), {}, definition()).failed());
    EXPECT_EQ(heard, (std::vector<std::pair<ClientNotice, int>>{}));
    // The callback refers to the local list, so it must be given up before the test returns.
    QRMClientEnd();
}

// The migration step for one account: it takes the old bytes and returns those of the new layout,
// with the town placed between the name and the balance. The values must follow the new record's
// field order. The bytes are copied into the result, since the local record ends with the
// function.
ByteVector add_town(ByteView old_bytes) {
    const auto& old = record_in<Account>(old_bytes);
    const next_version::DBXARecord account{old.head, old.code, old.name, "Roma", old.balance, old.limit};
    return {bytes_of(account).begin(), bytes_of(account).end()};
}

TEST_P(Books, ANewerProgramUpgradesTheDatabaseWholeOrNotAtAll) {
    db::Transaction filling;
    for (int i = 1; i <= 600; ++i) {
        auto entry = withdrawal(1_dec);
        // The protocol runs against the ids: entry 10 gets 990. The lookup by protocol after the
        // upgrade relies on this pair.
        entry.record.protocol = 1000 - i;
        ASSERT_OK(entry.insert());
    }
    ASSERT_OK(filling.commit());
    const Location location = database->location;
    db::Definition newer{next_version::schema()};
    // Without a step for the changed record the upgrade is refused.
    EXPECT_EQ(db::Connection(newer).open(location), ER_NO_MIGRATION_STEP);
    newer.migration_steps.push_back({"DBXA"_cc, 1, add_town});
    // With the step in place the obstacle is the fixture's own open connection: an upgrade needs
    // the database to itself.
    EXPECT_EQ(db::Connection(newer).open(location), ER_DATABASE_BUSY);
    QRMLogout();

    Child killed([&](Child&) {
        db::Connection connection(newer);
        // The child kills itself from within the progress notice, once more than 500 are done. The
        // upgrade is cut off in the middle, with no chance to tidy up.
        must(QRMClientInit([](ClientNotice notice, int, std::int32_t done, auto...) {
            return notice == ClientNotice::StepProgress && done > 500 ? std::raise(SIGKILL) : 0;
        }));
        must(connection.open(location));
    });
    // If the child had finished normally, the interruption would not have taken place and the rest
    // would prove nothing.
    ASSERT_FALSE(killed.succeeded());
    // The old program must be able to open the database again. It may take a moment until the dead
    // child's hold on it is released, so the opening is tried repeatedly.
    ASSERT_TRUE(eventually([&] { return database->connection.open(location).succeeded(); }));
    // The 600 entries at 3 each: the interrupted upgrade has changed nothing.
    EXPECT_TRUE(balance_of("CASSA") == 1800_dec);
    EXPECT_EQ(database->faults(), std::vector<std::string>());
    QRMLogout();

    // Set before the upgrade begins, so that it stands even if an assertion below ends the test
    // early.
    is_spoilt = true;
    {
        // The inner block closes the newer connection before the checks and the old program's
        // attempt that follow.
        db::Connection connection(newer);
        ASSERT_OK(connection.open(location));
        EXPECT_EQ(db::required(db::find_id(next_version::EntryKey::by_protocol, 990)), 10);
        EXPECT_TRUE(must(db::exists(next_version::ZoneKey::by_code, "NORD")));
        next_version::DBXARecord cash;
        ASSERT_OK(db::required(db::find(cash, next_version::AccountKey::by_name, "cassa")));
        EXPECT_TRUE(cash.town == "Roma" && cash.balance == 1800_dec);
        // A second connection can join the first now, because there is nothing left to upgrade.
        EXPECT_OK(db::Connection(newer).open(location));
    }
    std::vector<std::string> faults;
    ASSERT_OK(check_database(location, faults, newer));
    EXPECT_THAT(faults, testing::IsEmpty());

    const std::string upgraded = read_file(location.address);
    EXPECT_EQ(database->connection.open(location), ER_NEWER_DATABASE);
    // The older program must refuse without writing, so the file is compared byte for byte with
    // its state before the attempt.
    EXPECT_TRUE(read_file(location.address) == upgraded);
    if (!is_on_server()) {
        // For a file, the state before the upgrade is kept beside it, and the old program can open
        // that and find its balance.
        ASSERT_OK(database->connection.open(Location::file(location.address + ".before-upgrade-1")));
        EXPECT_TRUE(balance_of("CASSA") == 1800_dec);
    }
}

} // namespace
