#include "app/print/spool.h"
#include "app/print/spool_format.h"
#include "tests/app/print/print_support.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr FourCharCode heading_band = "HEAD"_cc;
constexpr FourCharCode row_band = "ROWS"_cc;
constexpr Rect a4_page{0, 0, 595, 840};
constexpr Rect a4_printable{5, 5, 590, 835};

struct Drawn {
    ItemKind kind;
    std::string text;
    Rect rect;

    friend bool operator==(const Drawn&, const Drawn&) = default;
};

/// Takes the items of a replayed page instead of drawing them.
class RecordingDriver : public OutputDriver {
public:
    ErrorCode output_item(PrintContext&, const PrintItem& item, const Rect& rect) override {
        drawn.push_back({item.kind(), item.text, rect});
        return ok;
    }

    std::vector<Drawn> drawn;
};

/// A heading with the page number on every page, and rows of a code that links to a customer and a name.
LayoutHandle customer_list() {
    BandBuilder heading(heading_band, BandFlag::None, {0, 0, 0, 20});
    heading.text({0, 0, 200, 20}, "Elenco clienti", FieldFormat(14).word());
    heading.special(ItemKind::PageNumber, {500, 0, 540, 20}, FieldFormat(4).word());
    BandBuilder rows(row_band, BandFlag::Floating, {0, 0, 0, 12});
    const int code = rows.field("CFCO"_cc, FieldType::Text, 8);
    const int name = rows.field("CFRS"_cc, FieldType::Text, 30);
    rows.field_item({0, 0, 60, 12}, code, FieldFormat(8).word(), ItemFlag::HotSpot,
                    {.extras = FieldExtra::Link, .link = {"DBCF"_cc, 1}});
    rows.field_item({70, 0, 300, 12}, name, FieldFormat(30).word());
    rows.shape(ItemKind::Line, {0, 11, 0, 12});

    LayoutHandle layout = PMNewLayout("CLIE"_cc, 1, "Clienti");
    EXPECT_OK(PMAppendBand(*layout, heading.bytes()));
    EXPECT_OK(PMAppendBand(*layout, rows.bytes()));
    PMSetLayoutBands(*layout, heading_band, FourCharCode::None, row_band, -1);
    return layout;
}

std::string customer_code(int row) { return "C" + std::to_string(1000 + row); }

struct PrintOptions {
    bool finish = true;
    bool write_file = true;
    std::function<void(PrintContext&)> before_rows;
};

/// Prints `rows` customers through the spool driver into `path`.
void print_customers(const std::string& path, int rows, const PrintOptions& options = {}) {
    LayoutHandle layout = customer_list();
    PrintContext job;
    PMInitJob(job, "Elenco clienti");
    PMSetPageRects(job, a4_page, a4_printable);
    const std::unique_ptr<OutputDriver> driver = make_spool_driver();
    OutputRecord output = PMInitOutputRecord();
    output.path = path;
    output.flags = OutputFileFlag::DisposeAtEnd | (options.write_file ? OutputFileFlag::WriteFile : OutputFileFlag{});
    ASSERT_OK(PMStartJob(job, *driver, true, &output));
    ASSERT_OK(PMAttachLayout(job, *layout));
    if (options.before_rows)
        options.before_rows(job);
    ASSERT_OK(PMNewPage(job));
    for (int row = 1; row <= rows; ++row) {
        set_text(job, row_band, "CFCO"_cc, customer_code(row));
        set_text(job, row_band, "CFRS"_cc, "Cliente numero " + std::to_string(row));
        ASSERT_OK(PMPrintBand(job, row_band));
    }
    if (!options.finish)
        return;
    ASSERT_OK(PMPrintPageFooter(job, FooterFlag::None));
    ASSERT_OK(PMEndPage(job));
    ASSERT_OK(PMEndJob(job));
    ASSERT_OK(PMGetLastError(job, false));
}

std::vector<Drawn> replay(Spool& spool, RecordingDriver& driver, int page) {
    driver.drawn.clear();
    spool.job_copy().flags |= JobFlag::ItemsToDriver;
    EXPECT_OK(PMReplayPage(spool, page, false));
    return driver.drawn;
}

std::vector<std::string> texts_of(const std::vector<Drawn>& drawn) {
    std::vector<std::string> texts;
    for (const Drawn& item : drawn)
        if (item.kind == ItemKind::FixedText)
            texts.push_back(item.text);
    return texts;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool has_text(const std::vector<Drawn>& drawn, std::string_view text) {
    return std::ranges::any_of(drawn, [&](const Drawn& item) { return item.text == text; });
}

ByteVector file_bytes(const std::string& path) {
    const std::string content = read_file(path);
    return {content.begin(), content.end()};
}

void write_bytes(const std::string& path, ByteView bytes) { write_file(path, text_of(bytes)); }

/// Opens the file and goes through every page as the preview would; a damaged file must fail, never crash.
ErrorCode open_and_walk(const std::string& path) {
    Spool spool;
    RecordingDriver driver;
    TRY(PMOpenSpoolFile(spool, path, driver, SpoolFlag::None));
    spool.job_copy().flags |= JobFlag::ItemsToDriver;
    for (int page = 1; page <= spool.page_count(); ++page) {
        TRY(PMReplayPage(spool, page, false));
        SpoolHit hit;
        (void)PMSpoolHitTest(spool, {10, 30}, hit);
    }
    return ok;
}

class SpoolFile : public PrintTest {};

TEST_F(SpoolFile, ReplaysEachPageAsPrinted) {
    const std::string path = sandbox_path("clienti.PMSP");
    print_customers(path, 150);

    Spool spool;
    RecordingDriver driver;
    ASSERT_OK(PMOpenSpoolFile(spool, path, driver, SpoolFlag::None));
    ASSERT_TRUE(spool.is_complete());
    ASSERT_GE(spool.page_count(), 3);
    EXPECT_EQ(spool.current_page(), 0);
    EXPECT_EQ(spool.job_copy().title, "Elenco clienti");
    EXPECT_EQ(spool.job_copy().page, a4_page);

    // Each page has its heading, its own page number and its own rows; values are text, lines stay lines.
    const std::vector<Drawn> second = replay(spool, driver, 2);
    EXPECT_EQ(spool.current_page(), 2);
    EXPECT_TRUE(has_text(second, "Elenco clienti"));
    EXPECT_FALSE(has_text(second, customer_code(1)));
    const std::vector<std::string> texts = texts_of(second);
    EXPECT_NE(std::ranges::find(texts, "2", trimmed), texts.end()) << "the page number";
    EXPECT_TRUE(std::ranges::any_of(second, [](const Drawn& item) { return item.kind == ItemKind::Line; }));
    EXPECT_TRUE(std::ranges::none_of(second, [](const Drawn& item) { return item.kind == ItemKind::Expression; }));

    // Going back and forth draws the same page again, wherever the replay stood before.
    const std::vector<Drawn> last = replay(spool, driver, spool.page_count());
    EXPECT_TRUE(has_text(last, customer_code(150)));
    EXPECT_EQ(replay(spool, driver, 2), second);
    const std::vector<Drawn> first = replay(spool, driver, 1);
    EXPECT_TRUE(has_text(first, customer_code(1)));
    EXPECT_TRUE(has_text(first, "Cliente numero 1"));

    // The rows of a page lie one below the other, where the print put them.
    const auto first_row = std::ranges::find(first, customer_code(1), &Drawn::text);
    const auto second_row = std::ranges::find(first, customer_code(2), &Drawn::text);
    ASSERT_NE(first_row, first.end());
    ASSERT_NE(second_row, first.end());
    EXPECT_EQ(second_row->rect.top - first_row->rect.top, 12);
    EXPECT_GE(first_row->rect.top, 25);
}

/// A printer whose dialog chose a range of pages; it takes the items it is sent, page by page.
class RangePrinter : public RecordingDriver {
public:
    RangePrinter(int first, int last) : first_(first), last_(last) {}

    ErrorCode start_job(PrintContext& job, const OutputRecord*) override {
        job.first_page = first_;
        job.last_page = last_;
        job.flags |= JobFlag::ItemsToDriver;
        return ok;
    }
    ErrorCode start_page(PrintContext& job) override {
        pages.push_back(job.page_number);
        return ok;
    }

    std::vector<int> pages;

private:
    int first_;
    int last_;
};

TEST_F(SpoolFile, PrintsTheChosenPagesAgain) {
    const std::string path = sandbox_path("clienti.PMSP");
    print_customers(path, 150);
    Spool spool;
    RecordingDriver shown;
    ASSERT_OK(PMOpenSpoolFile(spool, path, shown, SpoolFlag::None));
    const std::vector<Drawn> second = replay(spool, shown, 2);

    RangePrinter printer(2, 2);
    ASSERT_OK(PMPrintSpoolFile(path, printer));
    EXPECT_EQ(printer.pages, std::vector<int>{2});
    EXPECT_EQ(printer.drawn, second);

    RangePrinter all(0, 0);
    ASSERT_OK(PMPrintSpoolFile(path, all));
    EXPECT_EQ(std::ssize(all.pages), spool.page_count());
    EXPECT_TRUE(has_text(all.drawn, customer_code(1)));
    EXPECT_TRUE(has_text(all.drawn, customer_code(150)));
}

/// A printer that takes the first page it is sent and fails to put it on paper.
class JammedPrinter : public RangePrinter {
public:
    JammedPrinter() : RangePrinter(0, 0) {}
    ErrorCode end_page(PrintContext&) override { return ER_UNAVAILABLE; }
};

TEST_F(SpoolFile, APageThatFailsStopsThePrint) {
    const std::string path = sandbox_path("clienti.PMSP");
    print_customers(path, 150);
    JammedPrinter printer;
    EXPECT_EQ(PMPrintSpoolFile(path, printer), ER_UNAVAILABLE);
    EXPECT_EQ(printer.pages, std::vector<int>{1}) << "no page is sent after the one that failed";
}

TEST_F(SpoolFile, PagesMoveOnlyWithinTheFile) {
    const std::string path = sandbox_path("clienti.PMSP");
    print_customers(path, 150);
    Spool spool;
    RecordingDriver driver;
    ASSERT_OK(PMOpenSpoolFile(spool, path, driver, SpoolFlag::None));
    const int count = spool.page_count();

    const struct {
        bool relative;
        int page;
        ErrorCode result;
        int current;
    } moves[] = {
        {true, -1, ER_NO_SUCH_PAGE, 0},
        {false, 0, ER_NO_SUCH_PAGE, 0},
        {false, 1, ok, 1},
        {true, -1, ER_NO_SUCH_PAGE, 1},
        {true, 1, ok, 2},
        {false, count, ok, count},
        {true, 1, ER_NO_SUCH_PAGE, count},
        {false, count + 1, ER_NO_SUCH_PAGE, count},
        {true, -(count - 1), ok, 1},
    };
    for (const auto& move : moves) {
        EXPECT_EQ(PMSpoolGotoPage(spool, move.relative, move.page), move.result) << move.page;
        EXPECT_EQ(spool.current_page(), move.current) << move.page;
    }
}

TEST_F(SpoolFile, HitTestFindsTheLinkedCodeUnderThePoint) {
    const std::string path = sandbox_path("clienti.PMSP");
    print_customers(path, 10);
    Spool spool;
    RecordingDriver driver;
    ASSERT_OK(PMOpenSpoolFile(spool, path, driver, SpoolFlag::None));
    const std::vector<Drawn> page = replay(spool, driver, 1);
    const auto third = std::ranges::find(page, customer_code(3), &Drawn::text);
    ASSERT_NE(third, page.end());

    SpoolHit hit;
    ASSERT_EQ(PMSpoolHitTest(spool, third->rect.center(), hit), 1);
    EXPECT_EQ(hit.field, "CFCO"_cc);
    EXPECT_EQ(hit.value, customer_code(3) + "   ");
    EXPECT_EQ(hit.link.archive.get(), "DBCF"_cc);
    EXPECT_EQ(hit.link.key, 1);

    // The name beside it is no link, and neither is the heading.
    const auto name = std::ranges::find(page, "Cliente numero 3", &Drawn::text);
    ASSERT_NE(name, page.end());
    EXPECT_EQ(PMSpoolHitTest(spool, name->rect.center(), hit), ER_NOT_FOUND);
    EXPECT_EQ(PMSpoolHitTest(spool, {20, 10}, hit), ER_NOT_FOUND);
}

TEST_F(SpoolFile, KeepsThePicturesItsPagesUse) {
    const std::string path = sandbox_path("logo.PMSP");
    const ByteVector logo{'B', 'M', 1, 2, 3, 4, 5};
    LayoutHandle layout = PMNewLayout("LOGO"_cc, 1, "Logo");
    BandBuilder band("LOGO"_cc, BandFlag::None, {0, 0, 0, 40});
    band.picture({0, 0, 40, 40}, 77);
    ASSERT_OK(PMAppendBand(*layout, band.bytes()));

    PrintContext job;
    PMInitJob(job, "Logo");
    const std::unique_ptr<OutputDriver> driver = make_spool_driver();
    OutputRecord output{.flags = OutputFileFlag::WriteFile | OutputFileFlag::DisposeAtEnd, .path = path};
    ASSERT_OK(PMStartJob(job, *driver, true, &output));
    job.pictures[77] = logo;
    ASSERT_OK(PMAttachLayout(job, *layout));
    ASSERT_OK(PMNewPage(job));
    ASSERT_OK(PMPrintBand(job, "LOGO"_cc));
    ASSERT_OK(PMEndPage(job));
    ASSERT_OK(PMEndJob(job));

    Spool spool;
    RecordingDriver replayed;
    ASSERT_OK(PMOpenSpoolFile(spool, path, replayed, SpoolFlag::None));
    ASSERT_TRUE(spool.job_copy().pictures.contains(77));
    EXPECT_EQ(spool.job_copy().pictures.at(77), logo);
    const std::vector<Drawn> page = replay(spool, replayed, 1);
    EXPECT_TRUE(std::ranges::any_of(page, [](const Drawn& item) { return item.kind == ItemKind::Picture; }));
}

TEST_F(SpoolFile, AJobWithoutPagesOpensAndShowsNone) {
    const std::string path = sandbox_path("vuota.PMSP");
    LayoutHandle layout = customer_list();
    PrintContext job;
    PMInitJob(job, "Vuota");
    const std::unique_ptr<OutputDriver> driver = make_spool_driver();
    OutputRecord output{.flags = OutputFileFlag::WriteFile | OutputFileFlag::DisposeAtEnd, .path = path};
    ASSERT_OK(PMStartJob(job, *driver, true, &output));
    ASSERT_OK(PMAttachLayout(job, *layout));
    ASSERT_OK(PMEndJob(job));

    Spool spool;
    RecordingDriver replayed;
    ASSERT_OK(PMOpenSpoolFile(spool, path, replayed, SpoolFlag::None));
    EXPECT_EQ(spool.page_count(), 0);
    EXPECT_EQ(PMSpoolGotoPage(spool, false, 1), ER_NO_SUCH_PAGE);
    EXPECT_EQ(PMReplayPage(spool, 0, false), ER_NO_SUCH_PAGE);
}

TEST_F(SpoolFile, RefusesWhatIsNoFinishedSpool) {
    const std::string unfinished = sandbox_path("interrotta.PMSP");
    {
        Spool spool;
        ASSERT_OK(PMCreateSpoolFile(spool, "MOXS"_cc, spool_file_type, unfinished, SpoolFlag::WriteFile));
    }
    // A spool disposed of without its end stays on the disk, as the print that was cut short left it.
    ASSERT_TRUE(std::filesystem::exists(unfinished));
    const std::string text = sandbox_path("testo.PMSP");
    write_file(text, std::string(400, 'x'));
    const std::string missing = sandbox_path("assente.PMSP");

    RecordingDriver driver;
    const struct {
        const std::string& path;
        ErrorCode result;
    } cases[] = {{unfinished, ER_SPOOL_INCOMPLETE}, {text, ER_LAYOUT_DAMAGED}};
    for (const auto& one : cases) {
        Spool spool;
        EXPECT_EQ(PMOpenSpoolFile(spool, one.path, driver, SpoolFlag::DeleteOnDispose), one.result) << one.path;
        EXPECT_EQ(spool.page_count(), 0);
        EXPECT_TRUE(std::filesystem::exists(one.path)) << "a file that is not ours to delete";
    }
    Spool spool;
    EXPECT_TRUE(PMOpenSpoolFile(spool, missing, driver, SpoolFlag::None).failed());
    EXPECT_EQ(PMSpoolGotoPage(spool, false, 1), ER_SPOOL_NOT_OPEN);
    EXPECT_EQ(PMReplayPage(spool, 1, false), ER_SPOOL_NOT_OPEN);
}

TEST_F(SpoolFile, ATruncatedOrAlteredFileFailsWithoutHarm) {
    const std::string path = sandbox_path("clienti.PMSP");
    print_customers(path, 30);
    const ByteVector whole = file_bytes(path);
    ASSERT_OK(open_and_walk(path));
    const std::string damaged = sandbox_path("danneggiata.PMSP");

    // Cut anywhere, the file lacks its index or pictures: it is refused.
    for (std::size_t size = 0; size < whole.size(); size += 5) {
        write_bytes(damaged, ByteView(whole).first(size));
        EXPECT_TRUE(open_and_walk(damaged).failed()) << "cut at " << size;
    }
    // Any byte altered, in any way, gives a file that opens and replays or is refused.
    // Every byte of the header, and a sample of the job section and the pages after it.
    for (std::size_t at = 0; at < whole.size(); at += at < sizeof(SpoolHeader) ? 1 : 7)
        for (const std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0xFF}}) {
            ByteVector altered = whole;
            altered[at] ^= flip;
            write_bytes(damaged, altered);
            (void)open_and_walk(damaged);
        }
    // Counts and offsets made huge are refused, not followed.
    for (const std::size_t field : {offsetof(SpoolHeader, page_count), offsetof(SpoolHeader, job_size),
                                    offsetof(SpoolHeader, index_at), offsetof(SpoolHeader, index_size),
                                    offsetof(SpoolHeader, picture_count), offsetof(SpoolHeader, pictures_size)}) {
        ByteVector altered = whole;
        std::memset(altered.data() + field, 0x7F, 4);
        write_bytes(damaged, altered);
        EXPECT_TRUE(open_and_walk(damaged).failed()) << "field at " << field;
    }
}

TEST_F(SpoolFile, ATemporarySpoolLeavesNoFile) {
    const std::string path = sandbox_path("temporanea.PMSP");
    {
        Spool spool;
        ASSERT_OK(PMCreateSpoolFile(spool, "MOXS"_cc, spool_file_type, path,
                                    SpoolFlag::WriteFile | SpoolFlag::DeleteOnDispose));
        ASSERT_TRUE(std::filesystem::exists(path));
        PMDisposeSpool(spool);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    print_customers(path, 5);
    {
        Spool spool;
        RecordingDriver driver;
        ASSERT_OK(PMOpenSpoolFile(spool, path, driver, SpoolFlag::DeleteOnDispose));
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "the spool went with its owner";

    // Someone else's file at the name is left as it is.
    std::ofstream(path) << "altrui";
    Spool spool;
    EXPECT_EQ(
        PMCreateSpoolFile(spool, "MOXS"_cc, spool_file_type, path, SpoolFlag::WriteFile | SpoolFlag::DeleteOnDispose),
        ER_FILE_EXISTS);
    PMDisposeSpool(spool);
    EXPECT_EQ(std::filesystem::file_size(path), 6u);
}

TEST_F(SpoolFile, ASpoolWithoutFileKeepsItsPagesInMemory) {
    Spool spool;
    PrintContext job;
    PMInitJob(job, "In memoria");
    PMSetPageRects(job, a4_page, a4_printable);
    LayoutHandle layout = customer_list();
    ASSERT_OK(PMCreateSpoolFile(spool, "MOXS"_cc, spool_file_type, {}, SpoolFlag::None));
    ASSERT_OK(PMSpoolWriteJob(spool, job, *layout));
    PrintBand& rows = *layout->find_band(row_band);
    for (int page = 1; page <= 2; ++page) {
        job.page_number = page;
        ASSERT_OK(PMSpoolStartPage(spool, job));
        std::memcpy(rows.record.data(), customer_code(page).data(), 5);
        rows.resolved = {5, 30, 590, 42};
        ASSERT_OK(PMSpoolWriteBand(spool, job, rows, Placement::AtItsPlace));
        ASSERT_OK(PMSpoolEndPage(spool));
    }
    ASSERT_OK(PMFinishSpoolFile(spool));
    EXPECT_TRUE(spool.is_complete());
    EXPECT_EQ(spool.page_count(), 2);

    RecordingDriver driver;
    spool.job_copy().driver = &driver;
    EXPECT_TRUE(has_text(replay(spool, driver, 2), customer_code(2)));
    EXPECT_EQ(spool.job_copy().page_number, 2);
    EXPECT_TRUE(has_text(replay(spool, driver, 1), customer_code(1)));
}

} // namespace
