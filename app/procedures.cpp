#include "app/procedures.h"

ProcedureTable program_procedures() {
    // Each subsystem that has windows adds its own here, in one call.
    return {};
}
