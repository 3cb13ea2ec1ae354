// Opens windows without their procedures, to look at them and to check their layout.
#pragma once

#include "tests/driver/dialog_driver.h"

/// The numbers of the registered windows with items, and of the layouts that no window uses.
std::vector<int> surveyed_windows();

/// The forms that no window shows; each is surveyed in a window of its own.
std::vector<int> surveyed_forms();

/// With the first entry of each pop-up and radio group chosen. A form's number opens the form alone.
std::shared_ptr<DialogObject> open_for_survey(Driver& driver, int number);

/// Items that overlap or are cut, and a window too large for a screen of 1366 x 768.
std::vector<std::string> layout_faults(DialogObject& dialog);

/// The faults of all windows and forms, each with its number.
std::vector<std::string> survey_all_windows(Driver& driver);
