// The bills portfolio's archive: its declaration and the handler of its list and record windows.
#pragma once

#include "app/shell/archive_desc.h"

namespace bills_layout {
inline constexpr int list_member = 12;
inline constexpr int record_member = 134;
inline constexpr int record_window = 14540; ///< its list window's creation record is 4540
inline constexpr int window_items = 4540;
inline constexpr int sort_menu = 4540;
} // namespace bills_layout

void register_bills_archive();
