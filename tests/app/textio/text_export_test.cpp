// Archives written as text files on the preset company: the chosen columns of customers padded to their widths, the
// typed lines of archives with rows and what posting makes left out, the fixed codes, a disk that fills up, and a
// table that comes back through the import as it went out.
#include "app/program.h"
#include "app/shell/archive_desc.h"
#include "app/shell/database_opening.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/textio/field_lists.h"
#include "app/textio/text_export.h"
#include "app/textio/text_import.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/windows_1252.h"
#include "records/core/tbpu.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/record_filter.h"
#include "records/tables/tbrv.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/reported_errors.h"
#include "tests/database/support/general_entries.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// The width counts bytes, which are characters in the exported files' encoding. A text longer than
// the width is cut to it.
std::string padded(std::string_view text, std::size_t width) {
    std::string field(text);
    field.resize(width, ' ');
    return field;
}

/// The fields of the archive whose last code is one of these, in this order.
std::vector<FieldListEntry> fields_named(FourCharCode archive, std::initializer_list<FourCharCode> codes) {
    // The outer loop runs over the codes, which gives the result their order and not the
    // archive's. A code that no path ends with adds nothing and raises no error, and one that ends
    // several paths adds them all, so a caller that depends on the number checks it.
    const std::vector<FieldListEntry> all = archive_field_list(archive);
    std::vector<FieldListEntry> chosen;
    for (const FourCharCode code : codes)
        for (const FieldListEntry& entry : all)
            if (entry.path.field_path().steps().back() == FieldKey(code))
                chosen.push_back(entry);
    return chosen;
}

// A journal_entry of 0 stands for a row entered by hand; any other number marks the row as made by
// that entry, and the export then leaves it out unless all records are asked for.
DBRPRow item_row(std::int32_t journal_entry, std::string_view description) {
    DBRPRow row{};
    row.journal_entry = journal_entry;
    row.description = Text<24>(description);
    return row;
}

// Works on the open database, so the tests call it inside driver.call. A failed ASSERT here leaves
// this function but not its caller, which goes on without the item.
void add_item(std::string_view party, std::int32_t journal_entry, std::vector<DBRPRow> rows) {
    db::Request<DBPARecord> item;
    item.record.party = Text<6>(party);
    item.record.year = "26";
    item.record.journal_entry = journal_entry;
    item.rows = std::move(rows);
    ASSERT_GT(item.insert().value(), 0);
}

/// The number of columns that Python's csv module finds on the lines of each record type: "1:12 2:8".
std::string csv_columns(const std::filesystem::path& file) {
    // The first cell of each line is the key and the set holds the differing column counts seen
    // for it. Lines of one type that disagree show as "1:12,13", so a comma in the result means
    // uneven columns.
    constexpr const char* script =
        "import csv, sys\n"
        "counts = {}\n"
        "for row in csv.reader(open(sys.argv[1], newline='', encoding='cp1252'), delimiter='\\t'):\n"
        "    counts.setdefault(row[0], set()).add(len(row))\n"
        "print(' '.join(t + ':' + ','.join(map(str, sorted(c))) for t, c in sorted(counts.items())))";
    const ProgramResult counted = run_program({"/usr/bin/python3", "-c", script, file.string()});
    // Cuts the line end that print adds. Output without one is returned whole, because find then
    // gives npos.
    return counted.output.substr(0, counted.output.find('\n'));
}

class TextExport : public testing::Test {
protected:
    TextExport() {
        // The collecting reporter goes in after the start, so `reported` holds what the test
        // itself causes.
        start_on_preset_archive(driver);
        previous_ = set_error_reporter(collecting_errors(reported));
    }
    // The reporter refers to `reported`, so the previous one is put back here, before the members
    // are destroyed.
    ~TextExport() override { set_error_reporter(previous_); }

    /// The export as the window runs it, started in its progress window; the final message lands in `shown`.
    int run_export(FourCharCode archive, const TextExportRequest& request) {
        // Stays -1 until the export returns. The call below comes back while a window is still
        // open, and the export writes the count through the reference once the windows have been
        // answered; the value is therefore read at the very end.
        int count = -1;
        shown.clear();
        driver.call([&] { count = export_archive_to_text(*find_archive_desc(archive), request); });
        DialogDriver(driver).press("Continua");
        // An export that fails need not end with a message, and `shown` then stays empty, which
        // tells failure from a count of 0.
        if (const std::optional<AlertState> alert = driver.alert()) {
            shown = alert->text;
            driver.answer("Continua");
        }
        return count;
    }

    // Where an export lands when its request gives a bare file name, as those made through
    // run_export do.
    static std::filesystem::path in_program_folder(std::string_view name) {
        return sandbox_path("home/moxal/" + std::string(name));
    }

    /// Without their ends, which must all be CR LF.
    static std::vector<std::string> lines_of(std::string_view name) {
        const std::string text = read_file(in_program_folder(name));
        std::vector<std::string> lines;
        std::size_t start = 0;
        // After each line `start` moves past its two end characters, so a file of whole lines
        // leaves it at the size of the text. For "1\r\n2" it stops at 3 of 4 characters, and the
        // check below fails.
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << "a line without its CR LF";
        return lines;
    }

    // A line without a tab is its own type as a whole, since find gives npos and substr then takes
    // everything.
    static std::vector<std::string> types_of(const std::vector<std::string>& lines) {
        std::vector<std::string> types;
        for (const std::string& line : lines)
            types.push_back(line.substr(0, line.find('\t')));
        return types;
    }

    Driver driver{moxal_main_proc};
    // One text for each error, ending with the error's tag, as the test of the full disk relies
    // on.
    std::vector<std::string> reported;
    std::string shown;

private:
    ErrorReporter previous_;
};

TEST_F(TextExport, CustomersGoOneToALineInTheChosenColumnsPaddedToTheirWidths) {
    driver.call([] {
        for (const auto& [code, name, town] :
             {std::tuple{"C00001", "Ferramenta Alfa Srl", "Forlì"}, std::tuple{"C00002", "Caffè Città", "Cesena"}}) {
            // The names are converted from this source's UTF-8 before they go into the fixed
            // fields, so that an accented letter takes one byte: "Forlì" is 6 bytes here and 5 in
            // the record.
            DBCFRecord customer{};
            customer.code = code;
            customer.name = Text<40>(from_utf8_lossy(name));
            customer.town = Text<40>(from_utf8_lossy(town));
            customer.summary_account = 1;
            ASSERT_GT(db::append(customer).value(), 0);
        }
    });
    std::vector<FieldListEntry> chosen;
    // The field list is asked for inside the program's call, where the dictionary is open; the map
    // is then built from the entries alone, outside it.
    driver.call([&] { chosen = fields_named("DBCF"_cc, {"CFCD"_cc, "CFDE"_cc, "CFLO"_cc}); });
    ASSERT_EQ(chosen.size(), 3u);
    const ItemSet map = build_import_field_map(chosen);
    // The preset company has customers of its own, after these in the order of their codes.
    int customers = 0;
    driver.call([&] { customers = db::count("DBCF"_cc).value(); });
    EXPECT_EQ(run_export("DBCF"_cc, {.file_name = "clienti.txt", .field_map = &map, .options = {.field_names = true}}),
              customers);
    EXPECT_EQ(shown, "Schede esportate: " + std::to_string(customers));
    std::vector<std::string> lines = lines_of("clienti.txt");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(customers) + 1);
    // The heading gives each column as its code, a backslash and its title, without padding, while
    // the values are filled to the field's width. The letters \xE0, \xEC and \xE8 are à, ì and è
    // in Windows-1252.
    EXPECT_THAT(std::vector(lines.begin(), lines.begin() + 3),
                ElementsAre("CFCD \\ Codice\tCFDE \\ Ragione Sociale\tCFLO \\ Localit\xE0",
                            "C00001\t" + padded("Ferramenta Alfa Srl", 40) + "\t" + padded("Forl\xEC", 40),
                            "C00002\t" + padded("Caff\xE8 Citt\xE0", 40) + "\t" + padded("Cesena", 40)));

    // Appended to the same file, in one column and without a heading.
    const ItemSet codes = build_import_field_map(chosen, 1);
    // With n customers the first export left n + 1 lines, heading included, and this one adds n
    // more, making 2n + 1. The first line added is therefore at index n + 1.
    EXPECT_EQ(run_export("DBCF"_cc, {.file_name = "clienti.txt", .new_file = false, .field_map = &codes}), customers);
    lines = lines_of("clienti.txt");
    ASSERT_EQ(lines.size(), 2 * static_cast<std::size_t>(customers) + 1);
    EXPECT_EQ(lines[1], "C00001\t" + padded("Ferramenta Alfa Srl", 40) + "\t" + padded("Forl\xEC", 40));
    EXPECT_EQ(lines[static_cast<std::size_t>(customers) + 1], "C00001");
    // The last line is 6 bytes, the width of the code alone, so the single column is followed by
    // no tab.
    EXPECT_EQ(lines.back().size(), 6u);
    // A field that the dictionary does not describe is headed by its path alone.
    driver.call([] {
        EXPECT_EQ(field_heading_text(FieldPath{"CFDE"_cc}, "CFDE"), "Ragione Sociale");
        EXPECT_EQ(field_heading_text(FieldPath{"ZZZZ"_cc}, "ZZZZ"), std::nullopt);
    });
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(TextExport, TheWindowExportsTheChosenArchiveToTheFileTheUserNames) {
    // Keeps a picture of the window in the build folder; nothing is compared with it.
    const auto shoot = [&](DialogDriver& window, const std::string& name) {
        std::filesystem::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/" + name + ".png").string(), window.window());
    };
    // Looks for the archive by its name, as its row number is not fixed. When the name is missing
    // the failure is recorded and the test goes on with the selection it had.
    const auto select = [&](DialogDriver& window, std::string_view name) {
        for (int row = 1; row <= window.maximum("ARCL"); ++row)
            if (window.row("ARCL", row) == std::vector<std::string>{std::string(name)})
                return window.select_row("ARCL", row);
        ADD_FAILURE() << "no archive " << name;
    };
    driver.menu("IMPO"_cc);
    DialogDriver import(driver, driver.window("IEXP"));
    select(import, "Partite Aperte");
    EXPECT_FALSE(import.is_enabled("FAVA"));
    shoot(import, "text_import_window");
    import.press("Annulla");

    driver.menu("EXPO"_cc);
    DialogDriver window(driver, driver.window("IEXP"));
    select(window, "Schede Clienti-Fornitori");
    ASSERT_GT(window.maximum("FEXP"), 3);
    EXPECT_EQ(window.row("FEXP", 1), std::vector<std::string>{" Codice"});
    shoot(window, "text_export_window");
    window.press("Accetta");
    DialogDriver(driver).press("Continua");
    ASSERT_TRUE(driver.file_dialog());
    // The name is given without an extension, and the file is read below as clienti.txt: the
    // export adds ".txt" itself.
    driver.choose_file(sandbox_path("clienti").string());
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, StartsWith("Schede esportate: "));
    driver.answer("Continua");
    // The first thing in the file is a customer's code: with the window's settings as they come,
    // no heading line is written and the code is the first column.
    EXPECT_THAT(read_file(sandbox_path("clienti.txt")), StartsWith("C99990\t"));
    EXPECT_THAT(reported, IsEmpty());
}

/// One condition, that a text field of the archive's records equals the text.
ByteVector text_equals(FourCharCode archive, FourCharCode code, int offset, std::string_view text) {
    // The text must fit into the condition's `first`, as its bytes are copied there without a
    // check. Both the compared field size and the length are the text's own, so the callers pass
    // texts that fill the 6 characters of the field.
    SelectionCondition condition{};
    condition.operation = ConditionOperator::Equal;
    condition.field_type = FieldType::Text;
    condition.field_offset = offset;
    condition.field_size = static_cast<std::int32_t>(text.size());
    std::memcpy(condition.first.data(), text.data(), text.size());
    condition.first_length = static_cast<std::int32_t>(text.size());
    condition.field_code = code;
    const Int32 count(1);
    // The offset counts from the start of the packed bytes: the conditions follow the count and
    // this one entry, so it is the sum of the two sizes. The loop below must append the parts in
    // that same order.
    const PackedConditionsEntry entry{.archive = archive, .count = 1, .offset = sizeof count + sizeof entry};
    ByteVector packed;
    for (const ByteView part : {bytes_of(count), bytes_of(entry), bytes_of(condition)})
        packed.insert(packed.end(), part.begin(), part.end());
    return packed;
}

TEST_F(TextExport, OnlyTheRecordsThatPassTheConditionsAreWritten) {
    driver.call([] {
        for (const char* code : {"C00001", "C00002"}) {
            DBCFRecord customer{};
            customer.code = code;
            customer.summary_account = 1;
            ASSERT_GT(db::append(customer).value(), 0);
            // Each customer gets an item under the same code, so one text serves to select in both
            // archives, each time with that archive's own offset.
            add_item(code, 0, {item_row(0, "Acconto")});
        }
    });
    std::vector<FieldListEntry> fields;
    driver.call([&] { fields = fields_named("DBCF"_cc, {"CFCD"_cc}); });
    const ItemSet map = build_import_field_map(fields);
    const ByteVector customer = text_equals("DBCF"_cc, "CFCD"_cc, offsetof(DBCFRecord, code), "C00002");
    EXPECT_EQ(run_export("DBCF"_cc, {.file_name = "clienti.txt", .field_map = &map, .conditions = customer}), 1);
    EXPECT_THAT(lines_of("clienti.txt"), ElementsAre("C00002"));
    const ByteVector item = text_equals("DBPA"_cc, "PACC"_cc, offsetof(DBPARecord, party), "C00002");
    // Here the conditions go with no field map, so they must also hold for an archive written in
    // typed lines.
    EXPECT_EQ(run_export("DBPA"_cc, {.file_name = "partite.txt", .conditions = item}), 1);
    const std::vector<std::string> lines = lines_of("partite.txt");
    ASSERT_EQ(lines.size(), 2u);
    // The tabs on both sides show that the party is a whole field and not part of a longer text.
    EXPECT_THAT(lines[0], HasSubstr("\tC00002\t"));
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(TextExport, StockMovementsAskWhetherTheirLotsGoToo) {
    // The stock movements' own handler describes them, with their rows read with them.
    driver.call([] {
        // The setting is changed in the stored status and, just below, in the session's copy,
        // since the program holds both and a change to the first does not reach the second.
        ASSERT_OK(db::modify<SystemStatus>(
            db::current_company(), [](SystemStatus& status) { status.lot_managed_in = LotMovementFlags::Unload; }));
        session().status.lot_managed_in = LotMovementFlags::Unload;
        DBMVRecord movement{};
        movement.date = DTDayFromYMD(2026, 3, 2);
        const std::int32_t number = db::append(movement).value();
        DBLORecord lot{};
        lot.article = Text<16>("ART1");
        lot.identifier = Text<30>("L1");
        // The lots are records of their own that name the movement by number and row. The export
        // has to look them up through these two values, as the movement itself holds nothing about
        // them.
        db::Request<DBMLRecord> lots;
        lots.record.date = movement.date;
        DBRTRow row{};
        row.lot = db::append(lot).value();
        row.quantity = 2.5_dec;
        row.movement = number;
        row.movement_row = 1;
        lots.rows = {row};
        ASSERT_GT(lots.insert().value(), 0);
    });
    // The second answer is "Sì" written as UTF-8 bytes.
    for (const char* answer : {"No", "S\xC3\xAC"}) {
        int count = -1;
        // run_export does not serve here: the question about the lots comes up before the progress
        // window, which is where run_export begins to answer.
        driver.call([&] { count = export_archive_to_text(*find_archive_desc("DBMV"_cc), {.file_name = "mov.txt"}); });
        ASSERT_TRUE(driver.alert()) << answer;
        EXPECT_THAT(driver.alert()->text, HasSubstr("lotti"));
        driver.answer(answer);
        DialogDriver(driver).press("Continua");
        ASSERT_TRUE(driver.alert());
        driver.answer("Continua");
        EXPECT_EQ(count, 1);
        const std::vector<std::string> lines = lines_of("mov.txt");
        // The answer is a plain character pointer, so it is compared through a std::string;
        // comparing the pointers would not compare the texts. With "No" the file holds the
        // movement's line alone, and with yes a line of type 99 for the lot follows it.
        const std::vector<std::string> expected =
            answer == std::string("No") ? std::vector<std::string>{"1"} : std::vector<std::string>{"1", "99"};
        // The second round writes to the same name and must show its own lines alone, so the file
        // is replaced and not added to.
        EXPECT_EQ(types_of(lines), expected);
    }
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(TextExport, ArticlesGoOneToALineWithoutTheirKits) {
    // The warehouse's handler describes the articles with their kits' rows, which the export leaves out.
    std::vector<FieldListEntry> fields;
    driver.call([&] {
        // Three articles go in and two come out: the one of type Kit is passed over entirely,
        // while the Associated one is written. The lines follow the codes, DADO before VITE, and
        // not the order of insertion.
        for (const auto& [code, type] : {std::pair{"VITE", ArticleType::Standard}, std::pair{"KIT", ArticleType::Kit},
                                         std::pair{"DADO", ArticleType::Associated}}) {
            DBMGRecord article{};
            article.code = Text<16>(code);
            article.type = type;
            ASSERT_GT(db::append(article).value(), 0);
        }
        fields = fields_named("DBMG"_cc, {"MGCD"_cc});
    });
    const ItemSet map = build_import_field_map(fields);
    EXPECT_EQ(run_export("DBMG"_cc, {.file_name = "articoli.txt", .field_map = &map}), 2);
    EXPECT_THAT(lines_of("articoli.txt"), ElementsAre(padded("DADO", 16), padded("VITE", 16)));
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(TextExport, AUserWhoMayNotSeeTheArchiveExportsNothing) {
    driver.call([] {
        TBPURecord& user = session().user;
        user.name = Text<40>("Mario");
        // The user's rights for this archive hold Add and nothing more, so being allowed to add
        // customers does not include exporting them.
        user.right_codes[0] = "DBCF"_cc;
        user.right_masks[0] = UserRights::Add;
    });
    const ItemSet map = build_import_field_map(std::vector<FieldListEntry>{});
    int count = -1;
    // The request has no file name, for which the program would otherwise ask; that no file dialog
    // is open at the end shows that the refusal comes first.
    driver.call([&] { count = export_archive_to_text(*find_archive_desc("DBCF"_cc), {.field_map = &map}); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("permesso"));
    driver.answer("Correggi");
    // The 0 is the export's own answer: the variable began as -1, so the call has returned.
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(driver.file_dialog());
}

TEST_F(TextExport, OpenItemsGoWithTheirRowsAndWhatAnEntryMadeOnlyWithAllTheRecords) {
    // The three items cover the cases: one with two rows by hand around a row of entry 12, one
    // without rows, and one that entry 9 made as a whole.
    driver.call([] {
        add_item("C00001", 0, {item_row(0, "Acconto"), item_row(12, "Incasso in prima nota"), item_row(0, "Saldo")});
        add_item("C00002", 0, {});
        add_item("C00003", 9, {item_row(9, "Dalla fattura")});
    });
    struct Case {
        const char* what;
        ExportOptions options;
        int count;
        std::vector<std::string> types;
    };
    // By hand, the first item gives 1, 2, 2 and the second 1. All records add the row of entry 12
    // and the third item with its row. With repeated heads each row becomes one line that begins
    // with its head, so the first item gives two lines; the second has no row and gives none, yet
    // it is counted. Field names add one TYPE line for each record type, or a single one when
    // heads are repeated.
    for (const Case& c :
         {Case{"by hand", {}, 2, {"1", "2", "2", "1"}},
          Case{"all", {.all_records = true}, 3, {"1", "2", "2", "2", "1", "1", "2"}},
          Case{"repeated heads", {.repeat_heads = true}, 2, {"1", "1"}},
          Case{"named", {.field_names = true}, 2, {"TYPE", "TYPE", "1", "2", "2", "1"}},
          Case{"named with heads", {.field_names = true, .repeat_heads = true}, 2, {"TYPE", "1", "1"}}}) {
        EXPECT_EQ(run_export("DBPA"_cc, {.file_name = "partite.txt", .options = c.options}), c.count) << c.what;
        const std::vector<std::string> lines = lines_of("partite.txt");
        EXPECT_EQ(types_of(lines), c.types) << c.what;
        // "prima nota" occurs in the row of entry 12 alone, so finding it tells whether rows made
        // by entries were written.
        const bool entry_rows = std::ranges::any_of(
            lines, [](const std::string& line) { return line.find("prima nota") != std::string::npos; });
        EXPECT_EQ(entry_rows, c.options.all_records) << c.what;
        if (c.options.repeat_heads) {
            // The head's fields, then the row's type and fields, on one line; the heading likewise.
            EXPECT_THAT(lines.back(), StartsWith("1\t")) << c.what;
            EXPECT_THAT(lines.back(), HasSubstr("\tC00001\t")) << c.what;
            // The last line must be the first item's last row by hand, with blanks allowed after
            // the text because fields are padded.
            EXPECT_THAT(lines.back(), testing::MatchesRegex(".*\t2\t.*Saldo *")) << c.what;
        }
        if (c.options.field_names && c.options.repeat_heads) {
            EXPECT_THAT(lines.front(), HasSubstr("\tTYPE\t")) << c.what;
        }
    }
    // What a record window showed in the descriptor is there again after the export.
    ByteVector shown_record;
    driver.call([&] {
        ArchiveDesc& items = *find_archive_desc("DBPA"_cc);
        // The id and the filled bytes are values that no stored item has, so if the export left
        // its own reading in the descriptor the comparison afterwards would fail.
        items.window.record_id = 4242;
        std::ranges::fill(items.window.record, 0x5A);
        shown_record = items.window.record;
    });
    run_export("DBPA"_cc, {.file_name = "partite.txt", .options = {.all_records = true}});
    driver.call([&] {
        EXPECT_EQ(find_archive_desc("DBPA"_cc)->window.record_id, 4242);
        EXPECT_EQ(find_archive_desc("DBPA"_cc)->window.record, shown_record);
    });
    // Reads the file of the last export, the one with all records, which holds lines of both
    // types. The pattern has no place for a comma, so lines of one type with differing column
    // counts would not match.
    const std::string columns = csv_columns(in_program_folder("partite.txt"));
    EXPECT_THAT(columns, testing::MatchesRegex("1:[0-9]+ 2:[0-9]+")) << "one count for each record type";
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(TextExport, EntriesThatAProcedureMadeGoOnlyWithAllTheRecordsInTheLinesOfTheirKind) {
    driver.call([] {
        const DayNumber day = session().company.current_year_start;
        ASSERT_OK(general_entry("GIR", day, {{"05.01.001", "500", "20.01.001", "500"}}).insert());
        // Two balanced entries on the same day, for 500 and 300; the flag added below to the
        // second is the one difference that counts for the export.
        db::Request<DBPNRecord> made = general_entry("GIR", day, {{"05.01.001", "300", "20.01.001", "300"}});
        made.record.flags = made.record.flags.get() | EntryFlags::ByProcedure;
        ASSERT_OK(made.insert());
    });
    // The entry made by a procedure is neither written nor counted here, while the second run,
    // with all records, returns 2 and writes both in full.
    EXPECT_EQ(run_export("DBPN"_cc, {.file_name = "prima_nota.txt"}), 1);
    EXPECT_THAT(types_of(lines_of("prima_nota.txt")), ElementsAre("1", "2"));
    EXPECT_EQ(run_export("DBPN"_cc, {.file_name = "prima_nota.txt", .options = {.all_records = true}}), 2);
    const std::vector<std::string> lines = lines_of("prima_nota.txt");
    EXPECT_THAT(types_of(lines), ElementsAre("1", "2", "1", "2"));
    EXPECT_THAT(lines[1], HasSubstr("05.01.001"));
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(TextExport, TheJournalGoesInTheLinesOfItsKindsWhicheverEntryTheWindowLastHeld) {
    driver.call([] {
        const DayNumber day = session().company.current_year_start;
        ASSERT_OK(general_entry("GIR", day, {{"05.01.001", "500", "20.01.001", "500"}}).insert());
        // As the journal leaves its descriptor after showing a day's takings, which have no rows.
        ArchiveDesc& journal = *find_archive_desc("DBPN"_cc);
        // The descriptor is shared by the windows and the export. The export has to work out for
        // itself that a general entry has rows: were it to trust this flag, the line of type 2
        // would be missing.
        journal.flags = journal.flags & ~ArchiveFlags::HasRows;
    });
    EXPECT_EQ(run_export("DBPN"_cc, {.file_name = "prima_nota.txt"}), 1);
    EXPECT_THAT(types_of(lines_of("prima_nota.txt")), ElementsAre("1", "2"));
    ImportTotals totals;
    driver.call([&] {
        // The file goes back without a field map, because the typed lines say themselves what they
        // hold. The import uses the same descriptor after the export, so it must be usable for
        // that too.
        totals = import_archive_from_text(spec_from_native_path(in_program_folder("prima_nota.txt").string()),
                                          *find_archive_desc("DBPN"_cc), {}, {}, {.commit = true, .silent = true});
    });
    // The whole set of totals is compared, so any count besides `imported` that is not at its
    // default also fails the test.
    EXPECT_EQ(totals, (ImportTotals{.imported = 1}));
    EXPECT_THAT(reported, IsEmpty());
}

DBRNRow journal_row(std::string_view debit, std::string_view debit_amount, std::string_view credit,
                    std::string_view credit_amount) {
    // An amount given as an empty text stays zero, as the row starts out cleared. The party is
    // C00001 on every row, also on those whose accounts are not the customer's.
    DBRNRow row{};
    row.debit = Text<10>(debit);
    row.credit = Text<10>(credit);
    if (!debit_amount.empty())
        row.debit_amount = entry_amount(debit_amount);
    if (!credit_amount.empty())
        row.credit_amount = entry_amount(credit_amount);
    row.party = "C00001";
    return row;
}

TEST_F(TextExport, AVatInvoiceComesBackThroughTheImportAsItWentOut) {
    ByteVector figures_before;
    // Takes the customer's totals and open balance as bytes, so that one comparison covers every
    // figure in them and the rest of the record plays no part.
    const auto figures = [](const DBCFRecord& customer) {
        ByteVector bytes(bytes_of(customer.totals).begin(), bytes_of(customer.totals).end());
        bytes.insert(bytes.end(), bytes_of(customer.open_items_balance).begin(),
                     bytes_of(customer.open_items_balance).end());
        return bytes;
    };
    driver.call([&] {
        DBCFRecord customer{};
        customer.code = "C00001";
        customer.name = "Ferramenta Alfa Srl";
        customer.summary_account = 1;
        ASSERT_GT(db::append(customer).value(), 0);
        SystemStatus status;
        ASSERT_OK(db::read(status, db::current_company()));
        // The date is taken from the company's VAT year and not written out, so the document falls
        // in the year that the books are open for.
        const DayNumber day = *day_from_calendar({status.vat_year.get(), 1, 15});
        db::Request<DBPNRecord> sale;
        sale.record.type = EntryType::VatDocument;
        sale.record.date = sale.record.document_date = day;
        sale.record.document_number = "15";
        sale.record.causal = "FV";
        sale.record.vat_register = "V1";
        sale.record.vat_handling = VatHandling::Immediate;
        sale.record.flags = EntryFlags::VatDocument | EntryFlags::SalesSide;
        sale.record.taxable = entry_amount("1000.00");
        sale.record.vat = entry_amount("220.00");
        constexpr EntryRowFlags flags = EntryRowFlags::VatDocument | EntryRowFlags::SalesSide;
        // The customer is debited 1220.00 against credits of 1000.00 and 220.00, so the entry
        // balances. The taxable amount, the VAT and the VAT code stand on the second row alone,
        // matching the 1000.00 and 220.00 of the head.
        sale.rows = {journal_row("C00001", "1220.00", "#", ""), journal_row("#", "", "30.01.001", "1000.00"),
                     journal_row("#", "", "13.01.001", "220.00")};
        sale.rows[0].flags = flags;
        sale.rows[1].flags = flags | EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow;
        sale.rows[1].taxable = entry_amount("1000.00");
        sale.rows[1].vat = entry_amount("220.00");
        sale.rows[1].vat_code = "22";
        sale.rows[2].flags = flags | EntryRowFlags::SkipsVatTotals;
        for (DBRNRow& row : sale.rows)
            row.date = day;
        sale.record.instalments[0].due = day + 30;
        // The second of the two amounts is the one looked for in the exported head, where it
        // appears with a decimal comma and padding as "1220,00        ".
        sale.record.instalments[0].amount = {2362727.94_dec, 1220.00_dec};
        ASSERT_GT(sale.insert().value(), 0);
        // The customer is read again after the insert, because posting changes the stored record
        // and not the local one; the figures must be those with the invoice counted in.
        ASSERT_OK(db::required(db::find(customer, PartyKey::by_code, Text<6>("C00001"))));
        figures_before = figures(customer);
    });
    EXPECT_EQ(run_export("DBPN"_cc, {.file_name = "fattura.txt"}), 1);
    const std::vector<std::string> lines = lines_of("fattura.txt");
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string> types = types_of(lines);
    // A VAT entry has line types of its own, 3 for the head and 4 for each row, where a general
    // entry has 1 and 2.
    EXPECT_EQ(types.front(), "3") << "a VAT entry's head";
    EXPECT_THAT(lines.front(), HasSubstr("\t1220,00        \t")) << "its instalment, in the short entries";
    EXPECT_THAT(std::vector(types.begin() + 1, types.end()), testing::Each("4"));

    // Again into the same books: the entry is replaced, and nothing is counted twice.
    driver.call([&] {
        const ImportTotals totals =
            import_archive_from_text(spec_from_native_path(in_program_folder("fattura.txt").string()),
                                     *find_archive_desc("DBPN"_cc), {}, {}, {.commit = true, .silent = true});
        EXPECT_EQ(totals, (ImportTotals{.imported = 1}));
        DBCFRecord customer{};
        ASSERT_OK(db::required(db::find(customer, PartyKey::by_code, Text<6>("C00001"))));
        // Had the import posted the invoice a second time without taking back the first, these
        // figures would have grown.
        EXPECT_EQ(figures(customer), figures_before);
    });
    // No file with the extension .err may stand beside the export after the import; if one does,
    // its text is shown with the failure.
    for (const auto& entry : std::filesystem::directory_iterator(in_program_folder("")))
        EXPECT_NE(entry.path().extension(), ".err") << read_file(entry.path());
    // The second export must match the first byte for byte, which also covers the fields that no
    // check above names.
    EXPECT_EQ(run_export("DBPN"_cc, {.file_name = "di_nuovo.txt"}), 1);
    EXPECT_EQ(read_file(in_program_folder("di_nuovo.txt")), read_file(in_program_folder("fattura.txt")));
    EXPECT_THAT(csv_columns(in_program_folder("fattura.txt")), testing::MatchesRegex("3:[0-9]+ 4:[0-9]+"));
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(TextExport, TheFixedCodesAreTheCompanysOneRecord) {
    std::vector<FieldListEntry> fields;
    driver.call([&] { fields = archive_field_list("TBXF"_cc); });
    ASSERT_GE(fields.size(), 2u);
    // Two columns are taken so that the line holds exactly one tab: tabs stand between fields and
    // none follows the last.
    const ItemSet map = build_import_field_map(fields, 2);
    EXPECT_EQ(run_export("TBXF"_cc, {.file_name = "codici.txt", .field_map = &map}), 1);
    EXPECT_EQ(shown, "Schede esportate: 1");
    const std::vector<std::string> lines = lines_of("codici.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(std::ranges::count(lines[0], '\t'), 1);

    // The files of the editions follow the text export, which runs whatever the feature flags say.
    driver.call([] { program_prefs().feature_flags = program_prefs().feature_flags.get() | 0x80000u | 0x10u; });
    // The same map under another name: the two files are compared as a whole, so the changed flags
    // may affect neither the count nor the contents.
    EXPECT_EQ(run_export("TBXF"_cc, {.file_name = "codici_di_nuovo.txt", .field_map = &map}), 1);
    EXPECT_EQ(read_file(in_program_folder("codici_di_nuovo.txt")), read_file(in_program_folder("codici.txt")));
}

TEST_F(TextExport, AFileThatCannotBeWrittenWholeLeavesTheOldOneAndSaysSo) {
    driver.call([] {
        // A line is the code's 6 bytes, a tab, 40 bytes of name and the two end characters, 49 in
        // all. These 200 customers alone need 9800 bytes, well over the 4096 allowed below.
        for (int n = 1; n <= 200; ++n) {
            DBCFRecord customer{};
            customer.code = Text<6>(TXFormat("C%05d", n));
            customer.name = "Cliente";
            customer.summary_account = 1;
            ASSERT_GT(db::append(customer).value(), 0);
        }
    });
    write_file(in_program_folder("clienti.txt"), "vecchio\r\n");
    // The number of files in the folder is taken before the export, so that a partly written file
    // left under any name shows up at the end.
    const auto before = std::distance(std::filesystem::directory_iterator(in_program_folder("")), {});
    std::vector<FieldListEntry> fields;
    driver.call([&] { fields = fields_named("DBCF"_cc, {"CFCD"_cc, "CFDE"_cc}); });
    const ItemSet map = build_import_field_map(fields);
    {
        // The limit holds to the end of this block, so the export fails within it while the checks
        // that follow run without it.
        const FileSizeLimit full_disk(4096);
        EXPECT_EQ(run_export("DBCF"_cc, {.file_name = "clienti.txt", .field_map = &map}), 0);
    }
    // Exactly one error is expected: the failed write is reported once and not again for each
    // record that no longer fits.
    EXPECT_THAT(reported, ElementsAre(testing::EndsWith(" exwr")));
    EXPECT_EQ(shown, "") << "no count is shown as a success";
    // The request asks for a new file, yet the old contents are still there, so the export may
    // replace the file only once the new one is complete.
    EXPECT_EQ(read_file(in_program_folder("clienti.txt")), "vecchio\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(in_program_folder("")), {}), before);
}

TEST_F(TextExport, ATableComesBackThroughTheImportAsItWentOut) {
    // Changes the register V1 in place: `found` holds the id of the record just read, under which
    // it is put back. The other registers stay as the preset company has them.
    const auto change_sales_register = [](DayNumber date, std::int32_t protocol, std::string_view description) {
        TBRVRecord sales{};
        const ErrorCode found = db::required(db::find(sales, VatRegisterKey::by_code, Text<2>("V1")));
        ASSERT_OK(found);
        sales.last_protocol_date = date;
        sales.last_protocol = protocol;
        sales.description = Text<40>(description);
        ASSERT_OK(db::put(sales, found.value()));
    };
    std::vector<FieldListEntry> fields;
    driver.call([&] {
        // A date that six digits would put in another century.
        change_sales_register(*day_from_calendar({2040, 3, 15}), 1234, "Registro IVA vendite");
        fields = archive_field_list("TBRV"_cc);
    });
    // The map takes every field of the archive, since a table can come back as it was only if no
    // column is left out.
    const ItemSet map = build_import_field_map(fields);
    const int registers = run_export("TBRV"_cc, {.file_name = "registri.txt", .field_map = &map});
    ASSERT_GT(registers, 1);
    const std::string exported = read_file(in_program_folder("registri.txt"));
    // The protocol is padded to 10 characters, and the date is written as day, month and a year of
    // four digits: 15 March 2040 becomes 15032040.
    EXPECT_THAT(exported, HasSubstr("\t1234      \t15032040\t"));

    driver.call([&] {
        // The three values are overwritten before the import, so finding the old ones afterwards
        // proves that the import stored them and did not merely skip a register it already had.
        change_sales_register(*day_from_calendar({2026, 1, 1}), 1, "Cambiato");
        const ImportTotals totals =
            import_archive_from_text(spec_from_native_path(in_program_folder("registri.txt").string()),
                                     *find_archive_desc("TBRV"_cc), {}, map, {.commit = true, .silent = true});
        // Each exported line must come back as one imported register, and the other totals must
        // stay at their defaults.
        EXPECT_EQ(totals, (ImportTotals{.imported = registers}));
        TBRVRecord sales{};
        ASSERT_OK(db::required(db::find(sales, VatRegisterKey::by_code, Text<2>("V1"))));
        EXPECT_EQ(sales.last_protocol_date, *day_from_calendar({2040, 3, 15}));
        EXPECT_EQ(sales.last_protocol.get(), 1234);
        EXPECT_EQ(sales.description, "Registro IVA vendite");
    });
    for (const auto& entry : std::filesystem::directory_iterator(in_program_folder("")))
        EXPECT_NE(entry.path().extension(), ".err") << read_file(entry.path());
    EXPECT_EQ(run_export("TBRV"_cc, {.file_name = "di_nuovo.txt", .field_map = &map}), registers);
    EXPECT_EQ(read_file(in_program_folder("di_nuovo.txt")), exported);
    // The first column is here the table's first field and not a record type, so lines are grouped
    // by its value; the absence of a comma says that lines sharing a value have equal column
    // counts.
    EXPECT_THAT(csv_columns(in_program_folder("di_nuovo.txt")), testing::Not(HasSubstr(",")));
    EXPECT_THAT(reported, IsEmpty());
}

} // namespace
