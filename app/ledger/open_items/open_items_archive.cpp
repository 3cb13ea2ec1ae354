// The open items' record window: the head of an item, its instalments or the journal entry that made it, and the
// movements against it. The kind of due dates is chosen before a new item is first stored.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/utilities.h"
#include "app/ledger/open_items/open_item_window.h"
#include "app/ledger/open_items/open_items.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/amounts.h"
#include "resources/declared_archives.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// ---- Loading and collecting ----

void load_dbpa_record(ArchiveDesc& archive, bool duplicate) {
    // The state is the window's single shared record: the steps below fill it in an order that
    // matters, since the balance worked out last reads what the pages then hold.
    OpenItemWindow& state = item_window();
    DBPARecord& record = item_record(archive);
    // A copy gives up its tie to the journal. The number is cleared before the linked rows are
    // loaded, because that call is handed it, and before the record is kept in `loaded`.
    if (duplicate)
        record.journal_entry = 0;
    state.linked.load(archive, record.journal_entry.get(), duplicate);
    // collect_dbpa_record later takes the group, the reserved bytes and, for computed due dates,
    // the instalments from this copy, so it must be renewed at each load.
    state.loaded = record;
    const std::int32_t link = state.linked.link;
    if (DialogObject* dialog = state.dialog()) {
        show_journal_link(*dialog, link);
        // A nonzero link marks the record as made by the journal. The code is set before the
        // fields' access is worked out from the same archive, so that the fields follow this
        // record and not the one shown before.
        archive.page1_access_code = link != 0 ? msg::record_made_by_journal.value() : 0;
        set_record_fields_access(open_record_window(archive).window, *dialog, archive, -1);
    }
    // This is null when the due dates are computed; the page then holds another form, which must
    // not be written through this type.
    if (PresetInstalmentsForm* instalments = state.instalments()) {
        for (std::size_t i = 0; i < instalments->rows.size(); ++i)
            instalments->rows[i] = {.rpsc = record.instalments[i].due, .rpi1 = record.instalments[i].amount};
        redraw("FM02"_cc);
    }
    // For computed due dates the second page shows the journal entry instead of instalments, and
    // takes just its number.
    if (FormView* entry = state.page("FM02"_cc); entry && state.type == DueDateSource::Computed)
        (void)FMSetFieldAndUpdate(*entry, "MOPN"_cc, link);
    state.linked.show(state.movements(), [](const DBRPRow& row, bool clear) { return row_entry_of(row, clear); });
    if (duplicate) {
        // A copy is a new item, numbered as one.
        if (OpenItemHeadFields* head = state.head()) {
            // The new number goes into the form's record, not the archive's, so the page has to be
            // drawn again to show it.
            head->panr = next_open_item_number();
            redraw("FM01"_cc);
        }
    }
    redraw("FM03"_cc);
    // This comes last because it adds up what the pages hold: instalments, movements and head must
    // all be filled by now.
    update_balance();
}

ErrorCode collect_dbpa_record(ArchiveDesc& archive) {
    OpenItemWindow& state = item_window();
    DBPARecord& record = item_record(archive);
    // What no form shows stays as it was read.
    record.group = state.loaded.group;
    record.reserved_140 = state.loaded.reserved_140;
    // The kind and the journal link come from the window's state, which is where loading and the
    // choice of kind leave them.
    record.due_date_source = state.type;
    record.journal_entry = state.linked.link;
    // Preset due dates are packed from the twelve entries on the page. For computed ones there is
    // no such page, so the instalments are written back as they were read.
    if (const PresetInstalmentsForm* instalments = state.instalments())
        record.instalments = pack_preset_instalments(as_instalments(*instalments));
    else
        record.instalments = state.loaded.instalments;
    const LinkedRows<DBRPRow>& linked = state.linked;
    // The movements on the page are matched with the rows that were loaded and those stored now,
    // and are stored under the number that the record carries at this moment.
    set_archive_rows<DBRPRow>(
        archive, rows_to_store(state.movements(), linked.rows, linked.stored_now(archive), record.head.number.get()));
    return ok;
}

/// Shows the journal entry with that number; a beep when there is none, or it cannot be shown.
void open_journal_entry(std::int32_t number) {
    // The key is first put into the database's integer type, so that its bytes are those of a
    // stored key. Zero means no entry and is never searched for; a result of -1 is the one that
    // counts as opened.
    const Int32 key = number;
    if (number == 0 || open_archive_record_by_key("DBPN"_cc, 1, bytes_of(key)) != -1)
        SHBeep();
}

// Returns without a sound when the page, the current row or the row's entry number is lacking; the
// beep is left to a nonzero number that cannot be opened.
void open_row_journal_entry() {
    OpenItemWindow& state = item_window();
    FormView* view = state.page("FM03"_cc);
    const std::span<OpenItemRowEntry> rows = state.movements();
    if (!view || rows.empty())
        return;
    // The current row is a zero-based index and may be negative or past the end: with 5 movements
    // only 0 to 4 are accepted.
    const int row = view->current_row();
    if (row < 0 || row >= static_cast<int>(rows.size()) || rows[row].rpau.get() == 0)
        return;
    open_journal_entry(rows[row].rpau.get());
}

// Handles the events of the record window. Its own code keeps nothing in the object: what lasts
// between events is in item_window(), which window_created fills and release empties. A change of
// kind passes through type_changed, record_type and set_pages, which all hold the kind within 1
// and 2.
class DbpaArchive final : public LinkedRowsSelectors {
public:
    DbpaArchive() : LinkedRowsSelectors("KOPA"_cc, "DBRP"_cc) {}

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        OpenItemWindow& state = item_window();
        // A whole new state is assigned, so that no record, link or row of an earlier window shows
        // through. The kind then starts at its default and is copied to the archive and the
        // dialog's data, which must agree.
        state = OpenItemWindow{};
        state.archive = &archive;
        archive.record_type = to_underlying(state.type);
        if (data_record.size() >= sizeof(OpenItemWindowData))
            reinterpret_cast<OpenItemWindowData*>(data_record.data())->tipo =
                static_cast<std::uint8_t>(archive.record_type);
        return ok;
    }

    ErrorCode type_changed(ArchiveDesc& archive, int type) override {
        // An out-of-range kind is brought to the nearest valid one: 0 becomes 1 and 7 becomes 2.
        item_window().type = static_cast<DueDateSource>(std::clamp(type, 1, 2));
        archive.record_type = to_underlying(item_window().type);
        // A disabled choice takes no value; a stored record's load disables it again.
        if (DialogObject* dialog = item_window().dialog()) {
            Item(*dialog, "TIPO"_cc).enable(true);
            Item(*dialog, "TIPO"_cc).set(archive.record_type);
        }
        return ok;
    }

    ErrorOr<int> record_type(ArchiveDesc& archive, bool from_record, ByteView data_record) override {
        // A stored record decides its own kind. Otherwise the dialog's data does, and the window's
        // state stands in when that data is too short to hold the structure.
        if (from_record)
            return std::clamp(static_cast<int>(item_record(archive).due_date_source.get()), 1, 2);
        int type = to_underlying(item_window().type);
        if (data_record.size() >= sizeof(OpenItemWindowData))
            type = reinterpret_cast<const OpenItemWindowData*>(data_record.data())->tipo;
        return std::clamp(type, 1, 2);
    }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        OpenItemWindow& state = item_window();
        // The kept record is blanked too, or collecting the new item would give it the group of
        // the item shown before.
        state.loaded = DBPARecord{};
        state.linked = {};
        archive.page1_access_code = 0;
        if (DialogObject* dialog = state.dialog()) {
            Item(*dialog, "TIPO"_cc).enable(true);
            show_journal_link(*dialog, 0);
        }
        // The head was filled while the pages still held the record shown before.
        update_balance();
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        // The kind is fixed once an item is stored, because it decides which pages the record is
        // shown on.
        if (DialogObject* dialog = item_window().dialog())
            Item(*dialog, "TIPO"_cc).enable(false);
        load_dbpa_record(archive, false);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        load_dbpa_record(archive, true);
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override { return collect_dbpa_record(archive); }

    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        const auto word = key;
        if (const std::optional<int> digit = get_ctrl_digit_key(word)) {
            // The digits choose the kind only for a new record that has no id yet; on a stored one
            // they are taken and do nothing.
            if ((*digit == 1 || *digit == 2) && archive.window.record_id == 0 &&
                archive.window.edit_state == EditState::New)
                choose_type(*digit);
            return ok;
        }
        if (const std::optional<char> arrow = get_ctrl_updown_key(word)) {
            // Up opens the entry that made the item, and the other arrow the entry of the selected
            // movement.
            if (*arrow == key_word::up)
                open_journal_entry(item_window().linked.link);
            else
                open_row_journal_entry();
        }
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override { return set_dbpa_form_pages(archive); }

    /// The pages of the record's due-date type, with their field procedures.
    static ErrorCode set_dbpa_form_pages(ArchiveDesc& archive) {
        const int type = std::clamp(archive.record_type, 1, 2);
        // The state follows the archive here because the page accessors pick their form structure
        // by it; if the two differed, a page would be read as the wrong form.
        item_window().type = static_cast<DueDateSource>(type);
        // Kind 1 gives the pages 2540, 2542 and 2543, and kind 2 gives 2541, 2544 and 2545.
        archive.page_forms[0] = open_items_layout::form_base + type;
        archive.page_forms[1] = open_items_layout::form_base + 1 + 2 * type;
        archive.page_forms[2] = archive.page_forms[1] + 1;
        install_record_field_proc(archive, dbpa_head_field_proc);
        if (DialogObject* dialog = item_window().dialog()) {
            // The call is made for computed due dates as well, with an empty procedure, so that
            // the one for instalments does not stay on after a change of kind.
            WMSetFormFieldProc(*dialog, "FM02"_cc,
                               type == to_underlying(DueDateSource::Preset) ? FieldProc(preset_instalments_field_proc)
                                                                            : FieldProc());
            WMSetFormFieldProc(*dialog, "FM03"_cc, dbpa_rows_field_proc);
        }
        return ok;
    }

    ErrorCode reset(ArchiveDesc& archive) override {
        archive.page1_access_code = 0;
        if (DialogObject* dialog = item_window().dialog()) {
            show_journal_link(*dialog, 0);
            set_record_fields_access(open_record_window(archive).window, *dialog, archive, -1);
        }
        return ok;
    }

    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan buffer) override {
        const DBPARecord& record = item_record(archive);
        const std::string code = std::to_string(record.head.number.get());
        // The code is the item's number; party 1201, year 24 and document 57 give the description
        // 1201-24-57.
        const std::string description =
            TXFormat("%s-%s-%s", std::string(record.party.view()), std::string(record.year.view()),
                     std::string(record.document_number.view()));
        fill_notes_title(buffer, code, description);
        return ok;
    }

    ErrorCode release(ArchiveDesc&) override {
        item_window() = OpenItemWindow{};
        return ok;
    }

private:
    /// As if the user had chosen the kind in `TIPO`: the record window asks and makes the pages again.
    static void choose_type(int type) {
        // The archive pointer is dereferenced, so window_created must have run for the window.
        const OpenRecordWindow shown = open_record_window(*item_window().archive);
        if (!shown.dialog)
            return;
        // The control and the dialog's data are both set before the event is sent, because
        // record_type reads the kind from the data and not from the control.
        Item(*shown.dialog, "TIPO"_cc).set(type);
        if (shown.dialog->data_record.size() >= sizeof(OpenItemWindowData))
            shown.dialog->data<OpenItemWindowData>().tipo = static_cast<std::uint8_t>(type);
        (void)archive_window_proc(DialogEvent{.window = shown.window,
                                              .dialog = *shown.dialog,
                                              .item = shown.dialog->find("TIPO"_cc),
                                              .code = "TIPO"_cc,
                                              .operation = WTextChanged,
                                              .a = 0,
                                              .b = type});
    }
};

} // namespace

/// Named by the archive's declaration in resources/ledger/open_items.res, and called when the ledger registers.
void register_open_items() {
    declare_archive_windows(archive_declaration(declared::archive("DBPA"_cc)), std::make_shared<DbpaArchive>());
    // The open-item lookup of a journal row or head gives the item's year and document number, its reference.
    register_lookup_result("LIPA"_cc, {{.field = "year", .width = 2}, {.field = "document_number", .width = 10}});
}
