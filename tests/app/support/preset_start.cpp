#include "tests/app/support/preset_start.h"

#include "tests/driver/dialog_driver.h"

void start_on_preset_archive(Driver& driver) {
    DialogDriver wizard(driver);
    for (int page = 1; page < 8; ++page)
        wizard.press("Avanti >>");
    wizard.press("Conferma");
}
