// The procedures of all subsystems, which the program's members and windows name.
#pragma once

#include "framework/ui/members/procedure_table.h"

ProcedureTable program_procedures();
