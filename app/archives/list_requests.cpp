// What an open list answers to the other windows and the program: its counters and selection, its title, the search
// by typed keys, consulting and deleting the current record, and going to a record.
#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/list_selection.h"
#include "app/archives/list_window.h"
#include "app/archives/list_window_shared.h"
#include "app/archives/program_helpers.h"
#include "app/print/window_prints.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/record_io.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/shell/window_positions.h"
#include "database/client_records.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/platform/windows.h"
#include "framework/runtime/app_resources.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/dialogs/pop_up_item.h"
#include "framework/ui/graphics/port.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/cursors.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/windows.h"
#include "resources/archives/list_windows.h"
#include "resources/database/messages.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace list_windows;

namespace {

constexpr std::size_t longest_typed = 32;
/// Half a second without keys starts a search; the counters are asked for at most once a second.
constexpr Ticks type_ahead_pause = 30;
constexpr Ticks counter_pause = 60;
// `run_type_ahead` clamps the converted length to this same 64, so the view of the key cannot run
// past the buffer. Change both together.
constexpr std::size_t key_buffer_size = 64;

} // namespace

// A command for a record window that is not open is dropped, not kept for later. Callers that want
// a record shown must therefore open the window first.
void send_record_command(ArchiveDesc& archive, RecordCommand command, RecordId id) {
    if (archive.record_window > 0 && SHMemberTestFlags(archive.record_window, MemberFlags::Open))
        SHMemberSend(archive.record_window, static_cast<MemberMessage>(command), id, &archive);
}

// Any selection is dropped, even when the index stays the same, because callers go on to select a
// row by its position in the whole index. Counting and redrawing happen only if the index changed
// or a selection went.
void reset_list_index(ArchiveDesc& archive, int index) {
    const bool changed = index != archive.list.key_number;
    archive.list.drawn_rows.clear();
    if (changed) {
        archive.list.key_number = index;
        archive.list.read_ahead_count = 0;
        archive.list.sequential = false;
        load_index_key_field(archive);
    }
    // Noted before the reset below, after which the answer would be false in every case.
    const bool had_selection = archive.list.selection.has_value();
    drop_selection_records(archive);
    archive.list.selection.reset();
    if (changed || had_selection) {
        (void)count_archive_records(archive);
        show_selection_counts(archive, archive.list.record_count, 2);
    }
}

void show_list_counters(ArchiveDesc& archive) {
    archive.list.read_ahead_count = 0;
    archive.list.drawn_rows.clear();
    archive.list.sequential = false;
    (void)count_archive_records(archive);
    // The list is read again from here on, so what the database has changed until now has been seen.
    if (const CatalogEntry* entry = catalogue_entry(archive.code))
        archive.list.stamp_seen = entry->stamp.get();
    // A table list shows the number of all records in both counters, even when a selection exists.
    // Other lists count the selection's rows if there is one.
    const bool table = has(archive.flags, ArchiveFlags::TableList);
    archive.list.list_count =
        !table && archive.list.selection ? static_cast<int>(archive.list.selection->size()) : archive.list.record_count;
    // Set before the test for a dialog, so that the pause between idle refreshes also runs from a
    // call made while the list has no dialog.
    archive.list.counter_time = SHTickCount();
    DialogObject* dialog = list_dialog(archive);
    if (!dialog)
        return;
    Item(*dialog, "INDX"_cc).set(archive.list.list_count);
    show_count_text(*dialog, "NSEL"_cc, archive.list.list_count, table);
    show_count_text(*dialog, "NTOT"_cc, archive.list.record_count, table);
    Item(*dialog, "INDX"_cc).redraw();
}

// Makes `rows` the length of the list and forgets the drawn rows, since a row number may now stand
// for another record. `block` goes on to the sort controls: 2 when the list is back on all
// records, 1 after a shown selection has been sorted.
void show_selection_counts(ArchiveDesc& archive, int rows, int block) {
    archive.list.list_count = rows;
    archive.list.drawn_rows.clear();
    DialogObject* dialog = list_dialog(archive);
    if (!dialog)
        return;
    show_count_text(*dialog, "NSEL"_cc, rows, false);
    Item(*dialog, "INDX"_cc).set(rows);
    Item(*dialog, "SORT"_cc).set(archive.list.key_number);
    apply_sort_controls(*dialog, archive, block);
    Item(*dialog, "INDX"_cc).redraw();
}

void clear_list_selection(ArchiveDesc& archive) {
    drop_selection_records(archive);
    if (!archive.list.selection)
        return;
    archive.list.selection.reset();
    archive.list.read_ahead_count = 0;
    (void)count_archive_records(archive);
    show_selection_counts(archive, archive.list.record_count, 2);
}

// The position is kept even without a dialog; consulting and deleting start from it.
void select_list_row(ArchiveDesc& archive, int row) {
    archive.list.list_position = row;
    if (DialogObject* dialog = list_dialog(archive))
        Item(*dialog, "INDX"_cc).select(row);
}

void set_list_window_title(WindowId window, ArchiveDesc& archive) {
    const std::optional<WindowData> data = WMGetWindowData(window);
    std::string title = WMGetTitle(window);
    // Cutting at the first dash lets the title be set again without piling up names: "Articles -
    // Old" goes back to "Articles" before the new name is added.
    if (const std::size_t dash = title.find(" - "); dash != std::string::npos)
        title.resize(dash);
    const CatalogEntry* entry = catalogue_entry(archive.code);
    std::string company;
    // An archive marked as shared takes the session's company name. One that is not shared, or has
    // no catalogue entry, takes the name from the company record.
    if (entry && entry->shared.get() != 0)
        company = session().company_name;
    else
        company = to_utf8(session().company.name.trimmed());
    if (company.size() > 127)
        company.resize(127);
    // A company still without a name leaves the archive's name alone, with no dash after it.
    if (!company.empty())
        title += " - " + company;
    if (title.size() > 255)
        title.resize(255);
    WMSetTitle(window, title);
    (void)data;
}

void type_ahead_key(FourCharCode archive, char character) {
    ListWindowsShared& state = shared();
    const auto byte = static_cast<unsigned char>(character);
    // Set before the range test, so a key that adds nothing still puts the search off.
    state.last_key = SHTickCount();
    if (byte < 32 || byte > 127)
        return;
    // The typed text belongs to one archive: a key for another one starts a new text.
    if (state.typed_archive != archive)
        state.typed.clear();
    state.typed_archive = archive;
    // After 32 characters the next one begins a new text instead of being refused.
    if (state.typed.size() >= longest_typed)
        state.typed.clear();
    char typed = static_cast<char>(std::toupper(byte));
    // In these two archives "12,5" is collected as "12.5".
    if ((archive == "DBSK"_cc || archive == "TBXE"_cc) && typed == ',')
        typed = '.';
    state.typed += typed;
}

void run_type_ahead(ArchiveDesc& archive) {
    ListWindowsShared& state = shared();
    if (state.typed.empty() || state.typed_archive != archive.code ||
        SHTickCount() - state.last_key <= type_ahead_pause)
        return;
    // The text is taken out before the search, so one that finds nothing beeps once and is not
    // searched again.
    const std::string typed = std::exchange(state.typed, {});
    std::array<std::uint8_t, key_buffer_size> key{};
    const ErrorCode length = convert_text_to_field(typed, key, archive.list.key_field);
    RecordSpec spec{};
    // The length is read only after the conversion has succeeded. A length of 12 hands over the
    // first 12 bytes of the buffer as the key.
    if (length.failed() ||
        !QRMKeyLocateRecSpec(archive.code, archive.list.key_number,
                             ByteView(key).first(static_cast<std::size_t>(std::clamp(length.value(), 0, 64))), spec)) {
        SHBeep();
        return;
    }
    // A selection's rows are not positions of the index: the record found is looked for among them.
    const int row = archive.list.selection ? find_selection_row(archive, spec.id.get()) : spec.position.get();
    if (row <= 0) {
        SHBeep();
        return;
    }
    select_list_row(archive, row);
}

// A selection keeps its counters until something else changes them, except in a table list.
// `show_list_counters` records both the stamp and the time tested here, so one change in the
// database leads to one refresh.
void refresh_list_counters_on_idle(ArchiveDesc& archive, bool table_list) {
    if (archive.list.selection && !table_list)
        return;
    const CatalogEntry* entry = catalogue_entry(archive.code);
    if (!entry || entry->stamp.get() == archive.list.stamp_seen ||
        SHTickCount() - archive.list.counter_time <= counter_pause)
        return;
    show_list_counters(archive);
}

ErrorCode consult_list_record(ArchiveDesc& archive) {
    const RecordId id = shown_record_id(archive, archive.list.list_position);
    if (id <= 0)
        return -1;
    // The bytes are not used further; the read is there so that a record that cannot be read stops
    // the call before a window opens.
    ByteVector record;
    TRY(read_shown_record(archive, id, record));
    open_record_window_with(archive, RecordCommand::ShowRecord, id);
    return ok;
}

ErrorCode delete_list_record(ArchiveDesc& archive, bool undelete) {
    const RecordId id = shown_record_id(archive, archive.list.list_position);
    if (id <= 0)
        return -1;
    ByteVector record;
    TRY(read_shown_record(archive, id, record));
    // A record that is not marked for deletion is left alone, and the counters are still brought
    // up to date.
    if (undelete) {
        RecordHead head{};
        std::memcpy(&head, record.data(), sizeof head);
        if (has(head.flags.get(), HeadFlags::MarkedForDeletion))
            (void)undelete_record(archive, id);
        show_list_counters(archive);
        return ok;
    }
    // The question names the record as the list shows it, so that the user sees which one goes.
    constexpr std::size_t naming_columns = 3;
    TRY(delete_record_confirmed(archive, id, record_named_by_columns(archive.list.columns, record, naming_columns)));
    archive.list.sequential = false;
    // The entry leaves the selection before the counters are shown, because these take the
    // selection's size: with 10 rows selected, they must show 9.
    if (archive.list.selection)
        remove_selection_entry(archive);
    show_list_counters(archive);
    // The position has not moved, so the record window is sent whichever record now stands there.
    send_record_command(archive, RecordCommand::ShowRecord, shown_record_id(archive, archive.list.list_position));
    return ok;
}

// The order matters. The reset drops the selection, so that `spec.position` is a row of the list;
// the windows are opened before the row is selected and the command sent, since a closed record
// window would miss the command. The answer is 0 whether or not the record was shown.
int open_archive_record_by_spec(ArchiveDesc& archive, int index, const RecordSpec& spec) {
    // Showing a record is viewing it, whoever asks for it.
    if (require_window_right(archive.code, Right::View) == 0)
        return 0;
    reset_list_index(archive, index);
    (void)open_archive_list_window(archive.list_window, list_layout_of(archive), archive.record_window);
    (void)open_archive_window(archive);
    select_list_row(archive, spec.position.get());
    send_record_command(archive, RecordCommand::ShowRecord, spec.id.get());
    return 0;
}

// The key is looked up before anything on screen changes, so an unknown key or a missing right
// leaves the list as it was. The answer is -1 once the record has been sent to its window, and 0
// otherwise.
int open_archive_record_by_key(FourCharCode code, int index, ByteView key) {
    ArchiveDesc* archive = find_archive_desc(code);
    RecordSpec spec{};
    if (!archive || !QRMKey2RecSpec(code, index, key, spec) || require_window_right(code, Right::View) == 0)
        return 0;
    if (open_archive_list_window(archive->list_window, list_layout_of(*archive), archive->record_window) == 0 ||
        !list_dialog(*archive))
        return 0;
    reset_list_index(*archive, index);
    (void)open_archive_window(*archive);
    select_list_row(*archive, spec.position.get());
    send_record_command(*archive, RecordCommand::ShowRecord, spec.id.get());
    return -1;
}

// There is room for one request: a second one posted before the first has run replaces it.
void post_go_to_record(FourCharCode archive, int index, const RecordSpec& spec) {
    shared().go_to = GoToRecordRequest{archive, index, spec};
}

void run_go_to_record_request() {
    // The slot is emptied before the windows open, so a request posted meanwhile is kept for the
    // next run and not wiped at the end of this one.
    const std::optional<GoToRecordRequest> request = std::exchange(shared().go_to, std::nullopt);
    if (!request)
        return;
    if (ArchiveDesc* archive = find_archive_desc(request->archive))
        (void)open_archive_record_by_spec(*archive, request->index, request->spec);
}
