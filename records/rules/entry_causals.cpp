/*
 * Derives what an entry does from its type and its causal, without state of its own. The causal's
 * type gives the register side, which the flags, the VAT account and the charge to the party all
 * build on; its VAT handling then adds the exceptions. Split payment is tested alike for the flag
 * and for the charge, so the two must change together.
 */
#include "records/rules/entry_causals.h"

#include "records/rules/causals.h"

namespace {

/// A partial reverse charge takes back only the VAT of the codes that call for it, or that the table lacks.
bool is_taken_back(VatHandling handling, const TBAIRecord* code) {
    // The caller has already made sure that the handling makes an integration; of those, only the
    // partial one looks at the code.
    if (handling != VatHandling::PartialReverseCharge)
        return true;
    return code == nullptr || code->needs_reverse_charge == YesNo::Yes;
}

} // namespace

bool makes_integration(VatHandling handling) {
    return handling == VatHandling::ReverseCharge || handling == VatHandling::SelfInvoice ||
           handling == VatHandling::PartialReverseCharge;
}

bool causal_fits_entry(EntryType entry, CausalType causal) {
    switch (entry) {
        case EntryType::General: return causal == CausalType::General;
        case EntryType::VatDocument:
        // These two name the types they refuse, so any other causal type fits.
        case EntryType::EuDocument: return causal != CausalType::General && causal != CausalType::Takings;
        case EntryType::Takings:
        case EntryType::DailyTakings: return causal == CausalType::Takings;
    }
    return false;
}

bool is_suspended(VatHandling handling) {
    return handling == VatHandling::Deferred || handling == VatHandling::DeferredSettlement ||
           handling == VatHandling::CashBasis || handling == VatHandling::CashBasisSettlement;
}

bool is_sales_causal(const TBCCRecord& causal) { return get_causal_register_side(causal.type) == sales_register_side; }

EntryFlags entry_type_flags(EntryType type, const TBCCRecord& causal) {
    EntryFlags flags = EntryFlags::None;
    switch (type) {
        case EntryType::General: flags = EntryFlags::General; break;
        case EntryType::VatDocument: flags = EntryFlags::VatDocument; break;
        // An EU document carries both bits: a test for VAT documents finds it too.
        case EntryType::EuDocument: flags = EntryFlags::VatDocument | EntryFlags::EuDocument; break;
        case EntryType::Takings:
        case EntryType::DailyTakings: flags = EntryFlags::Takings; break;
    }
    if (is_sales_causal(causal))
        flags |= EntryFlags::SalesSide;
    if (type == EntryType::VatDocument && causal.vat_handling == VatHandling::SplitPayment)
        flags |= EntryFlags::SplitPayment;
    return flags;
}

EntryFixedAccounts entry_fixed_accounts(EntryType type, const TBCCRecord& causal, const CompanyFixedData& fixed) {
    const bool is_sale = is_sales_causal(causal);
    EntryFixedAccounts accounts;
    switch (type) {
        case EntryType::General: break;
        case EntryType::VatDocument:
            accounts.vat = is_sale ? fixed.sales_vat_account : fixed.purchases_vat_account;
            break;
        case EntryType::EuDocument:
            accounts.vat = is_sale ? fixed.eu_sales_vat_account : fixed.eu_purchases_vat_account;
            break;
        case EntryType::Takings:
        case EntryType::DailyTakings: accounts.vat = fixed.takings_vat_account; break;
    }
    // This must follow the switch, since it replaces the account of the side just chosen.
    if (type != EntryType::General && is_suspended(causal.vat_handling))
        accounts.vat = fixed.suspended_vat_account;
    // Filled for every entry type; it is up to the caller to use them only where they apply.
    accounts.split = fixed.split_payment_vat_account;
    accounts.cash = fixed.takings_cash_account;
    // The order matters: an EU document takes its own customer whatever the handling, and a
    // self-invoice would also pass the last test, which would give it the reverse charge customer.
    if (type == EntryType::EuDocument)
        accounts.integral = fixed.eu_customer.trimmed();
    else if (causal.vat_handling == VatHandling::SelfInvoice)
        accounts.integral = fixed.self_invoice_customer.trimmed();
    else if (makes_integration(causal.vat_handling))
        accounts.integral = fixed.reverse_charge_customer.trimmed();
    return accounts;
}

bool is_vat_charged_to_party(EntryType type, const TBCCRecord& causal, const TBAIRecord* code) {
    const VatHandling handling = causal.vat_handling;
    // Tested before the sales side, which would otherwise answer that the VAT of a split payment
    // sale is charged.
    if (type == EntryType::VatDocument && handling == VatHandling::SplitPayment)
        return false;
    if (is_sales_causal(causal))
        return true;
    if (type == EntryType::EuDocument)
        return false;
    // On the purchase side, a partial reverse charge still charges the party for a code that the
    // table holds and that does not call for it.
    return !(type == EntryType::VatDocument && makes_integration(handling) && is_taken_back(handling, code));
}
