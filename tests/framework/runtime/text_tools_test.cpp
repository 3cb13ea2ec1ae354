/*
 * Checks the text helpers, the file extension functions and the record sort and search. Some tests
 * run a table of rows through one function and compare both the result and what was written or
 * consumed. A few calls read and write the same buffer.
 */
#include "framework/runtime/file_extension.h"
#include "framework/runtime/record_sort.h"
#include "framework/runtime/text_tools.h"
#include "tests/support/testing.h"

namespace {

using namespace std::string_view_literals;

TEST(TextTools, CaseAndClassTablesKeepTheirGaps) {
    EXPECT_EQ(TXToUpper("città è â"_w), "CITTÀ È â"_w);
    EXPECT_EQ(TXToLower("ÈÖÊ"_w), "èöÊ"_w);
    EXPECT_EQ(TXToLower(-1), -1);
    EXPECT_TRUE(TXIsLower("È"_w[0]));
    EXPECT_FALSE(TXIsPrintable("§"_w[0]));
    EXPECT_TRUE(TXIsSpace(' ') && TXIsSpace('\t') && TXIsPunct("°"_w[0]));
}

TEST(TextTools, ParsesIntegers) {
    using enum IntegerSyntax;
    // In " - 5" SkipLeadingBlanks takes the blank and the sign, then stops at the second blank:
    // value 0 with 2 used.
    const struct {
        const char* text;
        IntegerSyntax syntax;
        int value, used;
    } cases[] = {{"12a4", Decimal, 12, 2},
                 {"12a4", SkipOtherCharacters, 124, 4},
                 {"fF", Hexadecimal, 255, 2},
                 {"102", Binary, 2, 2},
                 {" 1", Decimal, 0, 0},
                 {" - 5", SkipLeadingBlanks, 0, 2},
                 {"\t- 5", SkipBlanksAroundSign, -5, 4}};
    for (const auto& row : cases) {
        int used = -1;
        EXPECT_EQ(TXParseInteger(row.text, &used, row.syntax), row.value) << row.text;
        EXPECT_EQ(used, row.used) << row.text;
    }
    // The A adds 1, equal to the low four bits of 0x41: 1 * 10 + 1.
    EXPECT_EQ(TXDigitsToLong("  1A"), 11);
}

TEST(TextTools, WritesNumbersInAnyBase) {
    EXPECT_EQ(TXNumberToBase(255, 16, NumberWidth::Four), "00ff");
    // A negative base asks for a sign, which takes one of the four places; a positive base shows
    // the 32-bit pattern.
    EXPECT_EQ(TXNumberToBase(-5, -10, NumberWidth::Four), "-005");
    EXPECT_EQ(TXNumberToBase(-1, 16), "ffffffff");
    EXPECT_EQ(TXNumberToBase(0, 2), "0");
}

TEST(TextTools, FitsTextsIntoBuffers) {
    // A cut text returns the buffer size 6, a text that fits its length without the terminator.
    const struct {
        const char* text;
        Fit fit;
        std::string_view buffer;
        int result;
    } cases[] = {{"abcdefghij", Fit::PointAtEnd, "abcd.\0"sv, 6},
                 {"abcdefghij", Fit::PointInMiddle, "ab.cd\0"sv, 6},
                 {"abcdefghij", Fit::Upper, "ABCDE\0"sv, 6},
                 {"aB", Fit::Capitalised, "Ab\0###"sv, 2},
                 {"aB", Fit::SwapCase | Fit::FillWithBlanks, "Ab    ", 6}};
    for (const auto& row : cases) {
        std::string buffer(6, '#');
        EXPECT_EQ(TXCopyFitted(buffer, row.text, row.fit), row.result);
        EXPECT_EQ(buffer, row.buffer);
    }

    std::string field = "abc##";
    // The source is the start of the destination, so the letters have to move before the blanks go
    // in.
    TXPadCopy(std::string_view(field).substr(0, 3), field, true);
    EXPECT_EQ(field, "  abc");
}

TEST(TextTools, LengthPrefixedStringsStayInsideTheirBuffers) {
    ByteVector string(300, 'x');
    TXCToPascal(string);
    EXPECT_EQ(TXPascalToC(string), std::string(255, 'x'));
    ByteVector small(3);
    // Three bytes hold the length and two characters, so the length becomes 2.
    TXCopyPascal(small, string);
    EXPECT_EQ(text_of(small), "\2xx");
    small[0] = 200;
    TXPascalToCInPlace(small);
    EXPECT_EQ(text_of(small), "xx\0"sv);
}

TEST(TextTools, ConvertsLineEndsAndTheOlderCharacterSet) {
    using enum LineEndStyle;
    // Only a full CR LF pair is a line end here; the lone CR and the lone LF are dropped.
    EXPECT_EQ(TXConvertLineEnds("a\r\nb\rc\n", {CrLf, Lf}), "a\nbc");
    EXPECT_EQ(TXConvertLineEnds("a\r\nb\n", {Lf, CrLf}), "a\r\nb\r\n");
    EXPECT_EQ(TXConvertLineEnds("à€\r\n"_w, {CrLf, Cr}), "\x88\xDB\r");
    EXPECT_EQ(TXConvertLineEnds("\x88\xDB\r", {Cr, CrLf}), "à€\r\n"_w);
    EXPECT_EQ(TXConvertLineEnds("\x88\r", {Cr, CrLf, true}), "\x88\r\n");
}

TEST(FileExtension, IsReadAndReplaced) {
    using enum ExtensionFlags;
    EXPECT_EQ(FAExtensionCode("REPORT.TXT"), "TXT\0"_cc);
    EXPECT_EQ(FAExtensionCode("REPORT.TXT", PadWithBlanks), "TXT "_cc);
    for (const char* name : {"C:\\DIR.X\\FILE", "dir.x/a", "a.", "a.longer", ""})
        EXPECT_EQ(FAExtensionCode(name), FourCharCode::None) << name;

    std::string name = "a.txt";
    const ExtensionName table[] = {{"TEXT"_cc, "text"}};
    FAExtensionCode(name, Remove | Append, "TEXT"_cc, name, table);
    EXPECT_EQ(name, "a.text");
    // The extension does not match the code, so it stays, and without a table only tpr of tprf is
    // appended.
    FAExtensionCode(name, RemoveIfEqual | Append, "tprf"_cc, name);
    EXPECT_EQ(name, "a.text.tpr");
}

TEST(RecordSort, LeavesEqualKeysInShellOrder) {
    std::string rows = "2a2b1c3d";
    TXSortRecords(ByteSpan(reinterpret_cast<std::uint8_t*>(rows.data()), rows.size()), 2, 1);
    // With a gap of 2, 2a and 1c change places, which puts 2a behind 2b; the pass with gap 1
    // leaves equal keys alone.
    EXPECT_EQ(rows, "1c2b2a3d");
}

TEST(RecordSort, SearchesForAnyFirstOrLast) {
    const ByteVector records{1, 3, 3, 5};
    const struct {
        std::uint8_t key;
        int any, first, last;
    } cases[] = {{0, 0, 1, 0}, {3, 2, 2, 3}, {4, 0, 4, 3}, {6, 0, 5, 4}};
    // Positions count from 1. For key 4 First gives 4, where it would go, and Last 3, so Last -
    // First + 1 is the number of equal records, here 0.
    for (const auto& row : cases) {
        EXPECT_EQ(TXBinarySearch(records, bytes_of(row.key), 1, SearchMode::Any), row.any);
        EXPECT_EQ(TXBinarySearch(records, bytes_of(row.key), 1, SearchMode::First), row.first);
        EXPECT_EQ(TXBinarySearch(records, row.key, SearchMode::Last, std::compare_three_way()), row.last);
    }
}

} // namespace
