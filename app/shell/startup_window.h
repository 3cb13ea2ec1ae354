// The start-up window, which shows this program's version and build, and doubles as the information window.
#pragma once

class ProcedureTable;

enum class SplashMode { StartUp = 0, Information = 1 };

/// The information window, chosen with Control held, puts the maintenance help menu in place of the usual one.
void show_splash_window(SplashMode mode);
void close_splash_window();
/// Over the windows that opened after it, such as the main status window.
void bring_splash_to_top();
/// The start-up window stays this long before the database opens, so that it can be read.
inline constexpr int splash_wait_ticks = 120;

void add_startup_window_procedures(ProcedureTable& procedures);
