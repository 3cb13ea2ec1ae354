// The customers' and suppliers' archive: its declaration, its window's handler and field procedure, and the fill of
// a print band from one customer or supplier.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "resources/declared_archives.h"

#include <string_view>

/// The numbers of the archive's windows, forms and menus.
namespace customers_layout {
inline constexpr int list_member = declared::archive("DBCF"_cc).list_member;
inline constexpr int record_member = declared::archive("DBCF"_cc).record_member;
inline constexpr int record_window =
    declared::archive("DBCF"_cc).record_layout; ///< its list window's creation record is 2500
inline constexpr int window_items =
    declared::archive("DBCF"_cc).window_layout; ///< the record window's items, with `xbut` and `FIDO`
inline constexpr int form = declared::archive("DBCF"_cc).form;
inline constexpr int sort_menu = declared::archive("DBCF"_cc).sort_menu;
} // namespace customers_layout

/// Copies into a band the fields it shares by code with the customer or supplier of that code; a code that nobody
/// has leaves the band as it is.
void prn_fill_dbcf_fields(std::string_view code, RecordDescriptor band);
