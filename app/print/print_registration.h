// What the program's start and quit ask of the print engine, apart from the print engine's headers.
#pragma once

class ProcedureTable;

/// The print dialog's procedure.
void add_print_dialog_procedures(ProcedureTable& procedures);
/// The command "Formato di Stampa...", the margins option and the page set-ups kept in the preferences file.
void register_print_front();
/// Writes the system printer's settings back to the preferences file.
void save_page_setups();

/// Once the dictionary is open: the pictures and bar codes of layouts, how items show amounts and choices, the
/// printers on ports and their lists, the print commands and the prints of the windows.
void register_print_engine();
/// At quit: the page set-ups written back, the print devices freed.
void release_print_engine();
