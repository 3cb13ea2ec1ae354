// moxal-render --layouts: prints the dictionary's report layouts with values as wide as their fields allow, to PDF
// and to a text file, and says which texts do not fit their place.
#pragma once

#include "framework/runtime/four_char_code.h"

#include <filesystem>
#include <vector>

/// Writes FOLDER/CODE.pdf and FOLDER/CODE.txt for each layout named, or for all of them when none is. False when a
/// layout is missing or failed to print, or something does not fit.
bool render_layouts(const std::filesystem::path& folder, std::vector<FourCharCode> codes);
