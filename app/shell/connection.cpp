#include "app/shell/connection.h"

#include "app/shell/database_opening.h"
#include "app/shell/dictionary.h"
#include "app/shell/error_box.h"
#include "app/shell/job_clock.h"
#include "app/shell/messages.h"
#include "app/shell/pending_receipts.h"
#include "app/shell/program_prefs.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "app/shell/session_steps.h"
#include "app/shell/shell_state.h"
#include "database/errors.h"
#include "database/transaction.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/shell/shell.h"

#include <memory>
#include <utility>

namespace {

struct Polling {
    TimerTask task;
    Timeout next_poll;
    QRMRequestRef pending;
    bool disconnect_requested = false;
    bool disconnect_obeyed = false;        ///< a request is obeyed once, until the next login
    bool loss_shown = false;               ///< the database has told the user that the connection is lost
    std::unique_ptr<ProgressBox> progress; ///< while the database works on its own, such as an upgrade
    std::unique_ptr<ProgressBox> work_box; ///< "Operazione in corso", beside the other
    bool disconnect_pending = false;       ///< this workstation leaves the database when the time-out expires
    Timeout disconnect_after;
    PendingExit exit = PendingExit::None;
};

Polling& polling() {
    static Polling state;
    return state;
}

void take_catalogue_reply(Polling& state, const QRMRequest& request) {
    if (const ErrorCode status = request.header.status.get(); status.failed()) {
        // The database has shown a lost connection already; it leaves the session closed.
        if (status == ER_CONNECTION_LOST)
            (void)close_database(true);
        else
            report_error(status, "UPDS"_cc);
        return;
    }
    const CatalogueReply reply = catalogue_reply(request);
    session().catalogue.assign(reply.entries.begin(), reply.entries.end());
    if (reply.must_close)
        state.disconnect_requested = true;
    else if (reply.message.empty())
        return;
    else if (FileHandle* log = session().message_log)
        // An import that runs unattended keeps what the server says in its log.
        (void)FAWrite(*log, from_utf8_lossy(reply.message) + "\r\n");
    else
        (void)show_message_box(from_utf8_lossy(reply.message), 1, ButtonSet::Continue);
}

/// Tenths of a second between two polls, from this workstation's options.
int polling_interval() {
    const int seconds = program_prefs().status_request_seconds.get();
    return (seconds > 0 ? seconds : default_polling_seconds) * 10;
}

void pump_server_requests(TimerTask&, TaskEvents) {
    Polling& state = polling();
    if (shell_state().menu_state != MenuState::Open)
        return;
    QRMClientIdle();
    // A reply may ask the user something, which must wait until the transaction has ended.
    if (state.pending && state.pending->header.completed.get() == 1 && !db::is_in_transaction()) {
        // Taken out first: a reply may show a message, during which the pump runs again.
        const QRMRequestRef reply = std::move(state.pending);
        state.pending.reset();
        SHTimeoutStart(state.next_poll, polling_interval());
        take_catalogue_reply(state, *reply);
        return;
    }
    if (!state.pending && SHTimeoutExpired(state.next_poll)) {
        QRMLocalRequest header;
        QRMFillSimpleHeader(header, FourCharCode::None, RequestCode::Catalogue, 0);
        QRMRequestRef request = QRMInitNewReq(header);
        if (QRMAsyncReq(request).succeeded())
            state.pending = std::move(request);
        SHTimeoutStart(state.next_poll, polling_interval());
    }
}

std::string progress_title(int sub_code) {
    switch (sub_code) {
        case 0x200: return program_text("RICO"_cc);
        case 0x201: return program_text("WAPR"_cc);
        case 0x202: return program_text("WCHI"_cc);
        case migration_progress: return program_text("UPDF"_cc);
        case 0x204: return program_text("EXPD"_cc);
        default: return {};
    }
}

} // namespace

void start_server_polling() {
    Polling& state = polling();
    SHTimeoutStart(state.next_poll, polling_interval());
    if (SHTimerTaskInstall(state.task, 2, 0, TimerTaskFlags::None, TaskEvents::Work, TaskEvents::None,
                           pump_server_requests)
            .failed())
        report_error(-1, "CLST"_cc);
}

void stop_server_polling() {
    Polling& state = polling();
    (void)SHTimerTaskRemove(state.task);
    state.pending.reset();
}

void clear_disconnect_request() {
    polling().disconnect_requested = false;
    polling().disconnect_obeyed = false;
    polling().loss_shown = false;
}

void request_delayed_disconnect(int tenths) {
    polling().disconnect_pending = true;
    SHTimeoutStart(polling().disconnect_after, tenths);
}

void cancel_delayed_disconnect() {
    polling().disconnect_pending = false;
    polling().disconnect_after = {};
}

bool delayed_disconnect_pending() { return polling().disconnect_pending; }

void request_exit_when_alone(PendingExit exit) { polling().exit = exit; }

PendingExit pending_exit() { return polling().exit; }

void run_idle_jobs() {
    Polling& state = polling();
    run_scheduled_jobs();
    if (shell_state().connected)
        if (const ErrorCode done = run_session_step(SessionStep::IdleJob); done.failed())
            report_error(done, "IDLE"_cc);
    if (state.disconnect_pending && SHTimeoutExpired(state.disconnect_after)) {
        SHBeep();
        cancel_delayed_disconnect();
        if (const ErrorCode removed = QRMRemoveClient(all_clients); removed.failed())
            report_error(removed, "RMCL"_cc);
        if (const ErrorCode shown = run_session_step(SessionStep::SelfDisconnected); shown.failed())
            report_error(shown, "IDLE"_cc);
    }
    // The database counts this workstation too: alone, it counts one.
    const bool leaves = state.exit == PendingExit::CloseDatabase || state.exit == PendingExit::Quit;
    if (leaves && QRMClientNum() < 2) {
        const PendingExit exit = std::exchange(state.exit, PendingExit::None);
        cancel_delayed_disconnect();
        if (exit == PendingExit::CloseDatabase)
            (void)close_database_with_windows();
        else
            SHRequestQuit(0);
    }
    if (state.disconnect_requested && !state.disconnect_obeyed && shell_state().connected) {
        state.disconnect_obeyed = true;
        state.disconnect_requested = false;
        // The user hears of it once: from the database when it lost the connection, else here.
        if (close_database_with_windows() == 0 && !state.loss_shown)
            (void)show_message_box(program_text("CLCO"_cc), 1, ButtonSet::Continue);
    }
    if (shell_state().connected)
        post_pending_receipts();
}

std::int32_t client_library_callback(ClientNotice notice, int sub_code, std::int32_t a, std::int32_t b, std::int32_t) {
    Polling& state = polling();
    switch (notice) {
        case ClientNotice::OpenProgress:
            state.progress = std::make_unique<ProgressBox>(progress_title(sub_code), a);
            break;
        case ClientNotice::StepProgress:
            // Inside a transaction the screen is painted, and input waits until it has ended.
            SHFlushEvents(db::is_in_transaction() ? EventKinds::Paint : EventKinds::All);
            if (state.progress)
                state.progress->step(a);
            break;
        case ClientNotice::CloseProgress: state.progress.reset(); break;
        // The database keeps its own failures: they go in no journal of its.
        case ClientNotice::ShowError:
            state.loss_shown |= a == ER_CONNECTION_LOST.value();
            report_error_unjournalled(a, static_cast<FourCharCode>(b), last_error_text());
            break;
        case ClientNotice::OpenWorkBox:
            state.work_box.reset();
            state.work_box = std::make_unique<ProgressBox>(program_text("OPIC"_cc), b, ProgressBox::Cancel::No,
                                                           ProgressBox::Opening::InputOnly);
            break;
        case ClientNotice::StepWorkBox:
            if (state.work_box) {
                state.work_box->step(b);
                // Only painting: the caller goes on at once.
                SHFlushEvents(EventKinds::Paint);
            }
            break;
        case ClientNotice::CloseWorkBox: state.work_box.reset(); break;
        case ClientNotice::ClientListChanged: shell_state().workstations_changed = true; break;
    }
    return 0;
}
