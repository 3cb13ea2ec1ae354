// The print engine's side of the preview: the driver of the preview destination, saved spool files opened and
// printed, and the running print that only its own live preview may stop.
#include "app/print/output_drivers.h"
#include "app/print/preview.h"
#include "app/print/preview_state.h"
#include "app/print/preview_window.h"
#include "app/print/print_dialog_window.h"
#include "app/print/print_front.h"
#include "app/print/spool.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/windows/file_dialogs.h"
#include "resources/print/preview.h"

#include <algorithm>

namespace {

/// The job copy's driver in the preview: the page view draws on the window's port, so it accepts every operation.
OutputDriver& replay_driver() {
    static OutputDriver driver;
    return driver;
}

/// The driver of the preview destination: the job is spooled into a temporary file, and each page is shown once it
/// has ended. Once the user has closed the window nothing more is recorded, and the print is cancelled.
class prn_preview_driver : public OutputDriver {
public:
    ErrorCode start_job(PrintContext& job, const OutputRecord*) override {
        if (job.has(JobFlag::ReplayCopy))
            return ok;
        shown_ = std::make_shared<PreviewState>();
        shown_->spool = std::make_shared<Spool>();
        shown_->live = true;
        Spool& spool = *shown_->spool;
        spool_driver_ = make_window_driver(spool);
        TRY(spool_driver_->start_job(job, nullptr));
        spool.job_copy().driver = &replay_driver();
        spool.job_copy().spool_owner = &spool;
        spool.job_copy().page = job.page;
        spool.job_copy().title = job.title;
        if (!open_preview_window(shown_, job.page)) {
            PMDisposeSpool(spool);
            shown_.reset();
            return ER_UNAVAILABLE;
        }
        print_state().preview = shown_->window;
        fit_preview_to_page(*shown_);
        prn_preview_refresh(*shown_);
        return ok;
    }

    ErrorCode end_job(PrintContext& job) override {
        if (job.has(JobFlag::ReplayCopy))
            return ok;
        if (const std::optional<ErrorCode> answer = after_close(job))
            return *answer;
        const ErrorCode ended = spool_driver_->end_job(job);
        prn_preview_refresh(*shown_);
        return ended;
    }

    ErrorCode start_page(PrintContext& job) override {
        if (const std::optional<ErrorCode> answer = after_close(job))
            return *answer;
        return spool_driver_->start_page(job);
    }

    ErrorCode end_page(PrintContext& job) override {
        if (const std::optional<ErrorCode> answer = after_close(job))
            return *answer;
        Spool& spool = *shown_->spool;
        const ErrorCode ended = spool_driver_->end_page(job);
        // The first page shows as soon as it is complete; the others wait for the user, and the page shown is not
        // drawn again for each page that ends.
        if (ended.succeeded() && spool.current_page() == 0 && spool.page_count() > 0) {
            (void)PMSpoolGotoPage(spool, false, 1);
            prn_preview_refresh(*shown_);
        } else {
            prn_preview_show_position(*shown_);
        }
        return ended;
    }

    ErrorCode begin_band(PrintContext& job, PrintBand& band, Placement placement) override {
        if (const std::optional<ErrorCode> answer = after_close(job))
            return *answer;
        return spool_driver_->begin_band(job, band, placement);
    }

    ErrorCode layout_attached(PrintContext& job, PrintLayout& layout) override {
        if (const std::optional<ErrorCode> answer = after_close(job))
            return *answer;
        const ErrorCode attached = spool_driver_->layout_attached(job, layout);
        shown_->spool->job_copy().driver = &replay_driver();
        return attached;
    }

private:
    /// None while the window is open; once it has closed, what every step answers.
    std::optional<ErrorCode> after_close(PrintContext& job) {
        if (job.has(JobFlag::ReplayCopy) || (shown_ && preview_is_showing(*shown_)))
            return std::nullopt;
        job.flags |= JobFlag::BandTaken;
        // Closing the window has cancelled the running print, which stops at its next poll as it does for the print
        // dialog's "Annulla"; an error here would reach the user as a failure. A job that nobody polls learns it here.
        return print_state().run_state == RunState::Cancelled ? ok : ER_CANCELLED;
    }

    std::shared_ptr<PreviewState> shown_;
    std::unique_ptr<OutputDriver> spool_driver_;
};

} // namespace

int preview_page_count(const Spool& spool) { return spool.page_count(); }
int preview_current_page(const Spool& spool) { return spool.current_page(); }
bool preview_is_open(const Spool& spool) { return has(spool.flags(), SpoolFlag::Open); }

Size preview_page_size(const Spool& spool) {
    Spool& shown = const_cast<Spool&>(spool);
    return PMScaleRect(shown.job_copy(), shown.job_copy().page).size();
}

const std::string& preview_title(const Spool& spool) { return const_cast<Spool&>(spool).job_copy().title; }

ErrorCode preview_go_to(Spool& spool, bool relative, int page) { return PMSpoolGotoPage(spool, relative, page); }

void preview_draw_page(Spool& spool, const Rect& /*body*/) {
    // A page that cannot be read stays blank: the failure was told when the file was opened or the page reached.
    (void)PMReplayPage(spool, 0, true);
}

std::optional<PreviewLink> preview_link_at(Spool& spool, Point where) {
    SpoolHit hit;
    if (PMSpoolHitTest(spool, where, hit) != 1)
        return std::nullopt;
    return PreviewLink{hit.link.archive, hit.link.key, hit.value};
}

void preview_end(PreviewState& shown) {
    if (shown.closed)
        return;
    shown.closed = true;
    PrintState& print = print_state();
    if (shown.live && print.preview == shown.window) {
        if (!shown.spool->is_complete()) {
            print.destination = PrintDestination::None;
            print.run_state = RunState::Cancelled;
        }
        print.preview = WindowId::None;
    }
    PMDisposeSpool(*shown.spool);
    // The window keeps what it shows, and not the other way round: the dialog can go.
    shown.dialog.reset();
}

void preview_cancel_print(const PreviewState& shown) {
    if (shown.live && !shown.closed && print_state().preview == shown.window)
        print_state().run_state = RunState::Cancelled;
}

std::optional<std::int32_t> preview_gauge_total(const PreviewState& shown) {
    if (!shown.live)
        return std::nullopt;
    const PrintState& print = print_state();
    return print.record_total / std::max(print.progress_scale, 1);
}

void preview_print(const PreviewState& shown) {
    // The user who closes the printer's dialog has chosen not to print: that is no failure to report.
    if (const ErrorCode printed = prn_print_spool_file(shown.spool->path());
        printed.failed() && printed != ER_CANCELLED)
        report_print_error(printed, "VP2P"_cc);
}

std::unique_ptr<OutputDriver> make_preview_driver() { return std::make_unique<prn_preview_driver>(); }

void preview_set_ready(WindowId preview) {
    if (PreviewState* shown = find_preview(preview))
        show_preview_ready(*shown);
}

void preview_set_gauge(WindowId preview, std::int32_t value, std::int32_t maximum) {
    if (PreviewState* shown = find_preview(preview))
        set_preview_gauge(*shown, value, maximum);
}

ErrorCode prn_open_spool_preview(const std::string& path) {
    auto shown = std::make_shared<PreviewState>();
    shown->spool = std::make_shared<Spool>();
    Spool& spool = *shown->spool;
    TRY(PMOpenSpoolFile(spool, path, replay_driver(), SpoolFlag::None));
    if (!open_preview_window(shown, std::nullopt)) {
        PMDisposeSpool(spool);
        return ER_UNAVAILABLE;
    }
    fit_preview_to_page(*shown);
    if (spool.page_count() > 0)
        (void)PMSpoolGotoPage(spool, false, 1);
    show_preview_ready(*shown);
    return ok;
}

ErrorCode prn_print_spool_file(const std::string& path) {
    const std::unique_ptr<OutputDriver> printer = make_printer_driver();
    if (!printer)
        return ER_UNAVAILABLE;
    return PMPrintSpoolFile(path, *printer);
}

ErrorCode open_saved_print() {
    FileTypeList types;
    GXAddFileType(types, spool_file_type, program_text("PRSP"_cc), "pmsp");
    FileReply reply;
    if (!GXGetFile(reply, types, GetFileFlags::File, "Apri una stampa:"))
        return ok;
    std::string path;
    TRY(native_path(reply.spec, path));
    return prn_open_spool_preview(path);
}

void register_preview_commands() {
    // Offered before a company is open, as the page set-up is: a saved print needs no rights on any archive.
    register_command(
        "APST"_cc,
        [](FourCharCode command) {
            const ErrorCode opened = open_saved_print();
            if (opened == ER_LAYOUT_DAMAGED)
                (void)show_message_by_code(msg::spool_damaged);
            else if (opened == ER_SPOOL_INCOMPLETE)
                (void)show_message_by_code(msg::spool_incomplete);
            else if (opened.failed())
                report_error(opened, command);
        },
        CommandCheck::None);
}
