// How a journal entry typed in the layout of its type becomes the head and double-entry rows that are stored, and how
// the stored entry is read back in that layout.
#pragma once

#include "records/core/tbxf.h"
#include "records/ledger/dbpn.h"
#include "records/rules/company_rules.h"
#include "records/rules/entry_causals.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"

#include <functional>
#include <optional>
#include <vector>

template <class Head, class Row>
struct EntryShape {
    Head record{};
    std::vector<Row> rows;
};

using StoredEntry = EntryShape<DBPNRecord, DBRNRow>;
using TypedGeneralEntry = EntryShape<GeneralEntry, GeneralEntryRow>;
using TypedVatEntry = EntryShape<VatEntry, VatEntryRow>;
using TypedEuEntry = EntryShape<EuEntry, EuEntryRow>;
using TypedTakingsEntry = EntryShape<TakingsEntry, TakingsEntryRow>;
using TypedDailyTakingsEntry = EntryShape<DailyTakingsEntry, DailyTakingsEntryRow>;

/// An account side that is not used.
inline constexpr std::string_view unused_side = "#";

/// A row's reference to an open item: the two digits of the item's year, then its document number.
struct OpenItemReference {
    Text<2> year;
    Text<10> document;
};
Text<12> open_item_reference(const Text<2>& year, const Text<10>& document);
/// Two digits of the year, as open items and deferred VAT file a document.
Text<2> two_digit_year(DayNumber day);
OpenItemReference split_open_item_reference(const Text<12>& reference);

/// A stored row's year mark; a card's two slots of progressive totals are in the same order.
inline constexpr int current_year_mark = 0;
inline constexpr int previous_year_mark = 1;

/// What the rows of an entry depend on besides the entry itself.
struct EntryTables {
    const CompanyRules& rules;
    const TBCCRecord* causal; ///< none when the entry's causal is not in its table
    const CompanyFixedData& fixed;
    std::function<std::optional<TBAIRecord>(const Text<4>& code)> vat_code;
};

/// Only the sign and the scale may be set in an amount's first byte.
bool is_well_formed(const Amount& amount);
/// Both amounts of a pair well formed.
bool is_well_formed(const AmountPair& pair);
/// Whether every amount of the layout is a well-formed decimal.
bool has_well_formed_amounts(const TypedGeneralEntry& entry);
bool has_well_formed_amounts(const TypedVatEntry& entry);
bool has_well_formed_amounts(const TypedEuEntry& entry);
bool has_well_formed_amounts(const TypedTakingsEntry& entry);
bool has_well_formed_amounts(const TypedDailyTakingsEntry& entry);
bool has_well_formed_amounts(const StoredEntry& entry);

/// From the typed entry to the stored one. Answers ER_PARAM for an entry that is not of its layout's type or holds a
/// malformed amount, msg::causal_does_not_fit_form without a fitting causal, msg::fixed_account_missing when a fixed
/// account it needs is blank, msg::amount_overflow when a total does not fit. Head flags, dates and the rows' repeated
/// bits are left to the books, which also number the rows.
ErrorCode shape_entry(const EntryTables& tables, const TypedGeneralEntry& typed, StoredEntry& stored);
ErrorCode shape_entry(const EntryTables& tables, const TypedVatEntry& typed, StoredEntry& stored);
ErrorCode shape_entry(const EntryTables& tables, const TypedEuEntry& typed, StoredEntry& stored);
ErrorCode shape_entry(const EntryTables& tables, const TypedTakingsEntry& typed, StoredEntry& stored);
ErrorCode shape_entry(const EntryTables& tables, const TypedDailyTakingsEntry& typed, StoredEntry& stored);

/// From the stored entry back to the layout of its type. The rows' rule codes and allocations are not stored, and
/// come back blank; so does a row's amount in a currency when the entry has none.
ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedGeneralEntry& typed);
ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedVatEntry& typed);
ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedEuEntry& typed);
ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedTakingsEntry& typed);
ErrorCode read_entry(const EntryTables& tables, const StoredEntry& stored, TypedDailyTakingsEntry& typed);
