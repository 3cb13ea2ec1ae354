// The journal's archive handler: the type of each entry with its forms and layouts, the marks of a locked entry,
// and what follows a save.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/archives/utilities.h"
#include "app/ledger/assets/assets_from_entry.h"
#include "app/ledger/journal/journal_print.h"
#include "app/ledger/journal/journal_row_costs.h"
#include "app/ledger/journal/journal_state.h"
#include "app/ledger/journal/journal_window.h"
#include "app/ledger/payees/fees_from_entry.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/posting/ledger/accounts.h"
#include "database/posting/ledger/entry_cost_movements.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/graphics/port.h"
#include "framework/ui/shell/event_loop.h"
#include "resources/declared_archives.h"
#include "resources/ledger/journal.h"
#include "resources/ledger/journal_window.h"

#include <algorithm>
#include <memory>

namespace {

/// Where the window's type pop-up keeps its choice in the data record.
constexpr std::size_t type_choice_offset = offsetof(JournalWindowData, tipo);
constexpr std::array<FourCharCode, 4> lock_marks = {"AUTO"_cc, "RIVA"_cc, "BOLL"_cc, "ALTR"_cc};

DialogObject* dialog_of(const ArchiveDesc& archive) { return open_record_window(archive).dialog; }

FormView* head_view(const ArchiveDesc& archive) {
    DialogObject* dialog = dialog_of(archive);
    return dialog ? WMGetFormView(*dialog, "FM01"_cc) : nullptr;
}

FormView* rows_view(const ArchiveDesc& archive) {
    DialogObject* dialog = dialog_of(archive);
    return dialog ? WMGetFormView(*dialog, "FM02"_cc) : nullptr;
}

bool distributes_by_card() {
    return cost_centres_on() && session().status.cost_centre_mode.get() == CostCentreMode::Custom;
}

/// The head and rows show the entry read again, so that what their procedures derive from it is its own.
void redraw_entry_forms(WindowId window, DialogObject& dialog) {
    const PortScope port(window);
    for (const FourCharCode page : {"FM01"_cc, "FM02"_cc})
        if (FormView* view = WMGetFormView(dialog, page))
            view->redraw_all();
}

void set_type_choice(const ArchiveDesc& archive, EntryType type) {
    if (DialogObject* dialog = dialog_of(archive))
        WMItemOp(*dialog, "TIPO"_cc, WSet, {}, static_cast<std::int32_t>(to_underlying(type)));
}

void enable_type_choice(const ArchiveDesc& archive, bool enabled) {
    if (DialogObject* dialog = dialog_of(archive))
        Item(*dialog, "TIPO"_cc).enable(enabled);
}

/// The registration date that a new entry of the year worked on proposes: the last one of that year.
DayNumber working_date() {
    const SystemStatus& status = session().status;
    return session().fiscal_year == FiscalYear::Previous ? status.last_entry_date_previous_year
                                                         : status.last_entry_date;
}

/// A stored entry's protocol that differs from the one typed was taken meanwhile by another entry.
void tell_protocol_changed(std::int32_t typed, std::int32_t stored) {
    if (typed <= 0 || typed == stored)
        return;
    (void)show_message_box(TXFormat(program_text("PNPR"_cc), typed, stored), 1, ButtonSet::Continue);
}

class JournalEntryHandler final : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.copy_window = "KOPN"_cc;
        archive.key_length = 0;
        archive.detail_archive = "DBRN"_cc;
        archive.page_row_stride = journal_layout::row_stride;
        archive.page_row_width = journal_layout::row_stride;
        for (int type = 1; type <= 5; ++type) {
            const EntryTypeLayout& layout = entry_type_layout(static_cast<EntryType>(type));
            archive.record_sizes[type] = static_cast<int>(layout.head.record_size);
            archive.row_sizes[type] = static_cast<int>(layout.row.record_size);
        }
        archive.page_forms = {journal_layout::first_form + 2, journal_layout::first_form + 3, 0, 0};
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        JournalEditState& state = journal_state(archive);
        state = JournalEditState{};
        const OpenRecordWindow open = open_record_window(archive);
        state.archive = &archive;
        state.window = open.window;
        state.dialog = open.dialog;
        archive.record_type = to_underlying(EntryType::General);
        archive.window.record_kind = to_underlying(EntryType::General);
        state.working_date = working_date();
        if (!data_record.empty()) {
            const ByteSpan bytes = data_record;
            if (type_choice_offset < bytes.size())
                bytes[type_choice_offset] = static_cast<std::uint8_t>(EntryType::General);
        }
        return ok;
    }

    ErrorCode type_changed(ArchiveDesc& archive, int type) override {
        const EntryType chosen = entry_type_of(type);
        archive.record_type = to_underlying(chosen);
        archive.window.record_kind = to_underlying(chosen);
        journal_state(archive).type = chosen;
        set_type_choice(archive, chosen);
        return ok;
    }

    ErrorOr<int> record_type(ArchiveDesc& archive, bool from_record, ByteView data_record) override {
        int type = to_underlying(EntryType::General);
        if (from_record) {
            // Every layout has the type where the common one has it.
            Int16 stored;
            if (archive.window.record.size() >= offsetof(DBPNRecord, type) + sizeof stored)
                std::memcpy(&stored, archive.window.record.data() + offsetof(DBPNRecord, type), sizeof stored);
            type = stored.get();
        } else if (!data_record.empty()) {
            const ByteView bytes = data_record;
            type = type_choice_offset < bytes.size() ? bytes[type_choice_offset] : to_underlying(EntryType::General);
        }
        const EntryType chosen = entry_type_of(type);
        // A day's takings are one total, sent without rows.
        archive.flags = chosen == EntryType::DailyTakings ? archive.flags & ~ArchiveFlags::HasRows
                                                          : archive.flags | ArchiveFlags::HasRows;
        return to_underlying(chosen);
    }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        JournalEditState& state = journal_state(archive);
        enable_type_choice(archive, true);
        set_type_choice(archive, entry_type_of(archive.record_type));
        state.instalments = InstalmentBlock{};
        state.causal.reset();
        state.register_.reset();
        state.payment_term.reset();
        state.previous_accounts = {};
        state.loaded_record.clear();
        state.loaded_flags = EntryFlags::None;
        state.loaded_open_item_class = OpenItemClass::Unknown;
        state.loaded_vat_handling = 0;
        state.distribution_opened = false;
        free_row_allocations(state);
        state.type = entry_type_of(archive.record_type);
        archive.window.record_kind = archive.record_type;
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        enable_type_choice(archive, false);
        JournalEditState& state = journal_state(archive);
        TRY(load_entry_into_forms(state, archive, false));
        state.distribution_opened = false;
        free_row_allocations(state);
        if (cost_centres_on())
            load_row_costs(state, archive, archive.window.head.number.get());
        if (DialogObject* dialog = dialog_of(archive))
            Item(*dialog, "xbu3"_cc).enable(static_cast<bool>(journal_entry_print()));
        // The forms were shown empty before the entry was read: they show it again, rows included.
        if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
            load_rows_page(archive, open.window, *open.dialog, false);
            redraw_entry_forms(open.window, *open.dialog);
        }
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override {
        JournalEditState& state = journal_state(archive);
        // By the account cards, the rows that nobody divided in the dialog are divided before the entry is stored;
        // a list read back from the movement or typed stays as long as it adds up.
        if (distributes_by_card() && !state.distribution_opened)
            if (FormView* rows = rows_view(archive))
                distribute_rows_by_card(state, *rows, false);
        TRY(collect_entry_from_forms(state, archive));
        const RecordDescriptor head = entry_head(archive, entry_type_of(archive.record_type));
        state.typed_protocol = field_value<Int32>(head, "MONP"_cc).get();
        // A new purchase that calls for an integration entry is checked and stored with it, or refused with it; the
        // mark comes first. The entry's cost-centre movement, as its rows' lists make it, travels after it.
        archive.window.request_extra.clear();
        if (archive.window.record_id == 0)
            archive.window.request_extra = db::integration_entry_marking().extra;
        if (cost_centres_on())
            carry_row_costs(state, archive, archive.window.request_extra);
        return ok;
    }

    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        const auto word = key;
        // Ctrl with a digit from 1 to 5 chooses the type of a new entry.
        if (const std::optional<int> digit = get_ctrl_digit_key(word)) {
            if (*digit <= to_underlying(EntryType::DailyTakings) && journal_state(archive).is_new())
                choose_record_type(archive, *digit);
            return ok;
        }
        const std::optional<char> arrow = get_ctrl_updown_key(word);
        if (!arrow)
            return ok;
        if (*arrow == key_word::up)
            open_entry_open_item(archive);
        else
            open_row_open_item(archive);
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        JournalEditState& state = journal_state(archive);
        const EntryType type = entry_type_of(archive.record_type);
        state.type = type;
        const EntryTypeLayout& layout = entry_type_layout(type);
        archive.page_forms = {layout.head_form, layout.row_form, 0, 0};
        if (const FormDef* rows = FMGetFormDef(layout.row_form); rows && rows->row_size > 0)
            archive.page_row_width = rows->row_size;
        DialogObject* dialog = dialog_of(archive);
        if (!dialog)
            return ok;
        WMSetFormFieldProc(*dialog, "FM01"_cc, journal_head_proc(state, type));
        WMSetFormFieldProc(*dialog, "FM02"_cc, journal_rows_proc(state, type));
        if (FormView* rows = WMGetFormView(*dialog, "FM02"_cc))
            set_cost_mark_column(*rows);
        const bool rows_shown = type != EntryType::DailyTakings;
        for (const FourCharCode item : {"FM02"_cc, "VSFM"_cc, "SCBT"_cc, "PAGS"_cc})
            Item(*dialog, item).show(rows_shown);
        // Without rows the head is followed by the buttons, with no empty band where the rows were.
        for (const FourCharCode item : {"FM02"_cc, "VSFM"_cc})
            (void)WMSetItemLaidOut(*dialog, item, rows_shown);
        update_instalment_button(state);
        return ok;
    }

    ErrorCode reset(ArchiveDesc& archive) override {
        JournalEditState& state = journal_state(archive);
        state.current_row = 0;
        state.current_column = 0;
        state.gathered_flags = EntryFlags::None;
        state.allocation_question_answered = false;
        state.distribution_date = DayNumber();
        state.lock_reason = ok;
        archive.window.access_code = 0;
        if (DialogObject* dialog = dialog_of(archive)) {
            Item(*dialog, "xbut"_cc).disable();
            Item(*dialog, "xbu2"_cc).disable();
            // The print shows a stored entry: the button lights when one is loaded.
            Item(*dialog, "xbu3"_cc).show(static_cast<bool>(journal_entry_print()));
            Item(*dialog, "xbu3"_cc).disable();
            for (const FourCharCode mark : lock_marks)
                Item(*dialog, mark).set(0u);
            Item(*dialog, "xbu2"_cc).show(cost_centres_on());
            // Distributing every row by the account cards is for the companies that distribute so.
            Item(*dialog, "xbu4"_cc).show(distributes_by_card());
        }
        return ok;
    }

    ErrorCode item(ArchiveDesc& archive, int, FourCharCode item) override {
        if (item == "xbu2"_cc && cost_centres_on())
            return open_row_distribution(journal_state(archive), archive);
        if (item == "xbu4"_cc && distributes_by_card()) {
            if (FormView* rows = rows_view(archive))
                distribute_rows_by_card(journal_state(archive), *rows, true);
            return ok;
        }
        if (item == "xbu3"_cc) {
            if (const JournalEntryPrint& print = journal_entry_print(); print && archive.window.record_id != 0)
                print(archive.window.record_id);
            return ok;
        }
        if (item != "xbut"_cc)
            return ok;
        if (FormView* head = head_view(archive))
            return open_instalment_window(journal_state(archive), *head);
        return ok;
    }

    ErrorCode window_closing(ArchiveDesc& archive) override {
        // What the window kept goes with it.
        free_row_allocations(journal_state(archive));
        return ok;
    }

    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan buffer) override {
        const RecordDescriptor head = entry_head(archive, entry_type_of(archive.record_type));
        const std::string number = std::to_string(archive.window.head.number.get());
        const std::string date = DTDateToText(field_value<DayNumber>(head, "MODT"_cc), DateText::Digits);
        fill_notes_title(buffer, number, date);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        JournalEditState& state = journal_state(archive);
        const int pages = std::max(1, (archive.window.rows_in_use + rows_per_page - 1) / rows_per_page);
        if (!prepare_page_rows(archive, pages))
            return ER_NO_MEMORY;
        archive.window.page_count = pages;
        archive.window.current_page = 0;
        TRY(load_entry_into_forms(state, archive, true));
        // The copy divides its rows as the entry it copies does, into a movement of its own.
        state.distribution_opened = false;
        free_row_allocations(state);
        if (cost_centres_on())
            load_row_costs(state, archive, archive.window.head.number.get());
        state.cost_movement_number = 0;
        if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
            load_rows_page(archive, open.window, *open.dialog, true);
            show_rows_page_label(archive, open.window, *open.dialog);
            redraw_entry_forms(open.window, *open.dialog);
        }
        return ok;
    }

    ErrorCode sub_dialog_confirmed(ArchiveDesc& archive, FourCharCode dialog) override {
        if (dialog == "SCAD"_cc)
            take_confirmed_due_dates(journal_state(archive));
        if (dialog == "CORI"_cc)
            return take_row_distribution(journal_state(archive), rows_view(archive));
        return ok;
    }

    ErrorCode sub_dialog_cancelled(ArchiveDesc& archive, FourCharCode dialog) override {
        if (dialog == "CORI"_cc)
            journal_state(archive).distribution.reset();
        return ok;
    }

    ErrorCode edit_started(ArchiveDesc& archive) override {
        update_instalment_button(journal_state(archive));
        return ok;
    }

    ErrorCode saved(ArchiveDesc& archive, bool inserted) override {
        if (inserted)
            tell_protocol_changed(journal_state(archive).typed_protocol, stored_protocol(archive));
        // Each dialog runs until it is closed, so that the next one follows it.
        prepare_assets_from_entry(archive, inserted);
        offer_fee_records(archive, inserted);
        return ok;
    }

    ErrorCode before_delete(ArchiveDesc&, RecordId id) override {
        // An entry belongs to its year: it is deleted only by who works on that year. Its cost-centre movement goes
        // with it, in the same transaction (the database's rule).
        DBPNRecord entry;
        if (db::read(entry, id).failed())
            return ok;
        const bool previous = has(entry.flags.get(), EntryFlags::PreviousYear);
        return previous == (session().fiscal_year == FiscalYear::Previous) ? ok : msg::entry_of_other_year;
    }

    ErrorCode init_row(ArchiveDesc& archive, ByteSpan row) override {
        // A row that the store hands out again is empty: a new entry, another type or a page added. So is its part
        // in the cost centres.
        const ByteSpan bytes = row;
        std::ranges::fill(bytes, 0);
        const ByteVector& store = archive.window.page_rows;
        const std::size_t stride = std::max<std::size_t>(archive.page_row_stride, archive.page_row_width);
        if (stride > 0 && !store.empty() && bytes.data() >= store.data() &&
            bytes.data() < store.data() + store.size()) {
            const int index = static_cast<int>((bytes.data() - store.data()) / stride);
            clear_row_allocations(journal_state(archive), index, index + 1);
        }
        return ok;
    }

private:
    /// The protocol of the entry as the database stored it; 0 when it cannot be read.
    static std::int32_t stored_protocol(ArchiveDesc& archive) {
        DBPNRecord stored;
        if (db::value_or_reported(db::find(stored, JournalEntryKey::by_number, archive.window.head.number.get())) == 0)
            return 0;
        return stored.protocol.get();
    }

    /// Ctrl with the up arrow: the open item that the document made.
    static void open_entry_open_item(ArchiveDesc& archive) { open_open_item_of(archive, true); }
    /// Ctrl with the down arrow: the open item that the current row moves.
    static void open_row_open_item(ArchiveDesc& archive) { open_open_item_of(archive, false); }

    static void open_open_item_of(ArchiveDesc& archive, bool of_document) {
        const JournalEditState& state = journal_state(archive);
        const int handling = state.causal ? to_underlying(state.causal->open_item_handling.get()) : 0;
        const bool fits = of_document ? handling == to_underlying(OpenItemHandling::OpensItem)
                                      : open_item_kind_class(handling) == OpenItemClass::Moves;
        FormView* head = head_view(archive);
        std::optional<std::string> key;
        if (fits && head)
            key = of_document ? document_item_key(state, *head) : row_item_key(archive, state, *head);
        if (!key || open_archive_record_by_key("DBPA"_cc, 2, bytes_of(*key)) != -1)
            SHBeep();
    }

    static std::optional<std::string> document_item_key(const JournalEditState& state, FormView& head) {
        if (state.type != EntryType::VatDocument && state.type != EntryType::EuDocument)
            return std::nullopt;
        DayNumber date = form_value<DayNumber>(head, "MODD"_cc);
        if (!date.is_set())
            date = form_value<DayNumber>(head, "MODT"_cc);
        const Text<10> number = form_value<Text<10>>(head, "MOND"_cc);
        const Text<12> reference(std::string(db::short_year(date).view()) + std::string(number.view()));
        return open_item_key(form_value<Text<10>>(head, "MOCF"_cc), reference);
    }

    static std::optional<std::string> row_item_key(ArchiveDesc& archive, const JournalEditState& state,
                                                   FormView& head) {
        if (state.type == EntryType::VatDocument || state.type == EntryType::EuDocument)
            return open_item_key(form_value<Text<10>>(head, "MOCF"_cc), form_value<Text<12>>(head, "MOAP"_cc));
        if (state.type != EntryType::General)
            return std::nullopt;
        DialogObject* dialog = dialog_of(archive);
        FormView* rows = dialog ? WMGetFormView(*dialog, "FM02"_cc) : nullptr;
        if (!rows)
            return std::nullopt;
        Text<10> party = form_value<Text<10>>(*rows, "RNDA"_cc, state.current_row);
        const char first = party.view()[0];
        if (first != 'C' && first != 'F')
            party = form_value<Text<10>>(*rows, "RNAV"_cc, state.current_row);
        return open_item_key(party, form_value<Text<12>>(*rows, "RNAP"_cc, state.current_row));
    }
};

} // namespace

bool JournalEditState::is_new() const { return !archive || archive->window.record_id == 0; }

bool JournalEditState::on_previous_year() const { return session().fiscal_year == FiscalYear::Previous; }

JournalEditState& journal_state(ArchiveDesc& archive) { return window_state<JournalEditState>(archive); }

/// Named by the archive's declaration in resources/ledger/journal_window.res, and called when the ledger registers.
void register_journal() {
    declare_archive_windows(archive_declaration(declared::archive("DBPN"_cc)), std::make_shared<JournalEntryHandler>());
}
