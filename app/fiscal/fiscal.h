// The accounting and fiscal prints: ledgers, the trial balance, the journal list, the cost-centre reports and the
// lists of the master archives. Registered after every archive handler, since some of its windows are offered only
// when the archives that they print have one.
#pragma once

class ProcedureTable;
class ProgramRegistry;

void register_fiscal(ProgramRegistry& registry);
/// The window procedures of its own windows.
void add_fiscal_procedures(ProcedureTable& procedures);
