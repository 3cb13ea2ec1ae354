// What the record window's files share: the numbers of its buttons, the lock code of a record only looked at, and
// the pages that a window shows.
#pragma once

#include "app/shell/archive_desc.h"

#include <cstdint>
#include <functional>

/// The buttons of `buts`, by number.
enum RecordButton : int { Save = 1, Cancel = 2, Previous = 3, Next = 4, Modify = 5, ElementList = 6, New = 7 };

/// The lock code of a stored record that is only being looked at.
inline constexpr std::int16_t read_only_access = -2021;

/// Companies and deposit titles are never entered from their record window.
bool is_fixed_table(FourCharCode code);

/// Each page item that the archive's record window shows.
void for_each_page(const ArchiveDesc& archive, const std::function<void(FourCharCode)>& visit);
