#include "app/ledger/payees/payees.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/customers/customer_rules.h"
#include "database/database.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/core/types.h"
#include "records/rules/account_codes.h"
#include "records/tables/tbqc.h"
#include "resources/database/messages.h"
#include "resources/declared_archives.h"
#include "resources/ledger/accounts.h"
#include "resources/ledger/payees.h"

#include <array>

namespace {

constexpr FourCharCode payees = "DBPE"_cc;
constexpr int certified_kind = 1;
constexpr int certified_with_contributions = 3;

/// The fields that a payee takes of its linked supplier, and that an emptied link empties.
constexpr std::array<FourCharCode, 14> supplier_fields = {"PECO"_cc, "PENO"_cc, "PEIN"_cc, "PELO"_cc, "PECP"_cc,
                                                          "PEPR"_cc, "PECI"_cc, "PEPI"_cc, "PEPF"_cc, "PECF"_cc,
                                                          "PETE"_cc, "PEFX"_cc, "PECB"_cc, "PECC"_cc};
constexpr std::array<FourCharCode, 4> birth_fields = {"PEDN"_cc, "PELN"_cc, "PESE"_cc, "PEPN"_cc};
constexpr std::array<FourCharCode, 3> foreign_fields = {"PECS"_cc, "PEST"_cc, "PEIF"_cc};

template <std::size_t N>
void set_fields_editable(FormView& view, const std::array<FourCharCode, N>& fields, bool editable) {
    for (const FourCharCode field : fields)
        set_field_editable(view, field, editable);
}

/// The birth data belong to a natural person, the foreign fields to a payee resident abroad.
void show_person_fields(FormView& view, int natural_person) {
    set_fields_editable(view, birth_fields, natural_person == static_cast<int>(YesNo::Yes));
}
void show_foreign_fields(FormView& view, int lives_abroad) {
    set_fields_editable(view, foreign_fields, lives_abroad == static_cast<int>(YesNo::Yes));
}

void set_new_payee_defaults(FormView& view) {
    (void)FMSetFieldAndUpdate(view, "PEPF"_cc, static_cast<std::int16_t>(YesNo::Yes));
    (void)FMSetFieldAndUpdate(view, "PECI"_cc, static_cast<std::int16_t>(IsoCountry::IT));
    (void)FMSetFieldAndUpdate(view, "PENR"_cc, static_cast<std::int16_t>(YesNo::No));
    (void)FMSetFieldAndUpdate(view, "PETC"_cc, static_cast<std::int16_t>(certified_kind));
}

/// An Italian VAT number is checked as one; a foreign one is taken as typed.
void set_vat_number_format(FormView& view, int iso_country) {
    (void)view.set_field_edit("PEPI"_cc, vat_number_edit_format(iso_country), nullptr);
}

/// What follows the person kind and the country, as the form shows them now.
void show_payee_fields(FormView& view) {
    if (const PayeeForm* form = view.form<PayeeForm>()) {
        show_person_fields(view, form->pepf.get());
        show_foreign_fields(view, form->penr.get());
        set_vat_number_format(view, form->peci.get());
    }
}

void refresh_payee_form(FieldCall& call) {
    if (get_record_state(payees) == record_state::new_record)
        set_new_payee_defaults(call.view);
    show_payee_fields(call.view);
}

ErrorCode check_payee_code(const FieldCall& call, const PayeeForm& form) {
    const Text<6> code = committed(call, form.pecd);
    if (!code.view().starts_with('P'))
        return msg::not_a_payee_code;
    if (get_record_state(payees) != record_state::stored && TRY_VALUE(db::exists(PayeeKey::by_code, code)))
        return msg::code_exists;
    return ok;
}

/// A blank link empties what the supplier gave; an unknown supplier leaves the fields as they are.
void fill_payee_from_supplier(FormView& view, const Text<6>& code) {
    if (code.is_blank()) {
        for (const FourCharCode field : supplier_fields)
            (void)FMSetFieldAndUpdate(view, field, nullptr);
        show_payee_fields(view);
        return;
    }
    DBCFRecord supplier{};
    if (db::value_or_reported(db::find(supplier, PartyKey::by_code, code)) == 0)
        return;
    DBPERecord payee{};
    copy_supplier_data(supplier, payee);
    const ConstRecordDescriptor copied(payee);
    for (const FourCharCode field : supplier_fields) {
        ConstFieldRef value;
        if (FVFieldRef(value, copied, field).succeeded())
            (void)FMSetFieldAndUpdate(view, field, value.bytes);
    }
    show_payee_fields(view);
}

ErrorCode link_supplier(FieldCall& call, const PayeeForm& form) {
    const Text<6> code = committed(call, form.pecx);
    const AccountCodeKind kind = classify_account_code(code.view());
    if (kind != AccountCodeKind::None && kind != AccountCodeKind::Supplier)
        return msg::payee_not_linked_to_supplier;
    fill_payee_from_supplier(call.view, code);
    return ok;
}

/// Fees of a causal with INPS contributions are certified with them.
void apply_fee_causal(FormView& view, const Text<4>& code) {
    TBQCRecord causal{};
    if (code.is_blank() || db::value_or_reported(db::find(causal, WithholdingCausalKey::by_code, code)) == 0)
        return;
    if (causal.has_contributions.get() == YesNo::Yes)
        (void)FMSetFieldAndUpdate(view, "PETC"_cc, static_cast<std::int16_t>(certified_with_contributions));
}

/// Only a new payee's code may be typed: a stored one names the payee in fees and returns. The notes of a payee go by
/// its code, the form's first six characters.
class PayeeWindows : public CodedArchiveSelectors {
public:
    PayeeWindows()
        : CodedArchiveSelectors({.copy_window = "KOPE"_cc,
                                 .code_field = "PECD"_cc,
                                 .notes_key_length = 6,
                                 .field_proc = dbpe_field_proc}) {}

    // A record read or copied reaches the form without the form being refreshed.
    ErrorCode load(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::load(archive));
        if (FormView* page = record_form(archive))
            show_payee_fields(*page);
        return ok;
    }
    ErrorCode duplicated(ArchiveDesc& archive) override {
        if (FormView* page = record_form(archive))
            show_payee_fields(*page);
        return ok;
    }
};

} // namespace

void copy_supplier_data(const DBCFRecord& supplier, DBPERecord& payee) {
    payee.name = supplier.name.view();
    payee.first_name = supplier.name_2.view();
    payee.address = supplier.address.view();
    payee.town = supplier.town.view();
    payee.postcode = supplier.postcode.view();
    payee.province = supplier.province.view();
    payee.iso_country = supplier.iso_country.get();
    payee.vat_number = supplier.vat_number.view();
    payee.is_natural_person = supplier.is_natural_person.get();
    payee.tax_code = supplier.tax_code.view();
    // The payee's telephone, fax and account are shorter: they keep the first characters.
    payee.telephone = supplier.telephone.view();
    payee.fax = supplier.fax.view();
    payee.bank = supplier.bank.view();
    payee.bank_account = supplier.bank_account.view();
}

DBPERecord payee_for_supplier(const DBCFRecord& supplier) {
    DBPERecord payee{};
    payee.code = related_code('P', supplier.code.view(), ' ');
    payee.supplier = supplier.code.view();
    copy_supplier_data(supplier, payee);
    payee.lives_abroad = YesNo::No;
    payee.certification = static_cast<std::int16_t>(certified_kind);
    return payee;
}

ErrorCode dbpe_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, payees))
        return *common;
    if (call.n == field_event::reformatted) {
        refresh_payee_form(call);
        return ok;
    }
    const PayeeForm* form = call.form<PayeeForm>();
    if (!form)
        return ok;
    switch (call.code) {
        case "PECD"_cc: return check_payee_code(call, *form);
        case "PECX"_cc: return link_supplier(call, *form);
        case "PECI"_cc: set_vat_number_format(call.view, committed(call, form->peci.get())); return ok;
        case "PECR"_cc: apply_fee_causal(call.view, committed(call, form->pecr)); return ok;
        case "PEPF"_cc: show_person_fields(call.view, committed(call, form->pepf.get())); return ok;
        case "PENR"_cc: show_foreign_fields(call.view, committed(call, form->penr.get())); return ok;
        default: return ok;
    }
}

/// Named by the archive's declaration in resources/ledger/payees.res, and called when the ledger registers. The
/// declaration has no command: the payees open from the code fields that name them.
void register_payees() {
    declare_archive_windows(archive_declaration(declared::archive("DBPE"_cc)), std::make_shared<PayeeWindows>());
}
