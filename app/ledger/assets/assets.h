// The fixed assets archive: its declaration, the number of a new asset and the category lookups that its window and
// the cards made from journal entries share.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/decimal.h"
#include "records/tables/tbcb.h"
#include "resources/declared_archives.h"

#include <cstdint>
#include <optional>

class ProcedureTable;

namespace assets_layout {
inline constexpr int list_member = declared::archive("DBCE"_cc).list_member;
inline constexpr int record_member = declared::archive("DBCE"_cc).record_member;
inline constexpr int head_form = declared::archive("DBCE"_cc).form;
inline constexpr int rows_form = 2652;
inline constexpr int sort_menu = declared::archive("DBCE"_cc).sort_menu;
} // namespace assets_layout

/// The number that a new asset acquired on that day is proposed, from the company status read afresh: the next of
/// the acquisition year's series (of the current year with no date). The store gives the number for good.
std::int32_t next_asset_number(DayNumber acquired_on);

/// The category of that code; none for a blank or unknown one.
std::optional<TBCBRecord> find_asset_category(const Text<2>& code);

/// The deductible share of the category's value, 0 when the category is missing.
Percent read_category_deductibility(const Text<2>& code);

/// Registers the window procedure of the dialog of the assets made from a journal entry.
void add_assets_procedures(ProcedureTable& procedures);
