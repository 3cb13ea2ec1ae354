// The state of the one running print, which the print dialog fills and the rest of the front end reads. Apart from
// the print engine's headers, so that the windows that show a print can include it beside the dialogs'.
#pragma once

#include "framework/platform/window_id.h"
#include "framework/runtime/error.h"
#include "framework/runtime/flags.h"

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
