// The customer's form: what it shows when a record comes up, what follows from each field the user commits, and the
// checks before a save.
#include "app/archives/archive_windows.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/ledger/accounts/account_reports.h"
#include "app/ledger/customers/customer_rules.h"
#include "app/ledger/customers/customer_window.h"
#include "app/shell/company_codes.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/ui/dialogs/item.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbcf.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/codes.h"
#include "records/tables/tbzo.h"
#include "resources/database/messages.h"
#include "resources/ledger/accounts.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::int16_t yes = 2;
constexpr std::int16_t no = 1;

constexpr std::array<FourCharCode, 7> person_fields = {"CFCM"_cc, "CFNM"_cc, "CFDN"_cc, "CFSE"_cc,
                                                       "CFCU"_cc, "CFPN"_cc, "CFNS"_cc};

void lock_person_fields(FormView& view, int natural_person) {
    for (const FourCharCode field : person_fields)
        set_field_locked(view, field, natural_person != yes);
}

void show_years(FormView& view) {
    const SystemStatus& status = session().status;
    const int year = status.vat_year.get();
    show_number(view, "CFW1"_cc, year);
    show_number(view, "CFW2"_cc, year + 1);
    show_number(view, "CFW3"_cc, status.vat_lists_year.get());
    show(view, "CFW4"_cc, status.vat_lists_updated);
}

void show_previous_balance(FormView& view) {
    Amount balance = shown<Amount>(view, "CFD1"_cc);
    subtract_amount_cur(company_rules(), shown<Amount>(view, "CFA1"_cc), balance);
    show(view, "CFS1"_cc, balance);
}

void set_defaults(CustomerWindowState& state, FormView& view) {
    show_number(view, "CFCR"_cc, 1);
    show_number(view, "CFPV"_cc, no);
    show_number(view, "CFPF"_cc, no);
    show_number(view, "CFAL"_cc, yes);
    show_number(view, "CFNA"_cc, home_nation);
    show_number(view, "CFCI"_cc, home_iso_country);
    show_number(view, "CFAF"_cc, static_cast<int>(Reliability::Normal));
    show_number(view, "CFPE"_cc, no);
    show_number(view, "CFBO"_cc, yes);
    show(view, "CFTC"_cc, state.default_delivery_term);
    show_number(view, "CFEW"_cc, no);
    show(view, "CFBZ"_cc, session().company.bank);
    for (const FourCharCode field :
         {"CFE3"_cc, "CFTZ"_cc, "CFTX"_cc, "CFNL"_cc, "CFTV"_cc, "CFYY"_cc, "CFYE"_cc, "CFYS"_cc, "CFYC"_cc})
        show_number(view, field, 1);
}

void lock_section(FormView& view, int excluded) { set_field_locked(view, "CFTZ"_cc, excluded != 1); }
void lock_leasing(FormView& view, int leasing) { set_field_locked(view, "CFTV"_cc, leasing == 1); }
void lock_payee(FormView& view, int has_withholding) { set_field_locked(view, "CFPX"_cc, has_withholding != yes); }
void set_vat_number_format(FormView& view, int iso_country) {
    (void)FMSetFieldEdit(view, "CFPI"_cc, vat_number_edit_format(iso_country));
}

void set_field_states(FormView& view) {
    lock_leasing(view, shown<std::int16_t>(view, "CFNL"_cc));
    lock_section(view, shown<std::int16_t>(view, "CFE3"_cc));
    lock_payee(view, shown<std::int16_t>(view, "CFPE"_cc));
    set_field_locked(view, "CFPE"_cc, false);
    const int iso = shown<std::int16_t>(view, "CFCI"_cc);
    set_vat_number_format(view, iso);
    set_field_locked(view, "CFRE"_cc, iso != home_iso_country);
}

/// The user's settings of the progressive figures name them once for both columns, and a VAT-list figure of the
/// first year stands for the same figure of the next.
constexpr std::array<SharedFieldSetting, 6> shared_settings = {{{"DARE"_cc, {"CFD0"_cc, "CFD1"_cc}},
                                                                {"AVER"_cc, {"CFA0"_cc, "CFA1"_cc}},
                                                                {"DATA"_cc, {"CFT0"_cc, "CFT1"_cc}},
                                                                {"SALD"_cc, {"CFS0"_cc, "CFS1"_cc}},
                                                                {"CFI1"_cc, {"CFI5"_cc, "CFI5"_cc}},
                                                                {"CFI2"_cc, {"CFI6"_cc, "CFI6"_cc}}}};

void apply_field_settings(CustomerWindowState& state) {
    if (DialogObject* dialog = state.open_dialog(); dialog && state.archive)
        apply_shared_field_settings(*state.archive, *dialog, shared_settings);
}

} // namespace

void show_customer(CustomerWindowState& state, FormView& view) {
    lock_person_fields(view, shown<std::int16_t>(view, "CFPF"_cc));
    show_years(view);
    compute_dbcf_balance(view);
    compute_residual_credit(state, view);
    show_previous_balance(view);
    const int state_shown = get_record_state("DBCF"_cc);
    if ((state_shown == record_state::new_record || state_shown == record_state::duplicate) && automatic_codes_on()) {
        propose_automatic_number(state);
        if (const std::optional<Text<6>> code = make_auto_cf_code(state.proposed_number)) {
            show(view, "CFCD"_cc, *code);
            state.proposed_code = *code;
        }
    }
    if (state_shown == record_state::new_record)
        set_defaults(state, view);
    set_field_states(view);
    apply_field_settings(state);
    show_email_button(state, !shown<Text<60>>(view, "CFEM"_cc).is_blank());
    show_dbcf_iban(view);
}

namespace {

ErrorCode check_code(FieldCall& call) {
    const Text<6> code = shown_or_committed<Text<6>>(call, "CFCD"_cc);
    const AccountCodeKind kind = classify_account_code(code.trimmed());
    if (kind != AccountCodeKind::Customer && kind != AccountCodeKind::Supplier)
        return msg::not_a_party_code;
    set_field_locked(call.view, "CFPE"_cc, false);
    lock_payee(call.view, shown<std::int16_t>(call.view, "CFPE"_cc));
    DBCFRecord existing;
    return TRY_VALUE(db::find(existing, PartyKey::by_code, code)) != 0 ? msg::code_exists : ok;
}

void copy_when_blank(FieldCall& call, FourCharCode source, FourCharCode target) {
    if (shown<Text<40>>(call.view, target).is_blank())
        show(call.view, target, shown_or_committed<Text<40>>(call, source));
}

/// The VAT number's format and the region follow the country: only an Italian customer has a region, and choosing
/// Italy starts it afresh.
void iso_country_changed(FormView& view, int iso) {
    set_vat_number_format(view, iso);
    if (iso == home_iso_country)
        show_number(view, "CFRE"_cc, 0);
    set_field_locked(view, "CFRE"_cc, iso != home_iso_country);
}

void set_iso_country_of_nation(FieldCall& call) {
    const int iso = iso_country_of_nation(shown_or_committed<std::int16_t>(call, "CFNA"_cc));
    show_number(call.view, "CFCI"_cc, iso);
    iso_country_changed(call.view, iso);
}

void take_agent_of_zone(FieldCall& call) {
    const Text<2> zone = shown_or_committed<Text<2>>(call, "CFZN"_cc);
    if (zone.is_blank() || !shown<Text<4>>(call.view, "CFAG"_cc).is_blank())
        return;
    TBZORecord found;
    if (db::value_or_reported(db::find(found, ZoneKey::by_code, zone)) != 0)
        show(call.view, "CFAG"_cc, found.agent);
}

void compute_check_letter(FieldCall& call) {
    const Text<20> account = shown_or_committed<Text<20>>(call, "CFCC"_cc);
    if (account.view().front() == ' ') {
        show(call.view, "CFII"_cc, Text<1>());
    } else if (const std::optional<DBBARecord> bank = find_bank(shown_or_committed<Text<6>>(call, "CFCB"_cc))) {
        const char letter =
            bank_check_letter(bank->abi.view().substr(0, 5), bank->cab.view().substr(0, 5), account.view());
        show(call.view, "CFII"_cc, Text<1>(std::string_view(&letter, 1)));
    }
    show_dbcf_iban(call.view);
}

ErrorCode committed_field(CustomerWindowState& state, FieldCall& call) {
    switch (call.code) {
        case "CFCD"_cc: return check_code(call);
        case "CFCM"_cc: copy_when_blank(call, "CFCM"_cc, "CFDE"_cc); return ok;
        case "CFNM"_cc: copy_when_blank(call, "CFNM"_cc, "CFDX"_cc); return ok;
        case "CFPF"_cc: lock_person_fields(call.view, shown_or_committed<std::int16_t>(call, "CFPF"_cc)); return ok;
        case "CFPV"_cc: {
            const std::int16_t is_private = shown_or_committed<std::int16_t>(call, "CFPV"_cc);
            show_number(call.view, "CFPF"_cc, is_private);
            lock_person_fields(call.view, is_private);
            return ok;
        }
        case "CFNA"_cc: set_iso_country_of_nation(call); return ok;
        case "CFCI"_cc: iso_country_changed(call.view, shown_or_committed<std::int16_t>(call, "CFCI"_cc)); return ok;
        case "CFZN"_cc: take_agent_of_zone(call); return ok;
        case "CFCB"_cc:
        case "CFCC"_cc: compute_check_letter(call); return ok;
        case "CFIC"_cc:
        case "CFII"_cc: show_dbcf_iban(call.view); return ok;
        case "CFEM"_cc: show_email_button(state, !shown_or_committed<Text<60>>(call, "CFEM"_cc).is_blank()); return ok;
        case "CFD0"_cc:
        case "CFA0"_cc: compute_dbcf_balance(call.view); return ok;
        case "CFFI"_cc: compute_residual_credit(state, call.view); return ok;
        case "CFE3"_cc: lock_section(call.view, shown_or_committed<std::int16_t>(call, "CFE3"_cc)); return ok;
        case "CFNL"_cc: lock_leasing(call.view, shown_or_committed<std::int16_t>(call, "CFNL"_cc)); return ok;
        case "CFPE"_cc: lock_payee(call.view, shown_or_committed<std::int16_t>(call, "CFPE"_cc)); return ok;
        default: return ok;
    }
}

} // namespace

ErrorCode dbcf_field_proc(CustomerWindowState& state, FieldCall& call) {
    switch (call.n) {
        case field_event::reformatted: show_customer(state, call.view); return ok;
        case field_event::leaving:
        case field_event::selection:
            // The warnings are asked before the page's own check, which saves the record.
            if (const ErrorCode checked = check_customer_before_save(call.view); checked.value() != 0)
                return checked;
            break;
        default: break;
    }
    if (const std::optional<ErrorCode> common = record_page_event(call, "DBCF"_cc))
        return *common;
    return committed_field(state, call);
}

void propose_automatic_number(CustomerWindowState& state) {
    (void)QRMUpdate_Local_Systatus(session().status);
    (void)QRMUpdate_Local_CmmnData(session().common);
    state.proposed_number = get_code_setting(CodeSetting::LastPartyNumber) + 1;
}

void show_email_button(CustomerWindowState& state, bool has_address) {
    state.buttons = has_address ? state.buttons | customer_buttons::email : state.buttons & ~customer_buttons::email;
    DialogObject* dialog = state.open_dialog();
    if (!dialog)
        return;
    // A print that no package has installed yet stays dimmed.
    const AccountReports& reports = account_reports();
    std::uint32_t mask = state.buttons;
    if (!reports.ledger_statement)
        mask &= ~customer_buttons::ledger;
    if (!reports.order_situation)
        mask &= ~customer_buttons::orders;
    if (!reports.movement_card)
        mask &= ~customer_buttons::card;
    Item(*dialog, "xbut"_cc).enable_only(mask);
}

void show_dbcf_iban(FormView& view) {
    const std::optional<DBBARecord> bank = find_bank(shown<Text<6>>(view, "CFCB"_cc));
    show(view, "XXIP"_cc, bank ? bank->iban_country : Text<2>());
    show(view, "XXAB"_cc, Text<5>(bank ? bank->abi.view().substr(0, 5) : std::string_view()));
    show(view, "XXCA"_cc, Text<5>(bank ? bank->cab.view().substr(0, 5) : std::string_view()));
    show(view, "XXIC"_cc, shown<Text<2>>(view, "CFIC"_cc));
    show(view, "XXII"_cc, shown<Text<1>>(view, "CFII"_cc));
    show(view, "XXCC"_cc, iban_account(shown<Text<20>>(view, "CFCC"_cc).view()));
}

void compute_dbcf_balance(FormView& view) {
    const CompanyRules rules = company_rules();
    Amount balance = shown<Amount>(view, "CFD0"_cc);
    subtract_amount_cur(rules, shown<Amount>(view, "CFA0"_cc), balance);
    add_amount_cur(rules, shown<Amount>(view, "CFEP"_cc), balance);
    show(view, "CFS0"_cc, balance);
}

void compute_residual_credit(CustomerWindowState& state, FormView& view) {
    const AmountPair residual =
        residual_credit(company_rules(), shown<AmountPair>(view, "CFFI"_cc), shown<AmountPair>(view, "CFEC"_cc),
                        shown<AmountPair>(view, "CFEE"_cc), shown<AmountPair>(view, "CFEB"_cc));
    show(view, "CFFR"_cc, residual);
    if (DialogObject* dialog = state.open_dialog())
        Item(*dialog, "FIDO"_cc).show(is_over_credit(residual, session().status.current_year_currency.get()));
}
