// The disk destination: the driver of the chosen kind of file writes under a temporary name, and the file takes the
// name the user chose only when the job has ended well. A failed or cancelled print leaves the old file as it was.
#include "app/print/job_setup.h"
#include "app/print/output_drivers.h"
#include "app/print/spool.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/file.h"

namespace {

// Wraps the driver for the chosen kind of file, passes each call on to it, and decides at the end
// whether its output is kept. start_job creates the temporary file and hands its path to the inner
// driver; the calls that write pages, bands, characters and items go through keep, which remembers
// the first failure. end_job reads that memory together with the state of the print, then commits
// or discards the file.
std::unique_ptr<OutputDriver> driver_of_kind(DiskKind kind) {
    switch (kind) {
        case DiskKind::Spool: return make_spool_driver();
        case DiskKind::Text: return make_text_file_driver();
        case DiskKind::TabSeparated: return make_tab_text_driver();
        case DiskKind::Pdf: return prn_pdf_driver();
    }
    return nullptr;
}

class DiskDriver : public OutputDriver {
public:
    DiskDriver(DiskKind kind, std::string path) : path_(std::move(path)), inner_(driver_of_kind(kind)) {}

    ErrorCode start_job(PrintContext& job, const OutputRecord*) override {
        if (!inner_)
            return ER_UNSUPPORTED;
        TRY(file_.open(spec_from_native_path(path_)));
        // The file is closed again at once because the inner driver is given a path to write to,
        // not an open file.
        TRY(FACloseFile(file_.file()));
        OutputRecord output{.creator = "MOXS"_cc, .flags = OutputFileFlag::WriteFile | OutputFileFlag::DisposeAtEnd};
        TRY(native_path(file_.temporary_spec(), output.path));
        return keep(inner_->start_job(job, &output));
    }

    ErrorCode end_job(PrintContext& job) override {
        if (!inner_)
            return ok;
        // The inner driver ends first, so that a failure in its last writes still counts before
        // the file takes its name.
        const ErrorCode ended = inner_->end_job(job);
        // A cancelled print is discarded even when no write failed; failure_ is then returned as
        // it stands.
        if (ended.failed() || failure_.failed() || job_was_cancelled(job)) {
            file_.discard();
            return ended.failed() ? ended : failure_;
        }
        return file_.commit();
    }

    ErrorCode start_page(PrintContext& job) override { return keep(inner_->start_page(job)); }
    ErrorCode end_page(PrintContext& job) override { return keep(inner_->end_page(job)); }
    ErrorCode begin_band(PrintContext& job, PrintBand& band, Placement placement) override {
        return keep(inner_->begin_band(job, band, placement));
    }
    ErrorCode end_band(PrintContext& job, PrintBand& band, Placement placement) override {
        return keep(inner_->end_band(job, band, placement));
    }
    // Set-up calls such as this one, the dialog, the orientation, the port and the device bypass
    // keep: their failure goes back to the caller but does not by itself make end_job discard the
    // file.
    ErrorCode page_setup(PrintContext& job) override { return inner_->page_setup(job); }
    ErrorCode print_dialog(PrintContext& job) override { return inner_->print_dialog(job); }
    ErrorCode layout_attached(PrintContext& job, PrintLayout& layout) override {
        return keep(inner_->layout_attached(job, layout));
    }
    ErrorCode put_character(PrintContext& job, std::uint8_t character) override {
        return keep(inner_->put_character(job, character));
    }
    ErrorCode select_style(PrintContext& job, PrintStyle style) override {
        return keep(inner_->select_style(job, style));
    }
    ErrorCode output_item(PrintContext& job, const PrintItem& item, const Rect& rect) override {
        return keep(inner_->output_item(job, item, rect));
    }
    ErrorCode check_orientation(PrintContext& job, bool landscape) override {
        return inner_->check_orientation(job, landscape);
    }
    ErrorCode set_port(PrintContext& job, char letter) override { return inner_->set_port(job, letter); }
    ErrorCode set_device(PrintContext& job, const PrintDevice& device) override {
        return inner_->set_device(job, device);
    }

private:
    /// A write that failed anywhere keeps the file from taking its name.
    ErrorCode keep(ErrorCode result) {
        // Later failures are returned but do not replace the first, so end_job reports the cause
        // and not a consequence.
        if (result.failed() && !failure_.failed())
            failure_ = result;
        return result;
    }

    std::string path_;
    std::unique_ptr<OutputDriver> inner_;
    AtomicFile file_;
    ErrorCode failure_;
};

} // namespace

// A number that driver_of_kind does not know leaves inner_ empty, and start_job answers
// ER_UNSUPPORTED before it creates a file.
std::unique_ptr<OutputDriver> prn_disk_driver(int disk_kind, const std::string& path) {
    return std::make_unique<DiskDriver>(static_cast<DiskKind>(disk_kind), path);
}
