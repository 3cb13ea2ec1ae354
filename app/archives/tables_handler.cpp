/*
 * Serves the windows of the declared tables through one shared handler, which takes what differs
 * between tables from their settings and from procedures registered by table code. For each event
 * tables_archive_handler runs the common selectors, then, with a few exceptions, the table's own
 * events. Record moves act when a record is loaded, duplicated or collected. The settings are
 * built once, while the registrations live in the program registry and must be filled before
 * events need them; a table without any gets neutral answers. archive.record_type links the steps:
 * it picks both the page's form and the field procedure, so it must be right before the pages are
 * set.
 */
#include "app/archives/tables_handler.h"

#include "app/archives/archive_decl.h"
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
#include "resources/declared_archives.h"

#include <algorithm>
#include <map>

namespace {

/// What each code table, and SYST, gets at login: its `archive` line of resources/tables/tables.res.
TableSettings settings_of(const DeclaredArchive& table) {
    const auto& [left, top, right, bottom] = table.page_rect;
    return {.code = table.archive,
            .command = table.command,
            .title = table.title,
            .list_member = table.list_member,
            .record_member = table.record_member,
            .record_layout = table.record_layout,
            .form = table.form,
            .sort_menu = table.sort_menu,
            .notes_key = table.notes_key,
            .import_key_length = table.import_key_length,
            .type_offset = table.type_offset,
            .type_base = table.type_base,
            .zero_type_is_one = table.zero_type_is_one,
            .tipo_at_start = table.type_first,
            .page_rect = {left, top, right, bottom}};
}

// Built at the first call and never changed afterwards, so the pointers that find_table_settings
// gives out stay valid. Archives that are not tables, or have no windows, are left out and are not
// found there.
const std::vector<TableSettings>& all_settings() {
    static const std::vector<TableSettings> all = [] {
        std::vector<TableSettings> tables;
        for (const DeclaredArchive& archive : declared::archives)
            if (archive.table && archive.has_windows())
                tables.push_back(settings_of(archive));
        return tables;
    }();
    return all;
}

// Field procedures go by table and record type, where type 0 serves the types without a procedure
// of their own. Moves and events go by table alone, one set for each.
struct Registrations {
    std::map<std::pair<FourCharCode, int>, TableFieldProc> field_procs;
    std::map<FourCharCode, TableRecordMoves> moves;
    std::map<FourCharCode, std::shared_ptr<ArchiveSelectors>> events;
};

Registrations& registrations() { return program_registry().part<Registrations>(); }

Registrations& registrations_to_fill(FourCharCode table) {
    return program_registry().to_fill<Registrations>("a procedure of the table " + code_to_text(table));
}

// A negative offset marks a table without record types; 0 is a real offset. Null is accepted, so
// the result of find_table_settings can be passed straight in.
bool has_types(const TableSettings* table) { return table && table->type_offset >= 0; }

/// The type word of the shown record; 0 read as 1 where the table says so.
int stored_type(const ArchiveDesc& archive, const TableSettings& table) {
    // Call this only when has_types holds, since a negative offset would turn into a huge one
    // here. A record too short for the whole word counts as type 1.
    const auto offset = static_cast<std::size_t>(table.type_offset);
    if (archive.window.record.size() < offset + 2)
        return 1;
    // The low byte comes first: bytes 2 and 0 read as type 2.
    const int type = static_cast<std::int16_t>(archive.window.record[offset] | archive.window.record[offset + 1] << 8);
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
int chosen_type(const TableSettings& table, ByteView data_record, DialogObject* dialog) {
    // A data record that is given decides alone, and the window is not asked. If it ends before
    // the choice, the type is 1: at offset 256, a record of 256 bytes has no such byte.
    if (!data_record.empty()) {
        const ByteView bytes = data_record;
        const std::size_t offset = type_choice_offset(table);
        return offset < bytes.size() ? bytes[offset] : 1;
    }
    // Stays 1 when there is no window to ask.
    std::int32_t type = 1;
    if (dialog)
        WMItemOp(*dialog, "TIPO"_cc, WGet, &type);
    return type;
}

// Writes the same byte that chosen_type reads, so a window just created starts with type 1. A
// record too short to hold it is left alone.
void preset_type_choice(const TableSettings& table, ByteSpan data_record) {
    if (data_record.empty())
        return;
    const ByteSpan bytes = data_record;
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

// The values set before the lookup are what a code without settings keeps; for the others the sort
// list is then replaced by the table's own.
ErrorCode describe_table(ArchiveDesc& archive) {
    archive.flags = ArchiveFlags::TableList | ArchiveFlags::Page1;
    archive.window.edit_state = EditState::None;
    archive.list.key_number = 1;
    archive.record_type = 1;
    archive.sort_list_id = 4510;
    const TableSettings* table = find_table_settings(archive.code);
    if (!table)
        return ok;
    archive.list_window = table->list_member;
    archive.record_window = table->record_member;
    archive.record_layout_id = table->record_layout;
    // Only the first page has a form. For a table with record types, set_table_page_form later
    // replaces it by the form of the type.
    archive.page_forms = {table->form, 0, 0, 0};
    archive.sort_list_id = table->sort_menu;
    archive.page_rect = table->page_rect;
    // The notes are found by the first characters of the form's data, or by the record's number.
    if (table->notes_key >= 0) {
        // A negative notes_key skips this and leaves the key as it was, which is the case of notes
        // found by the record's number.
        archive.key_length = table->notes_key;
        archive.key_offset = 0;
    }
    return ok;
}

ErrorCode table_window_created(ArchiveDesc& archive, ByteSpan data_record) {
    if (const TableSettings* table = find_table_settings(archive.code); has_types(table)) {
        archive.record_type = 1;
        preset_type_choice(*table, data_record);
    }
    return ok;
}

int table_record_type(ArchiveDesc& archive, bool from_record, ByteView data_record) {
    const TableSettings* table = find_table_settings(archive.code);
    if (!has_types(table))
        return 1;
    // A record already there tells its own type; otherwise the type is the one chosen in the
    // window.
    return from_record ? stored_type(archive, *table)
                       : chosen_type(*table, data_record, table_window_slot(archive.code).dialog);
}

ErrorCode table_new_record(ArchiveDesc& archive) {
    DialogObject* dialog = table_window_slot(archive.code).dialog;
    if (archive.code == "TBDP"_cc)
        enable_print_button(dialog, false);
    // The type can be chosen only while the record is new; record_loaded closes the choice again.
    if (has_types(find_table_settings(archive.code)))
        enable_type_choice(dialog, true);
    // This list is not the one in record_loaded. TBDP and TBLQ are not opened here but are locked
    // on load, while TBUT and TBNC are opened here and not locked there. A change to one list does
    // not carry over to the other.
    if (dialog && !is_one_of(archive.code, {"TBPU"_cc, "TBDP"_cc, "TBLQ"_cc, "TBPI"_cc, "TBIC"_cc}))
        set_code_editable(*dialog, true);
    return ok;
}

ErrorCode record_loaded(ArchiveDesc& archive) {
    // The table's own move runs first, and its result is kept to the end, so the window's controls
    // are set even when the move fails.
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
ErrorCode key_typed(ArchiveDesc& archive, std::uint32_t key) {
    if (archive.code != "TBUT"_cc || get_ctrl_updown_key(key) != std::optional<char>(key_word::up))
        return ok;
    if (DialogObject* dialog = table_window_slot(archive.code).dialog)
        set_field_editable(*dialog, "UTCO"_cc, true);
    return ok;
}

ErrorCode pages_for_type(ArchiveDesc& archive) {
    // The form and the procedure change together, both by archive.record_type; otherwise the
    // fields of one type would be answered by the procedure of another.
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
        // Returns at once, so the status window is redrawn only after one of the tables above is
        // saved.
        default: return;
    }
    update_main_status_window();
}

ErrorCode table_saved(ArchiveDesc& archive) {
    // A failure is reported and not returned, so the save still answers ok.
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
ErrorOr<RecordId> imported_key_id(ArchiveDesc& archive, ByteView imported) {
    // These tables answer that there is no key before any search is made.
    if (is_one_of(archive.code, {"SYST"_cc, "TBXF"_cc}))
        return ER_NO_KEY;
    // One ErrorCode carries both answers: a failure is passed on as it is, and otherwise its value
    // is the id of the record found.
    const ErrorCode found = find_record_by_first_key(archive.code, imported);
    if (found.failed())
        return found;
    return found.value();
}

} // namespace

const TableSettings* find_table_settings(FourCharCode table) {
    const auto& settings = all_settings();
    const auto found = std::ranges::find(settings, table, &TableSettings::code);
    return found == settings.end() ? nullptr : &*found;
}

std::span<const TableSettings> table_settings() { return all_settings(); }

// Gives an empty slot for a table without settings, a member not found or a window not open. The
// dialog still belongs to the member, so ask for the slot again at each event instead of keeping
// it, and test the dialog before use.
TableWindowSlot table_window_slot(FourCharCode table) {
    const TableSettings* settings = find_table_settings(table);
    const Member* member = settings ? SHMemberEntry(settings->record_member) : nullptr;
    if (!member || member->window == WindowId::None)
        return {};
    return {member->window, member->dialog.get()};
}

void register_table_field_proc(FourCharCode table, int type, TableFieldProc procedure) {
    // Registering the same table and type again replaces the earlier procedure.
    registrations_to_fill(table).field_procs[{table, type}] = std::move(procedure);
}

void register_table_record_moves(FourCharCode table, TableRecordMoves moves) {
    registrations_to_fill(table).moves[table] = std::move(moves);
}

void register_table_events(FourCharCode table, std::shared_ptr<ArchiveSelectors> events) {
    registrations_to_fill(table).events[table] = std::move(events);
}

// Stands in where nothing is registered, so the form always has a procedure to call.
ErrorCode null_table_field_proc(FieldCall&) { return ok; }

TableFieldProc table_field_proc(const ArchiveDesc& archive) {
    const auto& procs = registrations().field_procs;
    // The exact type is tried before 0. TBDP with type 2 finds its own entry, while TBLQ,
    // registered under 0, is found at the second step whatever its type.
    for (const int type : {archive.record_type, 0})
        if (const auto found = procs.find({archive.code, type}); found != procs.end())
            return found->second;
    return null_table_field_proc;
}

// The form holds the procedure chosen at this moment, so this has to run again after record_type
// changes.
void install_table_field_proc(DialogObject& dialog, const ArchiveDesc& archive) {
    WMSetFormFieldProc(dialog, "FM01"_cc, table_field_proc(archive));
}

void set_table_page_form(ArchiveDesc& archive) {
    const TableSettings* table = find_table_settings(archive.code);
    if (!has_types(table))
        return;
    // The forms of a table's types are numbered in a row after type_base: a base of 500 would give
    // form 502 for type 2. Tables without types returned above and keep the form from
    // describe_table.
    archive.page_forms[0] = table->type_base + archive.record_type;
    // A sub-category's notes go by its whole code, a category's by its two characters.
    if (archive.code == "TBCT"_cc) {
        // Replaces the length set by describe_table, and has to follow each change of type.
        archive.key_length = archive.record_type == 1 ? 2 : 6;
        archive.key_offset = 0;
    }
}

ErrorCode load_table_record(ArchiveDesc& archive, ArchiveEvent event) {
    const auto& moves = registrations().moves;
    const auto found = moves.find(archive.code);
    // A table may register only one of its moves, so the entry and the function in it are both
    // tested; a missing one answers ok.
    return found != moves.end() && found->second.load ? found->second.load(archive, event) : ok;
}

ErrorCode collect_table_record(ArchiveDesc& archive) {
    const auto& moves = registrations().moves;
    const auto found = moves.find(archive.code);
    return found != moves.end() && found->second.collect ? found->second.collect(archive) : ok;
}

namespace {

/// What every table does with the events of its windows.
class CommonTableSelectors : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc& archive) override { return describe_table(archive); }
    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        return table_window_created(archive, data_record);
    }
    ErrorCode type_changed(ArchiveDesc& archive, int type) override {
        if (has_types(find_table_settings(archive.code))) {
            // The type is stored before the window shows it. The form and field procedure do not
            // change here but in set_pages.
            archive.record_type = type;
            set_type_choice(table_window_slot(archive.code).dialog, archive.record_type);
        }
        return ok;
    }
    ErrorOr<int> record_type(ArchiveDesc& archive, bool from_record, ByteView data_record) override {
        return table_record_type(archive, from_record, data_record);
    }
    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override { return table_new_record(archive); }
    ErrorCode load(ArchiveDesc& archive) override { return record_loaded(archive); }
    ErrorCode collect(ArchiveDesc& archive) override { return collect_table_record(archive); }
    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override { return key_typed(archive, key); }
    ErrorCode set_pages(ArchiveDesc& archive) override { return pages_for_type(archive); }
    // Goes straight to the table's move and not through record_loaded, so a copy does not have its
    // type choice or its code locked here.
    ErrorCode duplicated(ArchiveDesc& archive) override { return load_table_record(archive, ArchiveEvent::Duplicated); }
    ErrorCode edit_started(ArchiveDesc& archive) override {
        if (archive.code == "TBDP"_cc)
            enable_print_button(table_window_slot(archive.code).dialog, false);
        return ok;
    }
    ErrorCode saved(ArchiveDesc& archive, bool) override { return table_saved(archive); }
    ErrorOr<RecordId> find_key(ArchiveDesc& archive, ByteView record) override {
        return imported_key_id(archive, record);
    }
};

} // namespace

ErrorCode tables_archive_handler(ArchiveDesc& archive, ArchiveEvent event, Arg first, Arg second) {
    // One object serves all the tables. It must hold no data of its own: what belongs to a table
    // comes from the archive passed in.
    static CommonTableSelectors common_events;
    const ErrorCode common = common_events.dispatch(archive, event, first, second);
    const auto& events = registrations().events;
    const auto own = events.find(archive.code);
    // For these events the common answer is final, and a table's own selectors are not asked even
    // if they override them.
    if (own == events.end() || event == ArchiveEvent::Describe || event == ArchiveEvent::RecordType ||
        event == ArchiveEvent::FindKey)
        return common;
    // The table's own events run even when the common ones failed. Their failure wins; otherwise
    // the common answer is returned, so a value or an error it carries is not lost behind an ok.
    const ErrorCode answer = own->second->dispatch(archive, event, first, second);
    return answer.failed() ? answer : common;
}

void register_tables_handler() {
    // A program started again in the same process keeps the handlers of its first start.
    for (const TableSettings& table : all_settings())
        if (!get_archive_handler(table.code))
            register_archive_handler(table.code, tables_archive_handler);
}
