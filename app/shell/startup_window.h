// The start-up window, which shows this program's version and build, and doubles as the information window.
#pragma once

class ProcedureTable;

enum class SplashMode { StartUp = 0, Information = 1 };

/// The information window, chosen with Control held, puts the maintenance help menu in place of the usual one.
void show_splash_window(SplashMode mode);
void close_splash_window();

void add_startup_window_procedures(ProcedureTable& procedures);
