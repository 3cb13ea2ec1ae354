/*
 * Passes the driver straight on to take_preset_wizard, which does the work.
 */
#include "tests/app/support/preset_start.h"

#include "tests/driver/preset_wizard.h"

void start_on_preset_archive(Driver& driver) { take_preset_wizard(driver); }
