// The integration entry that a purchase under reverse charge, a self-invoice or an EU purchase brings with it: a sale
// of the same rows to the company's own integration customer, which the register of sales then shows. It is stored
// with the purchase, or refused with it.
#include "database/posting/ledger/journal_posting.h"
#include "database/posting/ledger/journal_rules.h"
#include "records/rules/causals.h"
#include "resources/ledger/journal_postings.h"

namespace db {
namespace {

constexpr std::string_view integration_mark = "PNINTG";

/// The causal and the customer of an integration, from the fixed codes.
struct IntegrationSetting {
    Text<4> causal;
    Text<6> customer;
};

std::optional<IntegrationSetting> integration_setting(const CompanyFixedData& fixed, EntryType type,
                                                      VatHandling handling) {
    if (type == EntryType::EuDocument)
        return IntegrationSetting{fixed.eu_sale_causal, fixed.eu_customer};
    if (type != EntryType::VatDocument)
        return std::nullopt;
    switch (handling) {
        case VatHandling::ReverseCharge:
        case VatHandling::PartialReverseCharge:
            return IntegrationSetting{fixed.reverse_charge_causal, fixed.reverse_charge_customer};
        case VatHandling::SelfInvoice:
            return IntegrationSetting{fixed.self_invoice_causal, fixed.self_invoice_customer};
        default: return std::nullopt;
    }
}

/// A VAT code that the integration of a partial reverse charge repeats: one that asks for it, or one that is not in
/// its table.
bool is_reverse_charge_row(const Text<4>& vat_code) {
    const std::optional<TBAIRecord> code = journal_vat_code(vat_code);
    return !code || code->needs_reverse_charge.get() == YesNo::Yes;
}

template <class Row>
void negate_amounts(Row& row) {
    row.taxable = -row.taxable;
    row.vat = -row.vat;
    if constexpr (requires { row.currency_taxable; })
        row.currency_taxable = -row.currency_taxable;
}

/// The purchase read in the layout of its type, and turned into the sale on the integration customer.
template <class Head, class Row>
ErrorCode add_integration(const EntryTableHolder& purchase_tables, const WholeEntry& purchase,
                          const IntegrationSetting& setting, const TBCCRecord& sale_causal,
                          DependentRequests& requests) {
    const VatHandling handling = purchase_tables.causal->vat_handling.get();
    const bool credit_note = is_credit_causal_type(purchase_tables.causal->type.get());
    EntryShape<Head, Row> typed;
    TRY(read_entry(purchase_tables.tables(), StoredEntry{purchase.record, purchase.rows}, typed));
    WithRows<Head, Row> sale;
    for (Row row : typed.rows) {
        if (handling == VatHandling::PartialReverseCharge && !is_reverse_charge_row(row.vat_code))
            continue;
        row.counter_account = Text<10>(setting.customer.view());
        if (credit_note)
            negate_amounts(row);
        sale.rows.push_back(row);
    }
    if (sale.rows.empty())
        return ok;
    Head& entry = sale.record;
    entry = typed.record;
    const Text<10> purchase_party = entry.party;
    entry.head = RecordHead{};
    entry.causal = setting.causal;
    entry.party = Text<10>(setting.customer.view());
    // The sale takes its register and protocol from its own causal: the books give the first free number.
    entry.vat_register = sale_causal.vat_register;
    entry.protocol = 0;
    entry.flags =
        has(purchase.record.flags.get(), EntryFlags::PreviousYear) ? EntryFlags::PreviousYear : EntryFlags::None;
    // The sale is neither paid on terms nor collected, and settles no open item of the purchase.
    entry.payment_term = Text<8>();
    entry.collection_causal = Text<4>();
    entry.open_item = Text<12>();
    entry.instalments = {};
    if constexpr (std::is_same_v<Head, EuEntry>)
        entry.foreign_supplier = Text<6>(purchase_party.view().substr(0, 6));
    requests.push_back(DependentRequest::insert(sale));
    return ok;
}

/// A new purchase that calls for an integration brings it, if its request carries the mark. A causal that the fixed
/// codes lack, or that is not in its table, refuses the purchase, which would otherwise go without its sale.
ErrorCode bring_integration_entry(const RuleContext& context, const WholeEntry* old, const WholeEntry& now,
                                  DependentRequests& requests) {
    const EntryType type = now.record.type.get();
    // The mark comes first: the entry's cost-centre movement may follow it.
    if (old || !text_of(context.extra).starts_with(integration_mark) ||
        (type != EntryType::VatDocument && type != EntryType::EuDocument))
        return ok;
    // A check sees the entry before the books complete it; the sale is made from the entry as it will be stored.
    WholeEntry purchase = now;
    TRY(complete_entry_fields(purchase));
    EntryTableHolder tables;
    TRY(load_entry_tables(purchase.record.causal, purchase.record.flags.get(), tables));
    if (!tables.causal || get_causal_register_side(tables.causal->type.get()).value_or(0) != 0)
        return ok;
    const std::optional<IntegrationSetting> setting =
        integration_setting(tables.fixed, type, tables.causal->vat_handling.get());
    if (!setting)
        return ok;
    if (setting->causal.is_blank())
        return msg::integration_causal_missing;
    const std::optional<TBCCRecord> sale_causal = journal_causal(setting->causal);
    if (!sale_causal)
        return msg::integration_causal_not_in_table;
    return type == EntryType::EuDocument
               ? add_integration<EuEntry, EuEntryRow>(tables, purchase, *setting, *sale_causal, requests)
               : add_integration<VatEntry, VatEntryRow>(tables, purchase, *setting, *sale_causal, requests);
}

} // namespace

RequestOptions integration_entry_marking() { return marked_options(integration_mark); }

void add_integration_entries(Rules& rules) { rules.bring(bring_integration_entry); }

} // namespace db
