// The deferred-VAT archive: its declaration and the handler of its list and record windows.
#pragma once

#include "app/shell/archive_desc.h"
#include "records/ledger/dbfd.h"
#include "records/tables/tbcc.h"

namespace deferred_vat_layout {
inline constexpr int list_member = 201;
inline constexpr int record_member = 202;
inline constexpr int record_window = 12570; ///< its list window's creation record is 2570
inline constexpr int window_items = 2570;
inline constexpr int head_form = 2571;
inline constexpr int rows_form = 2572;
inline constexpr int sort_menu = 2570;
} // namespace deferred_vat_layout

void register_deferred_vat();

/// The company's deferred-VAT counter, read afresh, plus one: the number that a new record shows.
std::int32_t next_dbfd_number();
/// The causal of that code fits the kind of deferral; -2038 when it does not, or does not exist.
ErrorCode check_dbfd_causal(const Text<4>& causal, DeferralKind kind);
