// The deferred-VAT archive: its declaration and the handler of its list and record windows.
#pragma once

#include "app/shell/archive_desc.h"
#include "records/ledger/dbfd.h"
#include "records/tables/tbcc.h"
#include "resources/declared_archives.h"

namespace deferred_vat_layout {
inline constexpr int list_member = declared::archive("DBFD"_cc).list_member;
inline constexpr int record_member = declared::archive("DBFD"_cc).record_member;
inline constexpr int record_window =
    declared::archive("DBFD"_cc).record_layout; ///< its list window's creation record is 2570
inline constexpr int window_items = declared::archive("DBFD"_cc).window_layout;
inline constexpr int head_form = declared::archive("DBFD"_cc).form;
inline constexpr int rows_form = 2572;
inline constexpr int sort_menu = declared::archive("DBFD"_cc).sort_menu;
} // namespace deferred_vat_layout

/// The company's deferred-VAT counter, read afresh, plus one: the number that a new record shows.
std::int32_t next_dbfd_number();
/// The causal of that code fits the kind of deferral; -2038 when it does not, or does not exist.
ErrorCode check_dbfd_causal(const Text<4>& causal, DeferralKind kind);
