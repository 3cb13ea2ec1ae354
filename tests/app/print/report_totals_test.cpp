// A list of 1,000 amounts, 1,00 to 1.000,00, with page totals in the page footer and the grand total at the end,
// printed whole and with a page range on a graphic page and into a text file, and as tab-separated text, one page.
#include "app/print/spool.h"
#include "framework/ui/graphics/font_spec.h"
#include "tests/app/print/print_support.h"
#include "tests/support/sandbox.h"

#include <map>
#include <numeric>
#include <sstream>

namespace {

constexpr int row_count = 1000;
constexpr std::uint32_t page_format = FieldFormat(4, FormatFlag::AlignRight).word();
constexpr StoredTextStyle small_type{static_cast<std::int16_t>(FontNumber::Helvetica), TextStyleFlag::None, 9, 0};

LayoutHandle amounts_layout() {
    BandBuilder header("HEAD"_cc, BandFlag::DataLine, {0, 0, 0, 20}, 1, 1);
    header.style(small_type);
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
    return layout_from(layout);
}

/// The report routine: rows, the grand total, the last page's footer.
ErrorCode print_amounts(OutputDriver& driver, int first_page, int last_page, const OutputRecord* output = nullptr) {
    LayoutHandle layout = amounts_layout();
    PrintContext job;
    PMInitJob(job, "Elenco importi");
    PMSetPageRects(job, Rect{0, 0, 595, 840}, Rect{5, 5, 590, 835});
    job.first_page = first_page;
    job.last_page = last_page;
    TRY(PMStartNewJob(job, driver, output));
    TRY(PMAttachLayout(job, *layout));
    set_text(job, "HEAD"_cc, "LABL"_cc, "H");
    set_text(job, "FOOT"_cc, "LABL"_cc, "P");
    set_text(job, "TOTL"_cc, "LABL"_cc, "G");
    TRY(PMNewPage(job));
    for (int amount = 1; amount <= row_count; ++amount) {
        set_amount(job, "ROW "_cc, "IMPO"_cc, amount);
        TRY(PMPrintBand(job, detail_band));
    }
    TRY(PMPrintBand(job, "TOTL"_cc));
    TRY(PMPrintPageFooter(job, FooterFlag::None));
    TRY(PMEndPage(job));
    return PMEndJob(job);
}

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
    int pages = 0;
};

void expect_same_totals(const Printed& part, const Printed& whole) {
    for (const auto& [page, total] : part.page_totals)
        EXPECT_EQ(total, whole.page_totals.at(page)) << "page " << page;
}

void expect_whole_print(const Printed& printed) {
    ASSERT_GT(printed.pages, 4);
    std::vector<int> every_page(printed.pages);
    std::iota(every_page.begin(), every_page.end(), 1);
    EXPECT_EQ(printed.header_pages, every_page);
    EXPECT_EQ(printed.grand_total, 50'050'000);
    std::int64_t sum = 0;
    for (const auto& [page, total] : printed.page_totals)
        sum += total;
    EXPECT_EQ(sum, 50'050'000);
    EXPECT_EQ(printed.page_totals.size(), static_cast<std::size_t>(printed.pages));
}

void expect_pages_3_and_4(const Printed& part, const Printed& whole) {
    EXPECT_EQ(part.pages, 2);
    EXPECT_EQ(part.header_pages, (std::vector<int>{3, 4}));
    EXPECT_EQ(part.page_totals.size(), 2u);
    EXPECT_TRUE(part.page_totals.contains(3) && part.page_totals.contains(4));
    EXPECT_FALSE(part.grand_total);
    expect_same_totals(part, whole);
}

/// The graphic pages: each shows its header's number, and its footer's total after its label.
Printed read_surface_pages(const SurfaceDriver& driver) {
    Printed printed;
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
        if (footer.starts_with("Totale pagina "))
            printed.page_totals[page] = cents_of(footer.substr(14));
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
    for (std::string line; std::getline(lines, line, '\r');) {
        const auto tab = line.find('\t');
        EXPECT_EQ(line.find(' '), std::string::npos) << line;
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
    EXPECT_TRUE(file.ends_with("\r1.000,00\rG\t500.500,00\rP\t500.500,00\r"));
    EXPECT_EQ(std::ranges::count(file, '\r'), row_count + 3);
}

} // namespace
