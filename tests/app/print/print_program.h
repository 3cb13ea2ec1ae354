// The program's windows and procedures for a test that drives a print, without the dialogs' names: a test of the print
// engine cannot include them beside its own.
#pragma once

#include "tests/driver/driver.h"

/// The main procedure of a program that has every window and procedure of Moxal, and opens none of its own.
MainProc print_program_main();
