// The print preview "Stampa a Video": the live preview of a running print, and saved spool files opened from disk.
#pragma once

#include "app/print/print_job.h"
#include "framework/platform/window_id.h"

#include <memory>

/// The driver of the preview destination: it spools the job into a temporary file and shows each page as it ends.
std::unique_ptr<OutputDriver> make_preview_driver();
/// The live preview once the report has ended: gauge and "Annulla" hidden, "Stampa" shown.
void preview_set_ready(WindowId preview);
/// Moves the preview's gauge with the print dialog's.
void preview_set_gauge(WindowId preview, std::int32_t value, std::int32_t maximum);

/// Opens a saved spool file in the preview; 0 or the error of opening it.
ErrorCode prn_open_spool_preview(const std::string& path);
/// Prints a spool file on the system printer, the printer dialog choosing the pages.
ErrorCode prn_print_spool_file(const std::string& path);
/// The command "Apri una Stampa...".
ErrorCode open_saved_print();
