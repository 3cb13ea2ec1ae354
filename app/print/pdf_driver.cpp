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

class PdfDriver : public OutputDriver {
public:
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
        port_ = std::make_unique<PagePort>(*surface_);
        return ok;
    }

    ErrorCode end_job(PrintContext& job) override {
        port_.reset();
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

    ErrorCode start_page(PrintContext& job) override {
        if (job.has(JobFlag::PageSkipped) || !surface_)
            return ok;
        if (pages_ > 0 && !surface_->new_page())
            return failure_ = msg::print_output_failed;
        ++pages_;
        return ok;
    }

    ErrorCode begin_band(PrintContext& job, PrintBand&, Placement) override {
        if (port_ && !job.has(JobFlag::PageSkipped))
            port_->enter();
        return ok;
    }
    ErrorCode end_band(PrintContext&, PrintBand&, Placement) override {
        if (port_)
            port_->leave();
        return ok;
    }

private:
    AtomicFile file_;
    std::unique_ptr<Surface> surface_;
    std::unique_ptr<PagePort> port_;
    int pages_ = 0;
    ErrorCode failure_;
};

} // namespace

std::unique_ptr<OutputDriver> prn_pdf_driver() { return std::make_unique<PdfDriver>(); }
