// The search window of the discount classes, "Ricerca in CS", and its procedure.
#pragma once

#include "framework/runtime/error.h"

struct DialogEvent;
class ProcedureTable;

ErrorCode class_search_proc(const DialogEvent& event);

void add_class_search_procedures(ProcedureTable& procedures);
