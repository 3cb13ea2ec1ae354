// The customers' and suppliers' archive: its declaration, its window's handler and field procedure, and the fill of
// a print band from one customer or supplier.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/record_descriptor.h"

#include <string_view>

/// The numbers of the archive's windows, forms and menus.
namespace customers_layout {
inline constexpr int list_member = 3;
inline constexpr int record_member = 128;
inline constexpr int record_window = 12500; ///< its list window's creation record is 2500
inline constexpr int window_items = 2501;   ///< the record window's items, with `xbut` and `FIDO`
inline constexpr int form = 2501;
inline constexpr int sort_menu = 2500;
} // namespace customers_layout

/// Declares the archive and registers its handler.
void register_customers();

/// Copies into a band the fields it shares by code with the customer or supplier of that code; a code that nobody
/// has leaves the band as it is.
void prn_fill_dbcf_fields(std::string_view code, RecordDescriptor band);
