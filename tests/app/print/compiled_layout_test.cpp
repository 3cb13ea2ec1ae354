// Layouts written in the resource compiler's language and printed by the engine: a character grid shows what the
// source's lines say.
#include "app/print/output_drivers.h"
#include "app/print/print_job.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/resources/resource_file.h"
#include "tests/app/print/print_support.h"
#include "tools/recgen/declarations.h"
#include "tools/rescomp/compilation.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

/// Keeps the characters that the grid sends, without its styles and line feeds.
class CapturedGrid : public CharacterGrid {
public:
    // Holds '\n' where the print sent a carriage return, so std::getline can split it into printed
    // lines.
    std::string sent;

protected:
    // The line feed is dropped and the carriage return becomes the line end, so a CR LF pair
    // leaves one '\n' and not two.
    ErrorCode emit(PrintContext&, std::uint8_t character) override {
        if (character != '\n')
            sent.push_back(character == '\r' ? '\n' : static_cast<char>(character));
        return ok;
    }
    ErrorCode emit_style(PrintContext&, PrintStyle) override { return ok; }
};

/// The lines of a text without their blanks on the right, and without empty ones.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // For a line of blanks find_last_not_of gives npos, npos + 1 wraps to 0 and erase(0)
        // empties the line, which the next check then drops.
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// Takes a layout from source text to printed characters: load() compiles and opens it, start()
// opens a job on the grid, and the test fills records, prints bands and reads grid.sent.
class CompiledLayout : public PrintTest {
protected:
    // The layout came from file_, so it is let go before the file closes. is_open_ keeps a test
    // whose load stopped before the open from closing a file it does not have.
    void TearDown() override {
        layout.reset();
        if (is_open_) {
            EXPECT_OK(RFCloseFile(file_));
        }
    }

    /// Compiles the source and loads the layout of the code from the dictionary that it makes.
    void load(const std::string& text, FourCharCode code) {
        // These layouts refer to no outside records, so the compiler gets declarations read from
        // an empty text.
        recgen::Declarations records;
        records.read("a.rec", "");
        records.resolve();
        rescomp::Compilation compilation(records, "generated");
        compilation.read("a.res", text);
        const source::OutputFiles files = compilation.finish({"demo", "demo", "dictionary"});
        // The stream is a temporary, destroyed at the end of this statement: that flushes and
        // closes the file before RFOpenFile reads it.
        std::ofstream("compiled.tdic", std::ios::binary) << files.at("dictionary");
        ASSERT_OK(RFOpenFile(file_, spec_from_native_path("compiled.tdic"), ResOpen::Read));
        is_open_ = true;
        layout = PMLoadLayout(file_, code);
        ASSERT_TRUE(layout);
    }

    // Needs a layout from load(). Leaves the first page open, so the test itself must end the page
    // and then the job before it looks at the grid.
    void start() {
        PMInitJob(job);
        PMSetTextPageSize(job, 80, 0);
        PMSetPageRects(job, Rect{0, 0, 595, 840}, std::nullopt);
        ASSERT_OK(PMStartNewJob(job, grid));
        ASSERT_OK(PMAttachLayout(job, *layout));
        ASSERT_OK(PMNewPage(job));
    }

    LayoutHandle layout;
    PrintContext job;
    CapturedGrid grid;

private:
    ResFile file_;
    bool is_open_ = false;
};

TEST_F(CompiledLayout, ARunningTotalCountsTheLineThatPrintsItAndAConditionalOneTheLinesThatMeetIt) {
    // The condition belongs to G1 alone: G0 adds every row, G1 those whose hidden KIND is 1.
    load("layout LISA \"Saldi\" noheader\n"
         "band ROSA detail\n"
         "  KIND int 1 hidden\n"
         "  IMPO amount \"Importo\" sum G0 sum G1 if \"KIND == 1\" ; G0 \"Saldo\"\n"
         "band TOSA\n"
         "  \"Totale\" ; G0 under G0 ; G1\n",
         "LISA"_cc);
    start();
    for (const auto& [units, kind] : {std::pair{100, 1}, {250, 0}, {5, 1}}) {
        set_amount(job, "ROSA"_cc, "IMPO"_cc, units);
        BandReference row;
        ASSERT_OK(PMGetBandRecord(job, "ROSA"_cc, row));
        // KIND is the first field of the band, so its two bytes go to the start of the record.
        const Int16 stored = static_cast<std::int16_t>(kind);
        std::memcpy(row.record.record.data(), &stored, sizeof stored);
        ASSERT_OK(PMPrintBand(job, detail_band));
    }
    ASSERT_OK(PMPrintBand(job, "TOSA"_cc));
    ASSERT_OK(PMEndPage(job));
    ASSERT_OK(PMEndJob(job));
    const std::vector<std::string> lines = lines_of(grid.sent);
    ASSERT_EQ(lines.size(), 4u) << grid.sent;
    // Splits a line at its blanks, so the comparison does not depend on the column widths.
    const auto amounts = [](const std::string& line) {
        std::vector<std::string> words;
        std::istringstream stream(line);
        for (std::string word; stream >> word;)
            words.push_back(word);
        return words;
    };
    // The total already holds the row that shows it: 100, then 100 + 250 = 350, then 350 + 5 =
    // 355.
    EXPECT_EQ(amounts(lines[0]), (std::vector<std::string>{"100", "100"}));
    EXPECT_EQ(amounts(lines[1]), (std::vector<std::string>{"250", "350"}));
    EXPECT_EQ(amounts(lines[2]), (std::vector<std::string>{"5", "355"}));
    // G1 skips the 250 of the row whose KIND is 0: 100 + 5 = 105.
    EXPECT_EQ(amounts(lines[3]), (std::vector<std::string>{"Totale", "355", "105"}));
}

TEST_F(CompiledLayout, AFormPrintsItsBandsAtTheirLinesWithEachElementAndItsZeros) {
    load("layout FORM \"Modulo\" fixed lines=8\n"
         "band ROFM at=2\n"
         "  RATE count=3 int 4\n"
         "  line\n"
         "  NUMB int 4 zero ; NUMB at=20 ; HELD text 4 hidden\n"
         "footer FOFM\n"
         "  \"Fine\" ; page\n",
         "FORM"_cc);
    start();
    BandReference row;
    ASSERT_OK(PMGetBandRecord(job, "ROFM"_cc, row));
    // The three elements of RATE fill the first six bytes of the record. NUMB is left as it was
    // and prints as 0.
    const std::array<Int16, 3> rates = {7, 0, 12};
    std::memcpy(row.record.record.data(), rates.data(), sizeof rates);
    ASSERT_OK(PMPrintBand(job, "ROFM"_cc));
    ASSERT_OK(PMPrintPageFooter(job, FooterFlag::None));
    ASSERT_OK(PMEndPage(job));
    ASSERT_OK(PMEndJob(job));
    // At line 3, two lines below the top as on the page; a zero element is blank, the field that says `zero` is not.
    std::vector<std::string> lines;
    // Split here and not with lines_of, because the empty lines show where each band stands on the
    // form.
    std::istringstream stream(grid.sent);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line.erase(line.find_last_not_of(' ') + 1));
    // Brings the list to exactly seven lines, so what follows the footer is not compared.
    lines.resize(7);
    // Each element takes 4 columns with a blank between: "   7", four blanks for the 0, "  12", 14
    // characters in all. The second NUMB lacks `zero`, so its 0 leaves only blanks, cut above.
    EXPECT_EQ(lines, (std::vector<std::string>{"", "", "   7        12", "   0", "", "", "Fine     1"})) << grid.sent;
}

TEST_F(CompiledLayout, OnAGridAChoiceShowsItsEntryAndAPairTheHalfOfThePrintsCurrencyAtItsDecimals) {
    PMSetItemTextServices({.amount_decimals = [](int currency) { return currency == 2 ? 2 : 0; },
                           .list_entry =
                               [](FourCharCode list, std::int32_t entry) {
                                   return list == "lpag"_cc && entry == 2 ? std::string("Bonifico") : std::string();
                               }});
    load("layout LIPG \"Pagamenti\" noheader\nband ROPG\n  TIPO choice lpag ; IMPO pair\n", "LIPG"_cc);
    start();
    BandReference row;
    ASSERT_OK(PMGetBandRecord(job, "ROPG"_cc, row));
    const Int16 kind = 2;
    AmountPair pair{};
    ASSERT_OK(DNFromLong(2, 1500, DecimalRef(writable_bytes_of(pair.first))));
    ASSERT_OK(DNFromLong(2, 774, DecimalRef(writable_bytes_of(pair.second))));
    // The record is packed: the choice takes the first two bytes and the pair follows at once.
    std::memcpy(row.record.record.data(), &kind, sizeof kind);
    std::memcpy(row.record.record.data() + sizeof kind, &pair, sizeof pair);
    const std::int32_t previous = FVGetIndexVariable(IndexVariable::E);
    // The record stays the same for both lines; only index variable E changes, and with it the
    // half shown and its decimals.
    for (const int currency : {1, 2}) {
        FVSetIndexVariable(IndexVariable::E, currency);
        ASSERT_OK(PMPrintBand(job, "ROPG"_cc));
    }
    // The variable and the text services are global, so they are put back for the tests that
    // follow.
    FVSetIndexVariable(IndexVariable::E, previous);
    PMSetItemTextServices({});
    ASSERT_OK(PMEndPage(job));
    ASSERT_OK(PMEndJob(job));
    // The choice in its 20 columns, the pair in its 17 after a blank.
    EXPECT_EQ(lines_of(grid.sent), (std::vector<std::string>{"Bonifico" + std::string(25, ' ') + "1.500",
                                                             "Bonifico" + std::string(24, ' ') + "774,00"}))
        << grid.sent;
}

} // namespace
