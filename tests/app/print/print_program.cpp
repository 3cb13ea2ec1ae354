#include "tests/app/print/print_program.h"

#include "app/procedures.h"
#include "resources/resources.h"
#include "tests/driver/dialog_driver.h"

MainProc print_program_main() {
    register_program_resources();
    return dialog_main_proc(program_procedures());
}
