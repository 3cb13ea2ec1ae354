// A record with its rows as the typed lines of its import template: the head's line and one for each row, or each row
// after the head's fields, in the record types of the record's kind; rows that posting makes again only on request.
#include "app/exchange/record_export.h"
#include "app/shell/dictionary.h"
#include "database/database.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "tests/app/support/test_company.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <cstring>
#include <sstream>

namespace {

using testing::ElementsAre;
using testing::StartsWith;

// Builds in memory an archive whose window holds the record and its rows as raw bytes. Head and
// Row are copied with memcpy, so both must be trivially copyable. The kind also picks the entry of
// row_sizes that is filled, and must therefore be a valid index there.
template <class Head, class Row>
ArchiveDesc archive_with(FourCharCode code, int kind, const Head& head, const std::vector<Row>& rows) {
    ArchiveDesc archive;
    archive.code = code;
    archive.flags = ArchiveFlags::HasRows;
    archive.window.record_kind = kind;
    archive.window.record.assign(sizeof head, 0);
    std::memcpy(archive.window.record.data(), &head, sizeof head);
    archive.row_sizes[static_cast<std::size_t>(kind)] = sizeof(Row);
    archive.window.rows.assign(rows.size() * sizeof(Row), 0);
    // An empty vector may return a null pointer from data(), which memcpy must not be given even
    // for zero bytes.
    if (!rows.empty())
        std::memcpy(archive.window.rows.data(), rows.data(), archive.window.rows.size());
    archive.window.rows_in_use = archive.window.rows_allocated = static_cast<int>(rows.size());
    return archive;
}

// A journal_entry other than 0 marks a row that a journal entry made; 0 stands for one entered by
// hand.
DBRPRow item_row(std::int32_t journal_entry, std::string_view description) {
    DBRPRow row{};
    row.journal_entry = journal_entry;
    row.description = Text<24>(description);
    return row;
}

class RecordLines : public testing::Test {
protected:
    // The import templates are loaded from the dictionary's file, so it has to be open before a
    // test calls lines_of. If opening fails, the test body is skipped but TearDown still runs.
    void SetUp() override { ASSERT_OK(open_data_dictionary()); }
    void TearDown() override { close_data_dictionary(); }

    /// The lines written, without their ends.
    std::vector<std::string> lines_of(ArchiveDesc& archive, RecordExportOptions options) {
        ItemSet items;
        // The template's code is IM followed by the third and later characters of the archive's
        // code, so an archive code ending in PA leads to IMPA.
        const FourCharCode set = code_from_text("IM" + code_to_text(archive.code).substr(2));
        EXPECT_OK(FMLoadItemSet(items, data_dictionary().file, set));
        // The name is the same for each call, and some tests export twice, so the file of the call
        // before is deleted first. That there may be none yet is no error, hence the ignored
        // result.
        const FileSpec spec = spec_from_native_path(sandbox_path("righe.txt").string());
        (void)FADeleteFile(spec);
        FileHandle file = FACreateAndOpen(spec, FileMode::Open | FileMode::Write);
        EXPECT_OK(export_record_with_rows(archive, items, file, options));
        // Closed before it is read back, so that what was written has reached the file.
        EXPECT_OK(FACloseFile(file));
        std::vector<std::string> lines;
        std::istringstream text(read_file(sandbox_path("righe.txt")));
        // Splitting at LF leaves the CR on the line, which proves that each line ends in CR LF; it
        // is then cut off so that tests compare the fields alone.
        for (std::string line; std::getline(text, line, '\n');) {
            EXPECT_TRUE(line.ends_with('\r')) << line;
            lines.push_back(line.substr(0, line.size() - 1));
        }
        return lines;
    }

    // The type is the text before the first tab; a line without a tab is returned whole.
    static std::string type_of(const std::string& line) { return line.substr(0, line.find('\t')); }
};

TEST_F(RecordLines, AHeadLineAndOneForEachRowOrEachRowAfterTheHead) {
    DBPARecord item{};
    item.party = "C00001";
    item.document_number = Text<10>("15");
    const std::vector<DBRPRow> three = {item_row(0, "Prima"), item_row(0, "Seconda"), item_row(0, "Terza")};
    struct Case {
        const char* what;
        std::vector<DBRPRow> rows;
        bool repeat_heads;
        std::vector<std::string> types;
    };
    // Three rows give four lines when the head stands alone but three when it is repeated, since
    // each row then shares its line with a copy of the head. With no rows, repeated heads write
    // nothing at all, while the plain form still writes the head.
    for (const Case& c : {Case{"three rows", three, false, {"1", "2", "2", "2"}},
                          Case{"three rows under repeated heads", three, true, {"1", "1", "1"}},
                          Case{"no rows", {}, false, {"1"}}, Case{"no rows under repeated heads", {}, true, {}}}) {
        ArchiveDesc archive = archive_with(DBPARecord::archive_code, 0, item, c.rows);
        const std::vector<std::string> lines = lines_of(archive, {.repeat_heads = c.repeat_heads});
        std::vector<std::string> types;
        for (const std::string& line : lines) {
            types.push_back(type_of(line));
            if (types.back() == "1") {
                EXPECT_THAT(line, testing::HasSubstr("C00001")) << c.what;
            }
        }
        EXPECT_EQ(types, c.types) << c.what;
        // The line starts with the head's type 1, so the row's type 2 has to be looked for further
        // on, between two tabs. Index 1 is the second row, which shows that rows keep their order.
        if (c.repeat_heads && !lines.empty()) {
            // The head's fields, then the row's type and fields.
            EXPECT_THAT(lines[1], testing::HasSubstr("\t2\t")) << c.what;
            EXPECT_THAT(lines[1], testing::HasSubstr("Seconda")) << c.what;
        }
    }
}

TEST_F(RecordLines, RowsThatAnEntryMadeGoOnlyWithAllTheRecords) {
    DBPARecord item{};
    item.party = "C00001";
    ArchiveDesc archive = archive_with(DBPARecord::archive_code, 0, item,
                                       std::vector{item_row(0, "A mano"), item_row(7, "Dalla prima nota")});
    // By default the row with journal entry 7 is left out, which leaves the head and one row;
    // all_records brings it back as the third line.
    const std::vector<std::string> some = lines_of(archive, {});
    ASSERT_EQ(some.size(), 2u);
    EXPECT_THAT(some[1], testing::HasSubstr("A mano"));
    const std::vector<std::string> all = lines_of(archive, {.all_records = true});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_THAT(all[2], testing::HasSubstr("Dalla prima nota"));
}

TEST_F(RecordLines, RowsThatTheTemplateCannotCarryLeaveNoHalfRecord) {
    DBPARecord item{};
    item.party = "C00001";
    ArchiveDesc archive = archive_with(DBPARecord::archive_code, 0, item, std::vector{item_row(0, "Prima")});
    // Loads the template itself instead of calling lines_of, which expects the export to succeed
    // and offers no way to shorten the template.
    ItemSet items;
    ASSERT_OK(FMLoadItemSet(items, data_dictionary().file, code_from_text("IMPA")));
    items.record_types.resize(2); // no type for the rows
    const FileSpec spec = spec_from_native_path(sandbox_path("righe.txt").string());
    (void)FADeleteFile(spec);
    FileHandle file = FACreateAndOpen(spec, FileMode::Open | FileMode::Write);
    EXPECT_EQ(export_record_with_rows(archive, items, file, {}), ER_NOT_FOUND);
    EXPECT_OK(FACloseFile(file));
    // Nothing may be in the file, not even the head: a head line without its rows would be read
    // back as a complete record. The row's type therefore has to be found before the head is
    // written.
    EXPECT_EQ(read_file(sandbox_path("righe.txt")), "");
}

TEST_F(RecordLines, AJournalEntryTravelsInTheTypesOfItsKind) {
    VatEntry entry{};
    entry.type = EntryType::VatDocument;
    entry.causal = "FV";
    VatEntryRow row{};
    row.counter_account = Text<10>("30.01.001");
    row.vat_code = "22";
    // The kind 2 selects the types 3 for the head and 4 for the rows, where kind 0 uses 1 and 2.
    // The row is passed twice to show that equal rows are not merged.
    ArchiveDesc archive = archive_with(DBPNRecord::archive_code, 2, entry, std::vector{row, row});
    const std::vector<std::string> lines = lines_of(archive, {});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines, ElementsAre(StartsWith("3\t"), StartsWith("4\t30.01.001"), StartsWith("4\t30.01.001")));
}

TEST(RecordLineTypes, TheImportReadsEachEntryTypeBackFromTheTypeOfItsHeadLine) {
    // Going there and back works only while no two entry types share a head line type. A new entry
    // type after DailyTakings is not covered until the upper bound is moved.
    for (int kind = 1; kind <= static_cast<int>(EntryType::DailyTakings); ++kind)
        EXPECT_EQ(kind_of_head_line(head_line_type(kind)), kind) << kind;
    EXPECT_EQ(head_line_type(0), 1);
}

TEST_F(RecordLines, AStockMovementIsFollowedByTheLotsItMovedWhenAskedFor) {
    TestCompany company;
    const DayNumber day = DTDayFromYMD(2026, 3, 2);
    // Stores a lot and returns the number it was given, by which the rows of a lot movement refer
    // to it.
    const auto lot_number = [](std::string_view article, std::string_view code) {
        DBLORecord lot{};
        lot.article = Text<16>(article);
        lot.identifier = Text<30>(code);
        return db::append(lot).value();
    };
    const std::int32_t first = lot_number("ART1", "L1");
    const std::int32_t second = lot_number("ART2", "L7");
    // Stores one lot movement of the day, with a row for each pair of lot and stock movement. The
    // row number 3 is fixed so that it can be recognised at the end of an exported line.
    const auto move = [&](std::vector<std::pair<std::int32_t, std::int32_t>> lots_and_movements) {
        db::Request<DBMLRecord> lot_movement;
        lot_movement.record.date = day;
        for (const auto& [lot, movement] : lots_and_movements) {
            DBRTRow row{};
            row.lot = lot;
            row.quantity = 2.5_dec;
            row.movement = movement;
            row.movement_row = 3;
            lot_movement.rows.push_back(row);
        }
        ASSERT_GT(lot_movement.insert().value(), 0);
    };
    // Another movement of the same day moved a lot too.
    move({{first, 7}, {second, 8}});
    // Movement 7 now has its lots spread over two lot movements, the first of which also holds a
    // row of movement 8. The export has to gather from both and pick by the row's own movement
    // number.
    move({{second, 7}});

    DBMVRecord movement{};
    movement.head.number = 7;
    movement.date = day;
    ArchiveDesc archive = archive_with(DBMVRecord::archive_code, 0, movement, std::vector<DBRMRow>{});
    // Without the option the lots stay out, and as the movement has no rows only its head is
    // written.
    EXPECT_THAT(lines_of(archive, {}), ElementsAre(StartsWith("1\t")));
    const std::vector<std::string> lines = lines_of(archive, {.lots = true});
    ASSERT_EQ(lines.size(), 3u);
    const std::string art1 = "ART1" + std::string(12, ' ');
    const std::string l1 = "L1" + std::string(28, ' ');
    // Article and lot code keep their padding to 16 and 30 characters. The pattern 2,50* accepts
    // 2,5 with any number of zeros after it, so the test does not depend on how many decimals are
    // written.
    EXPECT_THAT(lines[1], testing::MatchesRegex("99\t" + art1 + "\t" + l1 + "\t2,50*\t3"));
    EXPECT_THAT(lines[2], StartsWith("99\tART2            \tL7 "));
}

} // namespace
