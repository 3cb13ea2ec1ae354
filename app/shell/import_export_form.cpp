#include "app/shell/import_export_form.h"

#include "app/archives/layout_windows.h"
#include "app/print/selection_conditions.h"
#include "app/shell/config_forms.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/shell/window_positions.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/windows/file_dialogs.h"
#include "framework/ui/windows/windows.h"
#include "resources/shell/import_export.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr FourCharCode window_code = "IEXP"_cc;
constexpr FourCharCode prices = "DBLP"_cc;
constexpr FourCharCode change_file = "FIGE"_cc;
constexpr FourCharCode articles = "DBMG"_cc;
constexpr FourCharCode fixed_codes = "TBXF"_cc;
constexpr FourCharCode archive_status = "SYST"_cc;
constexpr FourCharCode companies = "TBUT"_cc;
/// List number and article number: the key of a price.
constexpr std::size_t price_key_length = 6;

enum FieldButton : int { RemoveAll = 1, Add = 2, Remove = 3, Save = 4, Load = 5 };

struct FieldListHead {
    Int16 count;
    Stored<FourCharCode> archive;
};
static_assert(sizeof(FieldListHead) == 6);

/// The direction of the next window that opens; each window keeps its own from then on.
ExchangeMode& requested_mode() {
    static ExchangeMode mode = ExchangeMode::Import;
    return mode;
}

struct ImportExportState {
    ExchangeMode mode = ExchangeMode::Import;
    std::vector<ExchangeArchive> archives;
    std::vector<ExchangeField> available;
    std::vector<ExchangeField> chosen;
    int row = 0;        ///< from 1: the archive whose fields the lists hold
    bool shown = false; ///< the lists have been filled once, and the query made for that row
    std::optional<MenusDisabled> menus;
};

ImportExportState& state_of(DialogObject& dialog) { return dialog.state<ImportExportState>(); }

FileTypeList field_list_types() {
    FileTypeList types;
    GXAddFileType(types, field_list_type, "Lista Campi", "tiel");
    return types;
}

bool compare_archive_names(const ExchangeArchive& a, const ExchangeArchive& b) {
    return std::ranges::lexicographical_compare(
        a.name, b.name, [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

const ExchangeArchive* row_archive(const ImportExportState& state, int row) {
    if (row < 1 || row > static_cast<int>(state.archives.size()))
        return nullptr;
    return &state.archives[static_cast<std::size_t>(row - 1)];
}

FourCharCode row_code(const ImportExportState& state) {
    const ExchangeArchive* archive = row_archive(state, state.row);
    return archive ? archive->code : FourCharCode::None;
}

/// Null for the prices and the change file, which have none.
ArchiveDesc* descriptor_of(FourCharCode code) {
    return code == prices || code == change_file ? nullptr : find_archive_desc(code);
}

/// The descriptor of the row's archive (none for the prices and the change file), and its code when asked for.
ArchiveDesc* archive_of_row(const ImportExportState& state, int row, FourCharCode* code = nullptr) {
    const ExchangeArchive* archive = row_archive(state, row);
    const FourCharCode found = archive ? archive->code : FourCharCode::None;
    if (code)
        *code = found;
    return descriptor_of(found);
}

/// The fields are chosen one by one for an archive without rows, and for the articles; any other goes whole.
bool chooses_fields(FourCharCode code) {
    const ArchiveDesc* archive = descriptor_of(code);
    return archive && (!has(archive->flags, ArchiveFlags::HasRows) || archive->code == articles);
}

ListRowProc archive_rows_proc(DialogObject& dialog) {
    return [owner = dialog.weak_from_this()](ListCall& call) {
        const std::shared_ptr<DialogObject> dialog = owner.lock();
        if (!dialog || call.selector != ListSelector::Row)
            return ListAnswer::DrawText;
        if (const ExchangeArchive* archive = row_archive(state_of(*dialog), call.row))
            call.text = archive->name;
        return ListAnswer::DrawText;
    };
}

/// A blank and the field's title; nothing for a row that the list does not have.
std::string format_field_row(const std::vector<ExchangeField>& fields, int row) {
    if (row < 1 || row > static_cast<int>(fields.size()))
        return {};
    return " " + std::string(fields[static_cast<std::size_t>(row - 1)].title_text());
}

ListRowProc field_rows_proc(DialogObject& dialog, std::vector<ExchangeField> ImportExportState::*fields) {
    return [owner = dialog.weak_from_this(), fields](ListCall& call) {
        const std::shared_ptr<DialogObject> dialog = owner.lock();
        if (!dialog || call.selector != ListSelector::Row)
            return ListAnswer::DrawText;
        if (std::string text = format_field_row(state_of(*dialog).*fields, call.row); !text.empty())
            call.text = std::move(text);
        return ListAnswer::DrawText;
    };
}

void show_rows(DialogObject& dialog, FourCharCode item, std::size_t count, int selected) {
    Item(dialog, item).set(static_cast<std::int32_t>(count));
    Item(dialog, item).select(std::clamp(selected, 0, static_cast<int>(count)));
    Item(dialog, item).redraw();
}

int selected_chosen_field(DialogObject& dialog) {
    const int row = dialog.data<ImportExportData>().fexp.selected_row.get();
    return row >= 1 && row <= static_cast<int>(state_of(dialog).chosen.size()) ? row : 0;
}

void set_field_list_buttons(DialogObject& dialog) {
    std::uint32_t mask = mask_of(RemoveAll) | mask_of(Add) | mask_of(Save) | mask_of(Load);
    if (selected_chosen_field(dialog) != 0)
        mask |= mask_of(Remove);
    Item(dialog, "VBUT"_cc).enable_only(mask);
}

/// The selection conditions belong to one archive: those of another are dropped.
void renew_query(FourCharCode archive) {
    (void)sel_delete_query(window_code);
    if (archive != FourCharCode::None && archive != change_file)
        (void)sel_create_query(window_code, archive);
}

/// Both lists show every field of the row's archive, as though the user had chosen them all; the change file has none.
/// The selection conditions are those of the archive, and stay while the same archive is shown again.
void select_transfer_archive(DialogObject& dialog, int row) {
    ImportExportState& state = state_of(dialog);
    const bool other_archive = !state.shown || row != state.row;
    state.shown = true;
    state.row = row;
    const FourCharCode code = row_code(state);
    state.available.clear();
    if (code != FourCharCode::None && code != change_file)
        if (const TextExchange* exchange = text_exchange())
            state.available = exchange->archive_fields(code);
    state.chosen = state.available;
    if (other_archive)
        renew_query(code);
    show_rows(dialog, "FAVA"_cc, state.available.size(), state.available.empty() ? 0 : 1);
    show_rows(dialog, "FEXP"_cc, state.chosen.size(), 0);
    const bool selectable = chooses_fields(code);
    for (const FourCharCode item : {"FAVA"_cc, "FEXP"_cc, "VBUT"_cc})
        Item(dialog, item).enable(selectable);
    Item(dialog, "REPH"_cc).enable(!selectable);
}

void add_field(DialogObject& dialog) {
    ImportExportState& state = state_of(dialog);
    const int row = dialog.data<ImportExportData>().fava.selected_row.get();
    if (row < 1 || row > static_cast<int>(state.available.size()))
        return;
    state.chosen.push_back(state.available[static_cast<std::size_t>(row - 1)]);
    show_rows(dialog, "FEXP"_cc, state.chosen.size(), static_cast<int>(state.chosen.size()));
}

void remove_field(DialogObject& dialog) {
    ImportExportState& state = state_of(dialog);
    const int row = selected_chosen_field(dialog);
    if (row == 0)
        return;
    state.chosen.erase(state.chosen.begin() + (row - 1));
    show_rows(dialog, "FEXP"_cc, state.chosen.size(), std::min(row, static_cast<int>(state.chosen.size())));
}

void remove_all_fields(DialogObject& dialog) {
    state_of(dialog).chosen.clear();
    show_rows(dialog, "FEXP"_cc, 0, 0);
}

/// Asks for the name of a field-list file and creates it, under a temporary name until it is committed; none when the
/// user cancels, or when it cannot be created, which the user is told.
std::unique_ptr<AtomicFile> create_field_list_file() {
    FileReply reply;
    if (!GXPutFile(reply, field_list_types(), "Nome del file:", "Lista campi"))
        return nullptr;
    auto file = std::make_unique<AtomicFile>();
    if (file->open(reply.spec).failed()) {
        (void)show_message_by_code(msg::field_list_not_written);
        return nullptr;
    }
    return file;
}

void save_field_list(DialogObject& dialog) {
    const ImportExportState& state = state_of(dialog);
    if (state.chosen.empty())
        return;
    const std::unique_ptr<AtomicFile> file = create_field_list_file();
    if (!file)
        return;
    (void)FAWriteExact(file->file(), ByteView(encode_field_list(row_code(state), state.chosen)));
    if (file->commit().failed())
        (void)show_message_by_code(msg::field_list_not_written);
}

/// The fields of the file that the archive still has, in the file's order, with their titles from the dictionary.
std::vector<ExchangeField> fields_still_described(const FieldList& list, std::span<const ExchangeField> available) {
    std::vector<ExchangeField> found;
    DictionaryCards* cards = dictionary_cards();
    if (!cards)
        return found;
    for (const DictionaryPath& path : list.paths) {
        DictionaryCards::Card card;
        const bool offered = std::ranges::any_of(available, [&](const ExchangeField& f) { return f.path == path; });
        if (!offered || cards->read(path.field_path(), card).failed())
            continue;
        ExchangeField field;
        field.set_title(card.title);
        field.path = path;
        found.push_back(field);
    }
    return found;
}

void load_field_list(DialogObject& dialog) {
    FileReply reply;
    if (!GXGetFile(reply, field_list_types(), GetFileFlags::File, "Scegli il file:"))
        return;
    ByteVector bytes;
    if (FAReadWholeFile(bytes, reply.spec).failed()) {
        (void)show_message_by_code(msg::field_list_unreadable);
        return;
    }
    const std::optional<FieldList> list = decode_field_list(bytes);
    if (!list) {
        (void)show_message_by_code(msg::field_list_damaged);
        return;
    }
    ImportExportState& state = state_of(dialog);
    const auto found = std::ranges::find(state.archives, list->archive, &ExchangeArchive::code);
    const int row = found == state.archives.end() ? 0 : static_cast<int>(found - state.archives.begin()) + 1;
    // Only an archive whose fields are chosen one by one can take a list; the lists stay as they were.
    if (row == 0 || !chooses_fields(list->archive)) {
        report_error(msg::nothing_found, "VBUL"_cc); // no archive offered here has its code
        return;
    }
    Item(dialog, "ARCL"_cc).select(row);
    select_transfer_archive(dialog, row);
    state.chosen = fields_still_described(*list, state.available);
    show_rows(dialog, "FEXP"_cc, state.chosen.size(), 0);
}

struct RunArchive {
    ArchiveDesc* archive = nullptr;
    std::unique_ptr<PriceArchive> prices;
};

/// The prices get a descriptor for the run, over the layout that the dictionary gives them.
std::optional<RunArchive> archive_for_run(const ImportExportState& state) {
    FourCharCode code = FourCharCode::None;
    RunArchive run{.archive = archive_of_row(state, state.row, &code)};
    if (code != prices)
        return run;
    std::optional<ArchiveLayout> layout = load_archive_layout(prices);
    if (!layout) {
        report_error(ER_NOT_FOUND, "LDCM"_cc, code_to_text(prices));
        return std::nullopt;
    }
    run.prices = make_price_archive(std::move(*layout), std::max(0, get_catalog_record_count(prices)));
    run.archive = &run.prices->archive;
    return run;
}

/// The chosen fields of the chosen archive, as the text package maps them.
ItemSet build_export_field_map(DialogObject& dialog, const TextExchange& exchange) {
    return exchange.field_map(state_of(dialog).chosen);
}

bool run_export(const DialogEvent& event, const TextExchange& exchange, ArchiveDesc& archive) {
    const auto& data = event.dialog.data<ImportExportData>();
    ByteVector packed;
    SelectionQuery query;
    const ByteView conditions =
        sel_find_query(window_code, query) >= 0 ? sel_pack_conditions(window_code, packed) : ByteView();
    const ItemSet map = build_export_field_map(event.dialog, exchange);
    exchange.export_archive(archive, map, conditions,
                            {.all_records = data.exal.get() != 0,
                             .field_names = data.fnam.get() != 0,
                             .repeat_heads = data.reph.get() != 0});
    sel_free_packed(packed);
    return true;
}

bool run_import(const DialogEvent& event, const TextExchange& exchange, ArchiveDesc* archive) {
    const auto& data = event.dialog.data<ImportExportData>();
    const FourCharCode code = row_code(state_of(event.dialog));
    const bool deletes = data.dele.get() != 0;
    if (deletes && show_message_box(program_text("OKDE"_cc), 1, ButtonSet::Confirm) != 0)
        return false;
    // The company's own configuration is changed in its windows, never replaced from a file.
    if (code == fixed_codes || code == archive_status) {
        (void)show_message_box(program_text("NOIM"_cc), 0, ButtonSet::Continue);
        return false;
    }
    if (!archive && code != change_file)
        return false;
    const ItemSet map = build_export_field_map(event.dialog, exchange);
    exchange.import_archive(
        archive, map,
        {.check_only = data.ctrl.get() != 0, .multiple_deletion = deletes, .change_file = code == change_file});
    return true;
}

/// "Accetta": the run in the window's direction. The window stays open for another.
bool run_exchange(const DialogEvent& event) {
    const TextExchange* exchange = text_exchange();
    ImportExportState& state = state_of(event.dialog);
    if (!exchange || row_archive(state, state.row) == nullptr)
        return false;
    std::optional<RunArchive> run = archive_for_run(state);
    if (!run)
        return false;
    if (state.mode == ExchangeMode::Export)
        return run->archive && run_export(event, *exchange, *run->archive);
    return run_import(event, *exchange, run->archive);
}

void init_transfer_lists(DialogObject& dialog) {
    ImportExportState& state = state_of(dialog);
    state.mode = requested_mode();
    state.archives = exchange_archive_rows(state.mode);
    auto& data = dialog.data<ImportExportData>();
    data.arcl.row_count = static_cast<std::int32_t>(state.archives.size());
    data.arcl.selected_row = state.archives.empty() ? 0 : 1;
    WMSetListRowProc(dialog, "ARCL"_cc, archive_rows_proc(dialog));
    WMSetListRowProc(dialog, "FAVA"_cc, field_rows_proc(dialog, &ImportExportState::available));
    WMSetListRowProc(dialog, "FEXP"_cc, field_rows_proc(dialog, &ImportExportState::chosen));
}

void set_window(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    ImportExportState& state = state_of(dialog);
    const bool exports = state.mode == ExchangeMode::Export;
    if (!state.menus)
        state.menus.emplace();
    if (exports)
        WMSetTitle(event.window, to_utf8(program_text("EXPS"_cc)));
    Item(dialog, "PEXP"_cc).show(exports);
    Item(dialog, "PIMP"_cc).show(!exports);
    Item(dialog, "EXPG"_cc).show(exports);
    Item(dialog, "IMPG"_cc).show(!exports);
    show_rows(dialog, "ARCL"_cc, state.archives.size(), state.archives.empty() ? 0 : 1);
    select_transfer_archive(dialog, state.archives.empty() ? 0 : 1);
    set_field_list_buttons(dialog);
    // The archive comes first: the keyboard starts on its list.
    (void)WMSetFocusItem(dialog, "ARCL"_cc);
}

void idle_window(const DialogEvent& event) {
    SelectionQuery query;
    const bool has_query = sel_find_query(window_code, query) >= 0;
    Item(event.dialog, "ACTI"_cc).show(has_query && query.has_conditions());
    const ImportExportState& state = state_of(event.dialog);
    Item(event.dialog, "otbt"_cc).enable(has_query && state.mode == ExchangeMode::Export);
    // A run with no chosen field would write empty lines, or read nothing from the file's.
    if (state.chosen.empty() && chooses_fields(row_code(state)))
        Item(event.dialog, "buts"_cc).enable_only(1);
}

void item_changed(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    ImportExportState& state = state_of(dialog);
    if (event.changed("ARCL"_cc)) {
        // Choosing the same archive again keeps the fields the user has composed.
        if (const int row = event.b.integer(); row != state.row && row_archive(state, row))
            select_transfer_archive(dialog, row);
    } else if ((event.changed("FAVA"_cc) && event.a.integer() == 1) || event.pressed("VBUT"_cc, Add)) {
        add_field(dialog);
    } else if (event.pressed("VBUT"_cc, RemoveAll)) {
        remove_all_fields(dialog);
    } else if (event.pressed("VBUT"_cc, Remove)) {
        remove_field(dialog);
    } else if (event.pressed("VBUT"_cc, Save)) {
        save_field_list(dialog);
    } else if (event.pressed("VBUT"_cc, Load)) {
        load_field_list(dialog);
    } else if (event.pressed("otbt"_cc, 1)) {
        (void)sel_open_editor(window_code);
    }
    set_field_list_buttons(dialog);
}

void free_transfer_lists(ImportExportState& state) {
    state.archives.clear();
    state.available.clear();
    state.chosen.clear();
}

void close_window(DialogObject& dialog) {
    save_window_rect(windows::import_export, dialog.window);
    ImportExportState& state = state_of(dialog);
    free_transfer_lists(state);
    (void)sel_delete_query(window_code);
    state.menus.reset();
}

} // namespace

void open_import_export(ExchangeMode mode) {
    if (!text_exchange())
        return;
    requested_mode() = mode;
    (void)open_layout_window(members::iexp, windows::import_export);
}

void register_import_export_form(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    register_config_form({.window_code = window_code,
                          .keeps_buttons_enabled = true,
                          .layout = init_transfer_lists,
                          .set = set_window,
                          .idle = idle_window,
                          .item_changed = item_changed,
                          .save = run_exchange,
                          .close = close_window});
}

std::vector<ExchangeArchive> exchange_archive_rows(ExchangeMode mode) {
    std::vector<ExchangeArchive> rows;
    for (const CatalogEntry& entry : session().catalogue) {
        const FourCharCode code = entry.code.get();
        // An import would add a company beside those the database has, with none of what a company needs.
        const bool adds_company = mode == ExchangeMode::Import && code == companies;
        if (code != prices && code != change_file && !adds_company && find_archive_desc(code) &&
            std::ranges::find(rows, code, &ExchangeArchive::code) == rows.end())
            rows.push_back({code, archive_title(code)});
    }
    // The prices are offered only while the dictionary describes their record.
    if (load_archive_layout(prices))
        rows.push_back({prices, archive_title(prices)});
    if (mode == ExchangeMode::Import)
        rows.push_back({change_file, archive_title(change_file)});
    std::ranges::stable_sort(rows, compare_archive_names);
    return rows;
}

ByteVector encode_field_list(FourCharCode archive, std::span<const ExchangeField> fields) {
    const std::size_t count = std::min<std::size_t>(fields.size(), INT16_MAX);
    const FieldListHead head{.count = static_cast<std::int16_t>(count), .archive = archive};
    ByteVector bytes(bytes_of(head).begin(), bytes_of(head).end());
    for (std::size_t i = 0; i < count; ++i) {
        const ByteView path = bytes_of(fields[i].path);
        bytes.insert(bytes.end(), path.begin(), path.end());
    }
    return bytes;
}

std::optional<FieldList> decode_field_list(ByteView bytes) {
    FieldListHead head;
    if (bytes.size() < sizeof head)
        return std::nullopt;
    std::memcpy(&head, bytes.data(), sizeof head);
    FieldList list{.archive = head.archive.get()};
    // A list as the window writes it: an archive code of letters and digits, and as many paths as its count says.
    // Anything else is not a field list; each path is still looked up before it is used.
    const std::string code = code_to_text(list.archive);
    const bool is_code = code.size() == 4 && std::ranges::all_of(code, [](char c) {
                             return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                         });
    const std::int16_t count = head.count.get();
    if (!is_code || count < 0 || bytes.size() != sizeof head + static_cast<std::size_t>(count) * sizeof(DictionaryPath))
        return std::nullopt;
    list.paths.resize(static_cast<std::size_t>(count));
    if (count > 0)
        std::memcpy(list.paths.data(), bytes.data() + sizeof head, list.paths.size() * sizeof(DictionaryPath));
    return list;
}

std::unique_ptr<PriceArchive> make_price_archive(ArchiveLayout layout, int record_count) {
    auto made = std::make_unique<PriceArchive>();
    made->layout = std::move(layout);
    ArchiveDesc& archive = made->archive;
    archive.code = prices;
    archive.handler = [keys = std::make_shared<PriceKeySelectors>()](ArchiveDesc& prices, ArchiveEvent event, Arg first,
                                                                     Arg second) {
        return keys->dispatch(prices, event, first, second);
    };
    archive.record_sizes[0] = archive.largest_record = static_cast<int>(made->layout.record_size);
    archive.window.record.assign(made->layout.record_size, 0);
    archive.list.record_count = archive.list.list_count = record_count;
    return made;
}

ErrorOr<RecordId> PriceKeySelectors::find_key(ArchiveDesc&, ByteView record) {
    if (record.size() < price_key_length)
        return ER_NO_KEY;
    const ErrorCode found = QRMKey2RecID(prices, 1, record.first(price_key_length));
    if (found.failed())
        return found;
    return found.value();
}
