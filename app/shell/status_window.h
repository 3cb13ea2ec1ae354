// The main status window: the company, warehouse and fiscal year that the work goes to, and where to switch them.
#pragma once

class DialogObject;
class ProcedureTable;

void open_main_status_window();
/// Shows the state of the session: the company and year while a database is open, "NESSUNO" while none is.
void update_main_status_window();

/// The fiscal year that the work goes to, in the ESER, DINI and DFIN fields of the dialog's form FM01.
void show_fiscal_year(DialogObject& dialog);

void add_status_window_procedures(ProcedureTable& procedures);
