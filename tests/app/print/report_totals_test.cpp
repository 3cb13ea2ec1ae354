// A list of 1,000 amounts, 1,00 to 1.000,00, with page totals in the page footer and the grand total at the end,
// printed whole and with a page range on a graphic page, into a text file, into a spool file and the preview's spool,
// both shown again, and into a PDF file; as tab-separated text, one page; and as a report prints it, to the preview.
#include "app/print/preview_state.h"
#include "app/print/print_front.h"
#include "app/print/spool.h"
#include "app/shell/dictionary.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/graphics/font_spec.h"
#include "tests/app/print/print_program.h"
#include "tests/app/print/print_support.h"
#include "tests/support/sandbox.h"

#include <filesystem>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>

namespace {

// Checks below rest on this count: 1 + 2 + ... + 1000 is 1000 * 1001 / 2 = 500,500, hence the
// 50'050'000 cents, the 500.500,00 and the last row's 1.000,00. A change here needs new figures
// there.
constexpr int row_count = 1000;
constexpr std::uint32_t page_format = FieldFormat(4, FormatFlag::AlignRight).word();
constexpr StoredTextStyle small_type{static_cast<std::int16_t>(FontNumber::Helvetica), TextStyleFlag::None, 9, 0};

// The bands' own expressions build the totals: a row adds its amount to __P0 and __G0, the footer
// copies __P0 into TOTP and the last band copies __G0 into TOTG. The page totals add up to the
// grand total only if __P0 starts from zero on a new page; no expression here resets it, so that
// is left to the print engine. A band's items serve the graphic page, its image the text file.
LayoutBuilder amounts_layout_source() {
    BandBuilder header("HEAD"_cc, BandFlag::DataLine, {0, 0, 0, 20}, 1, 1);
    header.style(small_type);
    // LABL carries one letter that the report sets before printing. Tab-separated text holds the
    // fields without the fixed titles, so the letter is what tells a header, a footer and the
    // grand total apart there.
    header.field("LABL"_cc, FieldType::Text, 1);
    header.text({0, 0, 200, 14}, "Elenco importi");
    header.field_item({300, 0, 310, 14}, "LABL"_cc, FieldFormat(1).word());
    header.special(ItemKind::PageNumber, {500, 0, 580, 14}, page_format);
    header.image(
        joined({image_text("Elenco importi"), image_text("          Pagina "), image_field(0xFFF9, page_format)}));

    BandBuilder row("ROW "_cc, BandFlag::DataLine | BandFlag::Floating, {0, 0, 0, 12}, 0, 1);
    row.style(small_type);
    row.field("IMPO"_cc, FieldType::Decimal, 8);
    row.expression("somma", compiled("__P0 = __P0 + IMPO; __G0 = __G0 + IMPO"));
    row.field_item({400, 0, 500, 12}, "IMPO"_cc, amount_format);
    // The number is the field's place in the band, counted from one: IMPO is the row's sole field,
    // so 1, while TOTP and TOTG come after LABL, so 2. A field declared ahead of them shifts it.
    row.image(image_field(1, amount_format));

    BandBuilder footer("FOOT"_cc, BandFlag::DataLine, {0, -20, 0, 0}, -1, 1);
    footer.style(small_type);
    footer.field("LABL"_cc, FieldType::Text, 1);
    footer.field("TOTP"_cc, FieldType::Decimal, 8);
    footer.expression("pagina", compiled("TOTP = __P0"));
    footer.text({0, 4, 200, 18}, "Totale pagina");
    footer.field_item({300, 4, 310, 18}, "LABL"_cc, FieldFormat(1).word());
    footer.field_item({400, 4, 500, 18}, "TOTP"_cc, amount_format);
    footer.image(joined({image_text("Totale pagina "), image_field(2, amount_format)}));

    BandBuilder total("TOTL"_cc, BandFlag::DataLine | BandFlag::Floating, {0, 0, 0, 14}, 0, 1);
    total.style(small_type);
    total.field("LABL"_cc, FieldType::Text, 1);
    total.field("TOTG"_cc, FieldType::Decimal, 8);
    total.expression("generale", compiled("TOTG = __G0"));
    total.text({0, 0, 200, 14}, "Totale generale");
    total.field_item({300, 0, 310, 14}, "LABL"_cc, FieldFormat(1).word());
    total.field_item({400, 0, 500, 14}, "TOTG"_cc, amount_format);
    total.image(joined({image_text("Totale generale "), image_field(2, amount_format)}));

    LayoutBuilder layout("LIMP"_cc, 1, "Elenco importi");
    layout.flags(LayoutFlag::BodyBetweenPageBands).page_header("HEAD"_cc).page_footer("FOOT"_cc).detail("ROW "_cc);
    layout.add(std::move(header)).add(std::move(row)).add(std::move(footer)).add(std::move(total));
    return layout;
}

LayoutHandle amounts_layout() { return layout_from(amounts_layout_source()); }

/// The layout in the user's print modules, where a report finds it.
void write_amounts_modules() { write_layout_modules(amounts_layout_source()); }

/// The same rows as a report prints them, straight to the preview: the window that shows them, or none.
WindowId preview_amounts_report() {
    ReportPrint print({.report = "PROV"_cc, .layout = "LIMP"_cc, .total = row_count, .preview_only = true});
    if (!print.started())
        return WindowId::None;
    print.header();
    // These letters are set after header(), whereas print_amounts sets them before PMNewPage. The
    // first page's header must still come out with its H, since read_surface_pages counts no
    // header without it and page 1 would be absent from header_pages.
    set_text(print.job(), "HEAD"_cc, "LABL"_cc, "H");
    set_text(print.job(), "FOOT"_cc, "LABL"_cc, "P");
    set_text(print.job(), "TOTL"_cc, "LABL"_cc, "G");
    for (int amount = 1; amount <= row_count; ++amount) {
        print.progress(amount);
        set_amount(print.job(), "ROW "_cc, "IMPO"_cc, amount);
        if (!print.print("ROW "_cc))
            return WindowId::None;
    }
    // Printed after the last row, when __G0 holds the whole sum. The last page's footer is left to
    // finish, as no call here prints it.
    if (!print.print("TOTL"_cc))
        return WindowId::None;
    const WindowId preview = print_state().preview;
    EXPECT_EQ(print.finish(FooterFlag::None), PrintOutcome::Completed);
    return preview;
}

/// The report routine: rows, the grand total, the last page's footer.
ErrorCode print_amounts(OutputDriver& driver, int first_page, int last_page, const OutputRecord* output = nullptr) {
    // Declared before the job, so it is destroyed after it, even when a TRY leaves the routine
    // early: the job is attached to the layout itself.
    LayoutHandle layout = amounts_layout();
    PrintContext job;
    PMInitJob(job, "Elenco importi");
    // The sheet and its printable area. Rows 12 high in an area 830 high fit at most 69 to a page,
    // so 1,000 of them take at least 15 graphic pages, well above the five that expect_whole_print
    // needs.
    PMSetPageRects(job, Rect{0, 0, 595, 840}, Rect{5, 5, 590, 835});
    job.first_page = first_page;
    job.last_page = last_page;
    TRY(PMStartNewJob(job, driver, output));
    TRY(PMAttachLayout(job, *layout));
    set_text(job, "HEAD"_cc, "LABL"_cc, "H");
    set_text(job, "FOOT"_cc, "LABL"_cc, "P");
    set_text(job, "TOTL"_cc, "LABL"_cc, "G");
    TRY(PMNewPage(job));
    // The rows all go through the job even when a range is set. Those of pages 1 and 2 have to
    // take up their places, or pages 3 and 4 would hold other rows than in the whole print.
    for (int amount = 1; amount <= row_count; ++amount) {
        set_amount(job, "ROW "_cc, "IMPO"_cc, amount);
        // detail_band stands for the band that the layout names as its detail, here ROW. A page
        // that fills up is changed inside this call: its footer, the new page and the next header
        // need no call from this routine.
        TRY(PMPrintBand(job, detail_band));
    }
    TRY(PMPrintBand(job, "TOTL"_cc));
    // No further row comes to force a page change, so the last footer has to be asked for. The
    // grand total printed before it adds nothing to __P0 and leaves the page total as it was.
    TRY(PMPrintPageFooter(job, FooterFlag::None));
    TRY(PMEndPage(job));
    return PMEndJob(job);
}

// Drops the points between thousands and the padding, then joins the parts around the comma:
// "1.000,00" becomes "1000,00" and gives 1000 * 100 + 0 = 100000. Whole cents keep the sums exact.
// The text must have two decimals, as "1,5" would give 105.
std::int64_t cents_of(std::string text) {
    std::erase(text, '.');
    std::erase(text, ' ');
    const auto comma = text.find(',');
    EXPECT_NE(comma, std::string::npos) << text;
    return std::stoll(text.substr(0, comma)) * 100 + std::stoll(text.substr(comma + 1));
}

/// What a destination printed, page by page.
struct Printed {
    std::vector<int> header_pages;           ///< the page number of each header, in order
    std::map<int, std::int64_t> page_totals; ///< by page number, in cents
    std::optional<std::int64_t> grand_total; ///< in cents
    // Counted from the output's page breaks, apart from the headers, so that a page without a
    // header shows as a difference. Tab-separated text has no breaks to go by, and its reader
    // counts the headers.
    int pages = 0;
};

void expect_same_totals(const Printed& part, const Printed& whole) {
    for (const auto& [page, total] : part.page_totals)
        EXPECT_EQ(total, whole.page_totals.at(page)) << "page " << page;
}

void expect_whole_print(const Printed& printed) {
    // With five pages or more, pages 3 and 4 both exist and neither is the last, which
    // expect_pages_3_and_4 takes for granted. A failure here leaves this function, not the test
    // that called it.
    ASSERT_GT(printed.pages, 4);
    std::vector<int> every_page(printed.pages);
    std::iota(every_page.begin(), every_page.end(), 1);
    EXPECT_EQ(printed.header_pages, every_page);
    EXPECT_EQ(printed.grand_total, 50'050'000);
    std::int64_t sum = 0;
    for (const auto& [page, total] : printed.page_totals)
        sum += total;
    // The page totals must give the same figure as the grand total. They would come to more if
    // __P0 ran on from page to page, and to less if a row at a page break were missing from its
    // footer.
    EXPECT_EQ(sum, 50'050'000);
    EXPECT_EQ(printed.page_totals.size(), static_cast<std::size_t>(printed.pages));
}

void expect_pages_3_and_4(const Printed& part, const Printed& whole) {
    EXPECT_EQ(part.pages, 2);
    EXPECT_EQ(part.header_pages, (std::vector<int>{3, 4}));
    EXPECT_EQ(part.page_totals.size(), 2u);
    EXPECT_TRUE(part.page_totals.contains(3) && part.page_totals.contains(4));
    // The grand total stands on the last page, which is outside the range.
    EXPECT_FALSE(part.grand_total);
    expect_same_totals(part, whole);
}

/// The graphic pages: each shows its header's number, and its footer's total after its label.
Printed read_surface_pages(const SurfaceDriver& driver) {
    Printed printed;
    // A page's strings are read in the order they were drawn. The bands draw title, letter and
    // value one after another, so the value is two places after its title; another order of the
    // items in a band breaks this.
    for (const std::vector<std::string>& texts : driver.pages) {
        ++printed.pages;
        int page = 0;
        for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
            if (texts[i] == "Elenco importi" && texts[i + 1] == "H")
                printed.header_pages.push_back(page = std::stoi(texts[i + 2]));
            if (texts[i] == "Totale pagina")
                printed.page_totals[page] = cents_of(texts[i + 2]);
            if (texts[i] == "Totale generale")
                printed.grand_total = cents_of(texts[i + 2]);
        }
    }
    return printed;
}

/// The text file: 66 lines to a page, each ending in CR LF, the header on the first and the footer on the 65th.
Printed read_text_pages(const std::string& file) {
    Printed printed;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < file.size();) {
        const auto end = file.find("\r\n", at);
        EXPECT_NE(end, std::string::npos);
        lines.push_back(file.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(lines.size() % 66, 0u);
    printed.pages = static_cast<int>(lines.size() / 66);
    for (int index = 0; index < printed.pages; ++index) {
        const std::string& header = lines[index * 66];
        if (!header.starts_with("Elenco importi"))
            continue;
        const int page = std::stoi(header.substr(header.rfind(' ')));
        printed.header_pages.push_back(page);
        const std::string& footer = lines[index * 66 + 64];
        // 14 is the length of "Totale pagina " with its space, as 16 is that of "Totale generale "
        // below. What remains is the amount with its padding, which cents_of drops.
        if (footer.starts_with("Totale pagina "))
            printed.page_totals[page] = cents_of(footer.substr(14));
        // The grand total floats below the last row, so its line is not fixed and the lines
        // between header and footer are searched.
        for (int line = 1; line < 64; ++line)
            if (lines[index * 66 + line].starts_with("Totale generale "))
                printed.grand_total = cents_of(lines[index * 66 + line].substr(16));
    }
    return printed;
}

/// The tab-separated lines: "H" and the page number, the amount alone, "P" and the page total, "G" and the total.
Printed read_tab_lines(const std::string& file) {
    Printed printed;
    std::stringstream lines(file);
    int page = 0;
    // Lines end in a CR alone here, unlike the CR LF of the text file.
    for (std::string line; std::getline(lines, line, '\r');) {
        const auto tab = line.find('\t');
        EXPECT_EQ(line.find(' '), std::string::npos) << line;
        // A row is its bare amount, without a tab, and is checked through the totals.
        if (tab == std::string::npos)
            continue;
        const std::string label = line.substr(0, tab);
        const std::string value = line.substr(tab + 1);
        if (label == "H") {
            printed.header_pages.push_back(page = std::stoi(value));
            ++printed.pages;
        } else if (label == "P") {
            printed.page_totals[page] = cents_of(value);
        } else if (label == "G") {
            printed.grand_total = cents_of(value);
        }
    }
    return printed;
}

/// The PDF as `pdftotext -layout` reads it: a page to each form feed, each text where the page shows it.
Printed read_pdf_pages(const std::string& path) {
    const ProgramResult text = run_program({"pdftotext", "-layout", path, "-"});
    EXPECT_EQ(text.exit_code, 0) << text.errors;
    Printed printed;
    std::stringstream pages(text.output);
    for (std::string page_text; std::getline(pages, page_text, '\f');) {
        if (page_text.find_first_not_of(" \n") == std::string::npos)
            continue;
        ++printed.pages;
        std::stringstream lines(page_text);
        int page = 0;
        for (std::string line; std::getline(lines, line);) {
            std::stringstream words(line);
            // Splitting at white space does away with the varying gaps between columns: "Elenco
            // importi   H   3" gives four words, the letter at 2 and the value at 3. The count of
            // four is tested before the value is read.
            std::vector<std::string> word{std::istream_iterator<std::string>(words), {}};
            if (line.starts_with("Elenco importi") && word.size() == 4 && word[2] == "H")
                printed.header_pages.push_back(page = std::stoi(word[3]));
            else if (line.starts_with("Totale pagina") && word.size() == 4)
                printed.page_totals[page] = cents_of(word[3]);
            else if (line.starts_with("Totale generale") && word.size() == 4)
                printed.grand_total = cents_of(word[3]);
        }
    }
    return printed;
}

/// The pages of a spool file shown again on graphic pages, as "Stampa" of the preview prints them.
Printed replayed(const std::string& path) {
    SurfaceDriver pages;
    EXPECT_OK(PMPrintSpoolFile(path, pages));
    return read_surface_pages(pages);
}

/// What the preview records while the report runs: the window's spool, each page drawn again from it as the page
/// view draws the page it shows.
Printed preview_spool(int first_page, int last_page) {
    Spool spool;
    const std::unique_ptr<OutputDriver> recorder = make_window_driver(spool);
    EXPECT_OK(print_amounts(*recorder, first_page, last_page));
    EXPECT_TRUE(spool.is_complete());
    SurfaceDriver shown;
    // A reference to the spool's own job: PMReplayPage is given no driver, so it draws through the
    // one set here.
    PrintContext& copy = spool.job_copy();
    copy.driver = &shown;
    EXPECT_OK(shown.start_job(copy, nullptr));
    // Counts places in the spool, not printed numbers: for the range 3 to 4 it runs 1, 2, and
    // place 1 shows the header of page 3.
    for (int page = 1; page <= spool.page_count(); ++page) {
        EXPECT_OK(shown.start_page(copy));
        EXPECT_OK(PMReplayPage(spool, page, true));
        EXPECT_OK(shown.end_page(copy));
    }
    const std::string temporary = spool.path();
    PMDisposeSpool(spool);
    EXPECT_FALSE(std::filesystem::exists(temporary)) << "the preview's spool goes with its window";
    return read_surface_pages(shown);
}

using ReportTotals = PrintTest;

TEST_F(ReportTotals, AGraphicPrintHasItsHeaderOnEveryPageAndTotalsThatAddUp) {
    SurfaceDriver whole_driver;
    ASSERT_OK(print_amounts(whole_driver, 0, 0));
    const Printed whole = read_surface_pages(whole_driver);
    expect_whole_print(whole);

    SurfaceDriver part_driver;
    ASSERT_OK(print_amounts(part_driver, 3, 4));
    expect_pages_3_and_4(read_surface_pages(part_driver), whole);
}

TEST_F(ReportTotals, ATextFileHasItsHeaderOnEveryPageAndTotalsThatAddUp) {
    OutputRecord output = PMInitOutputRecord();
    output.path = "importi.txt";
    const auto whole_driver = make_text_file_driver();
    ASSERT_OK(print_amounts(*whole_driver, 0, 0, &output));
    const Printed whole = read_text_pages(read_file("importi.txt"));
    expect_whole_print(whole);

    output.path = "pagine.txt";
    const auto part_driver = make_text_file_driver();
    ASSERT_OK(print_amounts(*part_driver, 3, 4, &output));
    expect_pages_3_and_4(read_text_pages(read_file("pagine.txt")), whole);
}

TEST_F(ReportTotals, TabSeparatedTextIsOnePageWithItsHeaderAndFooterOnceAndTotalsThatAddUp) {
    OutputRecord output = PMInitOutputRecord();
    output.path = "importi.tab";
    const auto driver = make_tab_text_driver();
    ASSERT_OK(print_amounts(*driver, 0, 0, &output));
    const std::string file = read_file("importi.tab");
    const Printed printed = read_tab_lines(file);
    EXPECT_EQ(printed.header_pages, (std::vector<int>{1})) << "the A4 page the report was given does not break it";
    EXPECT_EQ(printed.page_totals, (std::map<int, std::int64_t>{{1, 50'050'000}}));
    EXPECT_EQ(printed.grand_total, 50'050'000);
    EXPECT_TRUE(file.starts_with("H\t1\r1,00\r2,00\r")) << file.substr(0, 20);
    // The G line comes before the P line because the routine prints the grand total and then the
    // footer.
    EXPECT_TRUE(file.ends_with("\r1.000,00\rG\t500.500,00\rP\t500.500,00\r"));
    // 1,000 rows and one line each for header, grand total and footer make 1,003.
    EXPECT_EQ(std::ranges::count(file, '\r'), row_count + 3);
}

TEST_F(ReportTotals, ASpoolFileShownAgainHasItsHeaderOnEveryPageAndTotalsThatAddUp) {
    const std::unique_ptr<OutputDriver> spool = make_spool_driver();
    OutputRecord output{.creator = "MOXS"_cc,
                        .flags = OutputFileFlag::WriteFile | OutputFileFlag::DisposeAtEnd,
                        .path = "importi.pmsp"};
    ASSERT_OK(print_amounts(*spool, 0, 0, &output));
    const Printed whole = replayed("importi.pmsp");
    expect_whole_print(whole);

    // The range is the report's: the file holds only those pages, which keep their numbers.
    output.path = "pagine.pmsp";
    ASSERT_OK(print_amounts(*spool, 3, 4, &output));
    expect_pages_3_and_4(replayed("pagine.pmsp"), whole);
}

TEST_F(ReportTotals, ThePreviewsSpoolHasItsHeaderOnEveryPageAndTotalsThatAddUp) {
    const Printed whole = preview_spool(0, 0);
    expect_whole_print(whole);
    expect_pages_3_and_4(preview_spool(3, 4), whole);
}

TEST_F(ReportTotals, APdfFileHasItsHeaderOnEveryPageAndTotalsThatAddUp) {
    OutputRecord output{.creator = "MOXS"_cc, .flags = OutputFileFlag::WriteFile, .path = "importi.pdf"};
    ASSERT_OK(print_amounts(*prn_pdf_driver(), 0, 0, &output));
    const Printed whole = read_pdf_pages("importi.pdf");
    expect_whole_print(whole);

    output.path = "pagine.pdf";
    ASSERT_OK(print_amounts(*prn_pdf_driver(), 3, 4, &output));
    expect_pages_3_and_4(read_pdf_pages("pagine.pdf"), whole);
}

/// A report printed to the screen: the preview's file, printed again from its window as "Stampa" does.
class ReportTotalsOnTheScreen : public testing::Test {
protected:
    // The members are built before this body runs, so driver exists before the dictionary is
    // opened. The modules must be written before the report starts, as it looks up its layout
    // there.
    ReportTotalsOnTheScreen() {
        EXPECT_OK(open_data_dictionary());
        // The handler writes into this object, so the destructor has to put the previous one back
        // before the object goes.
        previous_ = set_error_reporter(
            [this](ErrorCode code, FourCharCode tag, std::string_view, Severity) { reported.emplace_back(code, tag); });
        write_amounts_modules();
    }
    ~ReportTotalsOnTheScreen() override {
        clear_client_state();
        set_error_reporter(previous_);
        close_data_dictionary();
    }

    std::vector<std::pair<ErrorCode, FourCharCode>> reported;
    Driver driver{print_program_main()};

private:
    ErrorReporter previous_;
};

TEST_F(ReportTotalsOnTheScreen, ThePreviewOfAReportHasItsHeaderOnEveryPageAndTotalsThatAddUp) {
    // An ASSERT inside the lambda leaves the lambda alone. If this is still empty afterwards, the
    // lambda stopped early, and ASSERT_TRUE(shown) then ends the test.
    std::optional<Printed> shown;
    WindowId preview = WindowId::None;
    std::string spooled;
    driver.call([&] {
        preview = preview_amounts_report();
        const PreviewState* state = find_preview(preview);
        ASSERT_NE(state, nullptr);
        spooled = state->spool->path();
        SurfaceDriver pages;
        ASSERT_OK(PMPrintSpoolFile(spooled, pages));
        shown = read_surface_pages(pages);
    });
    EXPECT_TRUE(reported.empty());
    ASSERT_TRUE(shown);
    expect_whole_print(*shown);
    driver.close(preview);
    EXPECT_FALSE(std::filesystem::exists(spooled)) << "the preview's file goes with its window";
}

} // namespace
