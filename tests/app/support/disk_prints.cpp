/*
 * Drives the open "Stampa" window: destination first, then file kind, then confirmation, and last
 * the file dialog that follows.
 */
#include "tests/app/support/disk_prints.h"

#include "tests/driver/dialog_driver.h"
#include "tests/support/sandbox.h"

void print_to_disk(Driver& driver, std::string_view kind, std::string_view name) {
    DialogDriver dialog(driver, driver.window("Stampa"));
    dialog.press("Disco");
    dialog.choose("DIMO", kind);
    dialog.press("Stampa");
    driver.choose_file(sandbox_path(name).string());
}
