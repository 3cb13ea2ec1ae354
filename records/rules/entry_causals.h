// What a journal entry's type and causal decide: whether they fit, the flags of its head, the fixed accounts it posts
// to, and whether its customer or supplier is charged its VAT.
#pragma once

#include "records/core/tbxf.h"
#include "records/ledger/dbpn.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"

/// Whether a causal of this type may be given to an entry of that type.
bool causal_fits_entry(EntryType entry, CausalType causal);

/// The bits of an entry's flags that follow from its type and causal; the others are the sender's.
EntryFlags entry_type_flags(EntryType type, const TBCCRecord& causal);
inline constexpr EntryFlags entry_flags_set_by_books = EntryFlags::General | EntryFlags::VatDocument |
                                                       EntryFlags::Takings | EntryFlags::SalesSide |
                                                       EntryFlags::EuDocument | EntryFlags::SplitPayment;

/// Whether the entry posts to the sales side of the VAT registers (causal types 4 to 6).
bool is_sales_causal(const TBCCRecord& causal);

/// Whether a causal with that handling makes an integration entry that takes the VAT back: a reverse charge, whole or
/// partial, or a self-invoice.
bool makes_integration(VatHandling handling);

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
