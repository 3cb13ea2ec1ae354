// The kinds of selection that report codes name: up to three archives, each with its selection form.
#pragma once

#include "app/print/selection_conditions.h"

#include <array>

struct SelectionCategoryArchive {
    FourCharCode archive = FourCharCode::None;
    int form = 0;
};

struct SelectionCategory {
    int number = 0;
    std::array<SelectionCategoryArchive, 3> archives{}; ///< the unused ones have no archive
    int chooser_menu = 0;
};

/// Null for a number outside 1 to 42.
const SelectionCategory* selection_category(int number);
