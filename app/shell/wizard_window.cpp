// The window of the new-company wizard: one page at a time, the answers kept between runs.
#include "app/shell/wizard_window.h"

#include "app/archives/tables/accounting_tables.h"
#include "app/shell/database_opening.h"
#include "app/shell/dictionary.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/session_steps.h"
#include "app/shell/wizard.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/members.h"
#include "framework/ui/menus/menu_bar.h"
#include "resources/shell/wizard.h"

#include <cstring>
#include <optional>
#include <utility>

namespace {

constexpr int first_page = 1;
constexpr int last_page = 8;
constexpr int name_page = 2;
constexpr int year_page = 6;
constexpr int page_controls = 9001;

/// The procedure slot of the wizard's window.
constexpr int wizard_slot = 62;

namespace button {
constexpr int back = 1;
constexpr int next = 2;
constexpr int confirm = 3;
constexpr int cancel = 4;
} // namespace button

WizardServices& services() { return program_registry().part<WizardServices>(); }

/// Adding a company to the open database begins with the choice of the template: the archive exists already.
constexpr int first_company_page = 4;

struct WizardState {
    WizardSettings settings;
    WizardMode mode = WizardMode::NewArchive;
    int page = first_page;
    bool is_closing = false;
    std::optional<MenusDisabled> menus; ///< while the window is open

    int first() const { return mode == WizardMode::AddCompany ? first_company_page : first_page; }
};

/// The mode of the window that opens next; the window takes it at its layout.
WizardMode& next_mode() {
    static WizardMode mode = WizardMode::NewArchive;
    return mode;
}

/// Texts that the dictionary holds, with the program's own words while there is none.
std::string program_text(FourCharCode code, std::string_view fallback) {
    std::string text;
    if (TXListRefGetText(data_dictionary().various, code, text).failed() || text.empty())
        return std::string(fallback);
    return text;
}

int lowest_bit(std::uint32_t mask) {
    for (int number = 1; number <= 32; ++number)
        if (mask & mask_of(number))
            return number;
    return 0;
}

void fill_wizard_pages(DialogObject& dialog, const WizardSettings& settings) {
    if (auto* name = WMGetFormRecord<WizardNameForm>(dialog, "FM02"_cc))
        name->nome = settings.archive_name;
    if (auto* company = WMGetFormRecord<WizardCompanyDataForm>(dialog, "FM05"_cc))
        std::memcpy(static_cast<void*>(company), &settings.company, sizeof settings.company);
    if (auto* year = WMGetFormRecord<WizardYearForm>(dialog, "FM06"_cc)) {
        year->utic = settings.year_start;
        year->utfc = settings.year_end;
    }
    if (auto* vat = WMGetFormRecord<WizardVatForm>(dialog, "FM07"_cc)) {
        vat->utli = settings.vat_period;
        vat->anno = settings.vat_year;
    }
    for (const FourCharCode form : {"FM02"_cc, "FM05"_cc, "FM06"_cc, "FM07"_cc})
        Item(dialog, form).send(WSet, 0);
}

/// False while a form refuses what is typed.
bool collect_wizard_pages(DialogObject& dialog, WizardSettings& settings) {
    if (WMGetSelection(dialog) > 0)
        return false;
    if (const auto* name = WMGetFormRecord<WizardNameForm>(dialog, "FM02"_cc))
        settings.archive_name = name->nome;
    if (const auto* company = WMGetFormRecord<WizardCompanyDataForm>(dialog, "FM05"_cc))
        std::memcpy(static_cast<void*>(&settings.company), company, sizeof settings.company);
    if (const auto* year = WMGetFormRecord<WizardYearForm>(dialog, "FM06"_cc)) {
        settings.year_start = year->utic;
        settings.year_end = year->utfc;
    }
    if (const auto* vat = WMGetFormRecord<WizardVatForm>(dialog, "FM07"_cc)) {
        settings.vat_period = vat->utli;
        settings.vat_year = vat->anno;
    }
    const auto& choices = dialog.data<SetupWizardData>();
    // Neither module means the program whole, as both do.
    const std::uint32_t modules = choices.modu.get() & 3;
    settings.modules = modules == 0 ? WizardModules::Both : static_cast<WizardModules>(modules);
    settings.archive = static_cast<WizardArchive>(lowest_bit(choices.tipo.get()));
    settings.currency = static_cast<WizardCurrency>(lowest_bit(choices.valu.get()));
    return true;
}

void show_wizard_page(DialogObject& dialog, const WizardState& state) {
    const int page = state.page;
    WMApplyControlList(dialog, page_controls, page);
    std::uint32_t buttons = mask_of(button::cancel);
    if (page > state.first())
        buttons |= mask_of(button::back);
    if (page < last_page)
        buttons |= mask_of(button::next);
    if (page == last_page)
        buttons |= mask_of(button::confirm);
    Item(dialog, "buts"_cc).enable_only(buttons);
    // The focus goes to the page's first item: the caret into its form, else its choice or the buttons. What the
    // other pages hold cannot be reached from here.
    const FourCharCode first_items[last_page] = {"buts"_cc, "FM02"_cc, "MODU"_cc, "TIPO"_cc,
                                                 "FM05"_cc, "FM06"_cc, "FM07"_cc, "buts"_cc};
    const FourCharCode first = first_items[page - 1];
    if (first == "FM02"_cc || first == "FM05"_cc || first == "FM06"_cc || first == "FM07"_cc)
        Item(dialog, first).accept();
    else if (page == last_page)
        // Return confirms here, which no focus on "<< Indietro" may seem to contradict; Tab reaches the buttons.
        (void)WMSetFocusItem(dialog, no_item);
    else
        (void)WMSetFocusItem(dialog, first);
}

/// The archive's name is refused before the next page, so that nothing is made under a name that cannot be used.
ErrorCode check_page(const WizardState& state) {
    if (state.page != name_page)
        return ok;
    // A name that databases.cnf lists is a server's database, which the creation itself checks.
    if (known_server_named(wizard_archive_name(state.settings), program_folder()))
        return ok;
    return check_archive_name(wizard_archive_name(state.settings), program_folder());
}

/// A year without both its dates, that ends before it starts or lasts too long, is corrected here rather than stored:
/// the company's own window lets a date wait, but the books need both from their first entry.
ErrorCode check_year_page(const WizardSettings& settings) {
    if (!settings.year_start.is_set() || !settings.year_end.is_set())
        return msg::fiscal_year_dates_missing;
    return check_fiscal_year_span(settings.year_start, settings.year_end);
}

void move_to(DialogObject& dialog, WizardState& state, int step) {
    if (!collect_wizard_pages(dialog, state.settings))
        return;
    if (step > 0 && state.page == year_page)
        if (const ErrorCode refusal = check_year_page(state.settings); refusal.failed()) {
            (void)show_message_by_code(refusal);
            return;
        }
    if (step > 0)
        if (const ErrorCode refusal = check_page(state); refusal.failed()) {
            report_error(refusal, "WZRD"_cc);
            return;
        }
    state.page = std::clamp(state.page + step, state.first(), last_page);
    state.settings.page = state.page;
    show_wizard_page(dialog, state);
}

void add_company(const DialogEvent& event, WizardState& state) {
    const ErrorCode added = add_wizard_company(state.settings);
    if (added.failed()) {
        report_error(added, "WZRD"_cc,
                     program_text("WZER"_cc, "Non è stato possibile procedere con la Configurazione automatica!"));
        return;
    }
    state.is_closing = true;
    event.dialog.request_close();
    if (services().switch_to_company)
        if (const ErrorCode switched = services().switch_to_company(added.value()); switched.failed())
            report_error(switched, "WZRD"_cc);
}

void confirm(const DialogEvent& event, WizardState& state) {
    if (!collect_wizard_pages(event.dialog, state.settings))
        return;
    if (state.mode == WizardMode::AddCompany)
        return add_company(event, state);
    static_cast<void>(save_wizard_settings(state.settings, false));
    db::Location created;
    const ErrorCode result = create_company_archive(state.settings, program_folder(), created);
    if (result.failed()) {
        // The wizard stays open, so that the answers can be mended.
        report_error(result, "WZRD"_cc,
                     program_text("WZER"_cc, "Non è stato possibile procedere con la Configurazione automatica!"));
        return;
    }
    state.is_closing = true;
    event.dialog.request_close();
    if (services().keep_modules)
        if (const ErrorCode kept = services().keep_modules(module_word(state.settings.modules.get())); kept.failed())
            report_error(kept, "WZRD"_cc);
    if (services().open_database)
        if (const ErrorCode opened = services().open_database(created); opened.failed())
            report_error(opened, "WZRD"_cc);
    // The preset archive comes with the balance-sheet groupings, which need the session that the opening made.
    if (state.settings.archive.get() == WizardArchive::Preset && is_database_open())
        if (const ErrorCode loaded = run_session_step(SessionStep::PresetGroupings); loaded.failed())
            report_error(loaded, "WZRD"_cc);
}

/// Asks whether to offer the wizard at the next start, and keeps the answers.
void cancel(const DialogEvent& event, WizardState& state) {
    if (state.mode == WizardMode::AddCompany) {
        state.is_closing = true;
        event.dialog.request_close();
        return;
    }
    const bool offer_again =
        show_message_box(program_text("WZCO"_cc, "Si desidera che la Configurazione Guidata venga proposta di nuovo al "
                                                 "prossimo avvio del programma?"),
                         1, ButtonSet::NoYes) == 0;
    collect_wizard_pages(event.dialog, state.settings);
    static_cast<void>(save_wizard_settings(state.settings, offer_again));
    state.is_closing = true;
    event.dialog.request_close();
}

ErrorCode setup_wizard_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    WizardState& state = dialog.state<WizardState>();
    switch (event.operation) {
        case WLayout: {
            if (const ErrorCode result = load_wizard_settings(state.settings); result.failed())
                report_error(result, "WZRD"_cc);
            state.mode = std::exchange(next_mode(), WizardMode::NewArchive);
            state.page = state.first();
            auto& choices = dialog.data<SetupWizardData>();
            choices.modu = static_cast<std::uint32_t>(state.settings.modules.get()) & 3;
            choices.tipo = mask_of(static_cast<int>(state.settings.archive.get()));
            choices.valu = mask_of(static_cast<int>(state.settings.currency.get()));
            return ok;
        }
        case WSet:
            if (event.item == nullptr) {
                if (!state.menus)
                    state.menus.emplace();
                fill_wizard_pages(dialog, state.settings);
                show_wizard_page(dialog, state);
            }
            return ok;
        case WClose:
            // The menus come back as the archive that the wizard may have opened wants them, not as they were.
            state.menus.reset();
            refresh_menus();
            return ok;
        case WCloseRequest:
            if (!state.is_closing)
                cancel(event, state);
            return ok;
        default: break;
    }
    // On the last page Return confirms, as "Avanti >>" takes it on the others.
    if (event.operation == WKey && key_character(event.b.integer()) == '\r' &&
        key_modifiers(event.b.integer()) == Modifiers::None && state.page == last_page) {
        confirm(event, state);
        return ok;
    }
    if (event.pressed("buts"_cc, button::back))
        move_to(dialog, state, -1);
    else if (event.pressed("buts"_cc, button::next))
        move_to(dialog, state, 1);
    else if (event.pressed("buts"_cc, button::confirm))
        confirm(event, state);
    else if (event.pressed("buts"_cc, button::cancel))
        cancel(event, state);
    return ok;
}

} // namespace

void add_wizard_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(wizard_slot, "setup_wizard_proc", setup_wizard_proc);
}

void set_wizard_services(WizardServices given) {
    program_registry().to_fill<WizardServices>("the wizard's services") = std::move(given);
}

void open_setup_wizard(WizardMode mode) {
    next_mode() = mode;
    SHMemberSend(members::wzrd, MemberMessage::Open, OpenFlags::ByNumber, windows::setup_wizard);
}
