// The program's main procedure, which the framework calls from start to quit.
#pragma once

#include "framework/ui/shell/shell.h"

int moxal_main_proc(MainSelector selector, ShellGlobals& shell);
