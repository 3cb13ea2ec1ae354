// The print dialog as the rest of the front end sees it: opened for a print, its progress bar and its pause while the
// print runs, and the one report of a failure. Free of the print engine's headers, as the dialog's code needs.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/four_char_code.h"

#include <string_view>

/// Opens the dialog on the state that prn_init_job has made, and waits for the user to start or cancel. The
/// destination, or None after a cancel (the dialog has then closed).
PrintDestination open_print_dialog();
void close_print_dialog_window();
bool print_dialog_is_open();
/// Lets the user act until the print runs again, or is cancelled, after a pause.
void prn_wait_resume();

enum class GaugeChange { Value, Range };
/// Moves the bar of the print dialog, and of the preview when the print goes there.
void prn_set_gauge(GaugeChange change, std::int32_t value);
void print_dialog_gauge(GaugeChange change, std::int32_t value);

/// Whether a failure is one of the program's messages, which have a text of their own.
bool is_message_code(ErrorCode code);
/// Reports a failure of printing: a message of the program's with its text, and `detail` after it. Unjournalled when
/// the caller has written the failure to the server's journal already.
void report_print_error(ErrorCode failure, FourCharCode tag, std::string_view detail = {}, bool journalled = true);
/// Shows the first failure of the running print, once, and cancels it: the rest of the print is not sent.
void note_print_failure(ErrorCode failure, FourCharCode tag, std::string_view detail = {}, bool journalled = true);
