// The IBAN dialog's procedures, which the banks' registration puts in place.
#pragma once

#include "framework/ui/members/procedure_table.h"

void add_iban_dialog_procedures(ProcedureTable& procedures);
