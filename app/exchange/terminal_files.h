// The folders and batch files through which the program exchanges files with a handheld terminal: the folder BHT in
// the program's folder, with PGM (the terminal's own programs), DATI_IN (what the terminal returns) and DATI_OUT (what
// the program sends); the batch files in BHT move the files to and from the terminal. Names are found whatever their
// case.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/files/file_spec.h"

#include <string_view>

/// The batch file that loads DATI_OUT into the terminal, and the one that unloads the terminal into DATI_IN.
inline constexpr std::string_view terminal_send_program = "aggiorna11.bat";
inline constexpr std::string_view terminal_receive_program = "ricevi.bat";

struct TerminalFolders {
    FileSpec bht;
    FileSpec programs;
    FileSpec data_in;
    FileSpec data_out;
};

/// The four folders, which only the user creates. Any one missing fails the check with the message of the first
/// (`msg::terminal_folder_missing` and its siblings); a missing BHT stops it at once. With `shown` each missing one is
/// also shown to the user.
ErrorCode check_terminal_folders(TerminalFolders& folders, bool shown = true);

/// Starts the batch file of that name in BHT, with BHT as its working folder, without a shell or arguments. A file
/// that is missing or cannot be run answers `missing` (the program's message that says what to do by hand instead).
ErrorCode start_terminal_program(const TerminalFolders& folders, std::string_view name, ErrorCode missing);
