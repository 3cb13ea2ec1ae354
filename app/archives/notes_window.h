// The notes window of a record, which edits the notes that the record window writes with the record.
#pragma once

#include "framework/ui/members/procedure_table.h"

void add_notes_window_procedures(ProcedureTable& procedures);
