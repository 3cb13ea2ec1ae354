// The system printer: the print dialog at the start of every job, the pages of a document on the printer chosen,
// and the page set-up.
#include "app/print/job_setup.h"
#include "app/print/output_drivers.h"
#include "app/print/page_port.h"
#include "framework/platform/printing.h"
#include "framework/ui/shell/event_loop.h"
#include "resources/print/print_dialog.h"

namespace {

// One object serves a job from the dialog to the last page: start_job asks the user through
// print_dialog, which opens the document and starts drawing on its surface, next_page adds sheets
// to it, and end_job sends or aborts it. Drawing has to stop before the document goes, because the
// port draws on a surface that the document owns; the destructor keeps that order too.
class PMPrinterDriver : public PageDriver {
public:
    ~PMPrinterDriver() override { stop_drawing(); }

    ErrorCode start_job(PrintContext& job, const OutputRecord*) override {
        // Cleared before the dialog, so that a cancelled dialog or an absent printer leaves 0 for
        // both pages and not the range of an earlier job.
        job.first_page = 0;
        job.last_page = 0;
        TRY(print_dialog(job));
        const Size resolution = document_->resolution();
        job.horizontal_resolution = resolution.width;
        job.vertical_resolution = resolution.height;
        // Measured only after the dialog, since the sheet and the resolution are those of the
        // document it opened.
        const Rect page =
            printer_page_rect(document_->page_size(), resolution, printer_settings_in_use(), PMUsesMargins());
        if (!job.has(JobFlag::PageGiven))
            job.page = page;
        // Falls back to the printer's own rectangle, not to job.page, even when the caller gave a
        // page of its own.
        if (!job.has(JobFlag::PrintableGiven))
            job.printable = page;
        return ok;
    }

    ErrorCode end_job(PrintContext&) override {
        stop_drawing();
        if (!document_)
            return ok;
        // A document without a page is aborted and nothing is sent, which still counts as a normal
        // end.
        if (pages() == 0) {
            document_->abort();
            return ok;
        }
        const bool sent = document_->finish();
        document_.reset();
        return sent ? ok : msg::print_output_failed;
    }

    ErrorCode page_setup(PrintContext&) override { return prn_page_setup_retry(current_printer_settings()); }

    ErrorCode print_dialog(PrintContext& job) override {
        if (!platform::has_system_printer())
            return msg::no_system_printer;
        const std::optional<platform::PrinterSettings> settings = printer_settings_in_use();
        if (!settings)
            return msg::no_system_printer;
        platform::PrintDialog dialog(*settings, job.title);
        wait_for_system(SystemWait::Dialog, [&] { return dialog.answered(); });
        if (!dialog.accepted())
            return ER_CANCELLED;
        job.first_page = dialog.first_page();
        job.last_page = dialog.last_page();
        // The port draws on the document's surface: it goes before the document does.
        stop_drawing();
        document_ = dialog.start_document();
        if (!document_)
            return msg::print_output_failed;
        draw_on(document_->surface());
        return ok;
    }

    ErrorCode check_orientation(PrintContext&, bool landscape) override {
        // The settings as they are, whether or not their printer is there now.
        const std::optional<platform::PrinterSettings>& current = current_printer_settings();
        // With no settings chosen yet, the system's default printer decides the orientation.
        const std::optional<platform::PrinterSettings> settings =
            current ? current : platform::default_printer_settings();
        if (!settings)
            return ER_UNAVAILABLE;
        if (settings->landscape && !landscape)
            return static_cast<std::int32_t>(Orientation::PortraitNeeded);
        if (!settings->landscape && landscape)
            return static_cast<std::int32_t>(Orientation::LandscapeNeeded);
        return static_cast<std::int32_t>(Orientation::Matches);
    }

private:
    // Needs the document that print_dialog opened; no page can begin before it.
    ErrorCode next_page() override { return document_->new_page() ? ok : msg::print_output_failed; }

    std::unique_ptr<platform::PrinterDocument> document_;
};

} // namespace

Rect printer_page_rect(Size sheet, Size resolution, const std::optional<platform::PrinterSettings>& settings,
                       bool use_margins) {
    // Converts device units to points, 72 to the inch: a sheet 2400 units wide at 300 per inch is
    // 2400 * 72 / 300 = 576 points wide.
    Rect page{0, 0, sheet.width * 72 / resolution.width, sheet.height * 72 / resolution.height};
    // The page set-up's margins, less what the printer cannot reach anyway.
    if (use_margins && settings && settings->margins) {
        const platform::Margins& margins = *settings->margins;
        const platform::Margins& least = settings->minimum_margins;
        // Margins come in the order left, top, right, bottom; the first two push their edges
        // inward by adding, the last two by subtracting. A left margin of 20 where the printer
        // needs 5 moves the edge by only 15, converted to points.
        page.left += in_points(margins[0] - least[0]);
        page.top += in_points(margins[1] - least[1]);
        page.right -= in_points(margins[2] - least[2]);
        page.bottom -= in_points(margins[3] - least[3]);
    }
    return page;
}

std::unique_ptr<OutputDriver> make_printer_driver() { return std::make_unique<PMPrinterDriver>(); }
