// The parts of the IBAN dialog and the company banks that the banks' registration puts in place.
#pragma once

#include "framework/ui/members/procedure_table.h"

void register_company_banks();
void add_iban_dialog_procedures(ProcedureTable& procedures);
