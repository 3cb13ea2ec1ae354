// Backups: what a backup holds, that a restore gives the same database back, and that a damaged, truncated or
// foreign file leaves nothing behind and an existing file as it was.
#include "app/shell/backup/backup.h"
#include "app/shell/job_clock.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "database/administration.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/compressed_stream.h"
#include "records/core/cmmn.h"
#include "records/tables/tbzo.h"
#include "records/warehouse/dbmg.h"
#include "resources/shell/backup.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/processes.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

FileSpec spec_of(const fs::path& path) { return spec_from_native_path(fs::absolute(path).string()); }

// Looks at one level and returns bare names, sorted because directory order is unspecified.
// Comparing the whole list makes a leftover temporary file show up as an extra name.
std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

/// A company with a few zones, and its backup made as the menu makes it.
class Backups : public testing::Test {
protected:
    void SetUp() override {
        // The codes run from 1 to 40, and tests that open a restored copy expect to count 40
        // zones.
        for (int i = 1; i <= 40; ++i) {
            TBZORecord zone;
            zone.code = std::to_string(i);
            zone.description = "Zona " + std::to_string(i);
            ASSERT_OK(db::append(zone));
        }
        // The backup gets a folder to itself, so that anything left beside it can be seen.
        fs::create_directory("backup");
        ASSERT_OK(make_backup(spec_of("backup/copia.sqzz")));
        // The bytes are kept in memory so that each test can cut or alter its own copy of a good
        // backup.
        backup = read_file("backup/copia.sqzz");
    }

    /// Restores that content into restored/dati.moxl, which holds "old" before.
    ErrorCode restore(std::string_view content, BackupHeader* header_out = nullptr) {
        // The destination is reset to "old" on each call, so a failed restore can be told from one
        // that wrote something. The content stays in scelto.sqzz afterwards, and tests that call
        // the restore directly use the file left by the last call.
        fs::create_directories("restored");
        write_file("restored/dati.moxl", "old");
        write_file("scelto.sqzz", content);
        BackupHeader header;
        const ErrorCode result = restore_compressed_file(spec_of("scelto.sqzz"), spec_of("restored/dati.moxl"), header);
        if (header_out)
            *header_out = header;
        return result;
    }

    // Being a member, the company is open before SetUp appends to it and stays open through the
    // test, as the test on the open database needs.
    TestCompany company;
    std::string backup;
};

TEST_F(Backups, HoldTheDatabaseAsRawDeflateAfterTheirHeaderAndRestoreToADatabaseThatOpens) {
    EXPECT_EQ(backup.substr(0, 4), "BKUP");
    EXPECT_EQ(session().common.last_backup, DTToday()) << "the day of the last backup is stored";
    CommonData stored;
    // The date is read again from the database, since the session's copy could have been changed
    // in memory alone.
    ASSERT_OK(QRMUpdate_Local_CmmnData(stored));
    EXPECT_EQ(stored.last_backup, DTToday());
    EXPECT_THAT(files_in("backup"), testing::ElementsAre("copia.sqzz")) << "the snapshot is gone";

    BackupHeader header;
    ASSERT_OK(restore(backup, &header));
    const std::string restored = read_file("restored/dati.moxl");
    // The header gives the size of the database once expanded, not that of the compressed data.
    EXPECT_EQ(header.size, restored.size());
    EXPECT_THAT(files_in("restored"), testing::ElementsAre("dati.moxl"));
    // Any reader of raw deflate gets the same bytes.
    write_file("expanded.py",
               "import sys, zlib\n"
               "data = open(sys.argv[1], 'rb').read()\n"
               "sys.stdout.write(str(zlib.decompress(data[124:], -15) == open(sys.argv[2], 'rb').read()))\n");
    // The script skips the 124 bytes of head and header, and its -15 tells zlib to expect raw
    // deflate without a wrapper. It compares the result with the restored file and prints no
    // newline, hence the bare "True".
    EXPECT_EQ(run_program({"python3", "expanded.py", "scelto.sqzz", "restored/dati.moxl"}).output, "True");
    // SQLite's own tool checks the structure of the file; check_database below is the program's
    // check.
    EXPECT_EQ(run_program({"sqlite3", "restored/dati.moxl", "PRAGMA integrity_check"}).output, "ok\n");

    std::vector<std::string> faults;
    ASSERT_OK(check_database(db::Location::file("restored/dati.moxl"), faults));
    EXPECT_THAT(faults, testing::IsEmpty());
    db::Connection other;
    ASSERT_OK(other.open(db::Location::file("restored/dati.moxl")));
    EXPECT_EQ(must(db::count(TBZORecord::archive_code)), 40);
}

TEST_F(Backups, ThatAreDamagedCutOrForeignWriteNothingAndLeaveTheDestination) {
    std::string wrong_size = backup;
    // The index is 8 bytes of head, 98 into the header and 3 more, that is byte 109, within the
    // stored size. Flipping its lowest bit leaves the compressed data intact but makes the size
    // disagree with it.
    wrong_size[8 + 98 + 3] ^= 1;
    std::string flipped = backup;
    // An exclusive or with a value other than zero changes the byte whatever it was. The middle of
    // the file lies in the compressed data, well past the header.
    flipped[backup.size() / 2] ^= 0x55;
    std::string foreign_deflate;
    {
        write_file("plain.txt", std::string(5000, 'x'));
        ZStream stream = ZSOpen(spec_of("deflated"), ZStreamMode::Write);
        ASSERT_OK(ZSWrite(stream, bytes_of(read_file("plain.txt"))));
        // The stream must be closed before the file is read back, because closing writes the end
        // of the compressed data.
        ASSERT_OK(ZSClose(stream));
        foreign_deflate = read_file("deflated");
    }
    struct Case {
        std::string name;
        std::string content;
        ErrorCode expected;
    };
    // The magic decides how a file is read. The first 60 bytes of a backup still show it, so the
    // rest of the header is missed; the text is shorter still, but without the magic it is taken
    // as a bare stream, which then fails to expand. The last case expands well, but to 5000
    // letters that are no database.
    const std::vector<Case> cases = {
        {"cut in half", backup.substr(0, backup.size() / 2), backup_result::stream_not_closed},
        {"a size other than the header's", wrong_size, backup_result::damaged},
        {"a byte changed", flipped, backup_result::damaged},
        {"only the header", backup.substr(0, backup_data_offset), backup_result::damaged},
        {"shorter than its header", backup.substr(0, 60), backup_result::short_header},
        {"a text file", "Questo non è un backup", backup_result::stream_not_closed_after_failure},
        {"deflate of something else", foreign_deflate, backup_result::damaged},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const ErrorCode result = restore(each.content);
        // A byte changed may break the stream itself rather than what it expands to.
        if (each.name == "a byte changed")
            EXPECT_TRUE(result == backup_result::damaged || result == backup_result::stream_not_closed ||
                        result == backup_result::stream_not_closed_after_failure)
                << result.value();
        else
            EXPECT_EQ(result, each.expected);
        // These two checks hold for each case: the old file keeps its content, and no partial file
        // stays beside it.
        EXPECT_EQ(read_file("restored/dati.moxl"), "old");
        EXPECT_THAT(files_in("restored"), testing::ElementsAre("dati.moxl"));
    }
}

TEST_F(Backups, RestoreBareStreamsIgnoreTrailingBytesAndStopWhenCancelled) {
    // A compressed archive without a head is the stream from its first byte.
    ASSERT_OK(restore(backup.substr(backup_data_offset)));
    const std::string database = read_file("restored/dati.moxl");
    // Deflate marks its own last block, so the reader knows where the data ends and what follows
    // does not count.
    ASSERT_OK(restore(backup + "altro dopo la fine"));
    EXPECT_EQ(read_file("restored/dati.moxl"), database);
    // A backup without a checksum is checked as a database instead.
    std::string unsummed = backup;
    unsummed[7] = 0;
    ASSERT_OK(restore(unsummed));
    EXPECT_EQ(read_file("restored/dati.moxl"), database);

    // The restores above have replaced the file, so "old" is put back before the cancelled one.
    // The source is still the backup without a checksum.
    write_file("restored/dati.moxl", "old");
    BackupHeader header;
    int calls = 0;
    // The callback answers true twice and false at its third call, so the restore is stopped after
    // it has begun, not before its first step.
    EXPECT_EQ(restore_compressed_file(spec_of("scelto.sqzz"), spec_of("restored/dati.moxl"), header,
                                      [&](std::int64_t, std::int64_t) { return ++calls < 3; }),
              user_cancelled_backup);
    EXPECT_EQ(read_file("restored/dati.moxl"), "old");
    EXPECT_THAT(files_in("restored"), testing::ElementsAre("dati.moxl"));
}

TEST_F(Backups, NeverReplaceTheOpenDatabase) {
    // This is the file that the fixture's own session has open.
    const std::string path = company.database.location.address;
    const std::string before = read_file(path);
    BackupHeader header;
    // The backup itself is good, so the refusal can come from the destination alone.
    write_file("scelto.sqzz", backup);
    EXPECT_EQ(restore_compressed_file(spec_of("scelto.sqzz"), spec_of(path), header), msg::restore_onto_open_database);
    EXPECT_EQ(read_file(path), before);
}

TEST_F(Backups, ReplaceNoDatabaseThatAnotherProgramHasOpenNorKeepTheLogOfTheOneReplaced) {
    // Puts a real database at the destination for the other process to open, and leaves the good
    // backup in scelto.sqzz for the calls below.
    ASSERT_OK(restore(backup));
    {
        Child other([](Child& self) {
            db::Connection connection;
            // The connection stays open while the process waits in pause(), until it is killed.
            must(connection.open(db::Location::file("restored/dati.moxl")));
            self.report(1);
            pause();
        });
        // Waiting for the report makes sure that the other process has the database open; without
        // it the restore could run first and succeed.
        ASSERT_EQ(other.next_report(), 1);
        BackupHeader header;
        EXPECT_EQ(restore_compressed_file(spec_of("scelto.sqzz"), spec_of("restored/dati.moxl"), header),
                  msg::restore_onto_open_database);
        // Once the process is dead its hold on the file is gone, and the same restore is expected
        // to succeed further down.
        other.kill();
    }

    // A program that ended without closing the database left its log beside it, with a table of its own.
    write_file("crash.py", "import os, sqlite3\n"
                           "c = sqlite3.connect('restored/dati.moxl')\n"
                           "c.execute('PRAGMA wal_autocheckpoint = 0')\n"
                           "c.execute('CREATE TABLE left_behind (x)')\n"
                           "c.commit()\n"
                           "os._exit(0)\n");
    // The script turns automatic checkpoints off, so the new table stays in the log, and leaves
    // through os._exit, which skips the closing that would fold the log into the database and
    // delete it.
    ASSERT_EQ(run_program({"python3", "crash.py"}).exit_code, 0);
    // Without a log on disk the rest of the test would prove nothing.
    ASSERT_TRUE(fs::exists("restored/dati.moxl-wal"));
    BackupHeader header;
    ASSERT_OK(restore_compressed_file(spec_of("scelto.sqzz"), spec_of("restored/dati.moxl"), header));
    // SQLite applies a log that it finds beside a database. A count of zero shows that the old log
    // was not carried over to the restored file.
    EXPECT_EQ(
        run_program({"sqlite3", "restored/dati.moxl", "SELECT count(*) FROM sqlite_master WHERE name = 'left_behind'"})
            .output,
        "0\n");
    db::Connection other;
    ASSERT_OK(other.open(db::Location::file("restored/dati.moxl")));
    EXPECT_EQ(must(db::count(TBZORecord::archive_code)), 40);
}

TEST(BackupWhileAnotherWorkstationWrites, HoldsOneMomentAndLetsTheWritesThrough) {
    TestCompany company;
    // The session is closed before the other process starts, and each side then logs in by itself:
    // an open SQLite connection must not be carried into a child process.
    QRMLogout();
    Child writer([&](Child& self) {
        company.database.log_in();
        // The loop has no end of its own; the process is killed once the test has seen enough.
        // Each number is reported after its append, so a report of 200 means that 200 articles are
        // stored.
        for (int i = 1;; ++i) {
            DBMGRecord article;
            article.code = "A" + std::to_string(i);
            article.description = "Articolo " + std::to_string(i);
            must(db::append(article));
            self.report(i);
        }
    });
    // The backup starts with at least 200 articles stored, which is the lower bound checked at the
    // end.
    while (writer.next_report().value() < 200) {
    }
    company.database.log_in();
    ASSERT_OK(make_backup(spec_of("durante.sqzz")));
    // The other workstation's saves went on during the backup, and go on after it.
    std::optional<std::int32_t> written;
    // Reads on until article 400. If the writer ended early, for instance on an append refused
    // during the backup, there would be no further report, and the loop would stop with an empty
    // value.
    while ((written = writer.next_report()) && *written < 400) {
    }
    EXPECT_TRUE(written.has_value());
    writer.kill();

    BackupHeader header;
    ASSERT_OK(restore_compressed_file(spec_of("durante.sqzz"), spec_of("durante.moxl"), header));
    EXPECT_EQ(run_program({"sqlite3", "durante.moxl", "PRAGMA integrity_check"}).output, "ok\n");
    std::vector<std::string> faults;
    ASSERT_OK(check_database(db::Location::file("durante.moxl"), faults));
    EXPECT_THAT(faults, testing::IsEmpty());
    db::Connection other;
    ASSERT_OK(other.open(db::Location::file("durante.moxl")));
    const int copied = must(db::count(DBMGRecord::archive_code));
    // There is no upper bound to check, because the writer runs at its own pace and how many
    // articles it had stored at the moment of the copy is not known.
    EXPECT_GE(copied, 200);
}

TEST(BackupOfAServer, RestoresToAFileWithTheSameRecords) {
    // The source here is a Postgres server, while the restore gives a database file, so the
    // records pass from one engine to the other.
    TestCompany company({}, EngineKind::Postgres);
    for (int i = 1; i <= 25; ++i) {
        TBZORecord zone;
        zone.code = std::to_string(i);
        zone.description = "Zona " + std::to_string(i);
        ASSERT_OK(db::append(zone));
    }
    ASSERT_OK(make_backup(spec_of("server.sqzz")));
    BackupHeader header;
    ASSERT_OK(restore_compressed_file(spec_of("server.sqzz"), spec_of("dal_server.moxl"), header));
    std::vector<std::string> faults;
    ASSERT_OK(check_database(db::Location::file("dal_server.moxl"), faults));
    EXPECT_THAT(faults, testing::IsEmpty());
    db::Connection other;
    ASSERT_OK(other.open(db::Location::file("dal_server.moxl")));
    TBZORecord zone;
    EXPECT_EQ(must(db::count(TBZORecord::archive_code)), 25);
    // Reading by number shows that the records keep their ids: the zone appended as the 25th is
    // still record 25.
    ASSERT_OK(db::read(zone, 25));
    EXPECT_EQ(zone.description, "Zona 25");
}

TEST(AutomaticBackup, IsMadeOnceADayAtItsTimeUnderTheWeekdaysName) {
    TestCompany company;
    session().database_name = "Ditta";
    // The shell state and the preferences are shared by the whole process, so the end of the test
    // puts them back for the tests that follow.
    shell_state().connected = true;
    program_prefs().automatic_backup = 1;
    program_prefs().automatic_backup_time = DTMillisFromHMS(13, 0, 0);
    // Wednesday 11 March 2026: the weekday's digit is 3.
    std::optional<FixedClock> clock;
    const auto set_clock = [&](int hour, int minute, int second) {
        // The old clock is destroyed before the next is built, so two fixed clocks do not overlap.
        clock.reset();
        clock.emplace(CalendarDate{2026, 3, 11}, hour, minute, second);
    };
    // The time is set to a minute before the backup is due and then the job clock is reset, so
    // that it starts from there and can later pass 13:00. The job is registered after the reset.
    const auto start_workstation = [&] {
        set_clock(12, 59, 0);
        reset_job_clock();
        register_scheduled_job(ScheduledJob::AutomaticBackup, run_automatic_backup);
    };
    // The order matters: the tick sees the new time, and the jobs that have come due by it are run
    // next.
    const auto look_at = [&](int hour, int minute, int second) {
        set_clock(hour, minute, second);
        tick_job_clock();
        run_scheduled_jobs();
    };
    start_workstation();
    std::string made;
    ASSERT_OK(native_path(automatic_backup_file(), made));
    // The folder and the file take the database's name, and the digit is the weekday, so a later
    // week's backup has the same name.
    EXPECT_TRUE(made.ends_with("/BackUp Ditta/Ditta_3.sqzz")) << made;
    look_at(12, 59, 30);
    EXPECT_FALSE(fs::exists(made)) << "not before its time";
    // Exactly 13:00:00 already counts as due.
    look_at(13, 0, 0);
    ASSERT_TRUE(fs::exists(made));
    EXPECT_EQ(session().common.last_backup, DTToday());
    look_at(13, 0, 30);

    // Another workstation whose clock passes the time too finds the day's backup made.
    fs::remove(made);
    // The job clock starts again from 12:59, as on a workstation just opened, so it passes the
    // backup's time a second time that day.
    start_workstation();
    look_at(13, 0, 20);
    // The first backup's file was removed, so a second backup would show up here. None is made,
    // because the day of the last backup is already today.
    EXPECT_FALSE(fs::exists(made));

    reset_job_clock();
    shell_state().connected = false;
    program_prefs() = default_program_prefs();
}

TEST(BackupNames, KeepOnlyTheLastComponent) {
    struct Case {
        std::string stored;
        std::string name;
    };
    // Slash, backslash and colon all end a component, whatever the platform. A name that is just
    // ".." or ends in a separator leaves nothing, so a caller must expect an empty result.
    for (const Case& each : std::vector<Case>{{"Brambilla.moxl", "Brambilla.moxl"},
                                              {"../../x", "x"},
                                              {"..\\..\\Windows\\win.ini", "win.ini"},
                                              {"C:boot.ini", "boot.ini"},
                                              {"/etc/passwd", "passwd"},
                                              {"..", ""},
                                              {"cartella/", ""}})
        EXPECT_EQ(backup_file_name(each.stored), each.name) << each.stored;
}

TEST(BackupHeaders, AreBigEndianAndReadBackAsWritten) {
    BackupHead head{.magic = backup_magic, .version = backup_version};
    BackupHeader header;
    // The name is longer than its field on purpose: of the 80 letters 63 are kept, followed by a
    // zero.
    header.set_name(std::string(80, 'a'));
    // The four bytes all differ, so the first one stored tells the byte order: 0x01 is the highest
    // and must come first.
    header.created = 0x01020304;
    header.size = 123456;
    const auto bytes = stored_backup_header(head, header);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 4), "BKUP");
    EXPECT_EQ(bytes[8 + 90], 0x01);
    // The name starts 26 bytes into the header and takes 64, so its last byte is at 89, just
    // before the creation time at 90.
    EXPECT_EQ(bytes[8 + 26 + 63], 0) << "the name keeps its zero";
    write_file("h.sqzz", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    BackupHead read_head;
    BackupHeader read_header;
    ASSERT_OK(read_backup_header(spec_of("h.sqzz"), read_head, read_header));
    EXPECT_TRUE(read_head.is_backup());
    EXPECT_EQ(read_header.size, 123456u);
    EXPECT_EQ(read_header.stored_name(), std::string(63, 'a'));

    // A file that cannot be opened, or is no backup, shows no magic.
    ASSERT_OK(read_backup_header(spec_of("nessuno.sqzz"), read_head, read_header));
    EXPECT_FALSE(read_head.is_backup());
}

} // namespace
