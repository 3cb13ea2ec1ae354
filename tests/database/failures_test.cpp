/*
 * Breaks the storage under the books on purpose and checks which entries survive, which error code
 * comes back and how often it is shown. The parameterised tests pick the fault by engine: a
 * trigger or a crashed server on PostgreSQL, a file size limit or an overwritten page of the
 * database file otherwise. After the fault they compare the number of entries with the account
 * balance. The server test loses its connection twice and has to log in again in between.
 */
#include "tests/database/books.h"
#include "tests/support/file_size_limit.h"

#include <utility>

namespace {

// An entry made by withdrawal(1_dec) moves the balance by 3 units, so 200 entries must give
// 600.00. Checking both together catches an entry stored without its posting.
void expect_entries(int count) {
    EXPECT_EQ(db::count("DBXN"_cc), count);
    EXPECT_TRUE(balance_of("CASSA") == Amount::from_units(3 * count, 0));
}

TEST_P(Books, AFullDiskFailsTheWriteAndKeepsTheRest) {
    std::optional<FileSizeLimit> limit;
    if (is_on_server())
        database->server->run_sql(R"(
            CREATE FUNCTION fill() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN
                IF (SELECT count(*) FROM records) > 60 THEN RAISE disk_full; END IF; RETURN NEW; END $$;
            CREATE TRIGGER fill BEFORE INSERT ON records FOR EACH ROW EXECUTE FUNCTION fill())");
    else
        limit.emplace(500'000);

    int acknowledged = 0;
    ErrorCode result;
    // Stops at the first refused insert. If all 1000 were accepted, result would still hold a
    // success and the check for ER_STORAGE_FAILED would fail.
    while (acknowledged < 1000 && (result = withdrawal(1_dec).insert()).succeeded())
        ++acknowledged;
    const std::string reason = last_error_text();
    // Lifted before the reads and the last insert; on the server the optional is empty and this
    // does nothing.
    limit.reset();
    EXPECT_EQ(result, ER_STORAGE_FAILED);
    EXPECT_NE(reason, "");
    EXPECT_EQ(shown, std::vector{ER_STORAGE_FAILED});
    EXPECT_GT(acknowledged, 0);
    expect_entries(acknowledged);

    if (is_on_server())
        database->server->run_sql("DROP TRIGGER fill ON records");
    // The refused insert must not use up a number: after 50 accepted entries this one returns 51.
    EXPECT_EQ(withdrawal(1_dec).insert(), acknowledged + 1);
}

/// Overwrites the page that holds a text.
void spoil_page(const std::string& path, std::string_view text, std::size_t page_size) {
    std::string content = read_file(path);
    const std::size_t at = content.rfind(text);
    ASSERT_NE(at, std::string::npos);
    // Rounds down to the start of the page: a text at 10000 with pages of 4096 gives 8192, so
    // bytes 8192 to 12287 are overwritten.
    content.replace(at - at % page_size, page_size, page_size, '\x55');
    write_file(path, content);
}

TEST_P(Books, ADamagedPageIsShownOnceAndDoomsTheTransactionThatMetIt) {
    db::Transaction filling;
    for (int i = 1; i <= 200; ++i) {
        auto entry = withdrawal(1_dec);
        entry.record.description = "Numero " + std::to_string(i) + ".";
        ASSERT_OK(entry.insert());
    }
    ASSERT_OK(filling.commit());
    const auto backup = db::Location::file("copia.moxl");
    ASSERT_OK(copy_database(database->location, backup));
    QRMLogout();
    is_spoilt = true;
    if (PostgresServer* server = database->server.get()) {
        // CHECKPOINT brings the rows into the table's file, where the text is searched, and keeps
        // recovery from replaying them over the damage.
        const std::string table = server->run_sql("CHECKPOINT; SELECT pg_relation_filepath('records')");
        server->crash();
        spoil_page(server->data_folder() + "/" + table, "Numero 100.", 8192);
        server->start();
    } else {
        spoil_page(database->location.address, "Numero 100.", 4096);
    }

    database->log_in();
    EXPECT_EQ(catalogue_entry("DBXN"_cc).count, 200);
    {
        db::Transaction procedure;
        // Made before the damaged read, so the failed commit must undo it; the lookup of "Mai"
        // below checks that.
        ASSERT_OK(db::modify<Account>(1, [](Account& cash) { cash.name = "Mai"; }));
        Entry entry;
        EXPECT_EQ(db::read(entry, 100), ER_DATA_DAMAGED);
        // A doomed transaction fails every read: the lookups say so, and none of them reads it as "not there".
        Account cash;
        EXPECT_EQ(db::find(cash, AccountKey::by_code, "CASSA").error(), ER_DATA_DAMAGED);
        EXPECT_EQ(db::find_id(AccountKey::by_code, "CASSA").error(), ER_DATA_DAMAGED);
        EXPECT_EQ(db::exists(AccountKey::by_code, "CASSA").error(), ER_DATA_DAMAGED);
        EXPECT_EQ(catalogue_entry("DBXN"_cc).count, 200);
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(procedure.commit(), ER_DATA_DAMAGED);
    }
    EXPECT_FALSE(must(db::exists(AccountKey::by_name, "Mai")));
    db::Scan entries(EntryKey::by_number);
    // next() ends the loop on a failure as it does after the last entry; only status() tells the
    // two apart.
    while (entries.next()) {
    }
    EXPECT_EQ(entries.status(), ER_DATA_DAMAGED);
    EXPECT_EQ(shown, std::vector{ER_DATA_DAMAGED});
    std::vector<std::string> faults;
    EXPECT_EQ(check_database(database->location, faults, definition()), ER_DATA_DAMAGED);

    ASSERT_OK(database->connection.open(backup));
    expect_entries(200);
}

TEST(Server, StoppedInARequestLosesOnlyThatRequestAndIsNotReconnected) {
    static PostgresServer* server_to_stop = nullptr;
    db::Definition books = definition_with_rules();
    books.rules.of("DBXN"_cc).postings.push_back([](const auto&...) {
        // exchange clears the pointer before the crash, so only one insert stops the server.
        if (server_to_stop)
            std::exchange(server_to_stop, nullptr)->crash();
        return ok;
    });
    TestDatabase database(two_accounts, EngineKind::Postgres, books);
    int times_shown = 0;
    must(QRMClientInit([&](ClientNotice notice, auto...) { return times_shown += notice == ClientNotice::ShowError; }));
    QRMRequestRef request;
    const std::size_t archives = ask_catalogue(request).entries.size();
    ASSERT_EQ(withdrawal(1_dec).insert(), 1);

    server_to_stop = database.server.get();
    EXPECT_EQ(withdrawal(1_dec).insert(), ER_CONNECTION_LOST);
    database.server->start();
    // The server runs again, yet the old connection stays lost until log_in().
    EXPECT_EQ(db::count("DBXN"_cc), ER_CONNECTION_LOST);
    EXPECT_TRUE(ask_catalogue(request).must_close);
    EXPECT_EQ(catalogue_reply(*request).entries.size(), archives);
    EXPECT_EQ(times_shown, 1);

    database.log_in();
    expect_entries(1);
    database.server->run_sql(R"(
        CREATE FUNCTION die() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN
            PERFORM pg_terminate_backend(pg_backend_pid()), pg_sleep(60); RETURN NEW; END $$;
        CREATE CONSTRAINT TRIGGER die AFTER INSERT ON records INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION die())");
    // The deferred trigger runs at commit and ends its own backend, so the client cannot tell
    // whether the commit took effect.
    EXPECT_EQ(withdrawal(1_dec).insert(), ER_CONNECTION_LOST);
    EXPECT_TRUE(last_error_text().starts_with("non è noto"_w)) << last_error_text();
    EXPECT_EQ(database.faults(), std::vector<std::string>());
}

// The scan is destroyed without a call to status(), which is what the assertion catches.
TEST(Scan, AssertsThatItsFailureWasRead) { EXPECT_DEATH(db::Scan(EntryKey::by_number).next(), "is_failure_unread"); }

} // namespace
