/*
 * Keeps the records of a shown selection in memory so that its rows can be ordered by a chosen
 * column, and opens a second window on a frozen copy of a list. Loading packs the records one
 * after another into a single buffer; sorting rearranges that buffer and leaves the selection's
 * own entries as they were. While records are loaded, a row therefore has to be turned into a
 * record number through get_selected_record_id, not by its place among the entries. The copy
 * window takes its columns and entries from a hand-over channel at layout, then reads a record by
 * its number when its row is drawn.
 */
#include "app/archives/list_selection.h"

#include "app/archives/archive_windows.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/print/selection_conditions.h"
#include "app/shell/dictionary.h"
#include "app/shell/progress.h"
#include "app/shell/record_io.h"
#include "database/qrm.h"
#include "framework/runtime/big_integer.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/record_sort.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/cursors.h"
#include "framework/ui/shell/event_loop.h"
#include "resources/archives/list_windows.h"
#include "resources/framework/members.h"

#include <cctype>
#include <cstring>
#include <numeric>

namespace {

/// Above this many records the loading shows its progress.
constexpr int loading_shown_above = 128;
constexpr int copying_shown_above = 100;

// Brings a comparison result of whatever size down to -1, 0 or 1: 7 gives 1 - 0, and -3 gives 0 -
// 1.
int sign_of(int value) { return (value > 0) - (value < 0); }

template <class T>
int compare_numbers(ByteView a, ByteView b) {
    // The bytes are copied out because a field can start at an odd place in a record. A value
    // shorter than the type fills the first bytes and the others stay zero.
    T x{}, y{};
    std::memcpy(&x, a.data(), std::min(sizeof x, a.size()));
    std::memcpy(&y, b.data(), std::min(sizeof y, b.size()));
    return (x > y) - (x < y);
}

int compare_folded(ByteView a, ByteView b) {
    const std::size_t size = std::min(a.size(), b.size());
    // Case is ignored, and digits compare as characters: "B2" comes after "b10", because '2' is
    // greater than '1' at the second place. The comparison covers the length that both values
    // share.
    for (std::size_t i = 0; i < size; ++i) {
        const int x = std::tolower(a[i]), y = std::tolower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

// Names the same types that compare_field_values handles. The sort asks here first, so a type
// added to one switch needs its case in the other, or its column stays unsorted.
bool has_order(FieldType type) {
    switch (type) {
        case FieldType::Text:
        case FieldType::CodedText:
        case FieldType::Integer:
        case FieldType::CodedNumber:
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::Decimal: return true;
        default: return false;
    }
}

std::optional<int> compare_field_values(const FormField& field, ByteView a, ByteView b) {
    switch (field.type.get()) {
        case FieldType::Text:
        case FieldType::CodedText: return compare_folded(a, b);
        case FieldType::Integer:
        case FieldType::CodedNumber: return sign_of(DNBigIntCompare(a, b));
        case FieldType::Date: return compare_numbers<std::uint16_t>(a, b);
        // Compared, not subtracted: a difference of two far-apart values does not fit 32 bits.
        case FieldType::Time: return compare_numbers<std::int32_t>(a, b);
        case FieldType::Decimal:
            // Decimals compare when both have the same, valid size. Otherwise there is no answer,
            // which the sort takes as equal.
            if (!DecimalView::is_valid_size(a.size()) || a.size() != b.size())
                return std::nullopt;
            return sign_of(DNCompare(DecimalView(a), DecimalView(b)));
        default: return std::nullopt;
    }
}

ErrorCode load_selection_records(ArchiveDesc& archive) {
    const CursorScope busy(Cursor::Wait);
    // Dropping first also puts the sorted column back to the index's key, so a load starts in the
    // selection's own order even when an earlier sort was in force.
    drop_selection_records(archive);
    if (!archive.list.selection)
        return ok;
    const int count = static_cast<int>(archive.list.selection->size());
    std::optional<ProgressBox> progress;
    if (count > loading_shown_above)
        progress.emplace(program_text("SOTF"_cc), count);
    LoadedSelection& loaded = archive.list.selection_records.emplace();
    // Entries share one size, the record number followed by room for the archive's largest record,
    // so that a row is found by multiplication: with entries of 104 bytes, row 3 starts at byte
    // 208.
    loaded.record_size = static_cast<std::size_t>(archive.largest_record);
    ByteVector record(loaded.record_size);
    ErrorCode result = ok;
    for (int n = 0; n < count; ++n) {
        const std::uint32_t id = static_cast<std::uint32_t>((*archive.list.selection)[n].id.get());
        result = QRMGetArchFromRecID(archive.code, static_cast<RecordId>(id), record);
        // A record that no longer reads is left out; it says nothing of the others.
        if (result.failed())
            continue;
        // The place comes from what is loaded so far and not from n, so a skipped record leaves no
        // gap. The loaded count is then smaller than the selection's.
        const std::size_t at = loaded.entries.size();
        loaded.entries.resize(at + loaded.entry_size());
        std::memcpy(loaded.entries.data() + at, &id, sizeof id);
        std::memcpy(loaded.entries.data() + at + sizeof id, record.data(), record.size());
        if (progress)
            progress->step(n + 1);
        SHRunTimerTasksNow();
    }
    // Only the reading of a record that lies past the selection's end fails the whole: the order of the others holds.
    return result.failed() && loaded.count() == 0 && count > 0 ? result : ok;
}

void drop_selection_records(ArchiveDesc& archive) {
    archive.list.selection_records.reset();
    // The header has to stop marking the column of the dropped sort. It goes back to the key
    // field's column, or to 0 when no column shows that field.
    archive.list.sorted_column = find_list_column_of_field(archive, archive.list.key_field);
}

void sort_selection_records(ArchiveDesc& archive, const FormField& column_field) {
    // An amount pair sorts by its euro half, as its conditions compare it.
    const FormField field = compared_part(column_field);
    if (!archive.list.selection_records)
        return;
    LoadedSelection& loaded = *archive.list.selection_records;
    // A field's offset counts from the start of the record, but the entry has the record number in
    // front: a field at offset 20 starts at byte 24 of its entry.
    const std::size_t offset = sizeof(std::uint32_t) + field.offset.get();
    const std::size_t size = field.size.get();
    // A field that would reach past the entry is refused before subspan is given those bounds; the
    // rows then keep the order they had.
    if (offset + size > loaded.entry_size() || !has_order(field.type.get()))
        return;
    std::vector<int> order(loaded.count());
    // The sort moves row numbers, which start at 1 as entry() counts them, and not whole records;
    // the entries are copied once, when the final order is known.
    std::iota(order.begin(), order.end(), 1);
    TXSortRecords(order, [&](int a, int b) {
        return compare_field_values(field, loaded.entry(a).subspan(offset, size), loaded.entry(b).subspan(offset, size))
            .value_or(0);
    });
    // Built beside the old buffer, because entry(n) still refers to the old order: for the order
    // 3, 1, 2 the third entry is copied first.
    ByteVector sorted;
    sorted.reserve(loaded.entries.size());
    for (const int n : order) {
        const ByteView entry = loaded.entry(n);
        sorted.insert(sorted.end(), entry.begin(), entry.end());
    }
    loaded.entries = std::move(sorted);
}

void remove_selection_entry(ArchiveDesc& archive) {
    if (!archive.list.selection)
        return;
    const int row = archive.list.list_position;
    std::vector<RecordSpec>& specs = *archive.list.selection;
    if (row < 1 || row > static_cast<int>(specs.size()))
        return;
    // With no records loaded, row n shows entry n and the position alone decides: row 3 removes
    // the element at index 2.
    if (!archive.list.selection_records) {
        specs.erase(specs.begin() + (row - 1));
        return;
    }
    // Sorted, the rows follow the loaded records, not the order of the entries: the entry that goes is the one of the
    // record that the row shows.
    LoadedSelection& loaded = *archive.list.selection_records;
    // Unreadable records were left out of the loading, so a row within the selection can still lie
    // past the loaded records.
    if (row > loaded.count()) {
        report_error(ER_RANGE, "POSD"_cc);
        return;
    }
    // Taken before the erase, because afterwards the same row stands for the next record.
    const RecordId id = get_selected_record_id(archive, row);
    const auto first = loaded.entries.begin() + static_cast<std::ptrdiff_t>((row - 1) * loaded.entry_size());
    loaded.entries.erase(first, first + static_cast<std::ptrdiff_t>(loaded.entry_size()));
    std::erase_if(specs, [id](const RecordSpec& spec) { return spec.id.get() == id; });
}

int find_selection_row(const ArchiveDesc& archive, RecordId id) {
    if (!archive.list.selection)
        return 0;
    const int rows = static_cast<int>(archive.list.selection->size());
    for (int n = 1; n <= rows; ++n)
        if (get_selected_record_id(archive, n) == id)
            return n;
    return 0;
}

// ---- The list copy window ----

namespace {

/// What a copy window shows: the columns and the records of the list as they were when it was made.
struct ListCopy {
    /// Expires with the session's descriptors, and the copy window then closes.
    std::weak_ptr<ArchiveDesc> archive;
    std::vector<ListColumn> columns;
    std::vector<RecordSpec> entries;
    int index = 1;
};

/// The copy on its way to the copy window that opens on it.
DialogHandOver<std::shared_ptr<ListCopy>>& hand_over() {
    static DialogHandOver<std::shared_ptr<ListCopy>> channel;
    return channel;
}

void collect_index_entries(ListCopy& copy, ArchiveDesc& archive) {
    // The count serves the progress box alone. If counting fails it is 0, and the copy goes on
    // without a box and so without a way to cancel.
    const int count = count_archive_records(archive).succeeded() ? archive.list.record_count : 0;
    std::optional<ProgressBox> progress;
    if (count > copying_shown_above)
        progress.emplace(program_text("WACP"_cc), count, ProgressBox::Cancel::ByEscape);
    const ErrorCode opened = QRMScanOpen(archive.code, copy.index);
    if (opened.failed())
        return;
    const auto scan = static_cast<QRMScanHandle>(opened.value());
    std::array<std::uint8_t, 4> record{};
    FIKeyEntry entry{};
    while (QRMScanNextKey(archive.code, scan, record, entry).succeeded()) {
        copy.entries.push_back(
            {static_cast<std::int32_t>(FIKeyGetRecID(entry)), static_cast<std::int32_t>(FIKeyGetAux(entry))});
        if (progress) {
            progress->step(static_cast<int>(copy.entries.size()));
            SHFlushEvents();
            SHRunTimerTasksNow();
            // Escape ends the copying but not the opening of the window: the keys gathered so far
            // are kept, and the scan is still closed below.
            if (progress->is_cancelled())
                break;
        }
    }
    (void)QRMScanClose(scan);
}

ListAnswer list_copy_paint_proc(ListCopy& copy, ListCall& call) {
    const std::shared_ptr<ArchiveDesc> kept = copy.archive.lock();
    if (!kept)
        return ListAnswer::Done;
    ArchiveDesc& archive = *kept;
    switch (call.selector) {
        case ListSelector::Header: draw_list_header(call, copy.columns, 0); return ListAnswer::Done;
        case ListSelector::EndRows: draw_list_column_lines(call, copy.columns); return ListAnswer::Done;
        case ListSelector::LeftEdge: draw_list_left_edge(call); return ListAnswer::Done;
        case ListSelector::Highlight:
        case ListSelector::Unhighlight: invert_list_row(call); return ListAnswer::Done;
        case ListSelector::Row: {
            std::string text;
            RowLook look;
            // A row outside the entries, or one whose record no longer reads, keeps an empty text
            // and is drawn blank.
            if (call.row >= 1 && call.row <= static_cast<int>(copy.entries.size()) &&
                read_list_record_by_recid(archive, copy.entries[call.row - 1].id.get()).succeeded())
                format_row_text(text, copy.columns, list_entry(archive), look.deleted);
            draw_list_row(call, text, look);
            call.text = text;
            return ListAnswer::Done;
        }
        default: return ListAnswer::Done;
    }
}

ErrorCode list_copy_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    auto& held = dialog.state<std::shared_ptr<ListCopy>>();
    if (event.operation == WLayout) {
        std::optional<std::shared_ptr<ListCopy>> given;
        hand_over().take(given);
        held = given.value_or(nullptr);
        // Without a copy, or with a descriptor that has expired on the way, the window has nothing
        // to show. Resetting `held` makes later events stop at the empty check below.
        if (!held || held->archive.expired()) {
            held.reset();
            dialog.request_close();
            return ok;
        }
        std::shared_ptr<ListCopy> copy = held;
        auto& data = dialog.data<ListCopyData>();
        data.indx.row_count = static_cast<std::int32_t>(copy->entries.size());
        data.indx.selected_row = 0;
        // The row procedure holds its own share of the copy, so the entries live as long as the
        // procedure does, whatever becomes of the window's state.
        WMSetListRowProc(dialog, "INDX"_cc, [copy](ListCall& call) { return list_copy_paint_proc(*copy, call); });
    }
    if (!held)
        return ok;
    const std::shared_ptr<ArchiveDesc> archive = held->archive.lock();
    if (!archive) {
        if (event.operation != WClose)
            dialog.request_close();
        return ok;
    }
    if (event.operation == WSet && event.item == nullptr)
        WMItemOp(dialog, "INDX"_cc, WListSetContentWidth, {}, get_list_columns_width(held->columns));
    if (event.changed("INDX"_cc) && event.a) {
        // A row below 1 counts as row 1, and the check that follows then also covers a copy with
        // no entries.
        const int row = std::max<int>(event.b.integer(), 1);
        if (row <= static_cast<int>(held->entries.size())) {
            const RecordSpec spec = held->entries[row - 1];
            (void)open_archive_record_by_spec(*archive, held->index, spec);
        }
    }
    if (event.operation == WKey && (key_character(event.b.integer()) == key_escape))
        dialog.request_close();
    return ok;
}

} // namespace

void open_list_copy_window(ArchiveDesc& archive, const Rect& rect) {
    if (archive.copy_window == FourCharCode::None)
        return;
    // The entries are gathered before the window exists, because its layout event sets the row
    // count from them.
    auto copy = std::make_shared<ListCopy>();
    copy->archive = keep_archive_desc(&archive);
    copy->columns = archive.list.columns;
    copy->index = archive.list.key_number;
    if (archive.list.selection)
        copy->entries = *archive.list.selection;
    else
        collect_index_entries(*copy, archive);
    const ErrorCode member = SHMemberAdd(members::mbas, SHMemberUniqueCode(archive.copy_window), {},
                                         MemberClass::Window, MemberFlags::Temporary, {});
    if (member.failed())
        return;
    (void)hand_over().hand(copy, [&] { return open_layout_window_at(member.value(), windows::list_copy, rect); });
}

void add_list_copy_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(40, "list_copy_window_proc", list_copy_window_proc);
}
