/*
 * Checks two helpers of the window prints by calling them directly, without a program or a dialog:
 * the cutting of a note's text into lines, and the choice of the bands for a table's list. Both
 * run through tables of cases whose name or code is shown on failure, and a longer mixed text
 * checks that cutting loses nothing but blanks.
 */
#include "app/print/window_prints.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

std::string repeated(char character, std::size_t count) { return std::string(count, character); }

TEST(NoteLines, FollowTheRulesOfTheText) {
    const std::string full = repeated('a', 76) + " bcd"; // 80 characters, ending in a word
    const std::string word79 = repeated('w', 79);
    // In the case of the partial word, the 80th character is the d of "bcdefg", so the cut goes
    // back to the blank after the 76 letters. The text with the zero byte needs its length of 10
    // spelled out, or the string would already end at "fine".
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", "", {}},
        {"a partial last line prints", "Consegna al mattino", {"Consegna al mattino"}},
        {"a carriage return ends a line, empty ones included", "uno\r\rdue\r", {"uno", "", "due"}},
        {"a line feed after a carriage return is the same end", "uno\r\ndue\ntre", {"uno", "due", "tre"}},
        {"the blank after a full line is dropped", full + " seguito", {full, "seguito"}},
        {"only that one blank", full + "  due", {full, " due"}},
        {"a partial word moves on", full + "efg hi", {repeated('a', 76), "bcdefg hi"}},
        {"a word longer than a line is cut", repeated('x', 85), {repeated('x', 80), repeated('x', 5)}},
        {"a word of 79 after a blank moves whole", "a " + word79, {"a", word79}},
        {"the text ends at its zero byte", std::string("fine\0resto", 10), {"fine"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cut_note_lines(c.text), c.lines) << c.what;
}

TEST(NoteLines, NoLineIsWiderThanTheBand) {
    std::string text;
    // Long words come at each seventh place and double blanks at each third, so the line ends fall
    // at varying points of words and gaps.
    for (int i = 0; i < 200; ++i)
        text += (i % 7 == 0 ? "parolalunghissima" : "iva") + std::string(i % 3 == 0 ? "  " : " ");
    std::string joined;
    for (const std::string& line : cut_note_lines(text)) {
        EXPECT_LE(line.size(), note_line_width);
        joined += line;
    }
    // Only blanks are lost: every other character prints once, in order.
    std::string letters;
    for (const char character : text)
        if (character != ' ')
            letters += character;
    // Blanks inside the lines remain while those at the cuts are gone, so both sides are compared
    // without them.
    std::erase(joined, ' ');
    EXPECT_EQ(joined, letters);
}

// By default the last two letters of the table's code follow HD, RO and FO: TBZO gives HDZO, ROZO
// and FOZO. TBCR and TBTC depart from this, and TBTC has no extra band.
TEST(TableListBands, FollowTheTableCodeUnlessTheTableHasItsOwn) {
    const struct {
        FourCharCode table;
        TableListBands bands;
    } cases[] = {
        {"TBAI"_cc, {"TBAI"_cc, "HDAI"_cc, "ROAI"_cc, "FOAI"_cc}},
        {"TBZO"_cc, {"TBZO"_cc, "HDZO"_cc, "ROZO"_cc, "FOZO"_cc}},
        {"TBCR"_cc, {"TBCR"_cc, "HDC3"_cc, "ROC3"_cc, "TBFO"_cc}},
        {"TBTC"_cc, {"TBTC"_cc, "HDT1"_cc, "ROTC"_cc, FourCharCode::None}},
    };
    for (const auto& c : cases) {
        const TableListBands bands = table_list_bands(c.table);
        EXPECT_EQ(bands.layout, c.bands.layout) << code_to_text(c.table);
        EXPECT_EQ(bands.header, c.bands.header) << code_to_text(c.table);
        EXPECT_EQ(bands.row, c.bands.row) << code_to_text(c.table);
        EXPECT_EQ(bands.extra, c.bands.extra) << code_to_text(c.table);
    }
}

} // namespace
