// The open items' archive: its declaration, the handler of its list and record windows, and the procedures of the
// preset due-dates dialog.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/ui/members/procedure_table.h"
#include "resources/declared_archives.h"

namespace open_items_layout {
inline constexpr int list_member = declared::archive("DBPA"_cc).list_member;
inline constexpr int record_member = declared::archive("DBPA"_cc).record_member;
inline constexpr int record_window =
    declared::archive("DBPA"_cc).record_layout; ///< its list window's creation record is 2540
inline constexpr int window_items = declared::archive("DBPA"_cc).window_layout;
inline constexpr int sort_menu = declared::archive("DBPA"_cc).sort_menu;
/// The head of an item of due-date type t is form 2539 + t, its second page 2540 + 2t and its rows the next.
inline constexpr int form_base = 2539;
} // namespace open_items_layout

void add_open_items_procedures(ProcedureTable& procedures);
