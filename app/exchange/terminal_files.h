// The folders and batch files through which the program exchanges files with a handheld terminal: the folder BHT in
// the program's folder, with PGM (the terminal's own programs), DATI_IN (what the terminal returns) and DATI_OUT (what
// the program sends) for the inventory, DATI for the fiscal documents; the batch files in BHT move the files to and
// from the terminal. Names are found whatever their case.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/files/file_spec.h"

#include <string_view>

/// The batch file that loads DATI_OUT into the terminal, and the one that unloads the terminal into DATI_IN.
inline constexpr std::string_view terminal_send_program = "aggiorna11.bat";
inline constexpr std::string_view terminal_receive_program = "ricevi.bat";
/// The batch file that loads a fiscal document's files from DATI into the terminal; ricevi.bat brings its reply.
inline constexpr std::string_view terminal_document_program = "fattura.bat";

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

/// The folders of a fiscal document's exchange: BHT, its PGM, and DATI, which holds the files sent and received.
struct DocumentTerminalFolders {
    FileSpec bht;
    FileSpec programs;
    FileSpec data;
};

/// As check_terminal_folders, for BHT, PGM and DATI (`msg::terminal_documents_folder_missing` and its siblings).
ErrorCode check_document_terminal_folders(DocumentTerminalFolders& folders, bool shown = true);

/// Starts the batch file of that name in BHT, with BHT as its working folder, without a shell or arguments. A file
/// that is missing or cannot be run answers `missing` (the program's message that says what to do by hand instead).
ErrorCode start_terminal_program(const FileSpec& bht, std::string_view name, ErrorCode missing);
inline ErrorCode start_terminal_program(const TerminalFolders& folders, std::string_view name, ErrorCode missing) {
    return start_terminal_program(folders.bht, name, missing);
}
