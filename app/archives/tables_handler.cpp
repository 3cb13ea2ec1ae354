#include "app/archives/tables_handler.h"

#include "app/archives/archive_windows.h"
#include "app/archives/utilities.h"
#include "app/shell/field_options.h"
#include "app/shell/popup_lists.h"
#include "app/shell/record_io.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "app/shell/status_window.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/members/members.h"

#include <algorithm>
#include <map>

namespace {

// Code, the menu command that opens its list (none for a table that other windows open), title, list and record
// members, record window layout, first form, sort menu, notes key, import key length;
// then for the tables with types: type word, form base, whether type 0 reads as 1, whether the choice opens the data
// record; and the page rectangle of the two tables that place their pages.
const TableSettings settings[] = {
    {"TBTC"_cc, "TBTC"_cc, "Condizioni di Consegna", 257, 258, 14028, 14028, 4510, 4, 4},
    {"TBUT"_cc, "TUTE"_cc, "Azienda", 26, 154, 12001, 12001, 4510, 10, 10},
    {"TBAI"_cc, "TALI"_cc, "Aliquote IVA", 27, 155, 12002, 12002, 4510, 4, 4},
    {"TBPG"_cc, "TPAG"_cc, "Condizioni di Pagamento", 28, 156, 12006, 12006, 4510, 8, 8},
    {"TBRG"_cc, "TGRC"_cc, "Raggruppamento Clienti-Fornitori", 29, 157, 14014, 16014, 4510, 2, 4, 70, 16013},
    {"TBRV"_cc, "TREG"_cc, "Registri IVA", 30, 158, 12003, 12003, 4510, 2, 2},
    {"TBCC"_cc, "TCAC"_cc, "Causali Contabili", 31, 159, 12005, 12005, 4510, 4, 4},
    {"TBCO"_cc, "TRAG"_cc, "Raggruppamento Conti", 32, 160, 12008, 12008, 4510, 2, 2},
    {"TBXE"_cc, "TGCE"_cc, "Raggruppamento CEE", 33, 161, 14015, 15015, 4510, 12, 12, 114, 15014, false, true},
    {"TBCB"_cc, "TCCE"_cc, "Categorie dei Cespiti", 34, 162, 12009, 12009, 4510, 2, 2},
    {"TBCM"_cc, "TCAM"_cc, "Causali di Magazzino", 35, 165, 14003, 14003, 4510, 4, 4},
    {"TBCT"_cc, "TCAT"_cc, "Categorie Merceologiche", 36, 166, 14004, 15004, 4004, 2, 6, 96, 15003},
    {"TBTP"_cc, "TTIP"_cc, "Tipologie Prodotti", 37, 167, 14016, 14016, 4510, 2, 2},
    {"TBMA"_cc, {}, "Magazzini", 38, 168, 14006, 14006, 4510, 2, 2},
    {"TBDE"_cc, "TDEP"_cc, "Titoli di Deposito", 39, 169, 14005, 14005, 4510, 2, 2},
    {"TBOL"_cc, {}, "Categorie VuvoZivi", 40, 170, 14020, 14020, 4510, 12, 12},
    {"TBZO"_cc, "TZON"_cc, "Zone", 41, 171, 14007, 14007, 4510, 2, 2},
    {"TBVE"_cc, "TVET"_cc, "Vettori", 42, 172, 14012, 14012, 4510, 2, 2},
    {"TBSC"_cc, "TSCO"_cc, "Sconti", 43, 173, 14009, 14009, 4510, 2, 2},
    {"TBVA"_cc, "TVAL"_cc, "Valute", 44, 174, 14013, 14013, 4510, 2, 2},
    {"TBTD"_cc, "TTPD"_cc, "Tipologie Documenti Fiscali", 45, 175, 14019, 14019, 4510, 2, 2},
    {"TBCP"_cc, {}, "Categorie Provvigionali", 46, 176, 14008, 14008, 4510, 4, 4},
    {"TBQA"_cc, {}, "Aliquote Compensi a Terzi", 48, 163, 14017, 14017, 4510, 4, 4},
    {"TBQC"_cc, {}, "Causali Compensi a Terzi", 49, 164, 14018, 14018, 4510, 4, 4},
    {"TBPI"_cc, {}, "Riepiloghi IVA", 50, 179, 12301, 12301, 4550, -1, 2},
    {"TBDP"_cc, {}, "Modelli IVA", 51, 180, 12304, 12304, 4551, 0, 4, 506, 12303, true, false, {0, 38, -16, 0}},
    {"TBIC"_cc, {}, "Imponibili", 52, 181, 12302, 12302, 4550, -1, 4},
    {"TBPU"_cc, {}, "Permessi di Accesso", 53, 182, 12303, 12303, 4570, 0, 0},
    {"TBMF"_cc, "TMFI"_cc, "Misuratori Fiscali", 223, 224, 14021, 14021, 4510, 4, 4},
    {"TBCR"_cc, {}, "Centri di Costo", 226, 227, 14022, 14022, 4510, 16, 16},
    {"TBLQ"_cc, {}, "Liquidazioni IVA", 241, 242, 12306, 12306, 4306, 0, 4},
    {"TBNC"_cc, {}, "Nomenclature Combinate", 248, 249, 14040, 14040, 4024, 0, 10, 176, 14039, true, true},
    {"TBMM"_cc, {}, "Commesse (Beni)", 264, 265, 14034, 14034, 4510, 8, 8},
    {"TBXF"_cc, {}, "Codici Fissi", 0, 177, 12007, 12007, 4510, -1, 0, -1, 0, false, false, {0, 64, -16, -39}},
    {"SYST"_cc, {}, "Stato degli Archivi", 0, 178, 12530, 12530, 4510, -1, 0},
};

struct Registrations {
    std::map<std::pair<FourCharCode, int>, TableFieldProc> field_procs;
    std::map<FourCharCode, TableRecordMoves> moves;
    std::map<FourCharCode, ArchiveHandler> events;
};

Registrations& registrations() { return program_registry().part<Registrations>(); }

Registrations& registrations_to_fill(FourCharCode table) {
    return program_registry().to_fill<Registrations>("a procedure of the table " + code_to_text(table));
}

bool has_types(const TableSettings* table) { return table && table->type_offset >= 0; }

/// The type word of the shown record; 0 read as 1 where the table says so.
int stored_type(const ArchiveDesc& archive, const TableSettings& table) {
    const auto offset = static_cast<std::size_t>(table.type_offset);
    if (archive.record.size() < offset + 2)
        return 1;
    const int type = static_cast<std::int16_t>(archive.record[offset] | archive.record[offset + 1] << 8);
    return type == 0 && table.zero_type_is_one ? 1 : type;
}

/// Sets or clears the field's read-only option, and shows it.
void set_field_editable(DialogObject& dialog, Arg field, bool editable) {
    set_field_options(dialog, "FM01"_cc, field, SlotFlags::Protected, !editable);
}

/// Whether the form's first field, the code, may be typed in.
void set_code_editable(DialogObject& dialog, bool editable) { set_field_editable(dialog, 1, editable); }

bool is_one_of(FourCharCode code, std::initializer_list<FourCharCode> codes) {
    return std::ranges::find(codes, code) != codes.end();
}

/// Where the window's data record holds the choice of record type, a byte.
std::size_t type_choice_offset(const TableSettings& table) { return table.tipo_at_start ? 0 : 256; }

/// The choice of record type in the window's data record, or as the window shows it when no record is given.
int chosen_type(const TableSettings& table, Arg data_record, DialogObject* dialog) {
    if (data_record) {
        const ByteView bytes = data_record.bytes();
        const std::size_t offset = type_choice_offset(table);
        return offset < bytes.size() ? bytes[offset] : 1;
    }
    std::int32_t type = 1;
    if (dialog)
        WMItemOp(*dialog, "TIPO"_cc, WGet, &type);
    return type;
}

void preset_type_choice(const TableSettings& table, Arg data_record) {
    if (!data_record)
        return;
    const ByteSpan bytes = data_record.writable_bytes();
    if (const std::size_t offset = type_choice_offset(table); offset < bytes.size())
        bytes[offset] = 1;
}

void set_type_choice(DialogObject* dialog, int type) {
    if (dialog)
        WMItemOp(*dialog, "TIPO"_cc, WSet | WSync, {}, type);
}

void enable_type_choice(DialogObject* dialog, bool enabled) {
    if (dialog)
        WMItemOp(*dialog, "TIPO"_cc, WEnable, {}, enabled ? 1 : 0);
}

void enable_print_button(DialogObject* dialog, bool enabled) {
    if (dialog)
        WMItemOp(*dialog, "xbut"_cc, WEnable, {}, enabled ? 1 : 0);
}

ErrorCode describe_table(ArchiveDesc& archive) {
    archive.flags = ArchiveFlags::TableList | ArchiveFlags::Page1;
    archive.edit_state = EditState::None;
    archive.key_number = 1;
    archive.record_type = 1;
    archive.sort_list_id = 4510;
    const TableSettings* table = find_table_settings(archive.code);
    if (!table)
        return ok;
    archive.list_window = table->list_member;
    archive.record_window = table->record_member;
    archive.record_layout_id = table->record_layout;
    archive.page_forms = {table->form, 0, 0, 0};
    archive.sort_list_id = table->sort_menu;
    archive.page_rect = table->page_rect;
    // The notes are found by the first characters of the form's data, or by the record's number.
    if (table->notes_key >= 0) {
        archive.key_length = table->notes_key;
        archive.key_offset = 0;
    }
    return ok;
}

ErrorCode window_created(ArchiveDesc& archive, Arg data_record) {
    if (const TableSettings* table = find_table_settings(archive.code); has_types(table)) {
        archive.record_type = 1;
        preset_type_choice(*table, data_record);
    }
    return ok;
}

ErrorCode record_type(ArchiveDesc& archive, bool from_record, Arg data_record) {
    const TableSettings* table = find_table_settings(archive.code);
    if (!has_types(table))
        return 1;
    return from_record ? stored_type(archive, *table)
                       : chosen_type(*table, data_record, table_window_slot(archive.code).dialog);
}

ErrorCode new_record(ArchiveDesc& archive) {
    DialogObject* dialog = table_window_slot(archive.code).dialog;
    if (archive.code == "TBDP"_cc)
        enable_print_button(dialog, false);
    if (has_types(find_table_settings(archive.code)))
        enable_type_choice(dialog, true);
    if (dialog && !is_one_of(archive.code, {"TBPU"_cc, "TBDP"_cc, "TBLQ"_cc, "TBPI"_cc, "TBIC"_cc}))
        set_code_editable(*dialog, true);
    return ok;
}

ErrorCode record_loaded(ArchiveDesc& archive) {
    const ErrorCode loaded = load_table_record(archive, ArchiveEvent::Load);
    DialogObject* dialog = table_window_slot(archive.code).dialog;
    if (archive.code == "TBDP"_cc)
        enable_print_button(dialog, true);
    if (has_types(find_table_settings(archive.code)))
        enable_type_choice(dialog, false);
    if (dialog && !is_one_of(archive.code, {"TBPU"_cc, "TBUT"_cc, "TBPI"_cc, "TBIC"_cc, "TBNC"_cc}))
        set_code_editable(*dialog, false);
    return loaded;
}

/// Ctrl with the up arrow lets the company's code be changed.
ErrorCode key_typed(ArchiveDesc& archive, Arg key) {
    if (archive.code != "TBUT"_cc || get_ctrl_updown_key(key.mask()) != std::optional<char>(key_word::up))
        return ok;
    if (DialogObject* dialog = table_window_slot(archive.code).dialog)
        set_field_editable(*dialog, "UTCO"_cc, true);
    return ok;
}

ErrorCode pages_for_type(ArchiveDesc& archive) {
    set_table_page_form(archive);
    if (DialogObject* dialog = table_window_slot(archive.code).dialog)
        install_table_field_proc(*dialog, archive);
    return ok;
}

/// The popup lists and the session's copies that follow a table.
void refresh_after_save(const ArchiveDesc& archive) {
    switch (archive.code) {
        case "TBMA"_cc:
        case "TBTD"_cc:
        case "TBRV"_cc: build_popup_lists(); break;
        case "TBUT"_cc:
            build_popup_lists();
            // The company's record as saved; the old copy serves when it cannot be read.
            (void)QRMGetRecordFromRecID("TBUT"_cc, session().company_number(), writable_bytes_of(session().company));
            break;
        case "TBVA"_cc: load_euro_rate(); break;
        default: return;
    }
    update_main_status_window();
}

ErrorCode saved(ArchiveDesc& archive) {
    try {
        refresh_after_save(archive);
    } catch (const std::exception& error) {
        // The record is stored; only what shows it elsewhere may be stale.
        report_error(ER_PARAM, "UPDL"_cc, error.what());
    }
    return ok;
}

/// The record id of an imported element, by the table's key 1. A company's configuration is not looked up: the window
/// and the files of marked changes refuse to import it.
ErrorCode imported_key_id(ArchiveDesc& archive, Arg imported) {
    if (is_one_of(archive.code, {"SYST"_cc, "TBXF"_cc}))
        return ER_NO_KEY;
    return find_record_by_first_key(archive.code, imported.bytes());
}

} // namespace

const TableSettings* find_table_settings(FourCharCode table) {
    const auto found = std::ranges::find(settings, table, &TableSettings::code);
    return found == std::end(settings) ? nullptr : &*found;
}

std::span<const TableSettings> table_settings() { return settings; }

TableWindowSlot table_window_slot(FourCharCode table) {
    const TableSettings* settings = find_table_settings(table);
    const Member* member = settings ? SHMemberEntry(settings->record_member) : nullptr;
    if (!member || member->window == WindowId::None)
        return {};
    return {member->window, member->dialog.get()};
}

void register_table_field_proc(FourCharCode table, int type, TableFieldProc procedure) {
    registrations_to_fill(table).field_procs[{table, type}] = std::move(procedure);
}

void register_table_record_moves(FourCharCode table, TableRecordMoves moves) {
    registrations_to_fill(table).moves[table] = std::move(moves);
}

void register_table_events(FourCharCode table, ArchiveHandler events) {
    registrations_to_fill(table).events[table] = std::move(events);
}

ErrorCode null_table_field_proc(FieldCall&) { return ok; }

TableFieldProc table_field_proc(const ArchiveDesc& archive) {
    const auto& procs = registrations().field_procs;
    for (const int type : {archive.record_type, 0})
        if (const auto found = procs.find({archive.code, type}); found != procs.end())
            return found->second;
    return null_table_field_proc;
}

void install_table_field_proc(DialogObject& dialog, const ArchiveDesc& archive) {
    WMSetFormFieldProc(dialog, "FM01"_cc, table_field_proc(archive));
}

void set_table_page_form(ArchiveDesc& archive) {
    const TableSettings* table = find_table_settings(archive.code);
    if (!has_types(table))
        return;
    archive.page_forms[0] = table->type_base + archive.record_type;
    // A sub-category's notes go by its whole code, a category's by its two characters.
    if (archive.code == "TBCT"_cc) {
        archive.key_length = archive.record_type == 1 ? 2 : 6;
        archive.key_offset = 0;
    }
}

ErrorCode load_table_record(ArchiveDesc& archive, ArchiveEvent event) {
    const auto& moves = registrations().moves;
    const auto found = moves.find(archive.code);
    return found != moves.end() && found->second.load ? found->second.load(archive, event) : ok;
}

ErrorCode collect_table_record(ArchiveDesc& archive) {
    const auto& moves = registrations().moves;
    const auto found = moves.find(archive.code);
    return found != moves.end() && found->second.collect ? found->second.collect(archive) : ok;
}

namespace {

ErrorCode common_table_event(ArchiveDesc& archive, ArchiveEvent event, Arg first, Arg second) {
    switch (event) {
        case ArchiveEvent::Describe: return describe_table(archive);
        case ArchiveEvent::WindowCreated: return window_created(archive, second);
        case ArchiveEvent::TypeChanged:
            if (has_types(find_table_settings(archive.code))) {
                archive.record_type = first.integer();
                set_type_choice(table_window_slot(archive.code).dialog, archive.record_type);
            }
            return ok;
        case ArchiveEvent::RecordType: return record_type(archive, first.integer() != 0, second);
        case ArchiveEvent::NewRecord: return new_record(archive);
        case ArchiveEvent::Load: return record_loaded(archive);
        case ArchiveEvent::Collect: return collect_table_record(archive);
        case ArchiveEvent::Key: return key_typed(archive, second);
        case ArchiveEvent::SetPages: return pages_for_type(archive);
        case ArchiveEvent::Duplicated: return load_table_record(archive, ArchiveEvent::Duplicated);
        case ArchiveEvent::EditStarted:
            if (archive.code == "TBDP"_cc)
                enable_print_button(table_window_slot(archive.code).dialog, false);
            return ok;
        case ArchiveEvent::Saved: return saved(archive);
        case ArchiveEvent::FindKey: return imported_key_id(archive, second);
        default: return ok;
    }
}

} // namespace

ErrorCode tables_archive_handler(ArchiveDesc& archive, ArchiveEvent event, Arg first, Arg second) {
    const ErrorCode common = common_table_event(archive, event, first, second);
    const auto& events = registrations().events;
    const auto own = events.find(archive.code);
    if (own == events.end() || event == ArchiveEvent::Describe || event == ArchiveEvent::RecordType ||
        event == ArchiveEvent::FindKey)
        return common;
    const ErrorCode answer = own->second(archive, event, first, second);
    return answer.failed() ? answer : common;
}

void register_tables_handler() {
    // A program started again in the same process keeps the handlers of its first start.
    for (const TableSettings& table : settings)
        if (!get_archive_handler(table.code))
            register_archive_handler(table.code, tables_archive_handler);
}
