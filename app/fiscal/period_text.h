// The words of a print's period for its heading, such as "dal 01/01/2025 al 20/02/2025".
#pragma once

#include "framework/runtime/dates.h"

#include <string>
#include <string_view>

/// The period's two halves, each its word and its day; a day left empty takes its word with it, so that an open end
/// does not read "al" with nothing after it.
std::string period_text(DayNumber from, DayNumber to, std::string_view from_word, std::string_view to_word);
