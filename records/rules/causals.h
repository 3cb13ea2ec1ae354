// What the causals, VAT codes and withholding tables decide: the kind of a movement, the side of a VAT register, the
// VAT that cannot be deducted, the taxed share of a fee, and the yearly VAT list of a customer or supplier.
#pragma once

#include "records/ledger/dbcf.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbqa.h"
#include "records/tables/tbqc.h"
#include "records/tables/tbtd.h"

// Stock causals

/// 1 to 12 for own goods, 13 to 24 for those of third parties; 0 for none.
int get_tbcm_kind(const TBCMRecord& causal);

/// A kind taken apart: the causal's type, and whether the goods are third parties'; none for 0 or out of range.
struct StockKind {
    StockCausalType type;
    bool is_third_party = false;
};
std::optional<StockKind> split_tbcm_kind(int kind);

enum class MovementClass { None, Load, Unload, DepositTransfer, WarehouseTransfer };
MovementClass classify_movement_kind(int kind);

/// Whether a document of that kind may move goods with the causal. `accepts_any_for_receipts` is the program's
/// preference that lets fiscal receipts use any causal.
ErrorCode check_causal_for_doc_type(DocumentKind document, const TBCMRecord& causal, bool accepts_any_for_receipts);
/// Deposit titles 50 to 59 hold third parties' goods, and only those.
ErrorCode check_causal_deposit_group(const Text<2>& deposit, const TBCMRecord& causal);

// Accounting causals

/// The sides of the VAT registers, as the registers number them.
inline constexpr int purchases_register_side = 0;
inline constexpr int sales_register_side = 256;
/// Which side of the VAT registers a causal posts to; none for other types.
std::optional<int> get_causal_register_side(CausalType type);
/// Whether its amounts count negative in the registers; none for types without VAT.
std::optional<bool> is_causal_sign_negative(CausalType type);
bool is_credit_causal_type(CausalType type);

// VAT

/// The part of the VAT that cannot be deducted; zero without a VAT code.
Amount calc_vat_amount(const CompanyRules& rules, const TBAIRecord* vat_code, const Amount& vat);

struct VatPeriodOfDay {
    int month = 0;   ///< with monthly VAT, 1 to 12
    int quarter = 0; ///< with quarterly VAT, 1 to 4
    bool is_first = false;
};
VatPeriodOfDay get_vat_period_of_date(const CompanyRules& rules, DayNumber day);

/// Flags of an accounting causal that the VAT list reads.
enum class VatListCausalFlags : std::uint32_t {
    None = 0,
    AddsToVatLists = 0x40,
    OutsideVatLists = 0x200,
    CountsDocuments = 0x1000,
};
FLAG_ENUM(VatListCausalFlags);

/// Adds a journal row to the totals of a party's VAT list: into the second column when the row's day is in `year`,
/// else into the first. A count of 0 or less takes the amounts off.
void accumulate_period_balances(const CompanyRules& rules, const Amount& amount, const Amount& vat, DayNumber day,
                                CausalType type, VatListCausalFlags flags, VatListKind kind, VatListTotals& totals,
                                int count, int year);

// Withholding: each half of a fee in its own currency

struct TaxedFee {
    AmountPair non_taxable;
    AmountPair taxable;
};
/// Without a causal the whole fee is taxable.
TaxedFee calc_withholding_by_tbqc(const CompanyRules& rules, const TBQCRecord* causal, const AmountPair& fee);
/// Zero without a rate.
AmountPair calc_withholding_by_tbqa(const CompanyRules& rules, const TBQARecord* rate, const AmountPair& base);

struct Withholding {
    AmountPair taxable;
    AmountPair tax; ///< or the payee's contribution
    AmountPair remainder;
};
Withholding calc_withholding_by_rates(const CompanyRules& rules, const Percent& share, const Percent& rate,
                                      const AmountPair& fee);
/// The contribution that the payee bears; all zero without a causal.
Withholding calc_withholding_by_tbqc_rate(const CompanyRules& rules, const TBQCRecord* causal, const Percent& share,
                                          const AmountPair& fee);
