/*
 * Prints two article labels through the print manager to a PDF file and reads their bar codes back
 * with outside programs. The driver turns the calls of the job into drawing on a PDF surface,
 * opening a port at the start and making it current only while a band is drawn. Each label has a
 * picture item that the application draws, and the session's settings choose the symbol and the
 * field it encodes. Those settings and the drawing hook are shared, so the test resets both after
 * printing.
 */
#include "app/print/label_barcodes.h"
#include "app/shell/session_area.h"
#include "framework/runtime/system_error.h"
#include "tests/app/print/print_support.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

/// Draws the pages on a PDF file at 300 dots per inch.
class PdfDriver : public OutputDriver {
public:
    static constexpr int resolution = 300;

    explicit PdfDriver(std::string path) : path_(std::move(path)) {}

    ErrorCode start_job(PrintContext& job, const OutputRecord*) override {
        job.horizontal_resolution = job.vertical_resolution = resolution;
        // The page size must be set before the job starts, since the surface is made from it here.
        pdf_ = Surface::on_pdf(path_, {job.page.width(), job.page.height()}, resolution);
        if (!pdf_)
            return ER_SYSTEM_FAILURE;
        port_ = std::make_unique<Port>(*pdf_);
        port_->background = white_color;
        return ok;
    }
    ErrorCode start_page(PrintContext&) override {
        // The new surface already has its first page, so only later calls add one.
        const bool started = std::exchange(first_page_, false) || pdf_->new_page();
        return started ? ok : ER_SYSTEM_FAILURE;
    }
    ErrorCode begin_band(PrintContext&, PrintBand&, Placement) override {
        scope_.emplace(*port_);
        return ok;
    }
    ErrorCode end_band(PrintContext&, PrintBand&, Placement) override {
        scope_.reset();
        return ok;
    }
    ErrorCode end_job(PrintContext&) override {
        // The port draws on the surface, so it is released before the file is finished.
        port_.reset();
        return pdf_->finish() ? ok : ER_SYSTEM_FAILURE;
    }

private:
    std::string path_;
    std::unique_ptr<Surface> pdf_;
    std::unique_ptr<Port> port_;
    std::optional<PortScope> scope_;
    bool first_page_ = true;
};

/// An article label: its codes, and the picture item where its bar code goes.
LayoutHandle article_labels() {
    BandBuilder label("ETIC"_cc, BandFlag::Floating, {0, 0, 300, 100});
    label.field(label_article_code_field, FieldType::Text, 16);
    label.field(label_alternative_code_field, FieldType::Text, 16);
    label.field(label_barcode_field, FieldType::Text, 16);
    // No picture 0 is stored anywhere: the item only reserves the place, and the flag hands its
    // drawing to the application.
    label.picture({20, 20, 280, 70}, 0, ItemFlag::UserDrawn);
    LayoutBuilder layout("ETIC"_cc, 1, "Etichette");
    layout.detail("ETIC"_cc).add(std::move(label));
    return layout_from(layout);
}

using LabelPrint = PrintTest;

TEST_F(LabelPrint, LabelsOfALayoutPrintedToAPdfAreReadBack) {
    install_label_barcodes(nullptr);
    SystemStatus& status = session().status;
    PdfDriver driver(sandbox_path("labels.pdf"));
    PrintContext job;
    PMInitJob(job, "Etichette");
    // The height of 220 holds both labels of 100, which matters because only the first page is
    // turned into an image below.
    PMSetPageRects(job, Rect{0, 0, 300, 220}, Rect{0, 0, 300, 220});
    ASSERT_OK(PMStartJob(job, driver, true));
    LayoutHandle layout = article_labels();
    ASSERT_OK(PMAttachLayout(job, *layout));
    ASSERT_OK(PMNewPage(job));

    status.label_barcode = LabelBarcode::Ean13;
    status.label_code = ArticleCodeKind::Barcode;
    set_text(job, detail_band, label_barcode_field, "8001234567897");
    EXPECT_OK(PMPrintBand(job, detail_band));

    // The settings are read as a band prints, so changing them between two bands gives each label
    // its own symbol. The EAN digits are still in the band, but now the article code is chosen.
    status.label_barcode = LabelBarcode::Alpha39;
    status.label_code = ArticleCodeKind::ArticleCode;
    status.label_font_size = 3;
    set_text(job, detail_band, label_article_code_field, "AB-123");
    EXPECT_OK(PMPrintBand(job, detail_band));

    EXPECT_OK(PMEndPage(job));
    ASSERT_OK(PMEndJob(job));
    EXPECT_OK(PMGetLastError(job, false));
    PMInit(nullptr, {});
    status = {};

    ASSERT_EQ(run_program({"pdftoppm", "-r", "300", "-png", "-singlefile", "labels.pdf", "labels"}).exit_code, 0);
    const std::string read = run_program({"zbarimg", "-q", "labels.png"}).output;
    EXPECT_THAT(read, HasSubstr("EAN-13:8001234567897"));
    EXPECT_THAT(read, HasSubstr("CODE-39:AB-123"));
}

} // namespace
