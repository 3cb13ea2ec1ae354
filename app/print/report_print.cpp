// The steps of a report, from declaring it to the server to closing the dialog, made and undone by one object.
#include "app/print/print_dialog_window.h"
#include "app/print/print_front.h"
#include "framework/runtime/fields/field_path.h"
#include "framework/runtime/fields/record_descriptor.h"

ReportPrint::ReportPrint(const ReportRequest& request) : request_(request) {
    if (request_.layout == FourCharCode::None)
        request_.layout = request_.report;
    // Refused: what is running is another print, which finish() must leave alone.
    if (declare_client_state(request_.report).failed()) {
        close(false);
        return;
    }
    declared_ = true;
    if (request_.prepare && !request_.prepare()) {
        outcome_ = PrintOutcome::Cancelled;
        close(false);
        return;
    }

    const FourCharCode dialog = request_.dialog.value_or(request_.report);
    if (request_.target) {
        prn_init_job(request_.total, dialog);
        PrintState& state = print_state();
        destination_ = request_.target->destination;
        state.destination = destination_;
        state.disk_kind = request_.target->disk_kind;
        state.disk_file = request_.target->disk_file;
        state.printer_class = request_.target->printer_class;
        state.run_state = RunState::Running;
        FVSetIndexVariable(IndexVariable::E, has(state.flags, PrintFlag::SecondCurrency) ? 2 : 1);
    } else if (!request_.tab_separated_file.empty() || request_.preview_only) {
        prn_init_job(request_.total, dialog);
        PrintState& state = print_state();
        destination_ = request_.tab_separated_file.empty() ? PrintDestination::Preview : PrintDestination::Disk;
        state.destination = destination_;
        if (destination_ == PrintDestination::Disk) {
            state.disk_kind = DiskKind::TabSeparated;
            state.disk_file = request_.tab_separated_file;
        }
        state.run_state = RunState::Running;
        // Pairs print the half of the currency that the job was set up in, as they do after the dialog.
        FVSetIndexVariable(IndexVariable::E, has(state.flags, PrintFlag::SecondCurrency) ? 2 : 1);
    } else {
        destination_ = prn_dialog(request_.total, dialog, request_.printer_class);
        if (destination_ == PrintDestination::None) {
            outcome_ = PrintOutcome::Cancelled;
            close(false);
            return;
        }
    }

    if (const ErrorCode begun = prn_begin_job(request_.layout, destination_, request_.form_length, layout_, job_);
        begun.failed()) {
        // Each has been shown to the user but the cancel of the system's print dialog.
        outcome_ = begun == ER_CANCELLED   ? PrintOutcome::Cancelled
                   : begun == ER_NOT_FOUND ? PrintOutcome::Refused
                                           : PrintOutcome::Failed;
        close(false);
        return;
    }
    job_begun_ = true;
    const PrintState& state = print_state();
    target_ = {.destination = destination_,
               .disk_kind = state.disk_kind,
               .disk_file = has(destination_, PrintDestination::Disk) ? state.disk_file : std::string(),
               .printer_class = state.printer_class};
    if (!open_page()) {
        close(false);
        return;
    }
    outcome_ = PrintOutcome::Completed;
}

ReportPrint::~ReportPrint() {
    if (!closed_) {
        cancelled_ = true;
        close(false);
    }
}

bool ReportPrint::started() const { return job_begun_ && !closed_; }

RecordDescriptor ReportPrint::record(FourCharCode band) {
    BandReference reference;
    if (!started() || PMGetBandRecord(job_, band, reference).failed())
        return {};
    return reference.record;
}

void ReportPrint::fill(FourCharCode band, ConstRecordDescriptor values) {
    if (!started() || PMClearBand(job_, band).failed())
        return;
    FVCopyMatchingFields(values, record(band));
}

void ReportPrint::header(ConstRecordDescriptor values) { header(page_header_band, values); }

void ReportPrint::header(FourCharCode band, ConstRecordDescriptor values) {
    const RecordDescriptor header = record(band);
    if (header.fields.empty())
        return;
    // Layouts without the field ARCH take the archive's name in the first ten bytes of their header, unless a value
    // of the routine lies there.
    if (FVFindField(header.fields, "ARCH"_cc).failed())
        copy_company_archive_name(std::span(reinterpret_cast<char*>(header.record.data()), header.record.size()), 10);
    FVCopyMatchingFields(values, header);
    // Last, so that the blank firm fields of a struct made for the whole band do not wipe them out.
    prn_fill_firm_fields(header);
}

bool ReportPrint::print(FourCharCode band) {
    if (!started() || cancelled_)
        return false;
    const ErrorCode printed = prn_print_band(job_, band);
    if (printed == ER_PRINT_CANCELLED) {
        cancelled_ = true;
        return false;
    }
    if (printed.failed()) {
        // A page header that could not be printed: shown by the poll when the manager kept it, else here.
        (void)prn_poll_cancel();
        if (!print_state().failure.failed())
            note_print_failure(printed, "PERR"_cc);
        cancelled_ = true;
        return false;
    }
    return true;
}

bool ReportPrint::band(FourCharCode band, ConstRecordDescriptor values) {
    fill(band, values);
    return print(band);
}

void ReportPrint::compute(FourCharCode band) {
    if (started())
        (void)PMComputeBand(job_, band);
}

bool ReportPrint::new_page() {
    if (!started() || cancelled())
        return false;
    if (prn_end_page(job_, false).failed()) {
        cancelled_ = true;
        return false;
    }
    return open_page() && !cancelled();
}

bool ReportPrint::open_page() {
    if (const ErrorCode page = PMNewPage(job_); page.failed()) {
        note_print_failure(page, "OPPG"_cc);
        cancelled_ = true;
        return false;
    }
    return true;
}

// A print that was refused has no bar: the one shown is another print's.
void ReportPrint::progress(std::int32_t record) {
    if (!started())
        return;
    last_record_ = record;
    prn_progress(record);
}

void ReportPrint::set_total(std::int32_t total) {
    if (started())
        prn_set_total(total);
}

bool ReportPrint::cancelled() {
    if (!cancelled_ && started() && prn_poll_cancel().failed())
        cancelled_ = true;
    return cancelled_;
}

PrintOutcome ReportPrint::finish(FooterFlag footer) { return end(footer); }

PrintOutcome ReportPrint::finish_without_footer() { return end(std::nullopt); }

PrintOutcome ReportPrint::end(std::optional<FooterFlag> footer) {
    if (closed_)
        return outcome_;
    if (!cancelled() && footer) {
        (void)PMPrintPageFooter(job_, *footer);
        // What went wrong in the footer is kept by the manager until this poll.
        (void)cancelled();
    }
    (void)prn_end_page(job_, cancelled_);
    if (!cancelled_)
        prn_progress_done(last_record_);
    close(!cancelled_);
    return outcome_;
}

void ReportPrint::close(bool completed) {
    if (closed_)
        return;
    closed_ = true;
    // Refused: the print state is another's.
    if (!declared_)
        return;
    // The drivers drop what an unfinished print has begun to write.
    if (!completed)
        print_state().run_state = RunState::Cancelled;
    if (job_begun_)
        prn_end_job(layout_, job_);
    if (destination_ != PrintDestination::None) {
        if (request_.preview_only)
            prn_preview_ready();
        else
            prn_close_dialog();
    }
    clear_client_state();
    if (!job_begun_)
        return;
    if (print_state().failure.failed())
        outcome_ = PrintOutcome::Failed;
    else if (!completed || prn_is_cancelled())
        outcome_ = PrintOutcome::Cancelled;
    else
        outcome_ = PrintOutcome::Completed;
}
