#include "app/ledger/banks/company_banks.h"

#include "app/archives/archive_registration.h"
#include "app/archives/record_window_access.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/rules/amounts.h"
#include "records/rules/codes.h"
#include "resources/database/messages.h"
#include "resources/declared_archives.h"
#include "resources/ledger/accounts.h"
#include "resources/ledger/banks.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t part_length = 5, account_length = 12;

/// A text cut or padded with blanks to its width.
std::string fitted(std::string_view text, std::size_t width) {
    std::string fitted(text.substr(0, std::min(text.size(), width)));
    fitted.resize(width, ' ');
    return fitted;
}

IbanParts parts_of(const CompanyBankAccountForm& form) {
    return {.country = form.bzip.view(),
            .check_digits = form.bzch.view(),
            .cin = form.bzci.view(),
            .abi = form.bzab.view(),
            .cab = form.bzca.view(),
            .account = form.bzcc.view()};
}

/// The committed value is put in the form's record before the fields that follow from it are computed.
void take_committed_value(const FieldCall& call) {
    FormField field{};
    if (call.value.empty() || FMGetFieldDesc(call.view, call.code, field).failed())
        return;
    const std::size_t offset = field.offset.get(), size = field.size.get();
    if (offset + size <= call.record.size() && call.value.size() == size)
        std::memcpy(call.record.data() + offset, call.value.data(), size);
}

void update(FormView& view, std::initializer_list<FourCharCode> fields) {
    for (const FourCharCode field : fields)
        (void)view.update_field(field);
}

/// The branch's data, emptied without a branch; false when the branch is not found, and the fields keep their values.
bool fill_branch_fields(CompanyBankAccountForm& form) {
    DBBARecord branch;
    if (!form.bzba.is_blank() && db::value_or_reported(db::find(branch, BankKey::by_code, form.bzba)) == 0)
        return false;
    form.bzde = branch.description;
    form.bzin = branch.address;
    form.bzlo = branch.town;
    form.bzcp = branch.postcode;
    form.bzpv = branch.province;
    form.bzab = branch.abi;
    form.bzca = branch.cab;
    form.bzgr = branch.grouping;
    form.bzip = branch.iban_country;
    return true;
}

void fill_availability(CompanyBankAccountForm& form) {
    const CompanyRules rules = company_rules();
    form.bzsd = available_credit(rules, form.bzbc, form.bzbu);
    form.bzsu = available_credit(rules, form.bzdc, form.bzdu);
}

/// What the form shows beside the stored fields: the branch's data, the credit left and the IBAN.
void show_derived_fields(FormView& view, CompanyBankAccountForm& form) {
    show_dbbz_bank(view, form);
    compute_dbbz_availability(view, form);
    (void)build_dbbz_iban(view, form, true);
}

/// The same for a record read or copied, before the record window shows its page again. Nothing is drawn here: while
/// the list asks for a record, what is drawn lands on the list; the record window draws its page once it is filled.
void fill_shown_record(const ArchiveDesc& archive) {
    FormView* view = record_form(archive);
    CompanyBankAccountForm* form = view ? view->form<CompanyBankAccountForm>() : nullptr;
    if (!form)
        return;
    (void)fill_branch_fields(*form);
    fill_availability(*form);
    (void)build_dbbz_iban(*view, *form, false);
}

class CompanyBanks : public CodedArchiveSelectors {
public:
    CompanyBanks()
        : CodedArchiveSelectors({.copy_window = "KOBZ"_cc,
                                 .code_field = "BZCD"_cc,
                                 .notes_key_length = sizeof(Text<6>),
                                 .field_proc = dbbz_field_proc}) {}

    ErrorCode load(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::load(archive));
        fill_shown_record(archive);
        return ok;
    }
    // A copy reaches the form as the stored fields alone: the branch's data, the IBAN and the credit left follow.
    ErrorCode duplicated(ArchiveDesc& archive) override {
        fill_shown_record(archive);
        return ok;
    }
};

/// After the checking request: the record is good, and a wrong IBAN is only a warning.
ErrorCode save_company_bank(FieldCall& call, CompanyBankAccountForm& form) {
    TRY(save_record_window_form("DBBZ"_cc));
    return build_dbbz_iban(call.view, form, true).succeeded() ? ok : msg::bank_coordinates_wrong;
}

} // namespace

std::string bank_coordinates(const IbanParts& parts) {
    return fitted(parts.abi, part_length) + fitted(parts.cab, part_length) + fitted(parts.account, account_length);
}

std::string compose_iban(const IbanParts& parts) {
    return fitted(parts.country, 2) + fitted(parts.check_digits, 2) + fitted(parts.cin, 1) + bank_coordinates(parts);
}

AmountPair available_credit(const CompanyRules& rules, const AmountPair& granted, const AmountPair& used) {
    AmountPair available = granted;
    subtract_amount_pair(rules, used, available);
    return available;
}

void show_dbbz_bank(FormView& view, CompanyBankAccountForm& form) {
    if (fill_branch_fields(form))
        update(view,
               {"BZDE"_cc, "BZIN"_cc, "BZLO"_cc, "BZCP"_cc, "BZPV"_cc, "BZAB"_cc, "BZCA"_cc, "BZGR"_cc, "BZIP"_cc});
}

void set_dbbz_cin(FormView& view, CompanyBankAccountForm& form) {
    form.bzci[0] = compute_cin_letter(bank_coordinates(parts_of(form)));
    (void)view.update_field("BZCI"_cc);
}

ErrorCode build_dbbz_iban(FormView& view, CompanyBankAccountForm& form, bool redraw) {
    const std::string iban = compose_iban(parts_of(form));
    form.bzbb = iban;
    if (redraw)
        (void)view.update_field("BZBB"_cc);
    return check_iban(iban) ? ok : ErrorCode(-1);
}

void compute_dbbz_availability(FormView& view, CompanyBankAccountForm& form) {
    fill_availability(form);
    update(view, {"BZSD"_cc, "BZSU"_cc});
}

void prn_fill_dbbz_fields(const Text<6>& code, RecordDescriptor band) {
    DBBZRecord account;
    if (!code.is_blank() && db::value_or_reported(db::find(account, CompanyBankKey::by_code, code)) != 0)
        FVCopyMatchingFields(account, band);
}

ErrorCode dbbz_field_proc(FieldCall& call) {
    CompanyBankAccountForm* form = call.form<CompanyBankAccountForm>();
    if (!form || call.n == field_event::entered)
        return ok;
    if (call.n == field_event::reformatted) {
        show_derived_fields(call.view, *form);
        return ok;
    }
    if (call.n == field_event::leaving || call.n == field_event::selection)
        return save_company_bank(call, *form);
    take_committed_value(call);
    switch (call.code) {
        case "BZCD"_cc:
            return !form->bzcd.is_blank() && TRY_VALUE(db::exists(CompanyBankKey::by_code, form->bzcd))
                       ? msg::code_exists
                       : ok;
        case "BZBA"_cc: show_dbbz_bank(call.view, *form); [[fallthrough]];
        case "BZAB"_cc:
        case "BZCA"_cc:
        case "BZCC"_cc: set_dbbz_cin(call.view, *form); [[fallthrough]];
        case "BZCH"_cc:
        case "BZCI"_cc: (void)build_dbbz_iban(call.view, *form, true); return ok;
        case "BZBC"_cc:
        case "BZBU"_cc:
        case "BZDC"_cc:
        case "BZDU"_cc: compute_dbbz_availability(call.view, *form); return ok;
        default: return ok;
    }
}

/// Named by the archive's declaration in resources/ledger/banks.res, and called when the ledger registers.
void register_company_banks() {
    // The list's creation record is 4515, the number that the archive's command opens.
    declare_archive_windows(archive_declaration(declared::archive("DBBZ"_cc)), std::make_shared<CompanyBanks>());
}
