// Importing records from text files: customers one to a line through the chosen columns, the checks of each column
// as it is read, the logs that a user corrects and imports again, check runs, cancelling, and files of marked changes.
#include "app/shell/archive_desc.h"
#include "app/shell/database_opening.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "app/textio/change_import.h"
#include "app/textio/field_lists.h"
#include "app/textio/import_run.h"
#include "app/textio/text_import.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/windows_1252.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "resources/textio/textio.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/reported_errors.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <regex>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

namespace fs = std::filesystem;

// The log's name is built as hour, minute, second, then day, month and two-digit year, then the
// input's name and the suffix: 15:30:12 on 9 January 2017 gives 153012 and 090117. An empty input
// name just leaves its place out.
TEST(ImportLogNames, TimeDateAndTheInputsNameWithinSixtyThreeCharacters) {
    const DateTime when{DTDayFromYMD(2017, 1, 9), DTMillisFromHMS(15, 30, 12)};
    EXPECT_EQ(make_import_log_name(when, "clienti", ".msg"), "153012090117clienti.msg");
    EXPECT_EQ(make_import_log_name(when, "", ".err"), "153012090117.err");
    // The digits take 12 bytes and the suffix 4, so 47 of the 63 are left for the input's name;
    // the hundred letters are cut to that, and the suffix survives whole.
    const std::string long_name = make_import_log_name(when, std::string(100, 'a'), ".err");
    EXPECT_EQ(long_name.size(), 63u);
    EXPECT_EQ(long_name, "153012090117" + std::string(47, 'a') + ".err");
    // A name in UTF-8 is never cut inside a character.
    const std::string accented = make_import_log_name(when, std::string(46, 'a') + "è" + "bbbb", ".err");
    // After 46 letters one byte of the 47 is still free, but the accented letter needs two in
    // UTF-8. It is dropped whole with all that follows it, and the name ends at 62 bytes, one
    // short of the limit.
    EXPECT_EQ(accented, "153012090117" + std::string(46, 'a') + ".err");
}

/// Reads lines into a small record of each kind of column, as the import does.
struct CheckedRecord {
    // The members' order and sizes must agree with the field table of the test below, which gives
    // a length and an offset for each: 2 bytes at 0, 8 at 2, 2 at 10, 16 at 12 and 6 at 28. Moving
    // or widening a member here without changing the table would make the reader write over its
    // neighbours.
    std::int16_t count = 0;
    std::array<std::uint8_t, 8> price{};
    DayNumber day;
    AmountPair pair;
    std::array<char, 6> code{};
};

TEST(ImportColumnChecks, EachColumnIsCheckedAsItIsReadAndBlanksAreZero) {
    const FormField fields[] = {{"CONT"_cc, FieldType::Integer, 2, 0},
                                {"PREZ"_cc, FieldType::Decimal, 8, 2},
                                {"DATA"_cc, FieldType::Date, 2, 10},
                                {"IMPO"_cc, FieldType::CodedNumber, 16, 12},
                                {"CODI"_cc, FieldType::Text, 6, 28}};
    ItemSet set;
    // The columns follow the order of the table, so column 1 of a line is CONT and column 5 is
    // CODI; the column numbers in the cases below count on this.
    for (const FormField& field : fields)
        set.default_columns.push_back({field.id.get()});
    CompanyRules rules;
    // The rate is needed for the pair: with 1936.27 lire to the euro, the 100 of the first case
    // must also give 193627 lire.
    rules.exchange_rate = lire_per_euro;

    struct Case {
        std::string line;
        ErrorCode failure;
        int column;
    };
    // The first two cases pass, and their column 0 is not looked at. 40000 is a well-formed number
    // but exceeds the 32767 of a two-byte integer, so it fails as too large and not as malformed.
    // -32768 just fits, which is why that line fails at its second column, on 1,2,3. 31/02/1980
    // has the form of a date but names no day of the calendar. The line with "dieci" has a blank
    // date before it, which passes, so its failure is at column 4.
    for (const Case& c : {Case{"12\t1,5\t15/03/2040\t100\tA1", ok, 0}, Case{" \t \t \t \tA1", ok, 0},
                          Case{"1x\t1\t150340\t1\tA", msg::import_number_malformed, 1},
                          Case{"40000\t1\t150340\t1\tA", msg::import_number_too_large, 1},
                          Case{"-32768\t1,2,3\t150340\t1\tA", msg::import_number_malformed, 2},
                          Case{"1\t1\t31/02/1980\t1\tA", msg::import_date_malformed, 3},
                          Case{"1\t1\t1980\t1\tA", msg::import_date_malformed, 3},
                          Case{"1\t1\t\tdieci\tA", msg::import_number_malformed, 4},
                          Case{"1\t99999999999999999999999\t\t1\tA", msg::import_number_too_large, 2}}) {
        CheckedRecord record;
        // The record starts with values other than zero so that the blank line has something to
        // overwrite. From a fresh record the checks on blanks below would also pass if blank
        // columns were skipped.
        record.count = 7;
        record.day = DTDayFromYMD(2026, 1, 1);
        ColumnChecks checks(set, rules);
        SourceLine line{.text = c.line, .number = 4};
        // The line is announced before it is read, because the columns are then checked one by one
        // through the procedure and a failure has to carry the line's number, 4 here.
        checks.begin_line(line, false, FourCharCode::None);
        const RecordDescriptor descriptor(fields, writable_bytes_of(record));
        // Reading returns ok even for a line with a bad value. What is wrong with a value is
        // learned from the checks' failure, so code that looked at the returned code alone would
        // take the line as good.
        ASSERT_EQ(FMReadTextLine(set, line.text, descriptor, checks.procedure({})), ok) << c.line;
        if (c.failure == ok) {
            EXPECT_FALSE(checks.failure()) << c.line;
        } else {
            ASSERT_TRUE(checks.failure()) << c.line;
            EXPECT_EQ(checks.failure()->code, c.failure) << c.line;
            EXPECT_EQ(checks.failure()->place.line, 4);
            // Columns count from 1, as the user sees them in the log.
            EXPECT_EQ(checks.failure()->place.column, c.column) << c.line;
        }
        if (c.line.starts_with(" ")) {
            // Blank columns are zero or no date, even over a record that had values.
            EXPECT_EQ(record.count, 0);
            EXPECT_FALSE(record.day.is_set());
            // The second half of the pair holds the euro and the first the lire.
            EXPECT_TRUE(record.pair.second.is_zero());
        }
        if (c.line.starts_with("12")) {
            EXPECT_EQ(record.count, 12);
            EXPECT_EQ(calendar_date(record.day).year, 2040);
            // Of the pair the file gives the euro, and the lire follow.
            EXPECT_EQ(record.pair.second, 100_dec);
            EXPECT_EQ(record.pair.first, 193627_dec);
        }
    }
}

TEST(ImportColumnChecks, ALineThatCannotStandInARecordFailsWithItsColumn) {
    ItemSet set;
    ColumnChecks checks(set, CompanyRules{});
    // The bad character is given as an offset in the line, counted from 0: in A, tab, B, tab, ?
    // the offset 4 is the question mark. Two tabs stand before it, so the column told is 3.
    checks.check_line(SourceLine{.text = "A\tB\t?", .number = 2, .bad_character = 4});
    ASSERT_TRUE(checks.failure());
    EXPECT_EQ(checks.failure()->code, msg::import_character_unknown);
    EXPECT_EQ(checks.failure()->place.column, 3);
    // The first failure is cleared before the second line is checked, so that the code found below
    // can come only from the line that is too long.
    checks.clear();
    checks.check_line(SourceLine{.text = "A", .number = 3, .too_long = true});
    ASSERT_TRUE(checks.failure());
    EXPECT_EQ(checks.failure()->code, msg::import_line_too_long);
}

/// Cancels once it has been asked so many times.
class CancellingProgress final : public ImportProgress {
public:
    // The number is how many times the import may ask and be told to go on. Tests that need a
    // progress but no cancelling pass 1000, far more than their few records can use up.
    explicit CancellingProgress(int records) : left_(records) {}
    void set_total(int) override {}
    void show(int, std::string_view) override {}
    // With 17 the first 17 questions are answered no and the eighteenth yes. The count goes down
    // at the question itself, so an extra call anywhere in the import would make the run stop a
    // record earlier.
    bool cancelled() const override { return left_-- <= 0; }
    void finish(int) override {}

private:
    // Mutable because the interface asks through a const method, which here has to count.
    mutable int left_;
};

// Shared ground of the import tests: a folder for the input files, where the logs are looked for
// too, and a list of the errors reported. The helpers do their archive work inside driver.call and
// bring results out through captured variables. An ASSERT that fails in such a lambda leaves the
// lambda alone; the helper then goes on and returns its default, such as empty totals or no
// record.
class TextImport : public EmptyArchiveProgram {
protected:
    TextImport() {
        // The members are already built when this body runs, so the reporter can hold on to the
        // list of errors and the folder's path is known.
        previous_ = set_error_reporter(collecting_errors(reported));
        fs::create_directories(folder);
    }
    // The former reporter goes back before the members are destroyed, so no error told later can
    // reach a list that is gone.
    ~TextImport() override { set_error_reporter(previous_); }

    // Returns the path so that the call can stand inside an import's arguments. Several tests
    // write the same name again with other contents and count on the new bytes replacing the old.
    fs::path write(const std::string& name, std::string_view bytes) {
        const fs::path path = folder / name;
        write_file(path, bytes);
        return path;
    }

    // The order of the codes is the order of the tab-separated columns in the file: CFCD and then
    // CFLO read "C00002", tab, "Napoli" as code and town.
    static ItemSet columns(std::initializer_list<FourCharCode> codes) {
        ItemSet map;
        for (const FourCharCode code : codes)
            map.default_columns.push_back({code});
        return map;
    }

    /// Open item 5 of customer C00001, whom it imports first, with no rows.
    DBPARecord item_of_an_imported_customer() {
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. Callers
        // therefore check HasFailure() straight after, and stop if the customer was not imported.
        EXPECT_EQ(import_customers(write("clienti.txt", "C00001\tAlfa\r\n"), columns({"CFCD"_cc, "CFDE"_cc})),
                  (ImportTotals{1, 0, 0}));
        DBPARecord item;
        item.head.number = 5;
        item.party = "C00001";
        item.year = "26";
        item.document_number = "F1";
        return item;
    }

    // Imports into DBCF with the given columns. Whether the run is silent follows from the
    // progress alone, so what the caller puts in that flag is overwritten. A run with a progress
    // ends with a message, which must be answered here before the totals are returned, or it would
    // still be open at the test's next step.
    ImportTotals import_customers(const fs::path& path, const ItemSet& map, ImportFlags flags = {.commit = true}) {
        flags.silent = flags.progress == nullptr;
        ImportTotals totals;
        driver.call([&] {
            ArchiveDesc* customers = find_archive_desc("DBCF"_cc);
            ASSERT_NE(customers, nullptr);
            totals = import_archive_from_text(spec_from_native_path(path.string()), *customers, {}, map, flags);
        });
        if (!flags.silent)
            driver.answer("Continua");
        return totals;
    }

    // Takes neither archive nor columns, because the marker of each entry names its archive.
    // Unlike the helpers for a single archive it leaves the flags as given and answers no message,
    // so flags that are not silent would leave the closing message to the caller.
    ImportTotals import_changes(const fs::path& path, ImportFlags flags = {.commit = true, .silent = true}) {
        ImportTotals totals;
        driver.call([&] { totals = import_marked_changes(spec_from_native_path(path.string()), {}, flags); });
        return totals;
    }

    int customer_count() {
        int count = 0;
        driver.call([&] { count = db::count("DBCF"_cc).value(); });
        return count;
    }

    // No value means that the search did not succeed; db::required makes a missing record count as
    // a failure, so a test can ask for absence with EXPECT_FALSE.
    std::optional<DBCFRecord> customer(std::string_view code) {
        std::optional<DBCFRecord> found;
        driver.call([&] {
            DBCFRecord record;
            if (db::required(db::find(record, PartyKey::by_code, Text<6>(code))).succeeded())
                found = record;
        });
        return found;
    }

    /// The logs left in the folder, by their suffix.
    std::vector<fs::path> logs(std::string_view suffix) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == suffix)
                found.push_back(entry.path());
        return found;
    }

    /// A customer's line in the layout of the customers' own template, as a file of changes carries it.
    std::string template_line(std::string_view code, std::string_view name) {
        // A file of changes brings no choice of columns, so its lines must have the full layout of
        // the template. Fields not set here are written as an empty record has them.
        return template_lines("DBCF"_cc, [&](const ItemSet& items, FileHandle& file) {
            DBCFRecord record;
            record.code = code;
            record.name = name;
            record.town = "Roma";
            ASSERT_EQ(FMWriteTextRecord(items, file, record), ok);
        });
    }

    // As import_customers, but for any archive and with no columns chosen: the lines are then read
    // by the archive's own import template, the same one that template_lines writes with.
    ImportTotals import_archive(FourCharCode code, const fs::path& path, ImportFlags flags = {.commit = true}) {
        flags.silent = flags.progress == nullptr;
        ImportTotals totals;
        driver.call([&] {
            ArchiveDesc* archive = find_archive_desc(code);
            ASSERT_NE(archive, nullptr);
            totals = import_archive_from_text(spec_from_native_path(path.string()), *archive, {}, {}, flags);
        });
        if (!flags.silent)
            driver.answer("Continua");
        return totals;
    }

    /// Lines of the archive's typed layout: each record with its type first.
    std::string typed_lines(FourCharCode code, const std::vector<std::pair<int, ByteView>>& records,
                            const RecordLayout& head, const RecordLayout& row) {
        return template_lines(code, [&](const ItemSet& items, FileHandle& file) {
            for (const auto& [type, bytes] : records) {
                // Odd types are written with the head's layout and even ones with the row's: 1 is
                // a head, 2 a row of it.
                const RecordLayout& layout = type % 2 == 1 ? head : row;
                ASSERT_EQ(FMWriteTextRecordEx(items, file, ConstRecordDescriptor(layout, bytes), type), ok);
            }
        });
    }

    /// What the archive's import template writes of the records that `fill` gives it, read back.
    std::string template_lines(FourCharCode code, const std::function<void(const ItemSet&, FileHandle&)>& fill) {
        std::string lines;
        driver.call([&] {
            ItemSet items;
            ASSERT_EQ(load_import_template(code, items), ok);
            const fs::path path = folder / "lines.tmp";
            FileHandle file = FACreateAndOpen(spec_from_native_path(path.string()), FileMode::Open);
            ASSERT_TRUE(file);
            fill(items, file);
            (void)FACloseFile(file);
            lines = read_file(path);
            fs::remove(path);
        });
        return lines;
    }

    std::optional<std::pair<DBPARecord, std::vector<DBRPRow>>> open_item(std::int32_t number) {
        std::optional<std::pair<DBPARecord, std::vector<DBRPRow>>> found;
        driver.call([&] {
            DBPARecord item;
            const ErrorCode id = db::required(db::find(item, OpenItemKey::by_number, Stored<std::int32_t>(number)));
            // The search gives the record's id when it succeeds; zero or less means no such item
            // or an error, and the result stays empty.
            if (id.value() <= 0)
                return;
            std::vector<DBRPRow> rows;
            // Rows are read by the id of the head's record, not by the number of the item that was
            // searched for.
            ASSERT_EQ(db::read_rows(rows, id.value()), ok);
            found.emplace(item, rows);
        });
        return found;
    }

    std::int32_t last_open_item() {
        std::int32_t last = 0;
        driver.call([&] {
            // The counter of open items is kept in the status record of the current company, whose
            // number serves as the record's id.
            SystemStatus status;
            ASSERT_EQ(db::read(status, db::current_company()), ok);
            last = status.last_open_item.get();
        });
        return last;
    }

    // Also the place where the logs appear as long as a run names no folder of its own for them.
    const fs::path folder = sandbox_path("dati");
    // One text for each error, its code and then its tag, as in "-222 IERR". Tests compare either
    // the whole text or its end.
    std::vector<std::string> reported;
    ErrorReporter previous_;
};

TEST_F(TextImport, ACheckRunCountsAndStoresNothingAndTheRealRunStoresTheAccents) {
    // UTF-8, LF line ends, and no end after the last line.
    const fs::path file =
        write("clienti.txt", "C00001\tAlfa Srl\tRoma\nC00002\tCaffè Città\tMilano\nC00003\tGamma\tTorino");
    const ItemSet map = columns({"CFCD"_cc, "CFDE"_cc, "CFLO"_cc});
    // The check run must give the same totals as the real one, so that the user can trust its
    // count, yet leave the archive empty and no log behind when all is well.
    EXPECT_EQ(import_customers(file, map, {.commit = false}), (ImportTotals{3, 0, 0}));
    EXPECT_EQ(customer_count(), 0);
    EXPECT_THAT(logs(".err"), IsEmpty());
    EXPECT_THAT(logs(".msg"), IsEmpty());

    EXPECT_EQ(import_customers(file, map), (ImportTotals{3, 0, 0}));
    EXPECT_EQ(customer_count(), 3);
    const std::optional<DBCFRecord> cafe = customer("C00002");
    ASSERT_TRUE(cafe);
    // The file is in UTF-8, where the accented letters take two bytes; the record keeps them in
    // Windows-1252, so the expected name is converted before it is compared.
    EXPECT_EQ(cafe->name.trimmed(), from_utf8("Caffè Città").value());
    EXPECT_EQ(cafe->town.trimmed(), "Milano");
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(TextImport, AnUpdateChangesOnlyTheColumnsOfTheFile) {
    ASSERT_EQ(import_customers(write("clienti.txt", "C00002\tCaffè Città\tMilano\r\n"),
                               columns({"CFCD"_cc, "CFDE"_cc, "CFLO"_cc})),
              (ImportTotals{1, 0, 0}));
    // The second file has the same code and no name column. The town changes and the name must
    // survive, which shows that the stored record is read first and only the given columns are
    // laid over it.
    EXPECT_EQ(import_customers(write("citta.txt", "C00002\tNapoli\r\n"), columns({"CFCD"_cc, "CFLO"_cc})),
              (ImportTotals{1, 0, 0}));
    EXPECT_EQ(customer_count(), 1);
    const std::optional<DBCFRecord> cafe = customer("C00002");
    ASSERT_TRUE(cafe);
    EXPECT_EQ(cafe->town.trimmed(), "Napoli");
    EXPECT_EQ(cafe->name.trimmed(), from_utf8("Caffè Città").value());
}

// Follows one record through an ImportRun by hand, with a code from the check and one from the
// store. The totals are records imported, errors and warnings, in that order.
TEST_F(TextImport, AWarningIsStoredAndLoggedAndAStoreThatFailsAfterItIsAnError) {
    struct Case {
        ErrorCode checked, stored;
        ImportTotals totals;
        bool stores, in_messages, in_errors;
    };
    constexpr ErrorCode warning = -4033;
    constexpr ErrorCode refused = -2017;
    // -4033 is a warning: the record goes to the .msg log and is stored all the same. If the store
    // then refuses it, nothing counts as imported, and the record stands in both logs with one
    // error and one warning. -2017 from the check is an error at once, and the store must not be
    // called.
    for (const Case& c :
         {Case{warning, ok, {1, 0, 1}, true, true, false}, Case{warning, refused, {0, 1, 1}, true, true, true},
          Case{ok, refused, {0, 1, 0}, true, false, true}, Case{refused, ok, {0, 1, 0}, false, false, true}}) {
        // The cases share one folder, so the logs of the case before are removed; otherwise the
        // count of logs below would include them.
        for (const std::string_view suffix : {".msg", ".err"})
            for (const fs::path& log : logs(suffix))
                fs::remove(log);
        bool stored = false;
        ImportTotals totals;
        driver.call([&] {
            // The file uno.txt is not written at all. The run is fed by hand, and the path serves
            // to place and name its logs.
            ImportRun run(spec_from_native_path((folder / "uno.txt").string()), "DBCF"_cc,
                          {.commit = true, .silent = true});
            ASSERT_TRUE(run.logs_ready());
            // The order matters: the record is opened, its line is added, the outcome is settled,
            // and the record is closed. The line has to be there before settling, because it is
            // what the log repeats under the error.
            run.begin_record();
            run.add_line("C00001\tUno");
            (void)run.settle(c.checked, [&] {
                stored = true;
                return c.stored;
            });
            run.end_record();
            // The logs are read after finish. A log with nothing in it must be gone by then, as
            // the cases that expect none check.
            totals = run.finish(0, "IMFF"_cc, "");
        });
        const std::string what = std::to_string(c.checked.value()) + " " + std::to_string(c.stored.value());
        EXPECT_EQ(totals, c.totals) << what;
        EXPECT_EQ(stored, c.stores) << what;
        // When both logs exist each has its own code: with a warning and then a refused store,
        // .msg says -4033 and .err says -2017. The record's line comes last in both, so that the
        // log can be read as input again.
        for (const auto& [suffix, expected] : {std::pair{".msg", c.in_messages}, std::pair{".err", c.in_errors}}) {
            const std::vector<fs::path> found = logs(suffix);
            ASSERT_EQ(found.size(), expected ? 1u : 0u) << what << " " << suffix;
            if (expected) {
                // The code that sent it there, and the record's own line.
                const ErrorCode code =
                    std::string_view(suffix) == ".msg" || c.checked == refused ? c.checked : c.stored;
                const std::string log = read_file(found[0]);
                EXPECT_THAT(log, HasSubstr("err = " + std::to_string(code.value()) + " **")) << what << " " << suffix;
                EXPECT_THAT(log, testing::EndsWith("\r\nC00001\tUno\r\n")) << what << " " << suffix;
            }
        }
    }
}

TEST_F(TextImport, AFigureThatPostingKeepsIsPassedOverWhenTheUserChoosesItsColumn) {
    // The window's list offers the customer's exposure, which postings keep; a file may carry it, the store never.
    std::vector<FieldListEntry> chosen;
    driver.call([&] {
        // The entries are taken in the order of the list and not in that of the condition. The
        // lines written below rely on it: code, town, exposure.
        for (const FieldListEntry& entry : archive_field_list("DBCF"_cc))
            if (entry.path.field_path() == FieldPath{"CFCD"_cc} || entry.path.field_path() == FieldPath{"CFEC"_cc} ||
                entry.path.field_path() == FieldPath{"CFLO"_cc})
                chosen.push_back(entry);
    });
    ASSERT_EQ(chosen.size(), 3u);
    const ItemSet map = build_import_field_map(chosen);
    for (const std::string_view town : {"Roma", "Napoli"}) {
        EXPECT_EQ(import_customers(write("clienti.txt", "C00004\t" + std::string(town) + "\t1500,00\r\n"), map),
                  (ImportTotals{1, 0, 0}));
        const std::optional<DBCFRecord> card = customer("C00004");
        ASSERT_TRUE(card);
        EXPECT_EQ(card->town.trimmed(), town);
        // The file gives 1500,00, yet the balance stays zero on both passes. The column is read,
        // so the line is not an error, but its value does not reach the record.
        EXPECT_EQ(card->open_items_balance.second, Amount{}) << "an insert, then an update";
    }
}

// For a deletion the line needs just the key: the map has two columns, while the lines of the
// second file stop after the code.
TEST_F(TextImport, AMultipleDeletionDeletesTheCustomersNamedAndLogsThoseMissing) {
    const ItemSet map = columns({"CFCD"_cc, "CFDE"_cc});
    ASSERT_EQ(import_customers(write("clienti.txt", "C00001\tAlfa\r\nC00002\tBeta\r\n"), map), (ImportTotals{2, 0, 0}));
    const fs::path doomed = write("via.txt", "C00001\r\nC00009\r\n");
    // A check run tells what would happen: C00001 would go and C00009 is missing, one record and
    // one error, while both customers stay. It does write its error log.
    EXPECT_EQ(import_customers(doomed, map, {.commit = false, .deletion = true}), (ImportTotals{1, 1, 0}));
    EXPECT_EQ(customer_count(), 2);
    // The check run's log goes, so that the one found after the real run can only be the real
    // run's.
    for (const fs::path& log : logs(".err"))
        fs::remove(log);
    EXPECT_EQ(import_customers(doomed, map, {.commit = true, .deletion = true}), (ImportTotals{1, 1, 0}));
    EXPECT_FALSE(customer("C00001"));
    EXPECT_TRUE(customer("C00002"));
    const std::vector<fs::path> errors = logs(".err");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(read_file(errors[0]),
                HasSubstr("err = -7002 **\r\n// La scheda da cancellare non esiste nell'archivio: "
                          "controllare il codice nel file.\r\n// Riga 2\r\nC00009\r\n"));
}

TEST_F(TextImport, RejectedRecordsAreLoggedWithTheirPlaceAndTheCorrectedLogImports) {
    const fs::path file = write("nati.txt", "C00001\tUno\t01/01/1980\r\n"
                                            "C00002\tDue\t31/02/1980\r\n"
                                            "C00003\tTre\t03/03/1980\r\n"
                                            "C000044\tQuattro\t04/04/1980\r\n"
                                            "C00005\tCinque\t05/05/1980\r\n");
    const ItemSet map = columns({"CFCD"_cc, "CFDE"_cc, "CFDN"_cc});
    EXPECT_EQ(import_customers(file, map), (ImportTotals{3, 2, 0}));
    EXPECT_EQ(customer_count(), 3);
    EXPECT_FALSE(customer("C00004")) << "a cut key would name another customer";
    EXPECT_THAT(logs(".msg"), IsEmpty());
    const std::vector<fs::path> errors = logs(".err");
    ASSERT_EQ(errors.size(), 1u);
    const std::string log = read_file(errors[0]);
    EXPECT_THAT(log, HasSubstr("// Archivio: DBCF errore = -2341 "));
    EXPECT_THAT(log, HasSubstr("// Riga 2, colonna 3: Data di Nascita (CFDN)\r\nC00002\tDue\t31/02/1980\r\n"));
    EXPECT_THAT(log, HasSubstr("// Riga 4, colonna 1: Codice (CFCD)\r\nC000044\tQuattro\t04/04/1980\r\n"));
    EXPECT_THAT(log, HasSubstr("// Una data del file non"));

    // The user corrects the two values in the log and imports it.
    std::string corrected = std::regex_replace(log, std::regex("31/02/1980"), "28/02/1980");
    corrected = std::regex_replace(corrected, std::regex("C000044"), "C00004");
    // The first log is removed, so that the check for no .err below speaks of the second run.
    fs::remove(errors[0]);
    const fs::path again = write("corretti.txt", corrected);
    EXPECT_EQ(import_customers(again, map), (ImportTotals{2, 0, 0}));
    EXPECT_EQ(customer_count(), 5);
    EXPECT_THAT(logs(".err"), IsEmpty());
    EXPECT_THAT(logs(".msg"), IsEmpty());
}

TEST_F(TextImport, ACodeThatItsTableLacksIsRefusedAsTheRecordWindowRefusesIt) {
    driver.call([&] {
        // The zones are imported first, so that the customers have a table to be checked against.
        // It is done here directly because import_customers is bound to its archive and
        // import_archive takes no columns.
        ArchiveDesc* zones = find_archive_desc("TBZO"_cc);
        ASSERT_NE(zones, nullptr);
        EXPECT_EQ(import_archive_from_text(spec_from_native_path(write("zone.txt", "NO\tNord\r\n").string()), *zones,
                                           {}, columns({"ZOCD"_cc, "ZODE"_cc}), {.commit = true, .silent = true}),
                  (ImportTotals{1, 0, 0}));
    });
    const fs::path file = write("clienti.txt", "C00001\tUno\tNO\r\n"
                                               "C00002\tDue\tZZ\r\n"
                                               "C00003\tTre\tno\r\n"
                                               "C00004\tQuattro\t\r\n");
    // A blank code names nothing and is no error; a code in small letters finds its upper-case element.
    EXPECT_EQ(import_customers(file, columns({"CFCD"_cc, "CFDE"_cc, "CFZN"_cc})), (ImportTotals{3, 1, 0}));
    EXPECT_FALSE(customer("C00002"));
    const std::vector<fs::path> errors = logs(".err");
    ASSERT_EQ(errors.size(), 1u);
    const std::string log = read_file(errors[0]);
    EXPECT_THAT(log, HasSubstr("err = -2352 **"));
    // The log names the code and the table where it was sought, besides the place in the file, so
    // that the user can choose between correcting the line and adding the missing zone.
    EXPECT_THAT(log, HasSubstr("// Codice ZZ cercato in: Zone (TBZO)\r\n// Riga 2, colonna 3: Zona (CFZN)\r\n"));
}

TEST_F(TextImport, BadLinesAreErrorsOfTheirOwnAndTheRunGoesOn) {
    // Between two good lines stand one with a zero byte in its name and one whose name alone has
    // 100,000 characters. Both must become errors by themselves, without spoiling the line that
    // follows.
    std::string bytes = "C00001\tUno\r\n";
    bytes += std::string("C00002\tD\0e\r\n", 11);
    bytes += "C00003\t" + std::string(100'000, 'x') + "\r\n";
    bytes += "C00004\tQuattro\r\n";
    EXPECT_EQ(import_customers(write("misto.txt", bytes), columns({"CFCD"_cc, "CFDE"_cc})), (ImportTotals{2, 2, 0}));
    EXPECT_TRUE(customer("C00004"));
    EXPECT_FALSE(customer("C00002"));
    EXPECT_FALSE(customer("C00003"));
    const std::vector<fs::path> errors = logs(".err");
    ASSERT_EQ(errors.size(), 1u);
    const std::string log = read_file(errors[0]);
    EXPECT_THAT(log, HasSubstr("err = -2344 **"));
    // The place ends with the column number. A line with a bad character is refused as a line, so
    // the name of the field, which the log gives for a bad value, does not follow here.
    EXPECT_THAT(log, HasSubstr("// Riga 2, colonna 2\r\n"));
    EXPECT_THAT(log, HasSubstr("err = -2345 **"));
}

TEST_F(TextImport, LogsThatCannotBeCreatedAreToldAndNothingIsStored) {
    const fs::path file = write("clienti.txt", "C00001\tAlfa\r\n");
    const ItemSet map = columns({"CFCD"_cc, "CFDE"_cc});
    // The folder named for the logs does not exist; the empty last part ends the path with a
    // separator, so that it names a folder and not a file.
    ImportFlags flags{.commit = true, .log_folder = spec_from_native_path((folder / "manca" / "").string())};
    // The totals are empty even though the line is good: the logs are made before any record is
    // taken, since a record refused later would have nowhere to be told.
    EXPECT_EQ(import_customers(file, map, flags), (ImportTotals{}));
    EXPECT_EQ(customer_count(), 0);
    EXPECT_THAT(reported, testing::Contains(testing::EndsWith(" CRFE")));
}

TEST_F(TextImport, AFileThatCannotBeOpenedIsReported) {
    CancellingProgress progress(1000);
    EXPECT_EQ(import_customers(folder / "manca.txt", columns({"CFCD"_cc}), {.commit = true, .progress = &progress}),
              (ImportTotals{}));
    // Exactly one error is told for the file, and the run leaves no empty log behind.
    EXPECT_THAT(reported, ElementsAre(testing::EndsWith(" filo")));
    EXPECT_THAT(logs(".err"), IsEmpty());
}

TEST_F(TextImport, ACancelledRunKeepsExactlyTheRecordsItCounted) {
    std::string lines;
    // Forty lines against seventeen permissions, so the run is bound to stop with lines still
    // unread.
    for (int n = 1; n <= 40; ++n)
        lines += TXFormat("C%05d\tCliente %d\r\n", n, n);
    CancellingProgress progress(17);
    const ImportTotals totals = import_customers(write("molti.txt", lines), columns({"CFCD"_cc, "CFDE"_cc}),
                                                 {.commit = true, .progress = &progress});
    // The import asks once for each record before taking it. The records stored before the
    // cancelling have to be committed as well, or the archive would hold fewer than the totals
    // say.
    EXPECT_EQ(totals, (ImportTotals{17, 0, 0}));
    EXPECT_EQ(customer_count(), 17);
}

TEST_F(TextImport, ABatchWhoseCommitFailsIsCountedAsErrorsLoggedAndStopsTheRun) {
    std::string lines;
    for (int n = 1; n <= 3; ++n)
        lines += TXFormat("C%05d\tCliente %d\r\n", n, n);
    const fs::path file = write("clienti.txt", lines);
    // The database's log may not grow: the records go in, and their commit fails as on a full disk.
    std::uintmax_t log_size = 0;
    // Looks for the database's write-ahead log, which SQLite names with "-wal", and takes the
    // largest size if there is more than one. The check below makes sure that one was found with
    // something in it; the limit would mean nothing otherwise.
    for (const auto& entry : fs::recursive_directory_iterator(sandbox_path("")))
        if (entry.path().string().ends_with("-wal"))
            log_size = std::max(log_size, entry.file_size());
    ASSERT_GT(log_size, 4096u);
    CancellingProgress progress(1000);
    ImportTotals totals;
    {
        // The limit is the log's present size, so any growth fails. It holds for this block alone:
        // the checks and the second import that follow need the disk to have room again.
        const FileSizeLimit full_disk(log_size);
        totals = import_customers(file, columns({"CFCD"_cc, "CFDE"_cc}), {.commit = true, .progress = &progress});
    }
    // The three records went in without error and were lost with their batch, so they must move
    // from the imported to the errors. Counting them as imported would disagree with the empty
    // archive.
    EXPECT_EQ(totals, (ImportTotals{0, 3, 0}));
    EXPECT_EQ(customer_count(), 0);
    // The database tells of its failure, and the import once of what it means for the records.
    EXPECT_THAT(reported, testing::Contains(testing::EndsWith(" IECF")).Times(1));
    const std::vector<fs::path> errors = logs(".err");
    ASSERT_EQ(errors.size(), 1u);
    const std::string log = read_file(errors[0]);
    // Each lost record is logged under the line it came from, though none of them had anything
    // wrong in itself. Otherwise the user could not tell which ones to import again.
    EXPECT_THAT(log, HasSubstr("// Riga 1\r\nC00001\tCliente 1\r\n"));
    EXPECT_THAT(log, HasSubstr("// Riga 3\r\nC00003\tCliente 3\r\n"));
    // The log, imported again once the disk has room, brings them all.
    fs::remove(errors[0]);
    EXPECT_EQ(import_customers(write("di_nuovo.txt", log), columns({"CFCD"_cc, "CFDE"_cc})), (ImportTotals{3, 0, 0}));
    EXPECT_EQ(customer_count(), 3);
}

TEST_F(TextImport, TheLogsAreClosedBeforeTheClosingMessage) {
    const fs::path file = write("clienti.txt", "C00001\tAlfa\r\n");
    CancellingProgress progress(1000);
    // Calls the import directly, since import_customers would answer the closing message itself,
    // and this test has to look at the folder while the message is still open.
    driver.call([&] {
        ArchiveDesc* customers = find_archive_desc("DBCF"_cc);
        ASSERT_NE(customers, nullptr);
        (void)import_archive_from_text(spec_from_native_path(file.string()), *customers, {},
                                       columns({"CFCD"_cc, "CFDE"_cc}), {.commit = true, .progress = &progress});
    });
    // While the totals show, no empty log is left to be found should the program stop.
    const std::optional<AlertState> alert = driver.alert();
    ASSERT_TRUE(alert);
    EXPECT_THAT(alert->text, HasSubstr("Schede importate: 1"));
    EXPECT_THAT(logs(".err"), IsEmpty());
    EXPECT_THAT(logs(".msg"), IsEmpty());
    // Answered only after the folder has been looked at.
    driver.answer("Continua");
    EXPECT_EQ(customer_count(), 1);
}

TEST_F(TextImport, ACheckRunSaysSoInItsWindowAndACorrectedLogCanBeChosen) {
    // The chosen file has the suffix of an error log and starts with a remark of the log, which is
    // not counted: the total below is 1, from the single record.
    const fs::path log = write("123456010126clienti.err", "// Archivio: DBCF errore = -2341\r\nC00001\tAlfa\r\n");
    driver.call([&] {
        ArchiveDesc* customers = find_archive_desc("DBCF"_cc);
        ASSERT_NE(customers, nullptr);
        choose_and_import_file(customers, {}, columns({"CFCD"_cc, "CFDE"_cc}), {.commit = false}, false);
    });
    DialogDriver window(driver);
    EXPECT_EQ(window.text("MESS"), "Importazione dati");
    EXPECT_THAT(window.text("MES2"), testing::EndsWith(" (controllo)"));
    // The window leads to the file dialog, and the choice of a file leads to the run and its
    // message. Each step is checked before the next, as pressing or choosing needs the one before
    // it to be open.
    window.press("Continua");
    ASSERT_TRUE(driver.file_dialog());
    driver.choose_file(log.string());
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Schede importate: 1"));
    driver.answer("Continua");
    // The message says one record imported, as a check run counts it, and the archive stays empty.
    EXPECT_EQ(customer_count(), 0);
}

TEST_F(TextImport, AChangeFileAddsModifiesAndDeletesEntryByEntry) {
    ASSERT_EQ(import_customers(write("clienti.txt", "C00001\tAlfa\r\n"), columns({"CFCD"_cc, "CFDE"_cc})),
              (ImportTotals{1, 0, 0}));
    const std::string changes = "// a comment before the first entry\r\n\r\n"
                                "#ADD\tDBCF\t0\r\n" +
                                template_line("C00001", "Alfa di nuovo") + "#MOD\tDBCF\t0\r\n" +
                                template_line("C00009", "Nuovo") + "#DEL\tDBCF\t0\r\n" +
                                template_line("C00077", "Mancante") +
                                // Another company's entry for an archive kept by year is passed over.
                                "#ADD\tDBPN\t1\r\nqualsiasi\r\n";
    // The three customer entries give: #ADD of a code already there, an error that leaves the
    // stored name alone; #MOD of a missing code, which adds it; #DEL of a missing code, an error.
    // The entry passed over counts in none of the totals.
    EXPECT_EQ(import_changes(write("modifiche.txt", changes)), (ImportTotals{1, 2, 0}));
    EXPECT_EQ(customer_count(), 2);
    EXPECT_EQ(customer("C00001").value().name.trimmed(), "Alfa");
    EXPECT_EQ(customer("C00009").value().name.trimmed(), "Nuovo");
    const std::vector<fs::path> errors = logs(".err");
    ASSERT_EQ(errors.size(), 1u);
    const std::string log = read_file(errors[0]);
    // The log carries the marker lines, so that it can be imported again.
    EXPECT_THAT(log, HasSubstr("err = -2017 **\r\n"));
    EXPECT_THAT(log, HasSubstr(from_utf8_lossy("// Per cambiare una scheda che esiste già, scrivere #MOD al posto "
                                               "di #ADD.\r\n// Riga 4\r\n#ADD\tDBCF\t0\r\n")));
    EXPECT_THAT(log, HasSubstr("\r\nC00001\tAlfa di nuovo "));
    EXPECT_THAT(log, HasSubstr("err = -7002 **\r\n"));
    EXPECT_THAT(log, HasSubstr("// Riga 8\r\n#DEL\tDBCF\t0\r\n"));
    // Corrected, it imports again: the customer to add is new now.
    std::string corrected = std::regex_replace(log, std::regex("C00001"), "C00002");
    fs::remove(errors[0]);
    // #ADD now succeeds with the new code, while the entry that deletes C00077 fails as before,
    // hence one record and one error.
    EXPECT_EQ(import_changes(write("corrette.txt", corrected)), (ImportTotals{1, 1, 0}));
    EXPECT_EQ(customer("C00002").value().name.trimmed(), "Alfa di nuovo");
}

TEST_F(TextImport, AMalformedMarkerStopsTheRunAsAnErrorWithItsLine) {
    // The second marker has blanks where tabs belong. Without a marker that can be read, the run
    // cannot know what the next lines are, so it stops there: the first entry stays stored, and
    // the third, which is malformed too, is not reached and adds no second error.
    const std::string changes = "#MOD\tDBCF\t0\r\n" + template_line("C00005", "Cinque") + "#MOD DBCF 0\r\n" +
                                template_line("C00006", "Sei") + "#ADD\tDBCF\t12345678\r\n";
    EXPECT_EQ(import_changes(write("modifiche.txt", changes)), (ImportTotals{1, 1, 0}));
    EXPECT_TRUE(customer("C00005"));
    EXPECT_FALSE(customer("C00006"));
    const std::vector<fs::path> errors = logs(".err");
    ASSERT_EQ(errors.size(), 1u);
    // The line names no archive yet, whatever the entry before it named.
    EXPECT_THAT(read_file(errors[0]), HasSubstr("// Archivio:      errore = -2347 "));
    EXPECT_THAT(read_file(errors[0]), HasSubstr("// Riga 3\r\n#MOD DBCF 0\r\n"));

    // The company has at most seven digits.
    ChangeMarker marker;
    // Asked of the reader directly, because the run above stops before it comes to this marker.
    // Eight digits are refused and seven are read in full.
    EXPECT_EQ(read_change_marker({.text = "#ADD\tDBCF\t12345678"}, marker), msg::change_marker_malformed);
    EXPECT_EQ(read_change_marker({.text = "#ADD\tDBCF\t1234567"}, marker), ok);
    EXPECT_EQ(marker.company, 1234567);
    EXPECT_EQ(marker.action, ChangeAction::Add);
    EXPECT_EQ(marker.archive, "DBCF"_cc);
}

TEST_F(TextImport, TypedLinesBringAHeadWithItsRowsAndAnUpdateReplacesTheWholeRecord) {
    DBPARecord item = item_of_an_imported_customer();
    ASSERT_FALSE(HasFailure());
    DBRPRow first;
    first.description = "uno";
    DBRPRow second;
    second.description = "due";
    const RecordLayout head = DBPARecord::layout();
    const RecordLayout row = DBRPRow::layout();
    // The lines are row, head, row, row. Rows belong to the head before them, so the first one
    // belongs to nothing, and the item must end up with two rows and not three.
    const std::string lines = typed_lines(
        "DBPA"_cc, {{2, bytes_of(first)}, {1, bytes_of(item)}, {2, bytes_of(first)}, {2, bytes_of(second)}}, head, row);
    // Taken before the check run, so that a number used up by it would show.
    const std::int32_t counter = last_open_item();

    // A check run stores nothing and leaves the counter, even of a number that an insert would keep.
    EXPECT_EQ(import_archive("DBPA"_cc, write("partite.txt", "// commento\r\n" + lines), {.commit = false}),
              (ImportTotals{1, 0, 0}));
    EXPECT_FALSE(open_item(5));
    EXPECT_EQ(last_open_item(), counter);

    // The row before the first head is passed over; the number of the file is kept.
    EXPECT_EQ(import_archive("DBPA"_cc, write("partite.txt", lines)), (ImportTotals{1, 0, 0}));
    const auto stored = open_item(5);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->first.document_number.trimmed(), "F1");
    ASSERT_EQ(stored->second.size(), 2u);
    EXPECT_EQ(stored->second[1].description.trimmed(), "due");
    // The counter must have reached the number that came with the file; if it stayed below, a
    // later new item could be given the number 5 again.
    EXPECT_GE(last_open_item(), 5);

    item.document_number = "F2";
    // The same number 5 finds the stored item, so this is an update. The file brings one row, and
    // the two stored before must both give way to it; rows merged by position would leave two.
    EXPECT_EQ(import_archive("DBPA"_cc,
                             write("partite.txt",
                                   typed_lines("DBPA"_cc, {{1, bytes_of(item)}, {2, bytes_of(second)}}, head, row))),
              (ImportTotals{1, 0, 0}));
    const auto updated = open_item(5);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->first.document_number.trimmed(), "F2");
    ASSERT_EQ(updated->second.size(), 1u);
    EXPECT_EQ(updated->second[0].description.trimmed(), "due");

    // A file of changes carries the head alone: the stored rows stay.
    item.document_number = "F3";
    std::string head_line;
    driver.call([&] {
        ItemSet items;
        ASSERT_EQ(load_import_template("DBPA"_cc, items), ok);
        const fs::path path = folder / "line.tmp";
        FileHandle file = FACreateAndOpen(spec_from_native_path(path.string()), FileMode::Open);
        ASSERT_TRUE(file);
        // Written without a type in front, unlike the lines of typed_lines, because in a file of
        // changes the marker already says what the line is.
        ASSERT_EQ(FMWriteTextRecord(items, file, ConstRecordDescriptor(head, bytes_of(item))), ok);
        (void)FACloseFile(file);
        head_line = read_file(path);
    });
    // Here the absence of rows does not mean that the item has none, as it would in a typed file.
    // The row "due" must still be there after the head has changed.
    EXPECT_EQ(import_changes(write("modifiche.txt", "#MOD\tDBPA\t0\r\n" + head_line)), (ImportTotals{1, 0, 0}));
    const auto changed = open_item(5);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->first.document_number.trimmed(), "F3");
    ASSERT_EQ(changed->second.size(), 1u);
    EXPECT_EQ(changed->second[0].description.trimmed(), "due");
}

TEST_F(TextImport, ATypedFileStopsAtAHeadItsTemplateLacksAndAnEmptyOneHasNoFirstType) {
    CancellingProgress progress(1000);
    EXPECT_EQ(import_archive("DBPN"_cc, write("vuoto.txt", ""), {.commit = true, .progress = &progress}),
              (ImportTotals{}));
    EXPECT_THAT(reported, ElementsAre(testing::EndsWith(" GETV")));
    EXPECT_THAT(logs(".err"), IsEmpty());
    EXPECT_THAT(logs(".msg"), IsEmpty());

    // Cleared so that the next check sees the errors of the second run alone.
    reported.clear();
    // 11 can be read as a type, so the run gets past the search for a first type and stops when
    // the template turns out to have no such head. That is why the tag differs from that of the
    // empty file.
    EXPECT_EQ(import_archive("DBPN"_cc, write("prima_nota.txt", "11\tx\r\n"), {.commit = true, .progress = &progress}),
              (ImportTotals{}));
    EXPECT_THAT(reported, ElementsAre("-222 IERR"));
}

TEST_F(TextImport, AFileThatStopsTheRunSaysInWordsWhatIsWrongWithIt) {
    DBPARecord item = item_of_an_imported_customer();
    ASSERT_FALSE(HasFailure());
    const std::string record = typed_lines("DBPA"_cc, {{1, bytes_of(item)}}, DBPARecord::layout(), DBRPRow::layout());
    // A folder bearing the name of an input file: something is there, but it cannot be opened as a
    // file.
    fs::create_directories(folder / "cartella.txt");

    struct Case {
        std::string file;
        std::optional<std::string> lines; ///< none: the file is not there, or is what stands at its name
        FourCharCode archive;
        std::string told;
        ImportTotals totals;
    };
    const Case cases[] = {
        {"vuoto.txt", "", "DBPA"_cc, "-4850 GETV ", {}},
        {"righe_vuote.txt", "\r\n\n\r\n// solo un commento\r\n", "DBPA"_cc, "-4850 GETV ", {}},
        // The heading line of an export with the fields' names is not passed over: the file must lose it.
        {"nomi.txt", "TYPE\tNumero\tCliente\r\n" + record, "DBPA"_cc, "-4851 GETV Riga 1", {}},
        {"tipo_zero.txt", "\r\n0\tx\r\n" + record, "DBPA"_cc, "-4851 GETV Riga 2", {}},
        // Further on, the records before the line stay.
        {"in_mezzo.txt", record + "Numero\tx\r\n" + record, "DBPA"_cc, "-4851 IERR 2", {1, 0, 0}},
        {"manca.txt", std::nullopt, "DBPA"_cc, "-4853 filo manca.txt - Il file non esiste.", {}},
        {"manca.txt", std::nullopt, "DBCF"_cc, "-4853 filo manca.txt - Il file non esiste.", {}},
        {"cartella.txt", std::nullopt, "DBCF"_cc, "-4853 filo cartella.txt - ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> told;
        // The fixture's list lacks the words that go with an error, so a reporter that keeps them
        // as well takes its place for this run.
        const ErrorReporter kept =
            set_error_reporter([&](ErrorCode code, FourCharCode tag, std::string_view text, Severity) {
                told.push_back(std::to_string(code.value()) + " " + code_to_text(tag) + " " + std::string(text));
            });
        const fs::path path = c.lines ? write(c.file, *c.lines) : folder / c.file;
        CancellingProgress progress(1000);
        const ImportTotals totals = import_archive(c.archive, path, {.commit = true, .progress = &progress});
        // Put back before the checks: the reporter above refers to a list that lives for this case
        // only, and an ASSERT that fails below leaves the test at once.
        set_error_reporter(kept);
        EXPECT_EQ(totals, c.totals);
        // One error for each file, so that the user does not meet a second message about the same
        // trouble.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_THAT(told[0], testing::StartsWith(c.told));
        // Each is one of the program's messages, which the error box shows in its words.
        const int code = std::stoi(told[0]);
        // The told text starts with the code, and the conversion stops at the blank after it.
        driver.call([&] { EXPECT_THAT(program_message_text(code), testing::Not(IsEmpty())); });
    }
}

// Movements whose lines are followed by lot lines of type 99. The tests call describe_movements
// first, as the import needs the archive's descriptor.
class LotLinesImport : public TextImport {
protected:
    /// The stock movements, the lots and their movements have their descriptors from the warehouse at the next login.
    void describe_movements() {
        driver.call([&] {
            (void)close_database();
            open_database();
        });
        driver.advance(std::chrono::milliseconds(100));
    }

    /// Two purchases, the first followed by a lot line.
    std::string movements_with_a_lot_line(std::string_view lot_line = "99\tART1\tL1\t2\r\n") {
        // The causal that both movements name is stored first, as a purchase of own goods. This
        // happens while the import's arguments are being made, so it is there before the file is
        // read. A second call in one test would append it again.
        driver.call([] {
            TBCMRecord purchase{};
            purchase.code = "CF";
            purchase.goods = CausalGoods::Own;
            purchase.type = StockCausalType::Purchase;
            ASSERT_OK(db::append(purchase));
        });
        DBMVRecord first{};
        first.date = DTDayFromYMD(2026, 3, 2);
        first.causal = "CF";
        first.type = MovementType::Load;
        first.delivery_note = Text<10>("DDT 1");
        DBMVRecord second = first;
        second.delivery_note = Text<10>("DDT 2");
        // The movement's layout is passed for head and row alike, because only lines of type 1 are
        // written here; the lot line is put between them as plain text. By default it loads 2 of
        // article ART1 in lot L1.
        const RecordLayout head = DBMVRecord::layout();
        return typed_lines("DBMV"_cc, {{1, bytes_of(first)}}, head, head) + std::string(lot_line) +
               typed_lines("DBMV"_cc, {{1, bytes_of(second)}}, head, head);
    }

    std::vector<std::string> stored_delivery_notes() {
        std::vector<std::string> stored;
        driver.call([&] {
            DBMVRecord movement;
            // Reads the first ids one after another and skips those without a record, so the notes
            // come in the order in which the movements were stored. The new archive holds far
            // fewer than nine.
            for (RecordId id = 1; id < 10; ++id)
                if (db::read(movement, id).succeeded())
                    stored.push_back(std::string(movement.delivery_note.trimmed()));
        });
        return stored;
    }
};

TEST_F(LotLinesImport, StoredLotsAreFollowedByTheNextRecord) {
    describe_movements();
    // Two records for three lines: the lot line belongs to the movement before it and is not
    // counted by itself. The second movement shows that reading goes on properly after the lots.
    EXPECT_EQ(import_archive("DBMV"_cc, write("movimenti.txt", movements_with_a_lot_line())), (ImportTotals{2, 0, 0}));
    EXPECT_THAT(stored_delivery_notes(), ElementsAre("DDT 1", "DDT 2"));
    driver.call([] {
        DBLORecord lot;
        EXPECT_OK(db::required(db::find(lot, LotKey::by_article, Text<16>("ART1"), Text<30>("L1"))));
        // The file loads 2, so a lot line applied twice would give 4.
        EXPECT_EQ(lot.loaded, 2_dec) << "the lot line loads its lot once";
        EXPECT_EQ(lot.stock, 2_dec);
    });
}

TEST_F(LotLinesImport, ARecordWhoseLotLinesFailIsAnErrorAndTheNextRecordIsImported) {
    // A lot line that cannot be read is its movement's error.
    describe_movements();
    // The quantity 2x cannot be read, and the whole movement before it is refused with its lot
    // line: stored without it, the goods would be loaded with no lot. The second movement is not
    // touched by this.
    EXPECT_EQ(import_archive("DBMV"_cc, write("movimenti.txt", movements_with_a_lot_line("99\tART1\tL1\t2x\r\n"))),
              (ImportTotals{1, 1, 0}));
    EXPECT_THAT(stored_delivery_notes(), ElementsAre("DDT 2"));
    const std::vector<fs::path> errors = logs(".err");
    ASSERT_EQ(errors.size(), 1u);
    // The lot line is logged along with its movement, so that correcting the quantity in the log
    // is enough to import both.
    EXPECT_THAT(read_file(errors[0]), HasSubstr("\r\n99\tART1\tL1\t2x\r\n"));
}

} // namespace
