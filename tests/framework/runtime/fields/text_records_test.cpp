/*
 * Checks that records written as tab-separated text lines come back unchanged, both from a file
 * and from a line in memory. Row supplies the fields and item_set decides which of them become
 * columns; written_by and file_with carry the text through fixed file names in the sandbox, so
 * each call replaces the content left by the one before. Several reading tests start from a filled
 * Row, which shows that a field the line doesn't reach keeps its old value. The last test sends a
 * set through a resource file and then parses damaged copies of its block.
 */
#include "framework/runtime/dates.h"
#include "framework/runtime/fields/text_records.h"
#include "framework/runtime/system_error.h"
#include "tests/support/testing.h"

#include <cstring>
#include <random>

namespace {

struct Row {
    Text<6> code;
    std::array<Int16, 2> counts;
    DayNumber date;
    Amount amount;

    // The offsets follow the struct by themselves, but the sizes and the repeat count of CONT are
    // written by hand and must change together with the members.
    static RecordLayout layout() {
        static constexpr FormField fields[] = {{"CODE"_cc, FieldType::Text, 6, offsetof(Row, code)},
                                               {"CONT"_cc, FieldType::Integer, 2, offsetof(Row, counts), 2},
                                               {"DATA"_cc, FieldType::Date, 2, offsetof(Row, date)},
                                               {"IMPO"_cc, FieldType::Decimal, 8, offsetof(Row, amount)}};
        return {fields, sizeof(Row)};
    }

    bool operator==(const Row&) const = default;
};

// NONE matches no field of Row, so its column is written empty and whatever stands there is
// dropped on reading. Indexes count from 1: CONT 2 is counts[1]. Type 0 has no columns, and type 1
// has CODE and counts[0].
const ItemSet item_set = {
    .default_columns = {{"CODE"_cc}, {"NONE"_cc}, {"CONT"_cc, 2}, {"DATA"_cc}, {"IMPO"_cc}},
    .record_types = {{}, {{"CODE"_cc}, {"CONT"_cc, 1}}},
};

FileSpec spec_of(std::string_view name) { return spec_from_native_path(sandbox_path(name).native()); }

FileHandle file_with(std::string_view content) {
    write_file(sandbox_path("in.txt"), content);
    return FAOpenFile(spec_of("in.txt"), FileMode::Read);
}

// DeleteFirst makes every call start from an empty file. The close comes before the reading
// because text still in the buffer wouldn't be on disk yet.
std::string written_by(const std::function<void(FileHandle&)>& write) {
    FileHandle file = FACreateAndOpen(spec_of("out.txt"), FileMode::Open | FileMode::DeleteFirst);
    write(file);
    EXPECT_OK(FACloseFile(file));
    return read_file(sandbox_path("out.txt"));
}

TEST(TextRecords, ComeBackEqualWithOrWithoutTheLastLineEnd) {
    // The extremes overflow their columns: numbers are padded to 5 characters and amounts to 15,
    // yet "-32768" and the long amount are written whole. Day 42675 is 1 January 2017, written
    // 010117.
    const Row rows[] = {{Text<6>("Città"_w), {0, -32768}, DayNumber(42'675), -12345678901234.56_dec},
                        {"", {0, 0}, DayNumber(), 0_dec},
                        {"/A", {0, 7}, DayNumber(42'676), 1.50_dec}};
    const std::string text = written_by([&](FileHandle& file) {
        for (const Row& row : rows)
            EXPECT_OK(FMWriteTextRecord(item_set, file, row));
    });
    EXPECT_EQ(to_utf8(text), "Città \t\t-32768\t010117\t-12345678901234,56\r\n"
                             "      \t\t0    \t      \t0              \r\n"
                             "/A    \t\t7    \t020117\t1,50           \r\n");

    // The second content lacks the final CR LF, so the last record ends with the file and must
    // still count as a record.
    for (const std::string& content : {text, text.substr(0, text.size() - 2)}) {
        FileHandle file = file_with(content);
        Row read;
        for (const Row& row : rows) {
            // counts[0] has no default column, so it would keep whatever was there before;
            // clearing makes it 0, as it is in every row.
            FVClearRecord(read);
            EXPECT_EQ(FMReadTextRecord(item_set, file, read), ok);
            EXPECT_EQ(read, row);
        }
        EXPECT_EQ(FMReadTextRecord(item_set, file, read), ER_END_OF_FILE);
    }
}

TEST(TextRecords, TypedLinesAndTitles) {
    // A tab or line end inside a text would break the column structure, so each becomes a blank:
    // the five characters turn into "A B" with two blanks, and padding adds the sixth.
    const Row row{"A\tB\r\n", {5, 6}};
    const std::string text = written_by([&](FileHandle& file) {
        const auto title = [](const FieldPath& path, std::string_view) {
            // A path with an index has more than one element and gets no title here, which is why
            // CONT[1] stands alone in the title line while CODE is followed by its title.
            return path.size() == 1 ? std::optional<std::string>("Codice") : std::nullopt;
        };
        EXPECT_OK(FMWriteTitleLineOfType(item_set, file, 1, TextLineEnd::Close, title));
        EXPECT_OK(FMWriteTextRecordEx(item_set, file, row, 1, TextLineEnd::LeaveOpen, TextLineMarker::Marked));
        // item_set has only types 0 and 1. The refused call must add nothing to the file, as the
        // expected text shows.
        EXPECT_EQ(FMWriteTextRecordEx(item_set, file, row, 2), ER_PARAM);
    });
    // LeaveOpen ends the record with a tab instead of CR LF, so that further columns can follow.
    // The marker X stands between the type and the first column.
    EXPECT_EQ(text, "TYPE\tCODE \\ Codice\tCONT[1]\r\n1\tX\tA B   \t5    \t");
}

TEST(TextRecords, TheReaderSkipsCommentsAndSurplusAndTellsItsProcedure) {
    FileHandle file = file_with("1\t" + std::string(600, 'A') + "\t8\tsurplus\r\n\r\n// note\r\nB\r\n// end");
    std::string told;
    const auto procedure = [&](const TextRecordEvent& event) {
        told += ' ' + std::to_string(event.position);
        if (event.field)
            told += ':' + std::to_string(event.field->text.size());
        // Returning true keeps the column out of the record: position 2 holds the 8, yet counts[0]
        // is still 3 afterwards.
        return event.position == 2;
    };
    Row row{"", {3, 4}};
    // This takes the type column off the line, and the next call goes on from the column behind
    // it. The order of the two calls therefore matters.
    EXPECT_EQ(FMReadRecordType(item_set, file), 1);
    EXPECT_EQ(FMReadTextRecordOfType(item_set, file, row, procedure, 1), ok);
    // The procedure hears -1 before the columns and 0 after them, both without a field. The 600
    // letters reach it cut to 512, and the record then takes the first 6. The surplus column isn't
    // announced.
    EXPECT_EQ(told, " -1 1:512 2:1 0");
    EXPECT_EQ(row, (Row{"AAAAAA", {3, 4}}));
    // The blank line and the note are passed over to reach B, and the missing columns leave the
    // counts alone. The closing note has no line end and still counts as the end of the file.
    EXPECT_EQ(FMReadTextRecord(item_set, file, row), ok);
    EXPECT_EQ(row, (Row{"B", {3, 4}}));
    EXPECT_EQ(FMReadTextRecord(item_set, file, row), ER_END_OF_FILE);
    EXPECT_EQ(FMReadRecordType(item_set, file), ER_END_OF_FILE);
}

TEST(TextRecords, ADateOutsideTheYearWindowIsWrittenWithItsFullYear) {
    const ItemSet dates = {.default_columns = {{"DATA"_cc}}};
    // Two digits are enough from 1932 to 2031: 32 is read as 1932 and 31 as 2031. The pairs on
    // each side of both borders would show a shift of one year, since the wrong century would come
    // back.
    const std::pair<CalendarDate, const char*> cases[] = {
        {{1931, 12, 31}, "31121931\r\n"}, {{1932, 1, 1}, "010132\r\n"},    {{2031, 12, 31}, "311231\r\n"},
        {{2032, 1, 1}, "01012032\r\n"},   {{2040, 3, 15}, "15032040\r\n"}, {{1901, 5, 20}, "20051901\r\n"},
    };
    for (const auto& [date, text] : cases) {
        SCOPED_TRACE(text);
        const Row row{.date = day_from_calendar(date).value()};
        EXPECT_EQ(written_by([&](FileHandle& file) { EXPECT_OK(FMWriteTextRecord(dates, file, row)); }), text);
        Row read;
        FileHandle file = file_with(text);
        EXPECT_EQ(FMReadTextRecord(dates, file, read), ok);
        EXPECT_EQ(read.date, row.date);
        // A line in memory is given without its line end, so the last two characters are cut off.
        EXPECT_EQ(FMReadTextLine(dates, std::string_view(text).substr(0, std::strlen(text) - 2), read), ok);
        EXPECT_EQ(read.date, row.date);
    }
}

TEST(TextRecords, APairOfAmountsIsWrittenAsItsSecondCurrencyHalf) {
    struct Totals {
        AmountPair total;
        static RecordLayout layout() {
            static constexpr FormField fields[] = {{"TOTA"_cc, FieldType::CodedNumber, 16, offsetof(Totals, total)}};
            return {fields, sizeof(Totals)};
        }
    };
    const ItemSet totals = {.default_columns = {{"TOTA"_cc}}};
    // Only the second half decides the text: 2362727,94 doesn't appear anywhere, and a pair with a
    // zero first half still writes -0,50.
    for (const auto& [pair, text] : {std::pair{AmountPair{2362727.94_dec, 1220.00_dec}, "1220,00        \r\n"},
                                     std::pair{AmountPair{0_dec, -0.50_dec}, "-0,50          \r\n"},
                                     std::pair{AmountPair{}, "0              \r\n"}}) {
        const Totals row{.total = pair};
        EXPECT_EQ(written_by([&](FileHandle& file) { EXPECT_OK(FMWriteTextRecord(totals, file, row)); }), text);
    }
}

TEST(TextRecords, ALineInMemoryIsReadAsAFileRecordIs) {
    struct Case {
        std::string_view line;
        std::optional<int> record_type;
        ErrorCode result;
        Row expected;
    };
    const Row before{"old", {3, 4}, DayNumber(42'675), 2.00_dec};
    // In the third case a lone CR ends the line, so the 5 is never reached. In the sixth the line
    // end behind the type is passed over, and "//" there is text instead of a note. The last case
    // gives its length because the line holds a zero character; its refusal leaves the row
    // untouched, although good columns come first.
    const Case cases[] = {
        {"AB\tnone\t7\t020117\t1,50\tsurplus", std::nullopt, ok, {"AB", {3, 7}, DayNumber(42'676), 1.50_dec}},
        {"CD\t\t9", std::nullopt, ok, {"CD", {3, 9}, DayNumber(42'675), 2.00_dec}},
        {"EF\r\t\t5", std::nullopt, ok, {"EF", {3, 4}, DayNumber(42'675), 2.00_dec}},
        {"1\tXY\t5\t6", 1, ok, {"XY", {5, 4}, DayNumber(42'675), 2.00_dec}},
        {"1", 1, ok, before},
        {"1\t\n//GH", 1, ok, {"//GH", {3, 4}, DayNumber(42'675), 2.00_dec}},
        {"1\tXY", 2, ER_PARAM, before},
        {"", std::nullopt, ER_END_OF_FILE, before},
        {"// AB\t1", std::nullopt, ER_END_OF_FILE, before},
        {std::string_view("AB\t\t7\tC\0D", 9), std::nullopt, ER_BAD_OBJECT, before},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        Row row = before;
        std::string told;
        const auto procedure = [&](const TextRecordEvent& event) {
            // A line in memory has no file, so a procedure shared with file reading must expect
            // null here.
            EXPECT_EQ(event.file, nullptr);
            told += std::to_string(event.position) + ' ';
            return false;
        };
        EXPECT_EQ(FMReadTextLine(item_set, test.line, row, procedure, test.record_type), test.result);
        EXPECT_EQ(row, test.expected);
        if (test.result == ok) {
            EXPECT_EQ(told.substr(0, 3), "-1 ") << told;
        }
    }
}

TEST(TextRecords, TheTypeOfALineInMemory) {
    // The answer carries either the type or a negative error. Blanks around the number are
    // ignored, an empty column means type 0, and type 2 is returned although item_set has no such
    // type: the columns aren't consulted.
    const std::pair<const char*, ErrorCode> cases[] = {
        {"2\tX", 2},         {" 12 \tX", 12},          {"\tX", 0},
        {"x1\tX", ER_PARAM}, {"-1", ER_PARAM},         {"99999", ER_PARAM},
        {"\r\n3", 3},        {"// 4", ER_END_OF_FILE}, {"", ER_END_OF_FILE},
    };
    for (const auto& [line, type] : cases)
        EXPECT_EQ(FMReadLineRecordType(item_set, line), type) << line;
}

TEST(TextRecords, AColumnIgnoredOnImportIsHeardButNeverStored) {
    ItemSet set = item_set;
    set.import_ignored = {{"CONT"_cc, 2}, {"IMPO"_cc}};
    const std::string line = "AB\t\t7\t020117\t1,50";
    for (const bool from_file : {true, false}) {
        SCOPED_TRACE(from_file ? "file" : "line");
        Row row{"", {3, 4}, DayNumber(), 2.00_dec};
        std::string heard;
        const auto procedure = [&](const TextRecordEvent& event) {
            if (event.field)
                heard += event.field->text + ';';
            return false;
        };
        if (from_file) {
            FileHandle file = file_with(line + "\r\n");
            EXPECT_EQ(FMReadTextRecord(set, file, row, procedure), ok);
        } else {
            EXPECT_EQ(FMReadTextLine(set, line, row, procedure), ok);
        }
        // The ignored columns are announced like the others, and so is the unknown one, with empty
        // text. Only the storing is left out, so counts[1] stays 4 and the amount 2.00.
        EXPECT_EQ(heard, "AB;;7;020117;1,50;");
        EXPECT_EQ(row, (Row{"AB", {3, 4}, DayNumber(42'676), 2.00_dec}));
    }
}

TEST(ItemSet, IsLoadedFromItsResourceAndADamagedOneIsRefused) {
    ItemSet flagged = item_set;
    // CONT 1 is a column of type 1 only, which is enough for it to be kept; NOWH is a column
    // nowhere and disappears on loading.
    flagged.import_ignored = {{"IMPO"_cc}, {"CONT"_cc, 1}, {"NOWH"_cc}};
    const ByteVector block = build_item_set_block(flagged);
    ResFile file;
    ASSERT_OK(RFCreate(spec_of("sets.tdic")));
    ASSERT_OK(RFOpenFile(file, spec_of("sets.tdic"), ResOpen::ReadWrite));
    ASSERT_OK(RFAddResource(file, item_set_resource, "IMCF"_cc, block));
    ASSERT_OK(RFCloseFile(file));

    ItemSet loaded;
    ASSERT_OK(FMLoadItemSetFromFile(loaded, spec_of("sets.tdic"), "IMCF"_cc));
    // Both cut blocks are parsed into the set already loaded. The comparisons below then also
    // prove that a refused block changes nothing in it, so they must stay ahead of the random
    // rounds.
    EXPECT_EQ(parse_item_set_block(ByteView(block).first(287), loaded), ER_RANGE);
    EXPECT_EQ(parse_item_set_block(ByteView(block).first(288 + 42), loaded), ER_RANGE) << "a list without an end";
    EXPECT_EQ(loaded.classes, item_set.classes);
    EXPECT_EQ(loaded.default_columns, item_set.default_columns);
    EXPECT_EQ(loaded.record_types, item_set.record_types);
    EXPECT_EQ(loaded.import_ignored, (std::vector<FieldPath>{{"IMPO"_cc}, {"CONT"_cc, 1}})) << "only columns are kept";

    // The fixed seed makes a failing round repeatable. Each round changes one byte at offsets 20
    // to 31 and one anywhere. A damaged block may still parse, but a refusal must be one of the
    // two listed errors.
    std::mt19937 random(1);
    for (int round = 0; round < 5000; ++round) {
        ByteVector damaged = block;
        damaged[20 + random() % 12] = static_cast<std::uint8_t>(random());
        damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        const ErrorCode answer = parse_item_set_block(damaged, loaded);
        ASSERT_TRUE(answer == ok || answer == ER_RANGE || answer == ER_PARAM);
    }
}

} // namespace
