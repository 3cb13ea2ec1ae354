// The bills portfolio's archive: its declaration and the handler of its list and record windows.
#pragma once

#include "app/shell/archive_desc.h"
#include "resources/declared_archives.h"

namespace bills_layout {
inline constexpr int list_member = declared::archive("DBEF"_cc).list_member;
inline constexpr int record_member = declared::archive("DBEF"_cc).record_member;
inline constexpr int record_window =
    declared::archive("DBEF"_cc).record_layout; ///< its list window's creation record is 4540
inline constexpr int window_items = declared::archive("DBEF"_cc).window_layout;
inline constexpr int sort_menu = declared::archive("DBEF"_cc).sort_menu;
} // namespace bills_layout
