// The state of the one running print, which the print dialog fills and the rest of the front end reads. Apart from
// the print engine's headers, so that the windows that show a print can include it beside the dialogs'.
#pragma once

#include "framework/platform/window_id.h"
#include "framework/runtime/error.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/four_char_code.h"

#include <cstdint>
#include <string>

enum class PrintDestination : std::int32_t { None = 0, Printer = 1, Preview = 2, Disk = 4 };
FLAG_ENUM(PrintDestination);

enum class DiskKind : std::uint8_t { Spool = 1, Text = 2, TabSeparated = 3, Pdf = 4 };

enum class RunState : std::int32_t { Waiting = 0, Running = 1, Cancelled = 2 };

enum class PrintFlag : std::int32_t { None = 0, FixedCurrency = 1, SecondCurrency = 2 };
FLAG_ENUM(PrintFlag);

/// What prn_print_band answers when the user has cancelled.
inline constexpr ErrorCode ER_PRINT_CANCELLED = -9955;

/// The one running print of the program, kept by the front end. Besides the dialog, only the job's own preview
/// writes to it.
struct PrintState {
    WindowId dialog;
    WindowId preview; ///< the live preview of the running job, while it is open
    std::int32_t record_total = 1;
    std::int32_t progress_scale = 1;
    std::string disk_file; ///< UTF-8 path chosen for disk output
    PrintDestination destination = PrintDestination::None;
    DiskKind disk_kind = DiskKind::Spool;
    std::uint8_t printer_class = 1; ///< 1 to 4, the printer classes of the program preferences
    RunState run_state = RunState::Waiting;
    std::int32_t progress_counter = 0;
    PrintFlag flags = PrintFlag::None;
    std::string default_name; ///< the report's name in `ACTS`; empty when it has none
    /// Held with Control and Shift when "Stampa" was pressed: some reports then print more detail.
    bool diagnostic = false;
    /// The first failure of the running print, of its bands or of its output, once shown to the user: the print did
    /// not reach its destination whole.
    ErrorCode failure;
};

PrintState& print_state();

// The calls of the front end that need no job: a window that shows a print may make them.

/// One long operation at a time on this client: -1 (after message -2147) when another runs.
ErrorCode declare_client_state(FourCharCode code);
void clear_client_state();
FourCharCode running_client_state();
/// Lets another window stop a running print of that code: -1 when it did.
ErrorCode cancel_running_print(FourCharCode code);

/// The print dialog. The destination chosen, or None when the user cancelled. A class outside 1 to 4 counts as 1.
PrintDestination prn_dialog(std::int32_t total, FourCharCode report, int printer_class);
PrintDestination prn_start(std::int32_t total, FourCharCode report);
/// Resets the print state without a dialog.
void prn_init_job(std::int32_t total, FourCharCode report);
/// 0 for the reports that print in one currency only, else -1.
int prn_is_fixed_currency_report(FourCharCode report);

void prn_progress(std::int32_t record);
void prn_set_total(std::int32_t total);
void prn_progress_done(std::int32_t record);
/// 0 running, -1 cancelled; waits while paused.
ErrorCode prn_poll_cancel();
bool prn_is_cancelled();
void prn_close_dialog();
void prn_preview_ready();
void prn_clamp_copies(int& copies);

/// What a list window asks of the print through its callback.
enum class ListPrintSelector : int { Start = 1, CloseDialog = 2, Progress = 3, PollCancel = 4 };
/// For list windows that print through a callback: `selector` is a `ListPrintSelector`; Start takes the record count
/// and the report code.
ErrorCode prn_list_print_callback(int selector, std::int32_t a, std::int32_t b);

/// How a print ended, for routines whose print is definitive: they update their archives only on Completed.
enum class PrintOutcome {
    Completed,
    Cancelled, ///< by the user, in the dialog, the preview or between bands
    Refused,   ///< another long operation runs, or there is nothing to print with
    Failed,    ///< shown to the user; nothing, or not all, reached the destination
};
