// The accounting causals' form: the VAT handling that follows the kind of causal, and the ten accounts proposed to
// the journal, which the record keeps as pairs.
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/record_forms.h"
#include "app/archives/tables/accounting_tables.h"
#include "app/archives/tables/table_forms.h"
#include "records/rules/account_codes.h"
#include "records/tables/tbcc.h"
#include "resources/tables/accounting.h"

#include <array>
#include <cstring>

namespace {

// Checks the fields of the causal's form and moves its ten account pairs between form and record.
// The form names each account separately while the record keeps an array, so loading and
// collecting both go through one table of pointers that fixes which field belongs to which index.
// Choosing the kind of causal presets the VAT handling, and a typed account is classified before
// it is accepted. The registrations at the end connect these functions to the table's window.
struct ProposalFields {
    Text<10>* debit;
    Text<10>* credit;
};

// The order is the storage order: cad1 and caa1 go to index 0, while cad0 and caa0 come last, at
// index 9. Reordering would attach accounts already stored to other fields. The pointers are valid
// as long as the form is.
std::array<ProposalFields, 10> proposal_fields(AccountingCausalForm& form) {
    return {{{&form.cad1, &form.caa1},
             {&form.cad2, &form.caa2},
             {&form.cad3, &form.caa3},
             {&form.cad4, &form.caa4},
             {&form.cad5, &form.caa5},
             {&form.cad6, &form.caa6},
             {&form.cad7, &form.caa7},
             {&form.cad8, &form.caa8},
             {&form.cad9, &form.caa9},
             {&form.cad0, &form.caa0}}};
}

void causal_defaults(FormView& view) {
    (void)FMSetFieldAndUpdate(view, "CATI"_cc, static_cast<std::int16_t>(CausalType::General));
    (void)FMSetFieldAndUpdate(view, "CATP"_cc, static_cast<std::int16_t>(OpenItemHandling::None));
    (void)FMSetFieldAndUpdate(view, "CAGI"_cc, static_cast<std::int16_t>(VatHandling::None));
}

// CAD7 and CAA0 match, CATI does not. The prefix test comes first and guarantees three characters,
// so reading code[3] stays in bounds.
bool is_proposal(FourCharCode field) {
    const std::string code = code_to_text(field);
    return (code.starts_with("CAD") || code.starts_with("CAA")) && code[3] >= '0' && code[3] <= '9';
}

/// Only a sub-account, a customer, a supplier or the wildcard can be posted; a sub-account that takes one side only
/// is asked about on the other.
ErrorCode check_proposal(const FieldCall& call) {
    Text<10> code;
    std::memcpy(code.data(), call.value.data(), std::min(call.value.size(), code.size()));
    const AccountCodeKind kind = classify_account_code(code.trimmed());
    if (kind == AccountCodeKind::Group || kind == AccountCodeKind::Account)
        return msg::proposal_not_sub_account;
    if (kind != AccountCodeKind::SubAccount)
        return ok;
    const std::optional<PostingSide> side = get_dbsk_field80(code);
    // An account for which no side is found is accepted like one that takes both.
    if (!side || *side == PostingSide::Either)
        return ok;
    const bool debit = code_to_text(call.code).starts_with("CAD");
    // A sub-account that takes debits only passes in CAD3 and gives proposal_on_wrong_side in
    // CAA3.
    return *side == (debit ? PostingSide::Debit : PostingSide::Credit) ? ok : msg::proposal_on_wrong_side;
}

// Handling CATI overwrites CAGI, including a value the user had chosen. The VAT kinds are
// recognised as the range from SupplierInvoice to Takings, so a new kind's position in the
// enumeration decides its VAT handling.
ErrorCode causal_field(FieldCall& call) {
    if (call.code == "CATI"_cc && call.value.size() >= sizeof(std::int16_t)) {
        std::int16_t type = 0;
        std::memcpy(&type, call.value.data(), sizeof type);
        // Every causal but a general one records a VAT document, of immediate VAT until the user says otherwise.
        const bool has_vat = type >= static_cast<std::int16_t>(CausalType::SupplierInvoice) &&
                             type <= static_cast<std::int16_t>(CausalType::Takings);
        (void)FMSetFieldAndUpdate(call.view, "CAGI"_cc,
                                  static_cast<std::int16_t>(has_vat ? VatHandling::Immediate : VatHandling::None));
        return ok;
    }
    if (is_proposal(call.code) && !call.value.empty())
        return check_proposal(call);
    return ok;
}

const TableFormRules accounting_causals{
    .table = "TBCC"_cc, .key_length = 4, .defaults = causal_defaults, .field = causal_field};

// Grows the record buffer to a full record before it is viewed as one; growing may move the
// buffer, so pointers taken earlier must not be kept.
TBCCRecord* causal_record(ArchiveDesc& archive) {
    if (archive.window.record.size() < sizeof(TBCCRecord))
        archive.window.record.resize(sizeof(TBCCRecord));
    return archive.record_as<TBCCRecord>();
}

AccountingCausalForm* shown_causal() {
    DialogObject* dialog = table_window_slot("TBCC"_cc).dialog;
    return dialog ? WMGetFormRecord<AccountingCausalForm>(*dialog, "FM01"_cc) : nullptr;
}

// With the window closed there is no form, and the buffer is neither grown nor written.
ErrorCode collect_causal(ArchiveDesc& archive) {
    AccountingCausalForm* form = shown_causal();
    TBCCRecord* stored = form ? causal_record(archive) : nullptr;
    if (!stored)
        return ok;
    TBCCRecord& causal = *stored;
    const auto fields = proposal_fields(*form);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        causal.proposals[i].debit = *fields[i].debit;
        causal.proposals[i].credit = *fields[i].credit;
    }
    return ok;
}

// Overwrites the ten pairs in the form with those of the record, so edits not yet collected are
// lost.
ErrorCode load_causal(ArchiveDesc& archive, ArchiveEvent /*event*/) {
    AccountingCausalForm* form = shown_causal();
    const TBCCRecord* stored = form ? causal_record(archive) : nullptr;
    if (!stored)
        return ok;
    const TBCCRecord& causal = *stored;
    const auto fields = proposal_fields(*form);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        *fields[i].debit = causal.proposals[i].debit;
        *fields[i].credit = causal.proposals[i].credit;
    }
    return ok;
}

} // namespace

ErrorCode accounting_causals_field_proc(FieldCall& call) { return table_family_proc(accounting_causals, call); }

void register_accounting_causals() {
    register_table_field_proc("TBCC"_cc, 0, accounting_causals_field_proc);
    register_table_record_moves("TBCC"_cc, {.load = load_causal, .collect = collect_causal});
}
