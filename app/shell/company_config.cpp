// The company's configuration window: nine pages of the status block's options, and a save that stores only what the
// user changed, so that the counters that other workstations advance meanwhile keep their numbers.
#include "app/shell/company_config.h"

#include "app/archives/amounts.h"
#include "app/archives/layout_windows.h"
#include "app/shell/archive_desc.h"
#include "app/shell/coded_fields.h"
#include "app/shell/commands.h"
#include "app/shell/config_forms.h"
#include "app/shell/config_saving.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_options.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/popup_lists.h"
#include "app/shell/record_io.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_view.h"

#include <cstring>

namespace {

constexpr int company_pages = 1901;
constexpr FourCharCode document_types = "l_td"_cc;

/// What the window keeps beside its data record.
struct CompanyFormState {
    /// What each item and field showed when the window was filled, or last saved.
    CompanyConfigValues filled;
    /// The lot modes and the cost-centre switch as last confirmed: a switch-on is asked about against these.
    std::uint32_t remembered_lots = 0;
    std::uint32_t remembered_cost_centres = 0;
    /// The unlock key has been pressed: the accounting integration and the sharing may change.
    bool unlocked = false;
};

/// The items that are disabled while the window is locked.
constexpr std::array protected_items = {"MODC"_cc, "CMSK"_cc, "CMCF"_cc, "CMMG"_cc};

template <class Form>
void show_form(DialogObject& dialog, FourCharCode form, const Form& values) {
    if (Form* record = WMGetFormRecord<Form>(dialog, form)) {
        *record = values;
        WMItemOp(dialog, form, WMFORM_MSG_SET_FIELD | WSync, 0);
    }
}

template <class Form>
void read_form(DialogObject& dialog, FourCharCode form, Form& values) {
    if (const Form* record = WMGetFormRecord<Form>(dialog, form))
        values = *record;
}

CompanyConfigValues shown_values(DialogObject& dialog) {
    CompanyConfigValues values;
    values.choices = dialog.data<CompanyConfigData>();
    read_form(dialog, "FM01"_cc, values.postponement);
    read_form(dialog, "FM02"_cc, values.article_codes);
    read_form(dialog, "FM03"_cc, values.document_type);
    read_form(dialog, "FM04"_cc, values.till);
    read_form(dialog, "FM05"_cc, values.party_codes);
    return values;
}

std::array<char, 2> document_type_code(int position) {
    std::array<char, 2> code{' ', ' '};
    if (get_code_from_list(document_types, position, code) < 0)
        code = {' ', ' '};
    return code;
}

// ---- Filling ----

void fill_company_form(DialogObject& dialog) {
    SessionArea& area = session();
    // The window shows what the server holds now, not what the session read at login.
    (void)QRMUpdate_Local_Systatus(area.status);
    (void)QRMUpdate_Local_CmmnData(area.common);
    CompanyFormState& state = dialog.state<CompanyFormState>();
    state.filled = company_config_values(area.status, current_code_settings());
    state.filled.document_type.tidf = static_cast<std::int16_t>(
        std::max(find_code_in_list(document_types, area.status.proposed_document_type.view()), 0));
    state.remembered_lots = state.filled.choices.gelo;
    state.remembered_cost_centres = state.filled.choices.gecr;
    dialog.data<CompanyConfigData>() = state.filled.choices;
}

void enable_dependent_items(DialogObject& dialog) {
    const auto& choices = dialog.data<CompanyConfigData>();
    Item(dialog, "GELO"_cc).enable();
    Item(dialog, "LOSC"_cc).enable((choices.gelo & mask_of(2)) != 0);
    Item(dialog, "WHDB"_cc).enable((choices.expo & mask_of(1)) != 0);
    // The accounting integration and the sharing of the archives change only after the unlock key.
    for (const FourCharCode item : protected_items)
        Item(dialog, item).enable(dialog.state<CompanyFormState>().unlocked);
}

/// A disabled item ignores being shown: every item is enabled while its page comes up, then set again.
void show_page(DialogObject& dialog) {
    for (const FourCharCode item : {"LOSC"_cc, "WHDB"_cc, "MODC"_cc, "CMSK"_cc, "CMCF"_cc, "CMMG"_cc})
        Item(dialog, item).enable();
    WMApplyControlList(dialog, company_pages, dialog.data<CompanyConfigData>().tipo);
    enable_dependent_items(dialog);
}

void show_company_form(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    const CompanyFormState& state = dialog.state<CompanyFormState>();
    show_page(dialog);
    show_form(dialog, "FM01"_cc, state.filled.postponement);
    show_form(dialog, "FM02"_cc, state.filled.article_codes);
    show_form(dialog, "FM03"_cc, state.filled.document_type);
    show_form(dialog, "FM04"_cc, state.filled.till);
    show_form(dialog, "FM05"_cc, state.filled.party_codes);
}

void unlock_company_form(DialogObject& dialog) {
    dialog.state<CompanyFormState>().unlocked = true;
    for (const FourCharCode item : protected_items)
        Item(dialog, item).enable();
    set_field_options(dialog, "FM02"_cc, "MGNR"_cc, SlotFlags::Protected, false);
    set_field_options(dialog, "FM05"_cc, "ULFO"_cc, SlotFlags::Protected, false);
}

// ---- The items ----

void toggle_second_currency(DialogObject& dialog) {
    set_shows_second_currency(!shows_second_currency());
    show_second_currency_caption(dialog);
    // The rounding unit is an amount pair: it is shown again in the other currency.
    WMItemOp(dialog, "FM02"_cc, WMFORM_MSG_SET_FIELD | WSync, 0);
}

void company_item_changed(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    if (event.code == "TIPO"_cc) {
        if (WMGetSelection(dialog) >= 1)
            return;
        show_page(dialog);
        activate_config_subforms(event.window, dialog);
    } else if (event.code == "GELO"_cc || event.code == "EXPO"_cc) {
        enable_dependent_items(dialog);
    } else if (event.code == "VALU"_cc) {
        toggle_second_currency(dialog);
    }
}

// ---- Saving ----

/// Today, stored in the status block as the day an option was switched on; the session's copy takes it only once
/// the server has it.
ErrorCode store_start_day(const std::function<void(SystemStatus&, DayNumber)>& store) {
    SystemStatus& current = session().status;
    TRY(QRMUpdate_Local_Systatus(current));
    SystemStatus status = current;
    store(status, DTToday());
    TRY(QRMWrite_Systatus(status));
    current = status;
    return ok;
}

/// -1 to go on with the save once the day is stored. A day that could not be stored abandons the save, so that the
/// next one asks again instead of switching the option on with no day of its start.
int go_on_once_stored(ErrorCode stored) {
    if (stored.succeeded())
        return -1;
    report_error(stored, "SSWR"_cc);
    return 0;
}

bool asks_to_continue(FourCharCode text) { return show_message_box(program_text(text), 1, ButtonSet::Confirm) == 0; }

/// The counts of the archives and the lists of codes depend on which archives the company shares.
void reread_shared_archives() {
    SessionArea& area = session();
    const FiscalYear year = area.fiscal_year;
    if (const ErrorCode refreshed = refresh_archive_catalog(true); refreshed.failed())
        return;
    area.fiscal_year = year;
    build_popup_lists();
}

/// Refreshes the blocks, puts in them what the user changed, and writes them, all or nothing.
ErrorCode store_company_changes(const CompanyConfigValues& edited, const CompanyConfigValues& filled) {
    SessionArea& area = session();
    db::Transaction transaction;
    TRY(QRMUpdate_Local_Systatus(area.status));
    SystemStatus status = area.status;
    store_changed_values(edited, filled, status, document_type_code);
    TRY(write_company_status(status));
    for (const auto& [setting, value] : changed_code_settings(edited, filled))
        if (const ErrorCode stored = set_code_setting(setting, value); stored.failed() && stored != ErrorCode(-1))
            return stored;
    return transaction.commit();
}

bool save_company_form(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    CompanyFormState& state = dialog.state<CompanyFormState>();
    const CompanyConfigValues edited = shown_values(dialog);
    if (edited.choices.gelo != state.remembered_lots &&
        confirm_lot_mode_change(state.remembered_lots, edited.choices.gelo) == 0)
        return false;
    if (edited.choices.gecr != state.remembered_cost_centres &&
        confirm_cost_centre_activation(state.remembered_cost_centres, edited.choices.gecr) == 0)
        return false;
    state.remembered_lots = edited.choices.gelo;
    state.remembered_cost_centres = edited.choices.gecr;
    if (WMGetSelection(dialog) >= 1)
        return false;

    SessionArea& area = session();
    const auto sharing = area.status.separation.get();
    const StatusBlocksBefore before;
    if (const ErrorCode stored = store_company_changes(edited, state.filled); stored.failed()) {
        before.restore();
        report_error(stored, "SSWR"_cc);
        return false;
    }
    state.filled = edited;
    if (area.status.separation.get() != sharing)
        reread_shared_archives();
    set_print_precisions();
    // The menus offer the lots' archives by the company's lot setting.
    refresh_menu_texts();
    return true;
}

// ---- The other two windows ----

void register_company_form() {
    register_config_form({
        .window_code = "XAZI"_cc,
        .subforms = {"FM01"_cc, "FM02"_cc, "FM03"_cc, "FM04"_cc},
        .presets_subforms = true,
        .layout = fill_company_form,
        .set = show_company_form,
        .item_changed = company_item_changed,
        .save = save_company_form,
        .unlock = unlock_company_form,
    });
}

} // namespace

int confirm_lot_mode_change(std::uint32_t remembered_mask, std::uint32_t new_mask) {
    const auto switched_on = [&](int mode) { return (new_mask & mask_of(mode)) && !(remembered_mask & mask_of(mode)); };
    const bool loads = switched_on(1);
    const bool unloads = switched_on(2);
    if (!loads && !unloads)
        return -1;
    if (!asks_to_continue("VALO"_cc))
        return 0;
    return go_on_once_stored(store_start_day([&](SystemStatus& status, DayNumber today) {
        if (loads)
            status.lot_loads_since = today;
        if (unloads)
            status.lot_unloads_since = today;
    }));
}

int confirm_cost_centre_activation(std::uint32_t remembered_value, std::uint32_t new_value) {
    if (!(new_value & 1) || (remembered_value & 1))
        return -1;
    if (!asks_to_continue("AGCR"_cc))
        return 0;
    return go_on_once_stored(
        store_start_day([](SystemStatus& status, DayNumber today) { status.cost_centres_since = today; }));
}

int open_company_config() { return open_layout_window(members::xazi, windows::company_config); }

void register_config_commands(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    register_company_form();
    register_label_format_form();
    register_euro_recalc_form();
    register_command("XAZI"_cc, [](FourCharCode) { (void)open_company_config(); });
    register_command("ETKF"_cc, [](FourCharCode) { (void)open_label_format(); });
}
