// What the open items' window works out by itself: an item's total and balance, the imbalance of its preset due
// dates, the causals that fit its head and its rows, and the rows and instalments that a save sends.
#pragma once

#include "app/ledger/linked_rows.h"
#include "framework/runtime/error.h"
#include "records/ledger/dbpa.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbcc.h"
#include "resources/ledger/open_items.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

/// A movement as the rows page shows it; both forms of rows have the same shape.
using OpenItemRowEntry = OpenItemMovementsRow;
static_assert(sizeof(OpenItemMovementsRow) == sizeof(PresetOpenItemMovementsRow));
inline constexpr int open_item_form_rows = 100;

/// The head fields that the forms of both kinds of item share, at the same places.
using OpenItemHeadFields = PresetOpenItemHeadForm;

struct OpenItemFigures {
    AmountPair total;
    AmountPair balance;
};

/// The sign that a row's page shows: "+" adds to the balance, "-" takes from it.
enum class RowSign { Blank, Increases, Decreases };
RowSign row_sign(const Text<2>& shown);
Text<2> sign_text(RowSign sign);

/// A row takes part once it has a date.
inline bool is_row_in_use(const OpenItemRowEntry& row) { return row.rpdd.is_set(); }

/// Total = taxable + VAT; the balance is the total plus the "+" rows and less the "-" rows in use. A dated row
/// without a sign is stored as a "+" row, so it counts as one here too.
OpenItemFigures compute_open_item_balance(const CompanyRules& rules, const AmountPair& taxable, const AmountPair& vat,
                                          std::span<const OpenItemRowEntry> rows);

/// The total less the amounts of the dated instalments.
AmountPair compute_preset_imbalance(const CompanyRules& rules, const AmountPair& total,
                                    std::span<const InstalmentEntry> instalments);

/// Whether the due dates add up, in the currency of the selected year's accounts: the other half of the pair only
/// follows by conversion, whose rounding may leave it a unit apart.
bool adds_up(const CompanyRules& rules, const AmountPair& imbalance);

/// The head's causal must open a new item; a row's must move one, which gives the row its sign. -2056 otherwise, and
/// for a causal that does not exist.
ErrorCode check_head_causal(const TBCCRecord* causal);
std::optional<RowSign> row_causal_sign(const TBCCRecord* causal);

/// The dated instalments, packed from the first slot; the slots after them are cleared.
std::array<InstalmentEntry, 12> pack_preset_instalments(std::span<const InstalmentEntry> shown);

/// The first undated row that still holds something, from 0; none when every such row is empty.
std::optional<int> first_undated_row_with_data(std::span<const OpenItemRowEntry> rows);

/// The row of the page that a stored row fills, and back. What the page does not show (the bytes past the
/// description) the row keeps from `kept`.
OpenItemRowEntry row_entry_of(const DBRPRow& row, bool clear_link);

/// The rows that the balance counts: those of the page and, after them, the rows read past its last one, which the
/// page does not show but a save keeps.
std::vector<OpenItemRowEntry> rows_for_balance(std::span<const OpenItemRowEntry> shown,
                                               std::span<const DBRPRow> loaded);
DBRPRow stored_row_of(const OpenItemRowEntry& entry, const DBRPRow* kept);

/// What a save of an item sends as its rows (`merge_rows`): the dated rows of the page and what lies past it, with
/// what postings did meanwhile. `stored_now` is the item's rows as the database now holds them.
std::vector<DBRPRow> rows_to_store(std::span<const OpenItemRowEntry> shown, std::span<const DBRPRow> loaded,
                                   std::span<const DBRPRow> stored_now, std::int32_t item);
