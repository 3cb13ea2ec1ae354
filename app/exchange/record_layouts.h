// The layouts in which an archive's records travel to and from text files: the stored record and its rows, or the
// layout of one of its record kinds (a journal entry of each type), as the dictionary describes them.
#pragma once

#include "app/shell/dictionary.h"
#include "framework/runtime/four_char_code.h"

#include <optional>

struct CarriedLayouts {
    ArchiveLayout head;
    std::optional<ArchiveLayout> rows; ///< none for an archive without rows
};

/// Kind 0 is the stored record; a kind that the archive does not have is refused. None when the dictionary lacks a
/// layout.
std::optional<CarriedLayouts> carried_layouts(FourCharCode archive, int kind);
