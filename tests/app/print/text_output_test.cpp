// The character grid and the text drivers: lines, moves, styles and page ends of a character printer, the band's
// character image, the text file and the tab-separated file, and what a failed write leaves on the disk.
#include "app/print/spool.h"
#include "tests/app/print/print_support.h"
#include "tests/support/sandbox.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>

namespace {

/// Keeps what the grid sends: characters as they are, styles as `<n>`.
class CapturedGrid : public CharacterGrid {
public:
    // Tests clear this between steps, so that each comparison covers only what the last call sent.
    std::string sent;

protected:
    ErrorCode emit(PrintContext&, std::uint8_t character) override {
        sent.push_back(static_cast<char>(character));
        return ok;
    }
    ErrorCode emit_style(PrintContext&, PrintStyle style) override {
        sent += '<' + std::to_string(to_underlying(style)) + '>';
        return ok;
    }
};

/// A job on a grid of 20 columns and 5 lines.
class Grid : public PrintTest {
protected:
    // Starts a fresh job up to its first page. The layout is kept in a member because the job goes
    // on using it after this returns. It may be called more than once in a test: the job is
    // initialised again and the layout replaced.
    void start(LayoutBuilder& builder, CharacterGrid::Flag flags = CharacterGrid::Flag::None) {
        layout = layout_from(builder.form_length(5));
        grid.set_flags(flags);
        PMInitJob(job);
        PMSetTextPageSize(job, 20, 0);
        // The page in points is given on purpose: the grid must ignore it and measure 20 columns
        // by 5 lines.
        PMSetPageRects(job, Rect{0, 0, 595, 840}, std::nullopt);
        ASSERT_OK(PMStartNewJob(job, grid));
        ASSERT_OK(PMAttachLayout(job, *layout));
        ASSERT_OK(PMNewPage(job));
        // Drops whatever opening the page sent, such as printer set-up, so tests see only their
        // own output.
        grid.sent.clear();
    }

    LayoutHandle layout;
    PrintContext job;
    CapturedGrid grid;
};

TEST_F(Grid, PagesAreCountedInCharactersAndEndByTheDevicesWay) {
    const struct {
        CharacterGrid::Flag flags;
        std::string page_end;
    } cases[] = {
        {CharacterGrid::Flag::None, "x\r\n\r\n\r\n\r\n\r\n"},
        {CharacterGrid::Flag::NoLineFeed, "x\r\r\r\r\r"},
        {CharacterGrid::Flag::FormFeed, "x\r\n\f"},
    };
    for (const auto& [flags, page_end] : cases) {
        BandBuilder band("LINE"_cc, BandFlag::ByLines, {}, 1, 1);
        band.image(image_text("x"));
        LayoutBuilder builder("GRID"_cc, 1, "Griglia");
        builder.add(std::move(band));
        start(builder, flags);
        EXPECT_TRUE(job.has(JobFlag::CharacterGrid));
        EXPECT_EQ(job.page, (Rect{0, 0, 20, 5})) << "the points given do not count on a grid";
        ASSERT_OK(PMPrintBand(job, "LINE"_cc));
        ASSERT_OK(PMEndPage(job));
        EXPECT_EQ(grid.sent, page_end) << to_underlying(flags);
        grid.sent.clear();
        // A second page with no band on it: five line ends without FormFeed, and no carriage
        // return at all with it.
        ASSERT_OK(PMNewPage(job));
        ASSERT_OK(PMEndPage(job));
        EXPECT_EQ(std::ranges::count(grid.sent, '\r'), flags == CharacterGrid::Flag::FormFeed ? 0 : 5)
            << "an empty page is a blank form";
    }
}

TEST_F(Grid, MovesGoForwardWithNewLinesAndBlanks) {
    LayoutBuilder builder("GRID"_cc, 1, "Griglia");
    start(builder);
    const std::tuple<int, int, std::string> moves[] = {
        {2, 3, "\r\n  "}, {2, 5, "  "}, {2, 1, "\r\n"}, {1, 4, "   "}, {0, 6, "  "}, {9, 2, "\r\n\r\n "},
    };
    for (const auto& [line, column, sent] : moves) {
        grid.sent.clear();
        ASSERT_OK(grid.move_to(job, line, column));
        EXPECT_EQ(grid.sent, sent) << line << ' ' << column;
    }
    EXPECT_EQ(grid.line(), 5) << "a line beyond the form is its last";
    EXPECT_EQ(grid.column(), 2);
}

TEST_F(Grid, TheImagePrintsItsCommandsAtTheBandsLines) {
    BandBuilder band("BAND"_cc, BandFlag::ByLines | BandFlag::Bold, {}, 2, 2);
    band.field("CODE"_cc, FieldType::Text, 3);
    band.field("NUMB"_cc, FieldType::Integer, 4);
    band.expression("conta", compiled("__RC = __RC + 1"));
    const std::uint32_t wide = FieldFormat(5, FormatFlag::AlignRight).word();
    // Traced against the expected text: \xA0 prints as a blank, command 2 repeats '-' three times,
    // and command 1 sends the byte \x01. Command 4 goes one line down and two columns on: "a ---"
    // leaves column 6, the \x01 takes no column, so "AB" starts at column 8 after seven blanks.
    // Command 5 sends style 3. Command 8 prints field 2, five wide and right aligned, as "   42".
    band.image(joined({image_text("a\xA0"),
                       {image_escape, 2, 3, '-'},
                       {image_escape, 1},
                       {image_escape, 4, 1, 2},
                       image_field(1, FieldFormat(3).word()),
                       {image_escape, 5, 3},
                       {image_escape, 8, 5, 1, 0, 0, 1, 0, 0, 0, 2},
                       image_field(0xFFF9, wide),
                       {image_escape, 7, 0, 6, 0, 2, 0xFF, 0xFF},
                       image_text("z")}));
    LayoutBuilder builder("GRID"_cc, 1, "Griglia");
    builder.add(std::move(band));
    start(builder);
    set_text(job, "BAND"_cc, "CODE"_cc, "AB");
    BandReference band_record;
    ASSERT_OK(PMGetBandRecord(job, "BAND"_cc, band_record));
    // The number is set by converting text into the record's own field, so the band prints what a
    // stored integer gives.
    FieldRef number;
    ASSERT_OK(FVFieldRef(number, band_record.record, "NUMB"_cc));
    ASSERT_OK(FVConvertValue(field_of(std::string_view("42")), number));

    ASSERT_OK(PMPrintBand(job, "BAND"_cc));
    EXPECT_EQ(grid.sent, "\r\n<5>a ---\x01\r\n       AB <3>   42    1z<6>\r\n");
    // The band's expression adds one to the counter when the band prints, and the image also
    // carries a command for it; a second run would leave 2.
    EXPECT_EQ(job.variables.record_counter, 1) << "the image's expression command does not run it twice";
    EXPECT_EQ(grid.line(), 4);
}

TEST_F(Grid, TheFirstPageChoosesTheWidthAndTheZLineStrikesOutTheRest) {
    BandBuilder band("LINE"_cc, BandFlag::ByLines, {}, 1, 1);
    band.image(image_text("riga"));
    LayoutBuilder builder("GRID"_cc, 1, "Griglia");
    builder.flags(LayoutFlag::Condensed).add(std::move(band));
    // The job is set up here without start(), which would clear the styles that the first page
    // sends and that are checked below.
    layout = layout_from(builder.form_length(5));
    PMInitJob(job);
    PMSetTextPageSize(job, 12, 0);
    ASSERT_OK(PMStartNewJob(job, grid));
    ASSERT_OK(PMAttachLayout(job, *layout));
    ASSERT_OK(PMNewPage(job));
    EXPECT_EQ(grid.sent, "<1><3>");
    ASSERT_OK(PMPrintBand(job, "LINE"_cc));
    grid.sent.clear();
    ASSERT_OK(PMPrintPageFooter(job, FooterFlag::ZLine));
    EXPECT_EQ(grid.sent, "************\r\n       *\r\n       *\r\n");
    ASSERT_OK(PMEndPage(job));
    ASSERT_OK(PMNewPage(job));
    // The text sent was cleared after the first page's set-up, so a "<1>" found here could come
    // only from the second page.
    EXPECT_EQ(grid.sent.find("<1>", 5), std::string::npos) << "only the first page sets the printer up";
}

/// Prints `rows` rows of one tab-separated or text line each, with a total band that is no data line.
ErrorCode print_rows(OutputDriver& driver, const std::string& path, const std::vector<std::string>& rows) {
    // One band serves both drivers. The tab-separated file takes its values from the items, and
    // the text file takes its characters from the image, which has no page number and no "Riga".
    BandBuilder row("ROWS"_cc, BandFlag::DataLine | BandFlag::Floating, {0, 0, 0, 12}, 0, 1);
    row.field("CODE"_cc, FieldType::Text, 12);
    row.field("IMPO"_cc, FieldType::Decimal, 8);
    // A fixed text is no value, so it must not show up in the tab-separated line.
    row.text({0, 0, 50, 12}, "Riga");
    row.field_item({50, 0, 150, 12}, "CODE"_cc, FieldFormat(12).word());
    row.field_item({150, 0, 250, 12}, "IMPO"_cc, amount_format);
    row.special(ItemKind::PageNumber, {250, 0, 280, 12}, FieldFormat(3, FormatFlag::AlignRight).word());
    row.image(joined({image_field(1, FieldFormat(12).word()), image_field(2, amount_format)}));
    // Without DataLine this band adds nothing to the tab-separated file, yet its expression still
    // runs at each print and counts the rows.
    BandBuilder count("CONT"_cc, BandFlag::Floating, {0, 0, 0, 12}, 0, 1);
    count.field("NUMB"_cc, FieldType::Integer, 4);
    count.expression("conta", compiled("__RC = __RC + 1"));
    count.field_item({0, 0, 50, 12}, "NUMB"_cc, FieldFormat(4).word());
    LayoutBuilder builder("ROWS"_cc, 1, "Righe");
    builder.add(std::move(row)).add(std::move(count));
    const LayoutHandle layout = layout_from(builder);

    PrintContext job;
    PMInitJob(job);
    OutputRecord output = PMInitOutputRecord();
    output.path = path;
    // A job that fails to start returns here, before there is anything to end.
    TRY(PMStartNewJob(job, driver, &output));
    // As a report routine does: the job ends on every path.
    const auto print = [&]() -> ErrorCode {
        TRY(PMAttachLayout(job, *layout));
        TRY(PMNewPage(job));
        for (std::size_t index = 0; index < rows.size(); ++index) {
            set_text(job, "ROWS"_cc, "CODE"_cc, rows[index]);
            // Amounts are whole units: the first row prints as 1.000,00 and the third as 3.000,00.
            set_amount(job, "ROWS"_cc, "IMPO"_cc, static_cast<std::int64_t>(index + 1) * 1000);
            TRY(PMPrintBand(job, "ROWS"_cc));
            TRY(PMPrintBand(job, "CONT"_cc));
        }
        // Reached only when all the bands printed, since TRY leaves the lambda at the first
        // failure.
        EXPECT_EQ(job.variables.record_counter, static_cast<int>(rows.size()));
        return PMEndPage(job);
    };
    // The job is ended even after a failed band. The earlier error is the one returned, and an
    // error that shows only at the end is still reported.
    const ErrorCode printed = print();
    const ErrorCode ended = PMEndJob(job);
    return printed.failed() ? printed : ended;
}

using TextFiles = PrintTest;

TEST_F(TextFiles, ATabSeparatedLineHoldsTheValuesOfADataBandWithNothingAround) {
    const auto driver = make_tab_text_driver();
    ASSERT_OK(print_rows(*driver, "righe.tab", {"  Alfa ", "Be\tta", "Ga\r\nmma"}));
    // The blanks around "Alfa" are trimmed. A tab, a carriage return and a line feed inside a
    // value each become one blank, so they cannot split a column or a line: "Ga\r\nmma" gives "Ga
    // mma". Lines end with a carriage return alone.
    EXPECT_EQ(read_file("righe.tab"), "Alfa\t1.000,00\t1\rBe ta\t2.000,00\t1\rGa  mma\t3.000,00\t1\r");
}

TEST_F(TextFiles, ATextFileHoldsTheImagesInWindows1252) {
    const auto driver = make_text_file_driver();
    ASSERT_OK(print_rows(*driver, "righe.txt", {"Società"_w.data()}));
    const std::string file = read_file("righe.txt");
    // "Società" is 7 characters padded to the field's 12, followed by the amount right aligned in
    // 14.
    EXPECT_TRUE(file.starts_with("Societ\xE0     "
                                 "      1.000,00\r\n"))
        << file.substr(0, 40);
    // One row still makes a whole page: the rest of the form is fed, for 66 lines in all.
    EXPECT_EQ(std::ranges::count(file, '\n'), 66);
}

/// With the process allowed files of 100 bytes only, a write past them fails at once.
class SmallFiles {
public:
    SmallFiles() {
        // By default this signal ends the process when a write passes the limit; ignored, the
        // write returns an error that the driver can report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit small = previous_;
        // Only the soft limit is lowered, so the destructor can raise it again without privileges.
        small.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SmallFiles() { setrlimit(RLIMIT_FSIZE, &previous_); }

private:
    rlimit previous_{};
};

TEST_F(TextFiles, AFailedWriteFailsTheJobAndLeavesTheOldFileAsItWas) {
    // 200 rows make far more than 100 bytes in either format, so the write is sure to fail.
    const std::vector<std::string> many_rows(200, "Riga");
    for (const auto make : {&make_text_file_driver, &make_tab_text_driver}) {
        write_file("stampa.txt", "stampa di ieri");
        const auto driver = make();
        {
            // The limit lasts only for this block, so the files are read and written again without
            // it.
            const SmallFiles limit;
            EXPECT_TRUE(print_rows(*driver, "stampa.txt", many_rows).failed());
        }
        EXPECT_EQ(read_file("stampa.txt"), "stampa di ieri");
        for (const auto& entry : std::filesystem::directory_iterator("."))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".moxal-")) << "no temporary file is left";
    }
}

} // namespace

namespace {

// The band has both a page number item and an image, so either driver writes a file that starts
// with "1" and can be told from yesterday's text.
TEST_F(TextFiles, ACancelledPrintLeavesTheOldFileAndAGoodOneTakesItsPlace) {
    BandBuilder band("LINE"_cc, BandFlag::DataLine | BandFlag::Floating, {0, 0, 0, 12}, 0, 1);
    band.special(ItemKind::PageNumber, {0, 0, 20, 12}, FieldFormat(2).word());
    band.image(image_field(0xFFF9, FieldFormat(2).word()));
    LayoutBuilder builder("LINE"_cc, 1, "Riga");
    builder.add(std::move(band));
    const LayoutHandle layout = layout_from(builder);
    for (const auto make : {&make_text_file_driver, &make_tab_text_driver})
        for (const bool cancelled : {true, false}) {
            write_file("stampa.txt", "stampa di ieri");
            const auto driver = make();
            PrintContext job;
            PMInitJob(job);
            OutputRecord output = PMInitOutputRecord();
            output.path = "stampa.txt";
            ASSERT_OK(PMStartNewJob(job, *driver, &output));
            ASSERT_OK(PMAttachLayout(job, *layout));
            ASSERT_OK(PMNewPage(job));
            ASSERT_OK(PMPrintBand(job, "LINE"_cc));
            ASSERT_OK(PMEndPage(job));
            // The error is put into the job by hand after all the output has gone well, so that it
            // alone makes PMEndJob drop the new file and return it.
            if (cancelled)
                job.first_error = ER_CANCELLED;
            EXPECT_EQ(PMEndJob(job), cancelled ? ER_CANCELLED : ok);
            EXPECT_EQ(read_file("stampa.txt").starts_with("stampa di ieri"), cancelled);
            EXPECT_EQ(read_file("stampa.txt").starts_with("1"), !cancelled);
        }
}

} // namespace

namespace {

/// A list's entry and the half of a pair that the print currency chooses, in the text as on the page.
TEST_F(TextFiles, AnImageFieldPrintsAListsEntryAndThePairsHalfAsItsItemDoes) {
    // These services are shared by the process and replaced again at the end of the test. Currency
    // 2 has two decimals and others none; entry 2 of the list is longer than its field of 10, so
    // it prints cut to "Bonifico b".
    PMSetItemTextServices({.amount_decimals = [](int currency) { return currency == 2 ? 2 : 0; },
                           .list_entry =
                               [](FourCharCode list, std::int32_t entry) {
                                   return list == "lpag"_cc && entry == 2 ? std::string("Bonifico bancario")
                                                                          : std::string();
                               }});
    constexpr std::uint32_t entry_format = FieldFormat(10).word();
    BandBuilder band("LINE"_cc, BandFlag::Floating, {0, 0, 0, 12}, 0, 1);
    band.field("PAIR"_cc, FieldType::CodedNumber, 16);
    band.field("TYPE"_cc, FieldType::Integer, 2);
    band.field("CODE"_cc, FieldType::Integer, 2);
    // The pair's halves, which a compiled image prints as `~PAI[E]`.
    const int halves = band.field_at("~PAI"_cc, FieldType::Decimal, 8, 0, 2);
    band.field_item({0, 0, 80, 12}, "PAIR"_cc, amount_format, ItemFlag::None, {.extras = FieldExtra::AmountPair});
    band.field_item({80, 0, 140, 12}, "TYPE"_cc, entry_format, ItemFlag::None,
                    {.extras = FieldExtra::TextList, .text_list = "lpag"_cc});
    band.field_item({140, 0, 160, 12}, "CODE"_cc, FieldFormat(3, FormatFlag::AlignRight).word());
    // A nested field is written as its format, low byte first, then the number of steps, then each
    // step in four bytes, high byte first. The two steps here are the field of the halves and the
    // index variable E, which picks the element.
    ByteVector half_of_pair = {image_escape, static_cast<std::uint8_t>(ImageCommand::NestedField)};
    for (int shift = 0; shift < 32; shift += 8)
        half_of_pair.push_back(static_cast<std::uint8_t>(amount_format >> shift));
    half_of_pair.push_back(2);
    for (const std::uint32_t step : {static_cast<std::uint32_t>(halves), FieldKey(IndexVariable::E).value()})
        for (int shift = 24; shift >= 0; shift -= 8)
            half_of_pair.push_back(static_cast<std::uint8_t>(step >> shift));
    // The pair is printed twice, through its own field and through the nested one, and both must
    // choose the same half.
    band.image(joined({image_field(1, amount_format), image_text("|"), half_of_pair, image_text("|"),
                       image_field(2, entry_format), image_text("|"),
                       image_field(3, FieldFormat(3, FormatFlag::AlignRight).word()), image_text("|")}));
    LayoutBuilder builder("LINE"_cc, 1, "Riga");
    builder.add(std::move(band));
    const LayoutHandle layout = layout_from(builder);
    AmountPair pair{};
    ASSERT_OK(DNFromLong(2, 1500, DecimalRef(writable_bytes_of(pair.first))));
    ASSERT_OK(DNFromLong(2, 774, DecimalRef(writable_bytes_of(pair.second))));

    // The index variable outlives the test, so its value is kept and put back at the end.
    const std::int32_t previous = FVGetIndexVariable(IndexVariable::E);
    // E = 1 picks the first half, 1500 without decimals; E = 2 picks the second, 774 with two.
    // TYPE and CODE both hold 2, but only TYPE goes through the list.
    const std::pair<int, std::string> cases[] = {
        {1, "         1.500|         1.500|Bonifico b|  2|\r\n"},
        {2, "        774,00|        774,00|Bonifico b|  2|\r\n"},
    };
    for (const auto& [currency, expected] : cases) {
        FVSetIndexVariable(IndexVariable::E, currency);
        const auto driver = make_text_file_driver();
        PrintContext job;
        PMInitJob(job);
        OutputRecord output = PMInitOutputRecord();
        output.path = "riga.txt";
        ASSERT_OK(PMStartNewJob(job, *driver, &output));
        ASSERT_OK(PMAttachLayout(job, *layout));
        ASSERT_OK(PMNewPage(job));
        BandReference line;
        ASSERT_OK(PMGetBandRecord(job, "LINE"_cc, line));
        // The pair fills the first 16 bytes of the record, so TYPE starts at 16 and CODE at 18.
        // Each is two bytes, low byte first, so setting the first to 2 is enough while the second
        // is zero.
        std::memcpy(line.record.record.data(), &pair, sizeof pair);
        line.record.record[16] = 2;
        line.record.record[18] = 2;
        ASSERT_OK(PMPrintBand(job, "LINE"_cc));
        ASSERT_OK(PMEndPage(job));
        ASSERT_OK(PMEndJob(job));
        EXPECT_TRUE(read_file("riga.txt").starts_with(expected))
            << currency << ": " << read_file("riga.txt").substr(0, 40);
    }
    FVSetIndexVariable(IndexVariable::E, previous);
    PMSetItemTextServices({});
}

} // namespace
