// The main status window: the company, warehouse and fiscal year that the work goes to, and where to switch them.
#pragma once

class DialogObject;
class ProcedureTable;

void open_main_status_window();
/// Shows the state of the session: the company and year while a database is open, "NESSUNO" while none is.
void update_main_status_window();

/// Keeps the main status window out of sight while a modal box or a progress window is open. Boxes over boxes count:
/// it shows again when the last has gone, and the window that was active stays so.
class StatusWindowHidden {
public:
    StatusWindowHidden();
    ~StatusWindowHidden();
    StatusWindowHidden(const StatusWindowHidden&) = delete;
    StatusWindowHidden& operator=(const StatusWindowHidden&) = delete;
};
/// The fiscal year that the work goes to, in the ESER, DINI and DFIN fields of the dialog's form FM01.
void show_fiscal_year(DialogObject& dialog);

void add_status_window_procedures(ProcedureTable& procedures);
