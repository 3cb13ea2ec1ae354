/*
 * Turns the codes of causals and tax tables into decisions and amounts, with no state kept between
 * calls. For stock, type and goods group are packed into one kind, and the document check and the
 * movement class both start from that number, so packing and unpacking must change together. The
 * accounting functions map a causal's type to a register side and a sign. The VAT list function
 * changes totals that the caller owns, while the withholding functions return new figures, the
 * last of them by handing its rate to the general one.
 */
#include "records/rules/causals.h"

#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"
#include "records/rules/percentages.h"
#include "resources/archives/rules.h"

namespace {

/// Own goods and third parties' goods each have a kind for every type of causal.
constexpr int kinds_of_a_goods_group = static_cast<int>(StockCausalType::WarehouseTransfer);

} // namespace

// Third parties' goods take the same types shifted by 12, so type 3 gives kind 3 for own goods and
// 15 for third parties'.
int get_tbcm_kind(const TBCMRecord& causal) {
    const int type = static_cast<int>(causal.type.get());
    // A type outside 1 to 12 must stop here: shifted or not, it could pass for a kind of the other
    // group. The 0 then classifies as no movement.
    if (type < 1 || type > kinds_of_a_goods_group)
        return 0;
    return causal.goods == CausalGoods::ThirdParty ? type + kinds_of_a_goods_group : type;
}

std::optional<StockKind> split_tbcm_kind(int kind) {
    if (kind < 1 || kind > 2 * kinds_of_a_goods_group)
        return std::nullopt;
    // Taking 1 off before the remainder keeps the last type of each group whole: 12 gives 11 % 12
    // + 1 = 12, not 0, and 13 gives type 1 of third parties.
    return StockKind{static_cast<StockCausalType>((kind - 1) % kinds_of_a_goods_group + 1),
                     kind > kinds_of_a_goods_group};
}

MovementClass classify_movement_kind(int kind) {
    const std::optional<StockKind> split = split_tbcm_kind(kind);
    if (!split)
        return MovementClass::None;
    // The goods group is ignored from here on: kinds 3 and 15 fall in the same class.
    switch (split->type) {
        case StockCausalType::OpeningStock:
        case StockCausalType::Purchase:
        case StockCausalType::CustomerReturn:
        case StockCausalType::OtherLoad: return MovementClass::Load;
        case StockCausalType::DepositTransfer: return MovementClass::DepositTransfer;
        case StockCausalType::WarehouseTransfer: return MovementClass::WarehouseTransfer;
        // Reached only by types 1 to 12 that are not named above. A type added within that range
        // counts as an unload until it gets its own case.
        default: return MovementClass::Unload;
    }
}

ErrorCode check_causal_for_doc_type(DocumentKind document, const TBCMRecord& causal, bool accepts_any_for_receipts) {
    const int kind = get_tbcm_kind(causal);
    switch (document) {
        case DocumentKind::FiscalReceipt:
            // The preference skips the whole check, so even a causal of kind 0 passes.
            if (accepts_any_for_receipts)
                return ok;
            // Without the preference a receipt is held to the same rule as an invoice.
            [[fallthrough]];
        case DocumentKind::Invoice:
        case DocumentKind::InvoiceReceipt:
            // An immediate invoice is its own delivery note: the goods leave with it.
            return classify_movement_kind(kind) == MovementClass::Unload && causal.is_to_invoice != YesNo::No
                       ? ok
                       : msg::causal_does_not_fit_document;
        case DocumentKind::CreditNote:
            // This compares the kind itself, not its class, so a customer return of third parties'
            // goods, whose kind is 12 higher, is refused.
            return kind == static_cast<int>(StockCausalType::CustomerReturn) ? ok : msg::causal_does_not_fit_document;
        default: return ok;
    }
}

ErrorCode check_causal_deposit_group(const Text<2>& deposit, const TBCMRecord& causal) {
    // Only the first character counts, so a blank deposit is taken as one for own goods.
    const bool is_of_third_parties = deposit[0] == '5';
    return is_of_third_parties == (causal.goods == CausalGoods::ThirdParty) ? ok : msg::deposit_does_not_fit_goods;
}

// The purchases side is 0, so test whether the result has a value, not whether the number is
// nonzero.
std::optional<int> get_causal_register_side(CausalType type) {
    switch (type) {
        case CausalType::SupplierInvoice:
        case CausalType::SupplierCreditNote: return purchases_register_side;
        case CausalType::CustomerInvoice:
        case CausalType::CustomerCreditNote:
        case CausalType::Takings: return sales_register_side;
        default: return std::nullopt;
    }
}

// A type without VAT and a positive sign are different answers: check that there is a value before
// reading the bool. With these signs, a sum over both registers comes to the VAT on sales less the
// VAT on purchases.
std::optional<bool> is_causal_sign_negative(CausalType type) {
    switch (type) {
        case CausalType::SupplierInvoice:
        case CausalType::CustomerCreditNote: return true;
        case CausalType::SupplierCreditNote:
        case CausalType::CustomerInvoice:
        case CausalType::Takings: return false;
        default: return std::nullopt;
    }
}

bool is_credit_causal_type(CausalType type) {
    return type == CausalType::SupplierCreditNote || type == CausalType::CustomerCreditNote;
}

Amount calc_vat_amount(const CompanyRules& rules, const TBAIRecord* vat_code, const Amount& vat) {
    if (vat_code == nullptr || vat.is_zero())
        return {};
    // With 40 percent not deductible, a VAT of 220 gives 88.
    return calc_rounded_percent_cur(rules, vat_code->non_deductible, vat);
}

// Just one of month and quarter is filled and the other stays 0, which tells the caller which
// calendar applies.
VatPeriodOfDay get_vat_period_of_date(const CompanyRules& rules, DayNumber day) {
    const int month = calendar_date(day).month;
    VatPeriodOfDay period;
    if (rules.has_monthly_vat) {
        period.month = month;
        period.is_first = month == 1;
    } else {
        // Whole division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1 =
        // 2.
        period.quarter = (month - 1) / 3 + 1;
        period.is_first = period.quarter == 1;
    }
    return period;
}

void accumulate_period_balances(const CompanyRules& rules, const Amount& amount, const Amount& vat, DayNumber day,
                                CausalType type, VatListCausalFlags flags, VatListKind kind, VatListTotals& totals,
                                int count, int year) {
    // Every other year, earlier or later, goes to the first column.
    const int column = calendar_date(day).year == year ? 1 : 0;
    // Only the sign of the count matters for amounts: a count of 3 still adds the value once. The
    // size of the count matters for the number of documents below.
    const auto post = [&](const Amount& value, Amount& total) {
        if (count > 0)
            add_amount_cur(rules, value, total);
        else
            subtract_amount_cur(rules, value, total);
    };
    // The outside flag wins when both flags are set. Supplier credit notes never change the
    // amounts, whatever their flags.
    if (has(flags, VatListCausalFlags::AddsToVatLists) && !has(flags, VatListCausalFlags::OutsideVatLists) &&
        type != CausalType::SupplierCreditNote) {
        // Amounts that include VAT, or whose VAT is not shown, count as taxable; other exemptions as exempt.
        Amount* line = nullptr;
        switch (kind) {
            case VatListKind::Taxable:
            case VatListKind::VatNotShown:
            case VatListKind::VatIncluded: line = &totals.taxable[column]; break;
            case VatListKind::Exempt:
            case VatListKind::OtherExempt: line = &totals.exempt[column]; break;
            case VatListKind::NonTaxable: line = &totals.non_taxable[column]; break;
            default: break;
        }
        // A kind that matches no case posts nothing at all, its VAT included. For the others the
        // VAT goes into one total, whichever line took the amount.
        if (line != nullptr) {
            post(amount, *line);
            post(vat, totals.vat[column]);
        }
    }
    // This test stands apart from the one above: a supplier invoice kept out of the lists still
    // counts as a document when its flag says so. A negative count lowers the number.
    if (type == CausalType::SupplierInvoice && has(flags, VatListCausalFlags::CountsDocuments))
        totals.documents[column] += static_cast<std::int16_t>(count);
}

TaxedFee calc_withholding_by_tbqc(const CompanyRules& rules, const TBQCRecord* causal, const AmountPair& fee) {
    if (causal == nullptr)
        return {.taxable = fee};
    TaxedFee taxed{.taxable = calc_percent_of_halves(rules, causal->taxable_share, fee)};
    taxed.non_taxable = fee;
    // The untaxed part is what remains of the fee, not a second percentage, so the two parts add
    // up to it: 1000 at a share of 78 gives 780 and 220.
    subtract_amount_pair(rules, taxed.taxable, taxed.non_taxable);
    return taxed;
}

AmountPair calc_withholding_by_tbqa(const CompanyRules& rules, const TBQARecord* rate, const AmountPair& base) {
    return rate == nullptr ? AmountPair() : calc_percent_of_halves(rules, rate->rate, base);
}

Withholding calc_withholding_by_rates(const CompanyRules& rules, const Percent& share, const Percent& rate,
                                      const AmountPair& fee) {
    Withholding result{.taxable = calc_percent_of_halves(rules, share, fee)};
    // The rate applies to the taxable part, not to the whole fee, so the share must be worked out
    // first. The remainder is also that of the taxable part: a fee of 1000, share 50 and rate 20
    // give 500 taxable, 100 tax and 400 left.
    result.tax = calc_percent_of_halves(rules, rate, result.taxable);
    result.remainder = result.taxable;
    subtract_amount_pair(rules, result.tax, result.remainder);
    return result;
}

Withholding calc_withholding_by_tbqc_rate(const CompanyRules& rules, const TBQCRecord* causal, const Percent& share,
                                          const AmountPair& fee) {
    if (causal == nullptr)
        return {};
    // The causal supplies only the contribution rate; the taxable share is the caller's, even
    // though the causal has one of its own.
    return calc_withholding_by_rates(rules, share, causal->payee_contribution, fee);
}
