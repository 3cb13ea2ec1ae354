// PDF files: the pages drawn as the printer's are, with real text and embedded fonts, into a file that takes the
// chosen name only when the whole job has been written.
#include "app/print/job_setup.h"
#include "app/print/output_drivers.h"
#include "app/print/page_port.h"
#include "framework/platform/graphics/surface.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/file.h"
#include "resources/print/print_dialog.h"

namespace {

/// Fine enough that text and lines sit where the layout puts them, in points.
constexpr int pdf_dots_per_inch = 288;

class PdfDriver : public PageDriver {
public:
    ~PdfDriver() override { stop_drawing(); }

    ErrorCode start_job(PrintContext& job, const OutputRecord* output) override {
        if (!output || output->path.empty())
            return ER_PARAM;
        TRY(file_.open(spec_from_native_path(output->path)));
        // The PDF writer opens the temporary file by its name.
        TRY(FACloseFile(file_.file()));
        std::string temporary;
        TRY(native_path(file_.temporary_spec(), temporary));
        job.horizontal_resolution = pdf_dots_per_inch;
        job.vertical_resolution = pdf_dots_per_inch;
        surface_ = Surface::on_pdf(temporary, {job.page.width(), job.page.height()}, pdf_dots_per_inch);
        if (!surface_) {
            file_.discard();
            return msg::print_output_failed;
        }
        draw_on(*surface_);
        return ok;
    }

    ErrorCode end_job(PrintContext& job) override {
        stop_drawing();
        const bool written = surface_ && surface_->finish();
        surface_.reset();
        if (failure_.failed() || job_was_cancelled(job)) {
            file_.discard();
            return failure_;
        }
        if (!written) {
            file_.discard();
            return msg::print_output_failed;
        }
        return file_.commit();
    }

private:
    ErrorCode next_page() override {
        if (!surface_->new_page())
            return failure_ = msg::print_output_failed;
        return ok;
    }

    AtomicFile file_;
    std::unique_ptr<Surface> surface_;
    ErrorCode failure_;
};

} // namespace

std::unique_ptr<OutputDriver> prn_pdf_driver() { return std::make_unique<PdfDriver>(); }
