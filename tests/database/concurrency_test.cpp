#include "database/engine/lock_file.h"
#include "tests/database/books.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>

using namespace std::chrono_literals;

namespace {

TEST_P(Books, AKilledWriterLosesNothingAcknowledgedAndLeavesNothingHalfDone) {
    std::mt19937 random(3);
    int stored = 0;
    for (int round = 0; round < 200; ++round) {
        if (!is_on_server())
            QRMLogout();
        Child writer([&](Child& self) {
            db::Connection own(definition());
            must(own.open(database->location));
            must(QRMLock("DBXA"_cc, 1));
            for (self.report(stored);;)
                self.report(must(withdrawal(1_dec).insert()));
        });
        ASSERT_EQ(writer.next_report(), stored);
        int acknowledged = stored;
        // The kill comes in the middle of a withdrawal, after a random number of them.
        for (auto more = random() % 8; more > 0; --more)
            if (const auto number = writer.next_report())
                acknowledged = *number;
        writer.kill();
        while (const auto number = writer.next_report())
            acknowledged = *number;

        if (!is_on_server())
            database->log_in();
        ASSERT_TRUE(eventually([] { return QRMLock("DBXA"_cc, 1) == ok; }));
        {
            // Waits for a server that is still committing for the dead client.
            const db::Transaction still;
            stored = must(db::count("DBXN"_cc));
            ASSERT_TRUE(stored == acknowledged || stored == acknowledged + 1) << stored << " for " << acknowledged;
            ASSERT_EQ(stored_status().last_journal_entry, stored);
            ASSERT_EQ(db::count("DBXR"_cc), 3 * stored);
            ASSERT_TRUE(balance_of("CASSA") == Amount::from_units(3 * stored, 0));
            ASSERT_TRUE(balance_of("BANCA") == -balance_of("CASSA"));
        }
        ASSERT_OK(QRMUnlock("DBXA"_cc, 1));
    }
    EXPECT_GT(stored, 0);
}

TEST_P(Books, ConcurrentWritersAndAStaleStatusNeverRepeatANumber) {
    QRMLogout();
    const auto insert_thousand = [&](Child& self) {
        database->log_in();
        for (int i = 0; i < 1000; ++i)
            self.report(must(withdrawal(1_dec).insert()));
    };
    Child saver([&](Child& self) {
        database->log_in();
        SystemStatus copy;
        must(QRMUpdate_Local_Systatus(copy));
        self.report(0);
        while (copy.last_journal_entry < 2000) {
            ++copy.last_journal_page;
            must(QRMWrite_Systatus(copy));
        }
        self.report(copy.last_journal_page);
    });
    ASSERT_TRUE(saver.next_report());
    Child writers[] = {Child(insert_thousand), Child(insert_thousand)};

    std::set<int> numbers;
    for (Child& writer : writers) {
        while (const auto number = writer.next_report())
            numbers.insert(*number);
        ASSERT_TRUE(writer.succeeded());
    }
    ASSERT_EQ(numbers.size(), 2000u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 2000);
    const auto saves = saver.next_report();
    database->log_in();
    EXPECT_EQ(stored_status().last_journal_entry, 2000);
    EXPECT_EQ(stored_status().last_journal_page, saves);
    EXPECT_TRUE(balance_of("CASSA") == 6000_dec);
}

TEST_P(Books, ALockRefusesAtOnceAndNamesItsHolder) {
    std::array<char, 256> host{};
    gethostname(host.data(), host.size() - 1);
    OtherWorkstation other(*database);
    db::Request<Account> cash;
    ASSERT_OK(cash.load(1));
    {
        const db::Transaction dropped;
        ASSERT_OK(QRMLock("DBXA"_cc, 1));
        ASSERT_OK(db::RecordLock("DBXA"_cc, 1).status());
        // Two users of one machine are told apart: by the system account, then by the program's user once known.
        const std::string account = getpwuid(geteuid())->pw_name;
        other.run([&] {
            const db::RecordLock refused("DBXA"_cc, 1);
            EXPECT_EQ(refused.status(), ER_RECORD_LOCKED);
            EXPECT_EQ(refused.holder_name(), std::string(host.data()) + " (utente " + account + ")");
            EXPECT_OK(db::RecordLock("DBXA"_cc, 2).status());
        });
        ASSERT_OK(QRMClientSetUserID(1, "Anna Neri"));
        other.run([&] {
            EXPECT_EQ(db::RecordLock("DBXA"_cc, 1).holder_name(), std::string(host.data()) + " (utente Anna Neri)");
        });
    }
    other.run([&] {
        EXPECT_OK(QRMUnlock("DBXA"_cc, 1));
        EXPECT_EQ(cash.check_update(), ER_RECORD_LOCKED);
        EXPECT_EQ(cash.update(), ER_RECORD_LOCKED);
        EXPECT_EQ(db::remove<Account>(1), ER_RECORD_LOCKED);
        EXPECT_OK(withdrawal(1_dec).insert());
    });
    EXPECT_OK(cash.update());
    ASSERT_OK(QRMLock("DBXA"_cc, 1));
    ASSERT_OK(QRMUnlock("DBXA"_cc, 1));
    EXPECT_OK(other.run([&] { return cash.update(); }));
}

/// A check's reads serve the store that follows it only while nobody has changed what they read.
TEST_P(Books, WhatACheckReadIsReadAgainOnceAnotherHasChangedIt) {
    OtherWorkstation other(*database);
    db::Request<Account> cash;
    ASSERT_OK(cash.load(1));
    ASSERT_OK(cash.check_update());
    other.run([&] {
        EXPECT_OK(withdrawal(1_dec).insert());
        db::Request<Account> renamed;
        ASSERT_OK(renamed.load(1));
        renamed.record.code = "CONTANTI";
        EXPECT_OK(renamed.update());
    });
    const Amount posted = balance_of("CONTANTI");
    ASSERT_FALSE(posted.is_zero());
    // The keys that the update replaces are those of the record as the other left it.
    EXPECT_OK(cash.update());
    EXPECT_TRUE(balance_of("CASSA") == posted);
    EXPECT_FALSE(QRMKeyExists(Account::archive_code, AccountKey::by_code.number, AccountKey::by_code("CONTANTI")));

    const auto measure = [](std::string_view code) {
        db::Request<Measure> request;
        request.record.code = code;
        return request;
    };
    ASSERT_OK(measure("M1").check_insert());
    EXPECT_EQ(other.run([&] { return measure("M1").insert(); }), 1);
    EXPECT_EQ(measure("M1").insert(), ER_TABLE_KEY_TAKEN);
    ASSERT_OK(measure("M2").check_insert());
    EXPECT_EQ(measure("M2").insert(), 2);

    // And so do the reads of a stored request, for the next.
    const Amount before = balance_of("BANCA");
    ASSERT_OK(withdrawal(1_dec).insert());
    other.run([&] { EXPECT_OK(withdrawal(2_dec).insert()); });
    ASSERT_OK(withdrawal(4_dec).insert());
    Amount moved = before;
    ASSERT_OK(DNSubtract(ScaleRule::Larger, Rounding::Cut, balance_of("BANCA"), moved));
    EXPECT_TRUE(moved == 21_dec);
}

TEST_P(Books, OthersReadOnWhileOneWritesAndATransactionThatCouldNotBeginWritesNothing) {
    OtherWorkstation other(*database);
    other.connection.set_writer_patience(20ms);
    db::Transaction procedure;
    ASSERT_OK(withdrawal(1_dec).insert());
    other.run([&] {
        EXPECT_TRUE(balance_of("CASSA").is_zero());
        EXPECT_EQ(withdrawal(1_dec).insert(), ER_DATABASE_BUSY);
        db::Transaction refused;
        ASSERT_OK(procedure.commit());
        EXPECT_EQ(withdrawal(1_dec).insert(), ER_DATABASE_BUSY);
        EXPECT_EQ(refused.commit(), ER_DATABASE_BUSY);
        EXPECT_EQ(withdrawal(1_dec).insert(), 2);
    });
}

} // namespace

namespace {

TEST(LockFile, TheLastToCloseItTakesItAwayAndTheNextMakesItAgain) {
    const std::string books = sandbox_path("Prova.moxl").string();
    write_file(books, "");
    const std::string side = books + "-locks";
    {
        db::LockFile first;
        ASSERT_OK(first.open(books));
        {
            db::LockFile second;
            ASSERT_OK(second.open(books));
            ASSERT_EQ(second.try_lock({db::LockFile::writer_byte}), 1);
            EXPECT_EQ(first.try_lock({db::LockFile::writer_byte}), 0);
        }
        // The one still there keeps the file, and its locks.
        EXPECT_TRUE(std::filesystem::exists(side));
        ASSERT_EQ(first.try_lock({db::LockFile::writer_byte}), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(side));

    // A file made again keeps two users apart as the first did.
    db::LockFile third;
    db::LockFile fourth;
    ASSERT_OK(third.open(books));
    ASSERT_OK(fourth.open(books));
    ASSERT_EQ(third.try_lock({db::LockFile::gate_byte}), 1);
    EXPECT_EQ(fourth.try_lock({db::LockFile::gate_byte}, db::LockFile::Mode::Shared), 0);
}

} // namespace
