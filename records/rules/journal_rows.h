// How a journal entry typed in the layout of its type becomes the head and double-entry rows that are stored, and how
// the stored entry is read back in that layout.
#pragma once

#include "records/core/tbxf.h"
#include "records/ledger/dbpn.h"
#include "records/rules/company_rules.h"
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

/// What the rows of an entry depend on besides the entry itself.
struct EntryTables {
    const CompanyRules& rules;
    const TBCCRecord* causal; ///< none when the entry's causal is not in its table
    const CompanyFixedData& fixed;
    std::function<std::optional<TBAIRecord>(const Text<4>& code)> vat_code;
};

/// Whether a causal of this type may be given to an entry of that type.
bool causal_fits_entry(EntryType entry, CausalType causal);

/// The bits of an entry's flags that follow from its type and causal; the others are the sender's.
EntryFlags entry_type_flags(EntryType type, const TBCCRecord& causal);
inline constexpr EntryFlags entry_flags_set_by_books = EntryFlags::General | EntryFlags::VatDocument |
                                                       EntryFlags::Takings | EntryFlags::SalesSide |
                                                       EntryFlags::EuDocument | EntryFlags::SplitPayment;

/// Whether the entry posts to the sales side of the VAT registers (causal types 4 to 6).
bool is_sales_causal(const TBCCRecord& causal);

/// Whether the VAT of an entry with that handling is deferred or on a cash basis, its settlements included: it goes to
/// the account of suspended VAT.
bool is_suspended(VatHandling handling);

/// Whether the customer or supplier of a VAT document is charged the VAT of a row with that code. It is not charged
/// what a split payment leaves to the State, nor what the integration entry takes back: all the VAT of an EU purchase,
/// a reverse charge or a self-invoice, and of a partial reverse charge the codes that call for it or that the table
/// lacks. The party's row, its open item and the instalments all leave that VAT out.
bool is_vat_charged_to_party(EntryType type, const TBCCRecord& causal, const TBAIRecord* code);

/// The fixed accounts that an entry of the type with that causal posts to, blank where the fixed codes lack one.
struct EntryFixedAccounts {
    Text<10> vat;      ///< the VAT account of its side, or the one of suspended VAT
    Text<10> split;    ///< with split payment
    Text<10> cash;     ///< of takings
    Text<10> integral; ///< the customer of the integration entry, which takes the VAT back
};
EntryFixedAccounts entry_fixed_accounts(EntryType type, const TBCCRecord& causal, const CompanyFixedData& fixed);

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
