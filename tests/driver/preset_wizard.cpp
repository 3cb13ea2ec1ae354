/*
 * Keeps the wizard's steps as one table of scenario words and replays them in order through the
 * window and form drivers.
 */
#include "tests/driver/preset_wizard.h"

#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"

#include <stdexcept>

// Built once, on the first call: four "Avanti >>", the fill, three more "Avanti >>" and
// "Conferma", nine lines in all.
const std::vector<std::vector<std::string>>& preset_wizard_steps() {
    static const std::vector<std::vector<std::string>> steps = [] {
        const std::vector<std::string> next{"press", "Avanti >>"};
        std::vector<std::vector<std::string>> lines(4, next);
        lines.push_back({"fill", "UTRS", std::string(preset_firm_name)});
        lines.insert(lines.end(), 3, next);
        lines.push_back({"press", "Conferma"});
        return lines;
    }();
    return steps;
}

void take_preset_wizard(Driver& driver) {
    DialogDriver wizard(driver);
    for (const std::vector<std::string>& step : preset_wizard_steps()) {
        if (step[0] == "press") {
            wizard.press(step[1]);
        } else if (std::optional<FormDriver> form = find_form_with(driver, step[1])) {
            form->enter(step[1], step[2]);
        } else {
            // No visible form shows the field, so the pages are out of step with the table.
            throw std::runtime_error("the set-up has no field " + step[1]);
        }
    }
}
