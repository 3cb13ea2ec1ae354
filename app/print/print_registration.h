// What the program's start and quit ask of the print front end, apart from the print engine's headers.
#pragma once

class ProcedureTable;

/// The print dialog's procedure.
void add_print_dialog_procedures(ProcedureTable& procedures);
/// The command "Formato di Stampa...", the margins option and the page set-ups kept in the preferences file.
void register_print_front();
/// Writes the system printer's settings back to the preferences file.
void save_page_setups();
