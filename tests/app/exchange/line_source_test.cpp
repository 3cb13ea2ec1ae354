/*
 * Reads text files line by line and splits lines into fields at tabs, checked on small files
 * written to the sandbox. open settles the encoding and the line end from the whole content; next
 * then hands out one line at a time, with its number and byte offset, until it reports the end of
 * the file. read_tab_field works on plain memory instead, moving a cursor through a line up to a
 * given end.
 */
#include "app/exchange/line_source.h"
#include "app/exchange/tab_fields.h"
#include "framework/runtime/system_error.h"
#include "tests/support/testing.h"

#include <array>

namespace {

using Encoding = LineSource::Encoding;

FileSpec file_holding(std::string_view content) {
    write_file(sandbox_path("in.txt"), content);
    return spec_from_native_path(sandbox_path("in.txt").native());
}

/// Each line as "number@offset:text", the text in UTF-8, with "!place" after a line that has a bad character.
std::string lines_of(LineSource& source) {
    std::string lines;
    SourceLine line;
    ErrorCode read;
    while ((read = source.next(line)) == ok) {
        lines += (lines.empty() ? "" : "|") + std::to_string(line.number) + '@' + std::to_string(line.offset) + ':' +
                 to_utf8(line.text);
        // The place counts characters of the converted text from 0 and is that of the first bad
        // one: "a?b?" gives 1, and "è?" gives 1 although è took two bytes in the file.
        if (line.bad_character)
            lines += '!' + std::to_string(*line.bad_character);
    }
    EXPECT_EQ(read, ER_END_OF_FILE);
    EXPECT_EQ(source.next(line), ER_END_OF_FILE) << "and stays at the end";
    return lines;
}

TEST(LineSource, DecidesTheLineEndAndTheEncodingFromTheWholeFile) {
    struct Case {
        const char* name;
        std::string content;
        const char* lines;
        Encoding encoding;
        bool lf_ends;
    };
    // Offsets count bytes of the file, a mark included: after the 3-byte mark, "uno" and CR LF the
    // second line is at 8. One CR anywhere makes CR the line end, and an LF is then dropped from
    // the text, so "a\nb\r\n" reads as "ab". Plain ASCII counts as Windows-1252. Some literals are
    // split because a hex escape would swallow a following letter such as c, and those with a NUL
    // pass their length because the constructor would stop at it.
    const Case cases[] = {
        {"CR LF", "uno\r\ndue\r\n", "1@0:uno|2@5:due", Encoding::Windows1252, false},
        {"CR alone", "uno\rdue\r", "1@0:uno|2@4:due", Encoding::Windows1252, false},
        {"LF alone", "uno\n\ndue\n", "1@0:uno|2@4:|3@5:due", Encoding::Windows1252, true},
        {"no end after the last line", "uno\r\n\r\ndue", "1@0:uno|2@5:|3@7:due", Encoding::Windows1252, false},
        {"LF inside a line of a file with CR", "a\nb\r\nc\n", "1@0:ab|2@5:c", Encoding::Windows1252, false},
        {"byte-order mark", "\xEF\xBB\xBFuno\r\ndue", "1@3:uno|2@8:due", Encoding::Utf8, false},
        {"valid UTF-8", "Caff\xC3\xA8 Citt\xC3\xA0\n\xE2\x82\xAC 5\n", "1@0:Caffè Città|2@14:€ 5", Encoding::Utf8,
         true},
        {"invalid UTF-8 is Windows-1252", "Caff\xE8 Citt\xE0\r\n\xC3\xA8", "1@0:Caffè Città|2@13:Ã¨",
         Encoding::Windows1252, false},
        {"a character Windows-1252 lacks",
         "ab\xE4\xB8\x80"
         "c\xE2\x82\xAC\n",
         "1@0:ab?c€!2", Encoding::Utf8, true},
        {"NUL in Windows-1252", std::string("a\0b\r\n", 5), "1@0:a?b!1", Encoding::Windows1252, false},
        {"NUL in UTF-8", std::string("\xC3\xA8\0\n", 4), "1@0:è?!1", Encoding::Utf8, true},
        {"malformed UTF-8 after a mark",
         "\xEF\xBB\xBF"
         "a\xFF"
         "b\xC3\r\xC3",
         "1@3:a?b?!1|2@8:?!0", Encoding::Utf8, false},
        {"empty file", "", "", Encoding::Windows1252, true},
        {"only line ends", "\r\n\r\n", "1@0:|2@2:", Encoding::Windows1252, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LineSource source;
        ASSERT_OK(source.open(file_holding(test.content)));
        EXPECT_EQ(source.encoding(), test.encoding);
        EXPECT_EQ(source.ends_lines_at_lf(), test.lf_ends);
        EXPECT_EQ(source.size(), static_cast<int>(test.content.size()));
        EXPECT_EQ(lines_of(source), test.lines);
        EXPECT_EQ(source.position(), source.size());
    }
}

TEST(LineSource, CutsAHugeLineAndReadsTheNextOneRight) {
    const std::string huge(10 * 1024 * 1024, 'x');
    LineSource source;
    ASSERT_OK(source.open(file_holding("a\r\n" + huge + "\r\nlast")));
    SourceLine line;
    ASSERT_EQ(source.next(line), ok);
    EXPECT_FALSE(line.too_long);
    ASSERT_EQ(source.next(line), ok);
    EXPECT_TRUE(line.too_long);
    // Only the first longest_line characters are kept; the rest is skipped up to the line end, so
    // the next call starts at "last" and the cut line still counts as one.
    EXPECT_EQ(line.text, huge.substr(0, LineSource::longest_line));
    ASSERT_EQ(source.next(line), ok);
    EXPECT_EQ(line.text, "last");
    EXPECT_FALSE(line.too_long);
    EXPECT_EQ(line.number, 3);
    // The 5 is "a" with its CR LF, 3 bytes, plus the CR LF after the huge line.
    EXPECT_EQ(line.offset, static_cast<int>(huge.size()) + 5);
    EXPECT_EQ(source.next(line), ER_END_OF_FILE);
}

TEST(LineSource, AMissingFileIsTheFilesOwnError) {
    LineSource source;
    EXPECT_TRUE(source.open(spec_from_native_path(sandbox_path("missing.txt").native())).failed());
    SourceLine line;
    // A source that was not opened answers with ER_PARAM, so a caller can tell it from an empty
    // file, which gives ER_END_OF_FILE.
    EXPECT_EQ(source.next(line), ER_PARAM);
}

TEST(TabFields, ReadUpToTheDelimiterAndNeverPastTheEnd) {
    const std::string line = "ab\tcdefg\r\nrest\tX";
    const char* cursor = line.data();
    const char* const end = line.data() + line.size() - 2; // "X" and its TAB are beyond the line
    std::array<char, 4> field;
    const auto read = [&](std::size_t width) {
        // The dots show which bytes read_tab_field wrote; it adds neither padding nor a
        // terminating zero.
        field.fill('.');
        const char delimiter = read_tab_field(cursor, end, std::span(field).first(width));
        return std::string(1, delimiter == 0      ? '0'
                              : delimiter == '\t' ? 'T'
                              : delimiter == '\r' ? 'R'
                                                  : 'N') +
               ' ' + std::string(field.begin(), field.end());
    };
    EXPECT_EQ(read(4), "T ab..") << "the rest of the field is left as it was";
    EXPECT_EQ(read(3), "R cde.") << "further characters are passed over";
    // CR and LF each end a field, so the pair leaves an empty field between them.
    EXPECT_EQ(read(4), "N ....");
    EXPECT_EQ(read(4), "0 rest") << "the end of the line ends the field";
    EXPECT_EQ(cursor, end);
    // The delimiter 0 comes back both for the last field and for a field that is not there; only
    // the untouched bytes tell them apart.
    EXPECT_EQ(read(4), "0 ....") << "a line whose fields ran out leaves the field untouched";
    EXPECT_EQ(cursor, end);
}

} // namespace
