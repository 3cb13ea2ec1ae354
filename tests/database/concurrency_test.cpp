/*
 * Puts several users on the same books at once and checks what the database holds afterwards.
 * Child writers hand each stored number back as a report, and the parent compares those numbers
 * with the counts, the status and the balances that it reads itself. Other tests run calls as a
 * second workstation to see which reads, writes and locks get through. The last one drives the
 * lock file alone, beside an empty file.
 */
#include "database/engine/lock_file.h"
#include "tests/database/books.h"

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
            // The report in the loop's head runs once, and the loop has no end of its own, so the
            // child still holds its record lock when it is killed.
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
        // Numbers sent before the kill but not yet read were acknowledged too, so the reports are
        // drained to the end.
        while (const auto number = writer.next_report())
            acknowledged = *number;

        if (!is_on_server())
            database->log_in();
        ASSERT_TRUE(eventually([] { return QRMLock("DBXA"_cc, 1) == ok; }));
        {
            // Waits for a server that is still committing for the dead client.
            const db::Transaction still;
            stored = must(db::count("DBXN"_cc));
            // The child reports after the insert returns, so the kill may fall between the two:
            // with 5 acknowledged, 5 or 6 stored are right and 4 would be a loss.
            ASSERT_TRUE(stored == acknowledged || stored == acknowledged + 1) << stored << " for " << acknowledged;
            ASSERT_EQ(stored_status().last_journal_entry, stored);
            // Each withdrawal makes three rows and brings CASSA 3.00, so 5 of them give 15 rows
            // and 15.00; a half-written one would break the ratio.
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
            // The write also refreshes the copy's last_journal_entry: nothing else in the loop
            // changes it, and the loop ends by it.
            must(QRMWrite_Systatus(copy));
        }
        self.report(copy.last_journal_page);
    });
    // Waits until the saver has its copy, so that the copy is older than what the writers store.
    // The report's arrival is tested, not its value, which is 0.
    ASSERT_TRUE(saver.next_report());
    Child writers[] = {Child(insert_thousand), Child(insert_thousand)};

    std::set<int> numbers;
    for (Child& writer : writers) {
        while (const auto number = writer.next_report())
            numbers.insert(*number);
        ASSERT_TRUE(writer.succeeded());
    }
    // The set swallows duplicates, so 2000 numbers that run from 1 to 2000 leave neither a repeat
    // nor a gap.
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
        other.run([&] {
            const db::RecordLock refused("DBXA"_cc, 1);
            EXPECT_EQ(refused.status(), ER_RECORD_LOCKED);
            EXPECT_EQ(refused.holder_name(), host.data());
            EXPECT_OK(db::RecordLock("DBXA"_cc, 2).status());
        });
    }
    other.run([&] {
        // Unlocking from another workstation answers ok but releases nothing, as the refusals
        // below show.
        EXPECT_OK(QRMUnlock("DBXA"_cc, 1));
        EXPECT_EQ(cash.check_update(), ER_RECORD_LOCKED);
        EXPECT_EQ(cash.update(), ER_RECORD_LOCKED);
        EXPECT_EQ(db::remove<Account>(1), ER_RECORD_LOCKED);
        EXPECT_OK(withdrawal(1_dec).insert());
    });
    EXPECT_OK(cash.update());
    ASSERT_OK(QRMLock("DBXA"_cc, 1));
    // The holder has locked the record twice by now, and one unlock frees it: the locks are not
    // counted.
    ASSERT_OK(QRMUnlock("DBXA"_cc, 1));
    EXPECT_OK(other.run([&] { return cash.update(); }));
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
        // The other writer has committed, but this insert belongs to a transaction that could not
        // begin, so it is still refused. It uses up no number: the insert after the failed commit
        // gets 2.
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
    // While one user holds the byte exclusively, even a shared lock is refused.
    EXPECT_EQ(fourth.try_lock({db::LockFile::gate_byte}, db::LockFile::Mode::Shared), 0);
}

} // namespace
