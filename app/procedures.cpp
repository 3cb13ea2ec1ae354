#include "app/procedures.h"

#include "app/shell/wizard_window.h"

ProcedureTable program_procedures() {
    // Each subsystem that has windows adds its own here, in one call.
    ProcedureTable procedures;
    add_wizard_procedures(procedures);
    return procedures;
}
