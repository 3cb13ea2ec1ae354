// The procedures of the distribution dialog "Inserimento Centri di Costo", which the resources name.
#pragma once

#include "framework/runtime/error.h"

struct DialogEvent;
class ProcedureTable;
struct FieldCall;

ErrorCode cost_centre_dialog_proc(const DialogEvent& event);
/// The head: the side's account and amount, the rule typed to fill the rows, the totals.
ErrorCode cost_centre_head_proc(FieldCall& call);
/// The rows: a cost centre each, with its share as a percentage and as a value, each following the other.
ErrorCode cost_centre_rows_proc(FieldCall& call);

void add_cost_distribution_procedures(ProcedureTable& procedures);
