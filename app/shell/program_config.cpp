/*
 * Drives the program configuration window, moving the preferences between the program's memory,
 * the window's items and forms, and the preferences file. On opening, the block in memory and the
 * named texts of the file go into the data record and the window's state, and from there into the
 * forms. While the user works, the item handlers change the window, and edited printer classes
 * wait in the state until saving. Saving first rewrites the preferences in memory, then the file,
 * then what the client library and the menus work with. Each form is looked up when needed and
 * passed over when the window does not have it, so its settings keep their old values.
 */
#include "app/shell/program_config.h"

#include "app/archives/layout_windows.h"
#include "app/print/page_setups.h"
#include "app/print/print_devices.h"
#include "app/shell/cash_register.h"
#include "app/shell/commands.h"
#include "app/shell/config_forms.h"
#include "app/shell/database_opening.h"
#include "app/shell/field_options.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_config_register.h"
#include "app/shell/shell_state.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/windows/file_dialogs.h"
#include "resources/shell/program_config.h"

#include <algorithm>
#include <optional>
#include <span>

namespace {

// Numbers of the control lists given to WMApplyControlList: the first is applied with the page
// number (1 to 7), the second with an entry of PrinterKindBlock.
constexpr int page_controls = 1911;
constexpr int printer_kind_controls = 1921;
// The page on which unlock_tuning has an effect; on the others the unlock key changes nothing.
constexpr int administrator_page = 6;
/// The tuning fields of the administrator's page that the unlock key opens; the versions after them are shown only.
constexpr int unlockable_fields = 32;
// Stands in the path item while no path is stored. write_program_config recognises this very text
// and does not store it, so the item and the comparison must go on using the same constant.
constexpr std::string_view data_disk = "disco dei dati";

// Each code goes with one record type wherever WMGetFormRecord is called, such as FM01 with
// ProgramGeneralForm; a new call must keep the pair together. FM08 and FM09 have no record type
// here: their fields are reached by code.
constexpr FourCharCode general_form = "FM01"_cc;
constexpr FourCharCode printer_form = "FM02"_cc;
constexpr FourCharCode tuning_form = "FM03"_cc;
constexpr FourCharCode register_form = "FM06"_cc;
constexpr FourCharCode courier_form = "FM04"_cc;
constexpr FourCharCode locations_form = "FM05"_cc;
constexpr FourCharCode statistics_partners_form = "FM08"_cc;
constexpr FourCharCode flash_partner_form = "FM09"_cc;

/// The settings of the statistics' partner files: each in its statistic's form, in the field named by its name in
/// capitals.
constexpr FourCharCode form_of_setting(FourCharCode name) {
    // For example "flpc" and "flem" go to FM09, while "sopc" goes to FM08. Filling and saving both
    // ask this function, so a setting is read back from the form it was put in.
    return pref_string::is_flash_setting(name) ? flash_partner_form : statistics_partners_form;
}
// The position in this list is also the index into the text arrays of the state and of
// PrefStrings. The file is keyed by name, so a change of order here does not disturb what is
// stored.
constexpr auto& partner_settings = pref_string::partner_settings;
constexpr std::size_t partner_setting_count = std::size(partner_settings);

// The name "sopc" gives the field SOPC. A new setting therefore needs a form field whose code is
// its name in capitals.
FourCharCode field_of_setting(FourCharCode name) { return code_from_text(TXToUpper(code_to_text(name))); }

// A bit of the preferences' client_flags, which the window shows twice: as the item FBCK and
// inside the whole flags word of the tuning form.
constexpr std::uint16_t automatic_disconnection = 0x4000; ///< of the client library's flags
// The top bit of print_options, apart from the low byte that the item N0009 holds; bits 8 to 14
// have no item here and are carried through a save.
constexpr std::uint16_t external_modules = 0x8000;        ///< of the print options
/// The software producer's fiscal code, on the page of the accounting.
constexpr FourCharCode producer_form = "FM07"_cc;

namespace font {
// The values of the FFON item that bring a fixed font name with them; with another value the name
// typed in the general form counts.
constexpr std::uint32_t marconi = 1, monaco = 2;
} // namespace font

/// What the window works on besides its data record, from its layout to its closing.
struct ProgramConfigState {
    // The last page that was accepted. The item TIPO already holds the new number when its handler
    // runs, so this is what a refused change goes back to.
    int page = 1;
    // Counted from 1, as the item PRNR does; the index into `classes` is one less.
    int printer_shown = 1;
    /// The printer classes as edited here: the preferences get them only when the user saves.
    std::array<PrinterClass, 4> classes{};
    /// The register type in effect before the window changed it: its driver comes back if the window is cancelled.
    std::int16_t register_type = 0;
    // The texts from here down are read from the file while the window is filled and only feed the
    // forms. Saving takes its texts from the forms, so changing one of these after
    // set_program_config has no effect on what is stored.
    std::string modem_number;
    std::string modem_setup;
    std::string font_name;
    std::string courier_account;
    std::string courier_depot;
    std::string sender_location;
    std::string receiver_location;
    std::string buyer_location;
    // Indexed like the list of names, so entry i belongs to partner_settings[i].
    std::array<std::string, partner_setting_count> partner_settings;
    std::string serial_customer;
    std::string serial_article;
    std::string serial_from;
    std::string serial_to;
};

ProgramConfigData& data_of(DialogObject& dialog) { return dialog.data<ProgramConfigData>(); }
ProgramConfigState& state_of(DialogObject& dialog) { return dialog.state<ProgramConfigState>(); }

// Sends the form what its record holds, so callers write the record's fields first and call this
// last; a field written afterwards would not be on view.
void show_form(DialogObject& dialog, FourCharCode form) { Item(dialog, form).send(WMFORM_MSG_SET_FIELD | WSync, 0); }

/// A day of the preferences, kept as ddmmyyyy; none while the text is blank or no day.
DayNumber stored_day(const std::string& text) {
    // The blank test comes first, so that a text that was never set is not handed to the parser. A
    // text that does not parse gives the same unset day, and the field stays empty instead of
    // stopping the window.
    const Text<10> stored(text);
    DayNumber day;
    return stored.is_blank() || DTParseDate(stored.trimmed(), YearWindow::On, day).failed() ? DayNumber() : day;
}

// The way back from stored_day: a set day becomes eight digits, 5 March 2024 being "05032024". An
// unset day gives an empty text, which saving does store, so a cleared day is cleared in the file
// too.
std::string day_text(DayNumber day) {
    return day.is_set() ? DTDateToText(day, DateText::Digits | DateText::FullYear) : std::string();
}

/// A text of the preferences, which pads with zero bytes: the field shows it without them.
std::string_view stored_text(std::span<const char> field) {
    // The result is a view into the field itself, not a copy, so it holds only as long as the
    // field is there and unchanged.
    return without_padding(std::string_view(field.data(), field.size()));
}

// The printer classes.

/// The entries of the printer kinds' control list: the system printer takes its paper from its own set-up.
enum PrinterKindBlock { system_printer_block = 1, port_printer_block = 2 };

// A kind other than the system printer's, an unknown one included, counts as a port printer.
int printer_kind_block(std::int16_t kind) {
    return kind == system_printer_kind ? system_printer_block : port_printer_block;
}

/// The rows of a form length, and whether it is the entry "Altro...".
void show_form_rows(DialogObject& dialog, int entry, std::int32_t rows) {
    // The rows go into the record only when the form is there.
    if (auto* printer = WMGetFormRecord<ProgramPrinterForm>(dialog, printer_form)) {
        printer->nrws = static_cast<std::int16_t>(rows);
        show_form(dialog, printer_form);
    }
    // The rows can be typed only with the entry for another length; with a standard entry the
    // field shows that entry's rows and is protected.
    set_field_options(dialog, printer_form, "NRWS"_cc, SlotFlags::Protected, entry != other_form_length);
}

/// The kind, form length and width of a printer class into the data record; gives the entry of the form length, and
/// its rows in `rows`.
int put_printer_choices(ProgramConfigData& data, const PrinterClass& printer, std::int32_t& rows) {
    // The stored word is either an entry or a negated number of rows, as form_length_word makes
    // it; this call splits it into the entry for the item and the rows for the form.
    const int entry = prn_get_form_length(printer.form_length.get(), rows);
    data.prty = static_cast<std::uint8_t>(printer.kind.get());
    data.mnor = static_cast<std::uint8_t>(entry);
    data.stmp = static_cast<std::uint8_t>(printer.width.get());
    return entry;
}

// Puts one class into the items and the printer form. The data record has to be filled first,
// since the items load from it and apply_printer_type_controls reads the kind from it.
void show_printer_class(DialogObject& dialog, const PrinterClass& printer) {
    std::int32_t rows = 0;
    const int entry = put_printer_choices(data_of(dialog), printer, rows);
    for (const FourCharCode item : {"PRTY"_cc, "MNOR"_cc, "STMP"_cc})
        Item(dialog, item).load();
    // Device and port are only written into the record here; show_form_rows below sends the whole
    // form, which brings them into view together with the rows.
    if (auto* form = WMGetFormRecord<ProgramPrinterForm>(dialog, printer_form)) {
        // A definition that matches no device shows the first one of the list, because the list
        // has no entry below 1.
        form->prde = static_cast<std::int16_t>(std::max(find_print_device(printer.definition.get()), 1));
        form->prpo = printer.port;
    }
    show_form_rows(dialog, entry, rows);
    apply_printer_type_controls(dialog);
}

/// The class that the printer items show takes what they hold.
void keep_shown_printer_class(DialogObject& dialog, ProgramConfigState& state) {
    // The reverse of show_printer_class. It files the items under state.printer_shown, so it must
    // run before that number changes, or one class would overwrite another.
    const ProgramConfigData& data = data_of(dialog);
    PrinterClass& printer = state.classes[static_cast<std::size_t>(state.printer_shown - 1)];
    printer.kind = static_cast<std::int16_t>(data.prty);
    printer.width = static_cast<std::int16_t>(data.stmp);
    // Without the form only kind and width are taken; definition, port and form length of the
    // class stay as they were.
    if (const auto* form = WMGetFormRecord<ProgramPrinterForm>(dialog, printer_form)) {
        printer.definition = get_print_device_id(form->prde.get());
        // The port is at least 1, so an empty or zero field becomes port 1.
        printer.port = static_cast<std::int16_t>(std::max<int>(form->prpo.get(), 1));
        // With the entry for another length and 72 rows typed, this keeps -72; with a standard
        // entry it keeps the entry and ignores the rows.
        printer.form_length = form_length_word(data.mnor, form->nrws.get());
    }
}

void switch_printer_class(DialogObject& dialog, ProgramConfigState& state, int number) {
    // Covers a number outside the four classes, the class already shown, and a field that still
    // holds the caret.
    ProgramConfigData& data = data_of(dialog);
    // A field that refuses what was typed keeps the caret, and the class it belongs to stays in view.
    if (number < 1 || number > 4 || number == state.printer_shown || WMGetSelection(dialog) >= 1) {
        // The record already has the number just clicked, so the old one is written back and the
        // item loaded again; otherwise the item would name one class while the fields showed
        // another.
        data.prnr = static_cast<std::uint8_t>(state.printer_shown);
        Item(dialog, "PRNR"_cc).load();
        return;
    }
    // The order matters: the items are kept under the old number, then the number changes, then
    // the new class is shown over them.
    keep_shown_printer_class(dialog, state);
    state.printer_shown = number;
    show_printer_class(dialog, state.classes[static_cast<std::size_t>(number - 1)]);
    Item(dialog, printer_form).accept();
}

// The entry has just been changed in the data record; this brings the rows and their protection
// into line with it. The class itself takes the new length only in keep_shown_printer_class.
void change_form_length(DialogObject& dialog) {
    const ProgramConfigData& data = data_of(dialog);
    std::int32_t rows = 0;
    if (data.mnor == other_form_length) {
        // The rows shown are where the user starts from.
        const auto* form = WMGetFormRecord<ProgramPrinterForm>(dialog, printer_form);
        // Zero rows when there is no form to take them from.
        rows = form ? form->nrws.get() : 0;
    } else {
        (void)prn_get_form_length(data.mnor, rows);
    }
    // For a standard entry this replaces the rows on view by that entry's own; for another length
    // it leaves the number and opens the field.
    show_form_rows(dialog, data.mnor, rows);
}

// Filling.

void read_pref_strings(DialogObject& dialog, ProgramConfigState& state) {
    // Failures of the single texts are ignored on purpose: get_pref_string leaves its argument
    // alone when a name is missing, so such a text stays empty and its field blank.
    ProgramConfigData& data = data_of(dialog);
    std::string path;
    ResFile file;
    // A file that cannot be opened is told of when the window saves.
    if (open_prefs_file(file).succeeded()) {
        (void)get_pref_string(file, pref_string::data_path, path);
        (void)get_pref_string(file, pref_string::modem_number, state.modem_number);
        (void)get_pref_string(file, pref_string::modem_setup, state.modem_setup);
        (void)get_pref_string(file, pref_string::label_font, state.font_name);
        (void)get_pref_string(file, pref_string::courier_account, state.courier_account);
        (void)get_pref_string(file, pref_string::courier_depot, state.courier_depot);
        (void)get_pref_string(file, pref_string::sender_location, state.sender_location);
        (void)get_pref_string(file, pref_string::receiver_location, state.receiver_location);
        (void)get_pref_string(file, pref_string::buyer_location, state.buyer_location);
        (void)get_pref_string(file, pref_string::serial_customer, state.serial_customer);
        (void)get_pref_string(file, pref_string::serial_article, state.serial_article);
        (void)get_pref_string(file, pref_string::serial_from, state.serial_from);
        (void)get_pref_string(file, pref_string::serial_to, state.serial_to);
        // State and names are walked with one index, which keeps each text beside its name.
        for (std::size_t i = 0; i < partner_setting_count; ++i)
            (void)get_pref_string(file, partner_settings[i], state.partner_settings[i]);
        (void)RFCloseFile(file);
    }
    // An empty path is shown as the data disk's name; saving turns that name back into no text at
    // all.
    data.path = path.empty() ? std::string_view(data_disk) : std::string_view(path);
}

// Fills the data record and the state only. The forms follow in set_program_config, which relies
// on the texts and classes read here.
void fill_program_config(DialogObject& dialog) {
    ProgramConfigData& data = data_of(dialog);
    ProgramConfigState& state = state_of(dialog);
    const ProgramPrefs& prefs = program_prefs();
    // The first page and the first class are set in both record and state; the two must agree from
    // the start, as the handlers compare them to detect a change.
    data.tipo = 1;
    state.page = 1;
    state.printer_shown = 1;
    data.prnr = 1;
    // A copy, so that edits to the four classes are lost by themselves when the window is
    // cancelled.
    state.classes = prefs.printer_classes;
    // Taken before the user can choose another type, since that choice takes effect at once and
    // cancelling needs the old one.
    state.register_type = prefs.cash_register_type.get();
    std::int32_t rows = 0;
    (void)put_printer_choices(data, state.classes[0], rows);

    // Made unsigned first so that the top bit is handled as a plain bit. A word of 0x8003 gives 3
    // in N0009 and 1 in RIME.
    const auto print_options = static_cast<std::uint16_t>(prefs.print_options.get());
    data.n0009 = static_cast<std::uint8_t>(print_options & 0xFF);
    data.rime = bit_if((print_options & external_modules) != 0, 1);
    data.aups = static_cast<std::uint16_t>(prefs.automatic_orientation.get());
    data.fbck = bit_if((prefs.client_flags.get() & automatic_disconnection) != 0, 1);
    data.bkau = static_cast<std::uint16_t>(prefs.automatic_backup.get());
    data.modu = static_cast<std::uint16_t>(prefs.modules.get());
    data.fiwi = static_cast<std::uint16_t>(prefs.window_options.get());
    // A choice of 0, which is none of the fonts, is shown as Monaco, and saving then stores that
    // value.
    data.ffon = prefs.font_choice.get() == 0 ? font::monaco : static_cast<std::uint16_t>(prefs.font_choice.get());
    data.n0104 = static_cast<std::uint8_t>(prefs.ledger_form_length.get());
    data.pars = static_cast<std::uint16_t>(prefs.accounting_print_options.get());
    data.scor = static_cast<std::uint16_t>(prefs.vat_extraction.get());
    data.pivs = static_cast<std::uint16_t>(prefs.vat_inclusive_prints.get());
    data.crca = static_cast<std::uint16_t>(prefs.alternative_codes_list.get());
    data.fatb = static_cast<std::uint16_t>(prefs.invoice_provisional_notes.get());
    data.obli = static_cast<std::uint16_t>(prefs.sales_document_options.get());
    data.prnm = static_cast<std::uint8_t>(prefs.label_printer_model.get());
    // A type of 0 is shown as 1, the first type.
    data.pdri = static_cast<std::uint8_t>(prefs.cash_register_type.get() == 0 ? 1 : prefs.cash_register_type.get());
    data.genm = static_cast<std::uint16_t>(prefs.receipt_movements.get());
    data.unif = static_cast<std::uint16_t>(prefs.merge_receipt_articles.get());

    data.n9tic = pos_get_model_name(model_name_size);
    // Shown as off when the window knows no register, whatever the preferences say;
    // store_program_config applies the same rule when it saves.
    data.cact = knows_register(dialog) ? static_cast<std::uint16_t>(prefs.cash_register_active.get()) : 0;
    // One flags word is spread over five items here and put together again by pos_flags_from; a
    // new choice has to be added on both sides.
    const PosChoices pos = pos_choices_from(prefs.point_of_sale_flags.get());
    data.plum = pos.plu;
    data.plue = pos.tables;
    data.busc = pos.buffer;
    data.rsba = bit_if(pos.automatic_reading, 1);
    data.colm = bit_if(pos.modem, 1);

    read_pref_strings(dialog, state);
}

// The counterpart of store_tuning, field by field. A value added to one must be added to the
// other, or saving would either lose the edit or store an unfilled field.
void fill_tuning_form(ServerTuningForm& form, const ProgramPrefs& prefs) {
    form.mxco = prefs.largest_company_count;
    form.tmfv = prefs.volume_flush_tenths.get();
    form.tmbd = prefs.deferred_check_tenths.get();
    form.nrck = prefs.records_per_deferred_check.get();
    form.tmst = prefs.statistics_tenths.get();
    form.mxse = prefs.largest_server_count;
    form.mchc = prefs.read_ahead;
    form.bjmd = prefs.server_batch_mode.get();
    // Read as unsigned: a word with the top bit set would otherwise appear as a negative number.
    form.flgs = static_cast<std::uint16_t>(prefs.client_flags.get());
    form.tmud = prefs.status_request_seconds.get();
    // The address is one 32-bit number in the preferences and four fields in the form: 0xC0A80102
    // is shown as 192, 168, 1 and 2.
    const auto address = address_bytes(prefs.fixed_server_address.get());
    form.ip01 = address[0];
    form.ip02 = address[1];
    form.ip03 = address[2];
    form.ip04 = address[3];
    form.tcpp = static_cast<std::int32_t>(prefs.fixed_server_port.get());
    form.tocn = prefs.low_timeout.get();
    form.rtcn = prefs.retries.get();
    form.toda = prefs.high_timeout.get();
    form.ntsk = static_cast<std::int32_t>(prefs.idle_milliseconds.get());
    form.posz = static_cast<std::int32_t>(prefs.request_pool_size.get());
    form.nrpo = prefs.pool_count.get();
    form.crsz = static_cast<std::int32_t>(prefs.largest_card_size.get());
    form.mxlk = static_cast<std::int32_t>(prefs.largest_lock_count.get());
    form.flg2 = prefs.feature_flags.get();
    form.mxlg = static_cast<std::int32_t>(prefs.log_size_warning.get());
    form.rqde = prefs.largest_request_delay.get();
    form.rqwt = prefs.request_wait.get();
    form.mnkb = static_cast<std::int32_t>(prefs.disk_space_warning.get());
    form.nrdt = prefs.detached_task_count.get();
    form.rqtf = prefs.time_in_queue.get();
    form.ctmo = prefs.client_timeout.get();
    form.pade = static_cast<std::int32_t>(prefs.passive_delay.get());
    // This and the next field are for reading only: store_tuning does not take them back.
    form.qrms = "n/d";
    form.qrmc = QRMClientGetLibVersionCString();
}

// Used when the window opens and again after a save, when validation may have replaced some of the
// typed values.
void show_tuning(DialogObject& dialog) {
    if (auto* tuning = WMGetFormRecord<ServerTuningForm>(dialog, tuning_form)) {
        fill_tuning_form(*tuning, program_prefs());
        show_form(dialog, tuning_form);
    }
}

/// A dimmed item takes no part in the showing and hiding of pages, so the items that the window dims are enabled while
/// the pages change, and dimmed again after.
void show_page(DialogObject& dialog, int page) {
    for (const FourCharCode item :
         {"FFON"_cc, "MNOR"_cc, "STMP"_cc, "PDRI"_cc, "CACT"_cc, "PLUE"_cc, "RSBA"_cc, "PLUM"_cc, "BUSC"_cc, "GENM"_cc})
        Item(dialog, item).enable();
    // The page number is the entry of the list. This has to come between the enabling above and
    // the dimming below.
    WMApplyControlList(dialog, page_controls, page);
    // The program's font is chosen by the system's settings.
    Item(dialog, "FFON"_cc).disable();
    apply_printer_type_controls(dialog);
    show_register_options(dialog);
    // The register type decides which driver the database's till functions talk to.
    Item(dialog, "PDRI"_cc).enable(!is_database_open());
}

// Puts the record and the state into the items and forms that the layout step left to do. Each
// form is filled completely before it is sent.
void set_program_config(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    ProgramConfigData& data = data_of(dialog);
    const ProgramConfigState& state = state_of(dialog);
    const ProgramPrefs& prefs = program_prefs();

    Item(dialog, "MODU"_cc).enable_only(0xFFFF);
    Item(dialog, "MODU"_cc).load();
    show_page(dialog, data.tipo);

    if (auto* general = WMGetFormRecord<ProgramGeneralForm>(dialog, general_form)) {
        general->nrpd = prefs.largest_client_count;
        general->alle = prefs.automatic_backup_time;
        // The font's name comes from the named texts and not from the block, unlike the two fields
        // above it.
        general->ffon = state.font_name;
        show_form(dialog, general_form);
    }
    // Class 1 because the layout step set printer_shown to 1; another index here would make the
    // first switch file the fields under the wrong class.
    show_printer_class(dialog, state.classes[0]);
    show_tuning(dialog);
    if (auto* link = WMGetFormRecord<CashRegisterLinkForm>(dialog, register_form)) {
        link->pose = prefs.cash_register_port;
        link->poet = prefs.label_printer_port;
        // The block pads its texts with zero bytes, which must not reach the field; the modem
        // texts come from the file's named texts and need no such step.
        link->stco = stored_text(prefs.cash_register_connection);
        link->tele = state.modem_number;
        link->strn = state.modem_setup;
        link->mfcd = stored_text(prefs.fiscal_register);
        show_form(dialog, register_form);
    }
    if (auto* producer = WMGetFormRecord<TelematicProducerForm>(dialog, producer_form)) {
        producer->cfsw = Text<11>(stored_text(prefs.software_producer_tax_code));
        show_form(dialog, producer_form);
    }
    // This form holds two unrelated groups: the courier's codes and the customer, article and
    // period for extracting serial numbers. They are also saved differently: blank courier codes
    // leave the old ones, blank serial values clear them.
    if (auto* courier = WMGetFormRecord<CourierCodesForm>(dialog, courier_form)) {
        courier->vacm = Text<7>(state.courier_account);
        courier->vlnp = Text<3>(state.courier_depot);
        courier->emcl = Text<6>(state.serial_customer);
        courier->emar = Text<16>(state.serial_article);
        courier->emda = stored_day(state.serial_from);
        courier->emal = stored_day(state.serial_to);
        show_form(dialog, courier_form);
    }
    if (auto* locations = WMGetFormRecord<PartnerLocationsForm>(dialog, locations_form)) {
        locations->glns = Text<13>(state.sender_location);
        locations->glnr = Text<13>(state.receiver_location);
        locations->glnb = Text<13>(state.buyer_location);
        show_form(dialog, locations_form);
    }
    // These two forms are filled by field code from one table. Each form takes the settings that
    // form_of_setting assigns to it, so "flem" goes into FLEM of FM09 and is passed over for FM08.
    for (const FourCharCode form : {statistics_partners_form, flash_partner_form}) {
        if (FormView* view = WMGetFormView(dialog, form)) {
            const RecordDescriptor record = FMGetRecordDesc(*view);
            for (std::size_t i = 0; i < partner_setting_count; ++i)
                if (form_of_setting(partner_settings[i]) == form)
                    set_value_by_code(record, field_of_setting(partner_settings[i]),
                                      Text<60>(state.partner_settings[i]));
            show_form(dialog, form);
        }
    }
    show_register_model(dialog);
}

// The item handlers.

void choose_data_folder(DialogObject& dialog) {
    // Nothing is changed when the user leaves the folder dialog without choosing.
    FileReply reply;
    if (!GXGetFile(reply, all_files, GetFileFlags::Folder, "Scegli il percorso:"))
        return;
    // The item shows the path as the data record keeps it, cut to its room.
    ProgramConfigData& data = data_of(dialog);
    // The path is read back from the record for the item, so a path longer than the record's room
    // is seen cut, as it will be saved.
    data.path = FASpecToPath(reply.spec);
    Item(dialog, "PATH"_cc).set(std::string(data.path.view()));
    // Adds the text mark to those already set, so changes noted earlier are not forgotten.
    WMSetModified(dialog, WMGetModified(dialog) | Modified::Text);
}

void save_pdf_page(bool landscape) {
    // A cancelled page set-up keeps the one there was.
    if (const ErrorCode saved = prn_save_printer_prefs(landscape); saved.failed() && saved != ER_CANCELLED)
        report_error(saved);
}

// Pages run from 1 to 7. An out-of-range number or a field still holding the caret puts the old
// page number back into the item.
void change_page(DialogObject& dialog, ProgramConfigState& state) {
    ProgramConfigData& data = data_of(dialog);
    // The caret stays with a field that refuses what was typed, and so does its page.
    if (data.tipo < 1 || data.tipo > 7 || WMGetSelection(dialog) >= 1) {
        data.tipo = static_cast<std::uint8_t>(state.page);
        Item(dialog, "TIPO"_cc).load();
        return;
    }
    // Recorded only once the change is accepted, so `page` names the page really on view;
    // unlock_tuning depends on that.
    state.page = data.tipo;
    show_page(dialog, state.page);
}

// Handles the items whose change has to be followed at once. The others fall through to the
// default: their values wait in the data record until saving.
void program_item_changed(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    ProgramConfigState& state = state_of(dialog);
    switch (event.code) {
        case "CHOO"_cc: choose_data_folder(dialog); break;
        case "FSPD"_cc: save_pdf_page(false); break;
        case "FSPO"_cc: save_pdf_page(true); break;
        case "TIPO"_cc: change_page(dialog, state); break;
        case "PRNR"_cc: switch_printer_class(dialog, state, data_of(dialog).prnr); break;
        case "PRTY"_cc: apply_printer_type_controls(dialog); break;
        case "MNOR"_cc: change_form_length(dialog); break;
        case "PLUM"_cc: enable_plu_options(dialog); break;
        case "PDRI"_cc: change_register_type(dialog); break;
        default: break;
    }
}

/// "Annulla", Esc and Ctrl-W: the printer classes were changed only in the window; a register type chosen here is
/// given back, with its driver.
void cancel_program_config(DialogObject& dialog) {
    // Before any save this is the type found on opening; after one it is the type last saved,
    // because save_program_config moves it forward.
    const std::int16_t before = state_of(dialog).register_type;
    // Compared first, so that cancelling without a change of type does not set up the driver
    // again.
    if (program_prefs().cash_register_type.get() != before)
        use_register_type(before);
}

// Lifts the protection of the tuning fields by number, from 1 to 32. These are the 32 values that
// store_tuning reads back; the two version fields after them stay protected.
void unlock_tuning(DialogObject& dialog) {
    if (state_of(dialog).page != administrator_page)
        return;
    for (int field = 1; field <= unlockable_fields; ++field)
        set_field_options(dialog, tuning_form, field, SlotFlags::Protected, false);
}

// Saving.

void store_tuning(ProgramPrefs& prefs, const ServerTuningForm& form) {
    // Keeps the low 16 bits. A flags value of 49152 (0xC000) is held as -16384 and shown as 49152
    // again, because fill_tuning_form reads it as unsigned. Range checks come later, in
    // validate_program_prefs.
    const auto word = [](std::int64_t value) { return static_cast<std::int16_t>(value); };
    const auto longword = [](std::int64_t value) { return static_cast<std::uint32_t>(value); };
    prefs.largest_company_count = form.mxco;
    prefs.volume_flush_tenths = word(form.tmfv.get());
    prefs.deferred_check_tenths = word(form.tmbd.get());
    prefs.records_per_deferred_check = word(form.nrck.get());
    prefs.statistics_tenths = word(form.tmst.get());
    prefs.largest_server_count = form.mxse;
    prefs.read_ahead = form.mchc;
    prefs.server_batch_mode = word(form.bjmd.get());
    // Replaces the whole flags word, including the bit of the item FBCK, which
    // store_program_config therefore sets afterwards.
    prefs.client_flags = word(form.flgs.get());
    prefs.status_request_seconds = word(form.tmud.get());
    // Each field is cut to one byte before the four are joined, so a value above 255 keeps only
    // its low 8 bits: 256 would become 0.
    prefs.fixed_server_address =
        address_from_bytes({static_cast<std::uint8_t>(form.ip01.get()), static_cast<std::uint8_t>(form.ip02.get()),
                            static_cast<std::uint8_t>(form.ip03.get()), static_cast<std::uint8_t>(form.ip04.get())});
    prefs.fixed_server_port = longword(form.tcpp.get());
    prefs.low_timeout = word(form.tocn.get());
    prefs.retries = word(form.rtcn.get());
    prefs.high_timeout = word(form.toda.get());
    prefs.idle_milliseconds = longword(form.ntsk.get());
    prefs.request_pool_size = longword(form.posz.get());
    prefs.pool_count = word(form.nrpo.get());
    prefs.largest_card_size = longword(form.crsz.get());
    prefs.largest_lock_count = longword(form.mxlk.get());
    prefs.feature_flags = longword(form.flg2.get());
    prefs.log_size_warning = longword(form.mxlg.get());
    prefs.largest_request_delay = word(form.rqde.get());
    prefs.request_wait = word(form.rqwt.get());
    prefs.disk_space_warning = longword(form.mnkb.get());
    prefs.detached_task_count = word(form.nrdt.get());
    prefs.time_in_queue = word(form.rqtf.get());
    prefs.client_timeout = word(form.ctmo.get());
    prefs.passive_delay = longword(form.pade.get());
}

// The whole field is cleared first, so a shorter text leaves no tail of the longer one before it.
// Text beyond the field is cut, and a text that fills it exactly has no zero at the end, which
// stored_text allows for.
void copy_text(std::span<char> field, std::string_view text) {
    std::ranges::fill(field, '\0');
    std::ranges::copy(text.substr(0, field.size()), field.begin());
}

/// The strings that the window shows beside the block, as they are to be stored; empty ones are not.
struct PrefStrings {
    // The first six texts share one rule: an empty one is not written and the file keeps what it
    // had. The arrays after them can also store a blank.
    std::string path;
    std::string modem_number;
    std::string modem_setup;
    std::string font_name;
    std::string courier_account;
    std::string courier_depot;
    /// Stored even when blank: a location number that the user clears is cleared.
    std::array<std::pair<FourCharCode, std::string>, 3> locations;
    /// Stored even when blank, as the location numbers; none while their forms were not read.
    std::array<std::optional<std::string>, partner_setting_count> partner_settings;
    /// The same for the customer, the article and the period of the extraction of serial numbers.
    std::array<std::pair<FourCharCode, std::string>, 4> serials;
};

// Moves everything the window holds into the preferences in memory and returns the texts that live
// outside the block. Nothing is written to the file here, but the memory is changed already,
// whatever happens to the file later.
PrefStrings store_program_config(DialogObject& dialog, ProgramConfigState& state) {
    const ProgramConfigData& data = data_of(dialog);
    ProgramPrefs& prefs = program_prefs();
    PrefStrings strings;
    strings.path = std::string(data.path.view());

    // The class on view is filed only when the user switches to another, so its latest edits must
    // be gathered before the classes are copied.
    keep_shown_printer_class(dialog, state);
    prefs.printer_classes = state.classes;

    // The low byte comes from the item and the high byte from the preferences; then the top bit
    // follows RIME. With 0x8103 stored, 5 in N0009 and RIME off, the result is 0x0105.
    auto print_options = static_cast<std::uint16_t>((prefs.print_options.get() & 0xFF00) | data.n0009);
    print_options =
        static_cast<std::uint16_t>((print_options & ~external_modules) | bit_if(data.rime != 0, external_modules));
    prefs.print_options = static_cast<std::int16_t>(print_options);
    prefs.automatic_orientation = static_cast<std::int16_t>(data.aups.get());
    prefs.automatic_backup = static_cast<std::int16_t>(data.bkau.get());
    if (const auto* general = WMGetFormRecord<ProgramGeneralForm>(dialog, general_form)) {
        prefs.largest_client_count = general->nrpd;
        prefs.automatic_backup_time = general->alle;
        strings.font_name = std::string(general->ffon.trimmed());
    }
    prefs.font_choice = static_cast<std::int16_t>(data.ffon.get());
    // These two choices override the name taken from the general form above; for another choice
    // that name stands.
    if (data.ffon == font::marconi)
        strings.font_name = "Marconi";
    else if (data.ffon == font::monaco)
        strings.font_name = "Monaco";
    prefs.window_options = static_cast<std::int16_t>(data.fiwi.get());

    // Must stay ahead of the client_flags step further down, which corrects one bit of the word
    // stored here.
    if (const auto* tuning = WMGetFormRecord<ServerTuningForm>(dialog, tuning_form))
        store_tuning(prefs, *tuning);
    prefs.modules = static_cast<std::int16_t>(data.modu.get());
    prefs.ledger_form_length = data.n0104;
    prefs.accounting_print_options = static_cast<std::int16_t>(data.pars.get());
    prefs.vat_extraction = static_cast<std::int16_t>(data.scor.get());
    prefs.vat_inclusive_prints = static_cast<std::int16_t>(data.pivs.get());
    prefs.alternative_codes_list = static_cast<std::int16_t>(data.crca.get());
    prefs.invoice_provisional_notes = static_cast<std::int16_t>(data.fatb.get());
    prefs.sales_document_options = static_cast<std::int16_t>(data.obli.get());
    prefs.label_printer_model = data.prnm;
    // The type is stored as the item shows it, so a preference of 0 that was displayed as 1 is
    // saved as 1.
    prefs.cash_register_type = data.pdri;
    prefs.receipt_movements = static_cast<std::int16_t>(data.genm.get());
    prefs.merge_receipt_articles = static_cast<std::int16_t>(data.unif.get());
    // Stored as off when the window knows no register, matching what fill_program_config shows.
    prefs.cash_register_active = static_cast<std::int16_t>(knows_register(dialog) ? data.cact.get() : 0);
    prefs.point_of_sale_flags = pos_flags_from({.plu = data.plum,
                                                .tables = data.plue,
                                                .buffer = data.busc,
                                                .automatic_reading = data.rsba != 0,
                                                .modem = data.colm != 0});
    // Stored after the library's flags, of which it is a bit.
    const auto flags = static_cast<std::uint16_t>(prefs.client_flags.get());
    // FBCK has the last word over its bit: flags of 0x4001 in the tuning form with FBCK off are
    // stored as 0x0001.
    prefs.client_flags =
        static_cast<std::int16_t>((flags & ~automatic_disconnection) | bit_if(data.fbck != 0, automatic_disconnection));

    if (const auto* link = WMGetFormRecord<CashRegisterLinkForm>(dialog, register_form)) {
        // Both ports are at least 1, so an empty or zero field is stored as port 1.
        prefs.cash_register_port = static_cast<std::int16_t>(std::max<int>(link->pose.get(), 1));
        prefs.label_printer_port = static_cast<std::int16_t>(std::max<int>(link->poet.get(), 1));
        copy_text(prefs.cash_register_connection, link->stco.trimmed());
        copy_text(prefs.fiscal_register, link->mfcd.view());
        strings.modem_number = std::string(link->tele.trimmed());
        strings.modem_setup = std::string(link->strn.trimmed());
    }
    if (const auto* producer = WMGetFormRecord<TelematicProducerForm>(dialog, producer_form))
        copy_text(prefs.software_producer_tax_code, producer->cfsw.trimmed());
    // When this form is missing, the names in `serials` are not filled in, and
    // write_program_config passes over entries that have no name.
    if (const auto* courier = WMGetFormRecord<CourierCodesForm>(dialog, courier_form)) {
        strings.courier_account = std::string(courier->vacm.trimmed());
        strings.courier_depot = std::string(courier->vlnp.trimmed());
        strings.serials = {{{pref_string::serial_customer, std::string(courier->emcl.trimmed())},
                            {pref_string::serial_article, std::string(courier->emar.trimmed())},
                            {pref_string::serial_from, day_text(courier->emda)},
                            {pref_string::serial_to, day_text(courier->emal)}}};
    }
    if (const auto* locations = WMGetFormRecord<PartnerLocationsForm>(dialog, locations_form))
        strings.locations = {{{pref_string::sender_location, std::string(locations->glns.trimmed())},
                              {pref_string::receiver_location, std::string(locations->glnr.trimmed())},
                              {pref_string::buyer_location, std::string(locations->glnb.trimmed())}}};
    // An entry is set even when its field is blank, which is how a cleared setting reaches the
    // file. An entry whose form is missing stays unset, and its stored text is kept.
    for (const FourCharCode form : {statistics_partners_form, flash_partner_form}) {
        if (FormView* view = WMGetFormView(dialog, form)) {
            const RecordDescriptor record = FMGetRecordDesc(*view);
            for (std::size_t i = 0; i < partner_setting_count; ++i)
                if (form_of_setting(partner_settings[i]) == form)
                    strings.partner_settings[i] =
                        std::string(value_by_code<Text<60>>(record, field_of_setting(partner_settings[i])).trimmed());
        }
    }
    // Last, so that it sees every value just stored and the file receives the corrected block.
    validate_program_prefs(prefs);
    return strings;
}

/// The preferences file gets the block, then the strings that were given; the client library the new tuning.
ErrorCode write_program_config(const ProgramPrefs& prefs, const PrefStrings& strings) {
    // Each TRY returns at the first failure, so the later texts are then not written and the
    // client library is not handed the new tuning. `prefs` is used here only for the orientation
    // test; write_program_prefs is given just the file.
    ResFile file;
    TRY(open_prefs_file(file));
    // With automatic orientation off, the two stored page set-ups are dropped. The results are
    // ignored, since there may be none to remove.
    if (prefs.automatic_orientation.get() == 0)
        for (const PageSetupId id : {PageSetupId::Portrait, PageSetupId::Landscape})
            (void)RFRemoveResource(file, page_setup_type, static_cast<std::int32_t>(id));
    TRY(write_program_prefs(file));
    // An empty text leaves the one stored before.
    const std::pair<FourCharCode, std::string_view> texts[] = {
        {pref_string::data_path, strings.path == data_disk ? std::string_view() : strings.path},
        {pref_string::modem_number, strings.modem_number},
        {pref_string::modem_setup, strings.modem_setup},
        {pref_string::label_font, strings.font_name},
        {pref_string::courier_account, strings.courier_account},
        {pref_string::courier_depot, strings.courier_depot},
    };
    // The data disk's name was turned into an empty text above, so it too leaves the stored path
    // as it is.
    for (const auto& [name, text] : texts)
        if (!text.empty())
            TRY(put_pref_string(file, name, text));
    // A name marks an entry that was read from its form; its text is written even when blank.
    for (const auto& [name, text] : strings.locations)
        if (name != FourCharCode::None)
            TRY(put_pref_string(file, name, text));
    // The test is whether the entry was set, not whether it has text: a set but empty entry
    // overwrites the stored one with a blank.
    for (std::size_t i = 0; i < partner_setting_count; ++i)
        if (strings.partner_settings[i])
            TRY(put_pref_string(file, partner_settings[i], *strings.partner_settings[i]));
    for (const auto& [name, text] : strings.serials)
        if (name != FourCharCode::None)
            TRY(put_pref_string(file, name, text));
    // Reached only after all the writes above have succeeded.
    hand_client_conf();
    // A failure on closing counts as a failure of the whole save.
    return RFCloseFile(file);
}

// Rebuilds the menus only when the modules really differ. The caller widens the 16-bit preference
// as unsigned; sign extension would turn 0x8000 into 0xFFFF8000 and make the comparison fail each
// time.
void apply_modules(std::uint32_t modules) {
    ShellState& shell = shell_state();
    if (shell.modules == modules)
        return;
    shell.modules = modules;
    refresh_menus();
}

// Checks, stores in memory, writes the file, then brings menus and display into line. It answers
// false for a refused choice and for a file that could not be written; in the second case the
// preferences in memory are already the new ones.
bool save_program_config(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    const ProgramConfigData& data = data_of(dialog);
    // Without a register the point-of-sale choices cannot be changed, and do not hold the rest back.
    if (knows_register(dialog) && data.plum == plu::external && data.plue == 0) {
        (void)show_message_by_code(msg::external_plu_without_table);
        // Leaves before anything is stored, so a refused save changes neither memory nor file.
        return false;
    }
    const PrefStrings strings = store_program_config(dialog, state_of(dialog));
    // From here on the saved type is the one that cancelling returns to; without this a later
    // cancel would bring back the type from before the save.
    state_of(dialog).register_type = program_prefs().cash_register_type.get();
    // A tuning value outside its range took its default: the page shows what the program works with.
    show_tuning(dialog);
    // The texts were collected before the tuning page was shown again, so that refresh does not
    // affect them.
    const ErrorCode written = write_program_config(program_prefs(), strings);
    if (written.failed())
        report_error(written, "SCPG"_cc);
    // The menus follow the modules in memory, which keep the new values whether the file took them or not.
    apply_modules(static_cast<std::uint16_t>(program_prefs().modules.get()));
    return written.succeeded();
}

} // namespace

// One word holds either kind of length, told apart by sign: the entry for another length with 66
// rows gives -66, while a standard entry gives its own number and `rows` is ignored.
std::int16_t form_length_word(int entry, int rows) {
    return static_cast<std::int16_t>(entry == other_form_length ? -rows : entry);
}

// Highest byte first: 0xC0A80102 gives 192, 168, 1, 2. The casts keep the low 8 bits of each
// shifted value.
std::array<std::uint8_t, 4> address_bytes(std::uint32_t address) {
    return {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
}

// The inverse of address_bytes. Each byte is widened to 32 unsigned bits before shifting; as a
// plain int, a first byte of 128 or more moved up by 24 would run into the sign bit.
std::uint32_t address_from_bytes(const std::array<std::uint8_t, 4>& bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           bytes[3];
}

// Called after a class is shown, after a page change and when the kind is changed. It reads the
// kind from the data record, so the record must hold the new kind by then.
void apply_printer_type_controls(DialogObject& dialog) {
    const int block = printer_kind_block(static_cast<std::int16_t>(data_of(dialog).prty));
    WMApplyControlList(dialog, printer_kind_controls, block);
    // Device and port are protected and hatched for the system printer; for a port printer the
    // same call takes both marks off again.
    for (const FourCharCode field : {"PRDE"_cc, "PRPO"_cc})
        set_field_options(dialog, printer_form, field, SlotFlags::Protected | SlotFlags::Hatched,
                          block == system_printer_block);
}

void open_program_config() { (void)open_layout_window(members::proj, windows::program_config); }

// Neither registration below is handed the registry, so `filling` has to live until the end of the
// function.
void register_program_config(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    // Ties the window to its handlers: `layout` fills record and state, and `set` then builds the
    // display from them. `save` and `cancel` are the two ways of settling a register type chosen
    // in the window.
    register_config_form({.window_code = "PROJ"_cc,
                          .presets_subforms = true,
                          .layout = fill_program_config,
                          .set = set_program_config,
                          .item_changed = program_item_changed,
                          .save = save_program_config,
                          .unlock = unlock_tuning,
                          .cancel = cancel_program_config});
    register_command("XPRO"_cc, [](FourCharCode) { open_program_config(); });
}
