// The first start of the program on an empty data folder, which opens the new-company wizard.
#pragma once

#include "tests/driver/dialog_driver.h"

/// Takes the wizard through its pages to an empty ("Vuoto") archive, which the program then opens.
inline void make_empty_archive_with_wizard(Driver& driver) {
    DialogDriver wizard(driver);
    for (int page = 1; page < 4; ++page)
        wizard.press("Avanti >>");
    wizard.press("Vuoto");
    for (int page = 4; page < 8; ++page)
        wizard.press("Avanti >>");
    wizard.press("Conferma");
}
