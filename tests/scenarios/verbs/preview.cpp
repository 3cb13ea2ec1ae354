// `save zone print FILE ROWS` writes a spool file as a print to disk would; `click page X Y` clicks that point of the
// page shown in the active preview window, in points from the page's corner.
#include "tests/app/print/zone_prints.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/scenario.h"

namespace {

const Verb save_print("save zone print", "FILE ROWS", [](Workstation& station, const Words& words) {
    ErrorCode saved = ok;
    station.driver().call([&] { saved = save_zone_print(words[0], number_in(words[1])); });
    if (saved.failed())
        station.driver().fail("the print to " + words[0] + " failed with " + std::to_string(saved.value()));
});

const Verb click_page("click page", "X Y", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    DialogDriver preview(driver, driver.active_window());
    const Point point{number_in(words[0]), number_in(words[1])};
    driver.click(preview.window(), preview.reach(preview.item("PMVW"), Rect::at(point, {1, 1})));
});

} // namespace
