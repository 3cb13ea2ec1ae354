// The guided set-up as the tests take it to the preset books: as it proposes, with the firm's name typed on the page
// of the company's data, so that the prints of those books name a sender and a taxpayer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Driver;

/// The firm of the preset books.
inline constexpr std::string_view preset_firm_name = "Forniture Brambilla Srl";

/// The steps, as a scenario's lines: `press CAPTION` or `fill FIELD TEXT`.
const std::vector<std::vector<std::string>>& preset_wizard_steps();

/// Takes the steps on the wizard, which is the active window.
void take_preset_wizard(Driver& driver);
