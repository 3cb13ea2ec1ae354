// What the deferred-VAT window works out by itself: the VAT still to fall due, the causals that fit a record, and the
// rows that a save sends.
#pragma once

#include "framework/runtime/error.h"
#include "records/ledger/dbfd.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbcc.h"
#include "resources/ledger/deferred_vat.h"

#include <span>
#include <vector>

using DeferredVatRowEntry = DeferredVatRowsRow;
inline constexpr int deferred_vat_form_rows = 100;

/// A collection counts once it has its date of exigibility.
inline bool is_row_in_use(const DeferredVatRowEntry& row) { return row.rdde.is_set(); }

/// The VAT less that of the collections that count, each currency at its own decimals.
AmountPair compute_dbfd_balance(const CompanyRules& rules, const AmountPair& vat,
                                std::span<const DeferredVatRowEntry> rows);

/// A causal that exists, is not a general movement, and whose VAT handling belongs to the kind of deferral: VAT on a
/// cash basis or its settlement for kind 2, deferred exigibility or its settlement otherwise. -2038 for any other.
ErrorCode judge_dbfd_causal(const TBCCRecord* causal, DeferralKind kind);

DeferredVatRowEntry row_entry_of(const DBRDRow& row, bool clear_link);

/// The rows that the balance counts: those of the page and, after them, the rows read past its last one, which the
/// page does not show but a save keeps.
std::vector<DeferredVatRowEntry> rows_for_balance(std::span<const DeferredVatRowEntry> shown,
                                                  std::span<const DBRDRow> loaded);

/// What a save of a record sends as its rows (`merge_rows`): the dated rows of the page, each keeping what the page
/// does not show from the row read at its place, and what lies past it, with what postings did meanwhile.
std::vector<DBRDRow> rows_to_store(std::span<const DeferredVatRowEntry> shown, std::span<const DBRDRow> loaded,
                                   std::span<const DBRDRow> stored_now, std::int32_t record);
