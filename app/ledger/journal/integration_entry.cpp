// The integration entry that a purchase under reverse charge, a self-invoice or an EU purchase calls for: a sale of
// the same rows to the company's own integration customer, which the register of sales then shows.
#include "app/archives/business_tables.h"
#include "app/ledger/journal/journal_state.h"
#include "app/ledger/journal/journal_window.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "records/rules/causals.h"
#include "resources/ledger/journal_window.h"

#include <vector>

namespace {

/// The causal and the customer of an integration, from the fixed codes.
struct IntegrationSetting {
    Text<4> causal;
    Text<6> customer;
};

std::optional<IntegrationSetting> integration_setting(EntryType type, VatHandling handling) {
    const CompanyFixedData& fixed = session().fixed_data;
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

template <class Row>
void negate_amounts(Row& row) {
    row.taxable = -row.taxable;
    row.vat = -row.vat;
    if constexpr (requires { row.currency_taxable; })
        row.currency_taxable = -row.currency_taxable;
}

/// The rows of the purchase that the sale repeats, on the customer's account; none may be left.
template <class Row>
std::vector<Row> integration_rows(const ArchiveDesc& archive, const IntegrationSetting& setting, VatHandling handling,
                                  bool credit_note) {
    std::vector<Row> kept;
    for (int n = 0; n < archive.window.rows_in_use; ++n) {
        if ((n + 1) * sizeof(Row) > archive.window.rows.size())
            break;
        Row row;
        std::memcpy(&row, archive.window.rows.data() + n * sizeof(Row), sizeof row);
        if (handling == VatHandling::PartialReverseCharge && !is_reverse_charge_row(row.vat_code))
            continue;
        row.counter_account = Text<10>(setting.customer.view());
        if (credit_note)
            negate_amounts(row);
        kept.push_back(row);
    }
    return kept;
}

template <class Entry, class Row>
ErrorCode write_integration(const JournalEditState& state, const ArchiveDesc& archive,
                            const IntegrationSetting& setting, VatHandling handling) {
    if (archive.window.record.size() < sizeof(Entry))
        return ER_PARAM;
    const bool credit_note = is_credit_causal_type(state.causal->type.get());
    const std::vector<Row> rows = integration_rows<Row>(archive, setting, handling, credit_note);
    if (rows.empty())
        return ok;
    Entry entry;
    std::memcpy(&entry, archive.window.record.data(), sizeof entry);
    const Text<10> purchase_party = entry.party;
    entry.head = RecordHead{};
    entry.causal = setting.causal;
    entry.party = Text<10>(setting.customer.view());
    // The sale takes its register and protocol from its own causal: the database gives the first free number.
    entry.vat_register = Text<2>();
    if (const std::optional<TBCCRecord> causal = find_tbcc(setting.causal))
        entry.vat_register = causal->vat_register;
    entry.protocol = 0;
    entry.flags = state.on_previous_year() ? EntryFlags::PreviousYear : EntryFlags::None;
    // The sale is neither paid on terms nor collected, and settles no open item of the purchase.
    entry.payment_term = Text<8>();
    entry.collection_causal = Text<4>();
    entry.open_item = Text<12>();
    entry.instalments = {};
    if constexpr (std::is_same_v<Entry, EuEntry>)
        entry.foreign_supplier = Text<6>(purchase_party.view().substr(0, 6));

    ArchiveDesc request;
    request.code = archive.code;
    request.flags = archive.flags | ArchiveFlags::HasRows;
    request.record_sizes = archive.record_sizes;
    request.row_sizes = archive.row_sizes;
    request.largest_record = archive.largest_record;
    request.largest_row = archive.largest_row;
    request.record_type = archive.record_type;
    request.window.record_kind = archive.record_type;
    request.window.record.assign(reinterpret_cast<const std::uint8_t*>(&entry),
                                 reinterpret_cast<const std::uint8_t*>(&entry) + sizeof entry);
    request.window.rows.assign(reinterpret_cast<const std::uint8_t*>(rows.data()),
                               reinterpret_cast<const std::uint8_t*>(rows.data()) + rows.size() * sizeof(Row));
    request.window.rows_allocated = request.window.rows_in_use = static_cast<int>(rows.size());

    if (const ErrorCode checked = write_archive_record(request, true, 0, WriteMode::Procedure); checked.failed()) {
        // A warning that the user lets pass does not stop the entry.
        if (show_message_by_code(checked) != -1)
            return checked;
    }
    const ErrorCode written = write_archive_record(request, true, 0, WriteMode::Direct);
    if (written.failed())
        (void)show_message_by_code(written);
    return written;
}

} // namespace

ErrorCode write_integration_entry(JournalEditState& state, ArchiveDesc& archive) {
    const EntryType type = entry_type_of(archive.record_type);
    // The causal as the entry was stored, whatever the window last read.
    const std::optional<TBCCRecord> stored_causal =
        find_tbcc(field_value<Text<4>>(entry_head(archive, type), "MOCA"_cc));
    if (!stored_causal)
        return ok;
    state.causal = stored_causal;
    if (causal_register_side(state).value_or(0) != 0)
        return ok;
    (void)QRMUpdate_Local_CoFix(session().fixed_data);
    const VatHandling handling = state.causal->vat_handling.get();
    const std::optional<IntegrationSetting> setting = integration_setting(type, handling);
    if (!setting)
        return ok;
    if (setting->causal.is_blank()) {
        (void)show_message_by_code(msg::integration_causal_missing);
        return msg::integration_causal_missing;
    }
    const ErrorCode written = type == EntryType::EuDocument
                                  ? write_integration<EuEntry, EuEntryRow>(state, archive, *setting, handling)
                                  : write_integration<VatEntry, VatEntryRow>(state, archive, *setting, handling);
    if (written.failed())
        (void)show_message_by_code(msg::integration_entry_not_written);
    return written;
}
