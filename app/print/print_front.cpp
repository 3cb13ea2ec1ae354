/*
 * Runs the part of a print that report routines see: the dialog, the progress bars, the polls
 * between bands and the reporting of errors. prn_dialog resets the shared PrintState and opens the
 * dialog; prn_print_band then polls before it prints, while prn_progress moves the gauges and lets
 * events through. A cancellation by the user and a failure both end as RunState::Cancelled, so a
 * routine's loop needs one test. declare_client_state reserves the program for one print, and
 * clear_client_state must follow before another can be declared.
 */
#include "app/print/print_front.h"

#include "app/archives/amounts.h"
#include "app/print/job_setup.h"
#include "app/print/preview.h"
#include "app/print/print_dialog_window.h"
#include "app/shell/dictionary.h"
#include "app/shell/error_box.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/program_state.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/windows.h"
#include "resources/print/print_dialog.h"

#include <algorithm>

namespace {

/// Window events are let through every so many records, which keeps long reports fast.
constexpr int records_between_events = 16;
constexpr std::int32_t largest_bar = 32000;

/// The reports that print in the one currency of their data: they offer no switch.
constexpr std::array fixed_currency_reports{"ALLE"_cc, "BCSK"_cc, "BILV"_cc, "CALP"_cc, "GIOR"_cc, "JOUR"_cc,
                                            "LIAN"_cc, "LIBJ"_cc, "LIDI"_cc, "LILG"_cc, "LIPE"_cc, "LIPN"_cc,
                                            "PACR"_cc, "PART"_cc, "REGV"_cc, "RICC"_cc, "STLP"_cc};

// Kept beside PrintState and not inside it, because prn_init_job replaces the whole PrintState and
// these values must outlast that.
struct FrontState {
    FourCharCode running = FourCharCode::None;
    PrintContext* watched = nullptr;
    std::int32_t gauge_maximum = 1;
};

FrontState& front() { return program_state().part<FrontState>(); }

// Gives an empty name for no report or a failed lookup, and cuts a longer text to 63 bytes.
std::string activity_name(FourCharCode report) {
    std::string name;
    if (report == FourCharCode::None || TXListRefGetText(data_dictionary().actions, report, name).failed())
        return {};
    return name.substr(0, 63);
}

/// The records the print goes through, and how many of them make one step of a bar that counts to no more than
/// `largest_bar`.
void set_record_total(PrintState& state, std::int32_t total) {
    // At least 1, so that an empty report still has a bar with an end.
    state.record_total = std::max(total, 1);
    // 31999 records give a scale of 1; 100000 give 100000 / 32000 + 1 = 4, and the bar then ends
    // at 25000.
    state.progress_scale = state.record_total / largest_bar + 1;
}

} // namespace

// Both ends belong to the range: -2001 and -5999 are message codes, -2000 and -6000 are not.
bool is_message_code(ErrorCode code) { return code.value() <= -2001 && code.value() >= -5999; }

PrintState& print_state() { return program_state().part<PrintState>(); }

void report_print_error(ErrorCode failure, FourCharCode tag, std::string_view detail, bool journalled) {
    // A machine without a printer is no fault of the program: the user is told where to print instead.
    if (failure == msg::no_system_printer) {
        (void)show_message_by_code(failure);
        // Returns before any error box or journal entry is made.
        return;
    }
    // The error box gives the number and the tag; the program's own messages also say what to do.
    std::string text(detail);
    // For a message code the program's own text leads and the detail follows in brackets; for
    // other codes the detail stands alone.
    if (is_message_code(failure))
        text = to_utf8(message_text(failure)) + (detail.empty() ? "" : " (" + text + ")");
    if (journalled)
        report_error(failure, tag, text);
    else
        report_error_unjournalled(failure, tag, text);
}

// Cancels the print at every call but reports only the first failure: one fault often brings
// others after it, and the user should see the cause, not its consequences.
void note_print_failure(ErrorCode failure, FourCharCode tag, std::string_view detail, bool journalled) {
    PrintState& state = print_state();
    state.run_state = RunState::Cancelled;
    if (state.failure.failed())
        return;
    // Stored before the report is made, so that a failure noted while the error box is up finds
    // this one and stays silent.
    state.failure = failure;
    report_print_error(failure, tag, detail, journalled);
}

// Moves the dialog's gauge and, when the print goes to an open preview, the preview's too. A Range
// change sends the preview back to 0 with the new maximum; a Value change repeats the maximum
// already kept.
void prn_set_gauge(GaugeChange change, std::int32_t value) {
    if (change == GaugeChange::Range)
        front().gauge_maximum = std::max(value, 1);
    print_dialog_gauge(change, value);
    const PrintState& state = print_state();
    if (has(state.destination, PrintDestination::Preview) && WMWindowExists(state.preview))
        preview_set_gauge(state.preview, change == GaugeChange::Range ? 0 : value, front().gauge_maximum);
}

PrintDestination prn_dialog(std::int32_t total, FourCharCode report, int printer_class) {
    // A second dialog would take the running print's state from under it.
    if (print_dialog_is_open()) {
        (void)show_message_by_code(msg::another_operation_running);
        return PrintDestination::None;
    }
    // Must come before the printer class is set, since it puts the whole PrintState back to its
    // defaults. A class outside 1 to 4 becomes 1.
    prn_init_job(total, report);
    print_state().printer_class =
        static_cast<std::uint8_t>(printer_class >= 1 && printer_class <= 4 ? printer_class : 1);
    return open_print_dialog();
}

PrintDestination prn_start(std::int32_t total, FourCharCode report) { return prn_dialog(total, report, 1); }

// The preview is declared ready only after the dialog is gone; a print without an open preview
// just closes the dialog.
void prn_close_dialog() {
    close_print_dialog_window();
    prn_preview_ready();
}

void prn_preview_ready() {
    const PrintState& state = print_state();
    if (has(state.destination, PrintDestination::Preview) && WMWindowExists(state.preview))
        preview_set_ready(state.preview);
}

// Claims the program for one print and tells the server. When one is already declared, even under
// the same code, the user gets a message and the result is -1; the earlier claim stays.
ErrorCode declare_client_state(FourCharCode code) {
    // The message box beeps.
    if (front().running != FourCharCode::None) {
        (void)show_message_by_code(msg::another_operation_running);
        return -1;
    }
    front().running = code;
    QRMDeclareClientState(code);
    return ok;
}

void clear_client_state() {
    front().running = FourCharCode::None;
    QRMDeclareClientState(FourCharCode::None);
}

FourCharCode running_client_state() { return front().running; }

// -1 means that a running print was told to stop, not that it has stopped: it notices at its next
// poll. ok means that this code is not the one running or that no print dialog is open.
ErrorCode cancel_running_print(FourCharCode code) {
    if (code != front().running || !print_dialog_is_open())
        return ok;
    print_state().run_state = RunState::Cancelled;
    return -1;
}

// The answer is 0 for yes and -1 for no, so it must be compared with 0 and not used as a truth
// value. No report at all counts as fixed.
int prn_is_fixed_currency_report(FourCharCode report) {
    if (report == FourCharCode::None ||
        std::ranges::find(fixed_currency_reports, report) != fixed_currency_reports.end())
        return 0;
    return -1;
}

void prn_init_job(std::int32_t total, FourCharCode report) {
    PrintState& state = print_state();
    // Clears what the last print left, its failure and cancellation included; whatever must
    // survive has to be set after this call.
    state = PrintState{};
    set_record_total(state, total);
    // The preview's gauge counts to the same end as the dialog's, though the routine never sets a total again.
    front().gauge_maximum = std::max(state.record_total / state.progress_scale, 1);
    if (get_selected_year_currency() == AccountCurrency::Euro)
        state.flags |= PrintFlag::SecondCurrency;
    if (prn_is_fixed_currency_report(report) == 0)
        state.flags |= PrintFlag::FixedCurrency;
    state.default_name = activity_name(report);
}

// Copies by matching fields, so a band receives just those it declares. The company record goes
// first, the archive name second.
void prn_fill_firm_fields(RecordDescriptor band) {
    // The record that the session keeps, unless the server has a fresher one: the company may have been edited.
    TBUTRecord company = session().company;
    // Read into a separate record, so that a failed read leaves the session's copy in use.
    TBUTRecord stored{};
    if (QRMGetRecordFromRecID("TBUT"_cc, session().company_number(), writable_bytes_of(stored)).succeeded())
        company = stored;
    FVCopyMatchingFields(company, band);

    std::string name(session().company_name);
    // An empty name becomes one space, which keeps the ARCH field described below at least one
    // byte long.
    name.resize(std::max<std::size_t>(name.size(), 1), ' ');
    const FormField archive_name{
        .id = "ARCH"_cc, .type = FieldType::Text, .size = static_cast<std::uint16_t>(name.size()), .offset = 0};
    FVCopyMatchingFields(ConstRecordDescriptor(std::span(&archive_name, 1), bytes_of(std::string_view(name))), band);
}

// Copies at most n bytes and no more than the record holds. No terminator is added and the rest of
// the record is left as it was.
void copy_company_archive_name(std::span<char> record, std::size_t n) {
    const std::string& name = session().company_name;
    const std::size_t length = std::min({n, name.size(), record.size()});
    std::copy_n(name.begin(), length, record.begin());
}

// Only the pointer is kept, and each poll reads through it: pass null before the job is destroyed.
void prn_watch_job(PrintContext* job) { front().watched = job; }

// Does three things in order: turns an error held by the watched job into a cancellation, waits
// while the print is paused, and then answers -1 if it is cancelled.
ErrorCode prn_poll_cancel() {
    PrintState& state = print_state();
    if (PrintContext* job = front().watched; job && job->is_open()) {
        // Asking with reset takes the error out of the job, so the next poll does not journal it
        // again.
        if (const ErrorCode error = PMGetLastError(*job, true); error.failed()) {
            // The server's journal gets the failure itself, once; a failure of the layout is told with its number.
            QRMAdd_Internal_Err("PERR"_cc, error, 0);
            if (is_message_code(error))
                note_print_failure(error, "PERR"_cc, {}, false);
            else
                note_print_failure(msg::print_band_failed, "PERR"_cc, TXFormat("%d", error.value()), false);
        }
    }
    if (state.run_state == RunState::Waiting && print_dialog_is_open())
        prn_wait_resume();
    // Read after the wait, because the print may have been cancelled during the pause.
    return state.run_state == RunState::Cancelled ? -1 : 0;
}

bool prn_is_cancelled() { return print_state().run_state == RunState::Cancelled; }

ErrorCode prn_print_band(PrintContext& job, FourCharCode band) {
    if (prn_poll_cancel().failed())
        return ER_PRINT_CANCELLED;
    return PMPrintBand(job, band);
}

// A cancelled print leaves its page unended and answers ok.
ErrorCode prn_end_page(PrintContext& job, bool cancelled) {
    if (cancelled)
        return ok;
    const ErrorCode ended = PMEndPage(job);
    if (ended.failed())
        note_print_failure(ended, "OPPG"_cc);
    return ended;
}

// The gauge gets the scaled position: with 100000 records and a scale of 4, record 10001 shows as
// 2500. The counter counts calls, not records, so window events pass at every sixteenth call while
// timer tasks run at each one.
void prn_progress(std::int32_t record) {
    PrintState& state = print_state();
    prn_set_gauge(GaugeChange::Value, record / state.progress_scale);
    if (++state.progress_counter % records_between_events == 0)
        SHFlushEvents();
    SHRunTimerTasksNow();
}

// May be called in mid-print when the real count becomes known; the scale changes with it, so
// later positions are divided by the new one.
void prn_set_total(std::int32_t total) {
    PrintState& state = print_state();
    set_record_total(state, total);
    prn_set_gauge(GaugeChange::Range, state.record_total / state.progress_scale);
}

// Runs the bar to its end in a few visible steps. With 100 records and the last at 60, the stride
// is 10 and the bar shows 70, 80, 90 and 100.
void prn_progress_done(std::int32_t record) {
    const PrintState& state = print_state();
    const std::int32_t end = state.record_total / state.progress_scale;
    std::int32_t position = std::max(record, 0) / state.progress_scale;
    // At least 1, or a remainder under 4 would give a stride of 0 and a loop without end.
    const std::int32_t stride = std::max((end - position) / 4, 1);
    while (position < end) {
        position = std::min(position + stride, end);
        prn_set_gauge(GaugeChange::Value, position);
        SHFlushEvents();
    }
    // Needed when the loop did not run, because the record had already reached or passed the end.
    prn_set_gauge(GaugeChange::Value, end);
}

// Anything outside 1 to 99 becomes 1, so 100 gives one copy and not 99.
void prn_clamp_copies(int& copies) {
    if (copies < 1 || copies > 99)
        copies = 1;
}

// Lets a list drive a print through one function with plain numbers; unknown selectors do nothing
// and answer ok.
ErrorCode prn_list_print_callback(int selector, std::int32_t a, std::int32_t b) {
    switch (static_cast<ListPrintSelector>(selector)) {
        case ListPrintSelector::Start:
            // Here a is the record total and b the report's code. The result is the chosen
            // PrintDestination as a number, not an error.
            return static_cast<std::int32_t>(prn_start(a, FourCharCode{static_cast<std::uint32_t>(b)}));
        case ListPrintSelector::CloseDialog: prn_close_dialog(); return ok;
        case ListPrintSelector::Progress: prn_progress(a); return ok;
        case ListPrintSelector::PollCancel: return prn_poll_cancel();
        default: return ok;
    }
}
