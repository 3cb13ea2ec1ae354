// Prints of zones for the preview's program tests and its scenarios, kept apart from them: the print engine's names
// and the dialogs' cannot meet in one file.
#pragma once

#include "framework/platform/window_id.h"
#include "framework/runtime/error.h"

#include <memory>
#include <string>

/// Where the first row's code lies on the page: the printable corner, and the code's own rectangle in its band.
inline constexpr int first_code_left = 5;
inline constexpr int first_code_top = 5;
inline constexpr int code_width = 60;
inline constexpr int row_height = 12;
/// The zone code printed in that row: "NO" in the first.
std::string zone_code(int row);

/// The zones, row after row, saved as a spool file: 100 rows make two pages.
ErrorCode save_zone_print(const std::string& path, int rows = 100);
/// The same through the preview destination, from start to end, for a report of that name (the job's title is
/// always "Elenco zone"); a landscape page has the names near its right edge.
ErrorCode preview_zone_print(int rows, bool landscape = false, const std::string& report_name = "Elenco zone");

/// A print to the preview that the test drives step by step.
class LiveZonePrint {
public:
    LiveZonePrint();
    ~LiveZonePrint();

    ErrorCode start();
    /// Prints the next rows: the job's error, if any.
    ErrorCode print(int rows);
    ErrorCode end();

private:
    struct Job;
    std::unique_ptr<Job> job_;
    int printed_ = 0;
};

/// The one print state's run state and live preview.
void set_print_running();
bool is_print_cancelled();
bool is_print_running();
WindowId print_preview_window();
