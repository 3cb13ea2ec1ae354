// The open items' record window: the head of an item, its instalments or the journal entry that made it, and the
// movements against it. The kind of due dates is chosen before a new item is first stored.
#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/utilities.h"
#include "app/ledger/open_items/open_item_figures.h"
#include "app/ledger/open_items/open_items.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/shell/event_loop.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/instalments.h"
#include "records/tables/tbpg.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int row_fields = 7;

DBPARecord& item_record(ArchiveDesc& archive) {
    if (archive.record.size() < sizeof(DBPARecord))
        archive.record.resize(sizeof(DBPARecord));
    return *reinterpret_cast<DBPARecord*>(archive.record.data());
}

std::optional<TBCCRecord> find_causal(const Text<4>& code) {
    TBCCRecord causal;
    if (code.is_blank() || db::find(causal, AccountingCausalKey::by_code, code).value() <= 0)
        return std::nullopt;
    return causal;
}

/// A term that cannot be read gives no instalments, as an empty one does.
TBPGRecord read_payment_term(const Text<8>& code) {
    TBPGRecord term{};
    if (code.is_blank() || db::find(term, PaymentTermKey::by_code, code).value() <= 0)
        return TBPGRecord{};
    return term;
}

/// The number after the last that the company has given, read afresh from the database.
int next_open_item_number() {
    SystemStatus& status = session().status;
    (void)QRMUpdate_Local_Systatus(status);
    return status.last_open_item.get() + 1;
}

Text<2> short_year_text(DayNumber day) { return Text<2>(TXFormat("%02d", DTShortYear(day))); }

/// What the record window of the open items keeps while it is open.
struct OpenItemWindow {
    ArchiveDesc* archive = nullptr;
    int type = 1;              ///< the kind of due dates of the window: 1 computed, 2 preset
    std::int32_t link = 0;     ///< the journal entry that made the record shown; 0 for one entered by hand
    DBPARecord loaded{};       ///< as read: what no form shows is written back from it
    std::vector<DBRPRow> rows; ///< the rows as read, those past the page included
    bool duplicate = false;

    DialogObject* dialog() const { return archive ? open_record_window(*archive).dialog : nullptr; }
    FormView* page(FourCharCode code) const {
        DialogObject* shown = dialog();
        return shown ? WMGetFormView(*shown, code) : nullptr;
    }
    OpenItemHeadFields* head() const {
        FormView* view = page("FM01"_cc);
        if (!view || view->record().size() < sizeof(OpenItemHeadFields))
            return nullptr;
        return reinterpret_cast<OpenItemHeadFields*>(view->record().data());
    }
    /// The preview of the first instalments, on the head of a computed item only.
    OpenItemHeadForm* computed_head() const {
        FormView* view = page("FM01"_cc);
        if (type != 1 || !view || view->record().size() != sizeof(OpenItemHeadForm))
            return nullptr;
        return reinterpret_cast<OpenItemHeadForm*>(view->record().data());
    }
    PresetInstalmentsForm* instalments() const {
        FormView* view = page("FM02"_cc);
        if (type != 2 || !view || view->record().size() != sizeof(PresetInstalmentsForm))
            return nullptr;
        return reinterpret_cast<PresetInstalmentsForm*>(view->record().data());
    }
    std::span<OpenItemRowEntry> movements() const {
        FormView* view = page("FM03"_cc);
        if (!view || view->record().size() != sizeof(OpenItemMovementsForm))
            return {};
        return reinterpret_cast<OpenItemMovementsForm*>(view->record().data())->rows;
    }
};

OpenItemWindow& window_state() {
    static OpenItemWindow state;
    return state;
}

std::span<const InstalmentEntry> as_instalments(const PresetInstalmentsForm& form) {
    static_assert(sizeof(PresetInstalmentsRow) == sizeof(InstalmentEntry));
    return {reinterpret_cast<const InstalmentEntry*>(form.rows.data()), form.rows.size()};
}

void redraw(FourCharCode page) {
    if (FormView* view = window_state().page(page))
        (void)view->update_field(0);
}

// ---- Figures ----

void update_balance() {
    OpenItemWindow& state = window_state();
    OpenItemHeadFields* head = state.head();
    if (!head)
        return;
    const OpenItemFigures figures =
        compute_open_item_balance(company_rules(), head->paii, head->paiv, state.movements());
    head->paim = figures.total;
    head->pasa = figures.balance;
    if (const PresetInstalmentsForm* instalments = state.instalments())
        head->pasb = compute_preset_imbalance(company_rules(), head->paim, as_instalments(*instalments));
    if (FormView* view = state.page("FM01"_cc)) {
        (void)view->update_field("PAIM"_cc);
        (void)view->update_field("PASA"_cc);
        (void)view->update_field("PASB"_cc);
    }
}

/// The first three due dates that the term gives, on the head of a computed item.
void show_instalment_preview() {
    OpenItemWindow& state = window_state();
    OpenItemHeadForm* head = state.computed_head();
    if (!head || !head->padd.is_set())
        return;
    InstalmentTable table{};
    if (!head->papa.is_blank())
        table =
            build_due_date_table(company_rules(), head->padd, head->paii, head->paiv, read_payment_term(head->papa));
    head->pas1 = table[0].due;
    head->pai1 = table[0].amount;
    head->pas2 = table[1].due;
    head->pai2 = table[1].amount;
    head->pas3 = table[2].due;
    head->pai3 = table[2].amount;
    redraw("FM01"_cc);
}

void clear_instalment_preview() {
    if (OpenItemHeadForm* head = window_state().computed_head()) {
        head->pas1 = head->pas2 = head->pas3 = DayNumber();
        head->pai1 = head->pai2 = head->pai3 = AmountPair{};
        redraw("FM01"_cc);
    }
}

/// A preset item's instalments from its term, once the head has a date.
void compute_preset_instalments() {
    OpenItemWindow& state = window_state();
    OpenItemHeadFields* head = state.head();
    PresetInstalmentsForm* instalments = state.instalments();
    if (!head || !instalments || !head->padd.is_set())
        return;
    const InstalmentTable table =
        build_due_date_table(company_rules(), head->padd, head->paii, head->paiv, read_payment_term(head->papa));
    for (std::size_t i = 0; i < table.size(); ++i)
        instalments->rows[i] = {.rpsc = table[i].due, .rpi1 = table[i].amount};
    redraw("FM02"_cc);
}

void amounts_changed() {
    OpenItemWindow& state = window_state();
    OpenItemHeadFields* head = state.head();
    if (!head)
        return;
    if (head->papa.is_blank()) {
        clear_instalment_preview();
    } else if (state.type == 2) {
        compute_preset_instalments();
    } else {
        show_instalment_preview();
    }
    update_balance();
}

// ---- The head ----

void head_shown(FormView& view) {
    OpenItemWindow& state = window_state();
    OpenItemHeadFields* head = state.head();
    if (!head)
        return;
    const int record = get_record_state("DBPA"_cc);
    if (record != record_state::stored) {
        head->panr = next_open_item_number();
        if (record == record_state::new_record)
            head->pasp = static_cast<std::int16_t>(PaymentState::Normal);
        (void)view.update_field("PANR"_cc);
        (void)view.update_field("PASP"_cc);
    }
    update_balance();
    show_instalment_preview();
}

/// The customer's agent, and its usual term when that term gives due dates of the window's kind.
void party_chosen(FormView& view, const Text<6>& code) {
    DBCFRecord party;
    if (code.is_blank() || db::find(party, PartyKey::by_code, code).value() <= 0)
        return;
    (void)FMSetFieldAndUpdate(view, "PAAG"_cc, ByteView(bytes_of(party.agent)));
    const TBPGRecord term = read_payment_term(party.payment_term);
    if (!party.payment_term.is_blank() && static_cast<int>(term.due_day_kind.get()) == window_state().type)
        (void)FMSetFieldAndUpdate(view, "PAPA"_cc, ByteView(bytes_of(party.payment_term)));
}

ErrorCode dbpa_head_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, "DBPA"_cc))
        return *common;
    OpenItemHeadFields* head = window_state().head();
    if (!head)
        return ok;
    if (call.n == field_event::reformatted) {
        head_shown(call.view);
        return ok;
    }
    switch (call.code) {
        case "PACA"_cc: {
            const std::optional<TBCCRecord> causal = find_causal(committed(call, head->paca));
            return check_head_causal(causal ? &*causal : nullptr);
        }
        case "PACC"_cc: party_chosen(call.view, committed(call, head->pacc)); return ok;
        case "PADD"_cc:
            head->padd = committed(call, head->padd);
            head->paan = head->padd.is_set() ? short_year_text(head->padd) : Text<2>();
            (void)call.view.update_field("PAAN"_cc);
            show_instalment_preview();
            return ok;
        case "PAPA"_cc:
            head->papa = committed(call, head->papa);
            show_instalment_preview();
            return ok;
        case "PAII"_cc:
        case "PAIV"_cc: {
            AmountPair& changed = call.code == "PAII"_cc ? head->paii : head->paiv;
            changed = committed(call, changed);
            amounts_changed();
            return ok;
        }
        default: return ok;
    }
}

ErrorCode preset_instalments_field_proc(FieldCall& call) {
    // An item of preset due dates is kept only once they add up to its total.
    if (call.n == field_event::leaving || call.n == field_event::selection)
        if (const OpenItemHeadFields* head = window_state().head(); head && !adds_up(company_rules(), head->pasb))
            return msg::instalments_do_not_add_up;
    if (const std::optional<ErrorCode> common = record_page_event(call, "DBPA"_cc))
        return *common;
    if (call.n > 0 && call.value.size() > 0)
        if (const int field = call.n - 1; field >= 0) {
            // The form holds the new value only after this call; it is laid in first, so the sum sees it.
            const int row = field / 2;
            if (PresetInstalmentsForm* form = window_state().instalments(); form && row < 12) {
                if (call.code == "RPSC"_cc)
                    form->rows[row].rpsc = committed(call, form->rows[row].rpsc);
                else if (call.code == "RPI1"_cc)
                    form->rows[row].rpi1 = committed(call, form->rows[row].rpi1);
            }
        }
    if (call.code == "RPSC"_cc || call.code == "RPI1"_cc)
        update_balance();
    return ok;
}

// ---- The rows ----

/// The rows page refuses an undated row that still holds something; otherwise the item is saved as it stands.
ErrorCode validate_rows() {
    if (first_undated_row_with_data(window_state().movements()))
        return msg::undated_row_with_data;
    const OpenRecordWindow shown = open_record_window(*window_state().archive);
    if (!shown.dialog)
        return ok;
    return save_archive_form(shown.window, *shown.dialog, "DBPA"_cc);
}

ErrorCode dbpa_rows_field_proc(FieldCall& call) {
    OpenItemWindow& state = window_state();
    const std::span<OpenItemRowEntry> rows = state.movements();
    if (rows.empty())
        return ok;
    if (call.n == field_event::entered) {
        const int row = std::max(call.view.current_field() - 1, 0) / row_fields;
        const bool linked = row < static_cast<int>(rows.size()) && rows[row].rpau.get() != 0;
        (void)FMSetReadOnly(call.view, static_cast<std::int16_t>(linked ? msg::row_made_by_journal.value() : 0));
        return ok;
    }
    if (call.n == field_event::leaving || call.n == field_event::selection)
        return validate_rows();
    if (call.n <= 0)
        return ok;
    const int row = (call.n - 1) / row_fields;
    if (row >= static_cast<int>(rows.size()))
        return ok;
    OpenItemRowEntry& entry = rows[row];
    switch (call.code) {
        case "RPCA"_cc: {
            const Text<4> code = committed(call, entry.rpca);
            RowSign sign = RowSign::Increases; // a row without causal is stored as a "+" row
            if (!code.is_blank()) {
                const std::optional<TBCCRecord> causal = find_causal(code);
                const std::optional<RowSign> found = row_causal_sign(causal ? &*causal : nullptr);
                if (!found)
                    return msg::causal_not_for_open_items;
                sign = *found;
            }
            entry.rpca = code;
            entry.rpse = sign_text(sign);
            (void)call.view.update_field(FMRowField(call.view, "RPSE"_cc, row + 1).value());
            update_balance();
            return ok;
        }
        case "RPDD"_cc:
            entry.rpdd = committed(call, entry.rpdd);
            // A dated row without causal is a "+" row, and says so.
            if (entry.rpdd.is_set() && row_sign(entry.rpse) == RowSign::Blank) {
                entry.rpse = sign_text(RowSign::Increases);
                (void)call.view.update_field(FMRowField(call.view, "RPSE"_cc, row + 1).value());
            }
            update_balance();
            return ok;
        case "RPIM"_cc:
            entry.rpim = committed(call, entry.rpim);
            update_balance();
            return ok;
        default: return ok;
    }
}

// ---- Loading and collecting ----

void show_link(DialogObject& dialog, std::int32_t link) { Item(dialog, "AUTO"_cc).set(link != 0 ? 1U : 0U); }

void load_dbpa_record(ArchiveDesc& archive, bool duplicate) {
    OpenItemWindow& state = window_state();
    DBPARecord& record = item_record(archive);
    if (duplicate)
        record.journal_entry = 0;
    state.link = record.journal_entry.get();
    state.loaded = record;
    state.duplicate = duplicate;
    // A copy starts from the rows that the window collected from the record shown.
    state.rows.assign(std::max(archive.rows_in_use, 0), DBRPRow{});
    std::memcpy(state.rows.data(), archive.rows.data(),
                std::min(archive.rows.size(), state.rows.size() * sizeof(DBRPRow)));
    if (DialogObject* dialog = state.dialog()) {
        show_link(*dialog, state.link);
        archive.page1_access_code = state.link != 0 ? msg::record_made_by_journal.value() : 0;
        set_record_fields_access(open_record_window(archive).window, *dialog, archive, -1);
    }
    if (PresetInstalmentsForm* instalments = state.instalments()) {
        for (std::size_t i = 0; i < instalments->rows.size(); ++i)
            instalments->rows[i] = {.rpsc = record.instalments[i].due, .rpi1 = record.instalments[i].amount};
        redraw("FM02"_cc);
    }
    if (FormView* entry = state.page("FM02"_cc); entry && state.type == 1)
        (void)FMSetFieldAndUpdate(*entry, "MOPN"_cc, state.link);
    const std::span<OpenItemRowEntry> page = state.movements();
    std::ranges::fill(page, OpenItemRowEntry{});
    for (std::size_t i = 0; i < page.size() && i < state.rows.size(); ++i)
        page[i] = row_entry_of(state.rows[i], duplicate);
    if (duplicate) {
        for (DBRPRow& row : state.rows)
            row.journal_entry = 0;
        // A copy is a new item, numbered as one.
        if (OpenItemHeadFields* head = state.head()) {
            head->panr = next_open_item_number();
            redraw("FM01"_cc);
        }
    }
    redraw("FM03"_cc);
    update_balance();
}

/// The item's rows as the database holds them now; as they were read when they cannot be read again.
std::vector<DBRPRow> stored_rows_now(const ArchiveDesc& archive) {
    std::vector<DBRPRow> rows;
    if (archive.record_id == 0 || window_state().duplicate || db::read_rows(rows, archive.record_id).failed())
        return window_state().rows;
    return rows;
}

ErrorCode collect_dbpa_record(ArchiveDesc& archive) {
    OpenItemWindow& state = window_state();
    DBPARecord& record = item_record(archive);
    // What no form shows stays as it was read.
    record.group = state.loaded.group;
    record.reserved_140 = state.loaded.reserved_140;
    record.due_date_source = static_cast<DueDateSource>(state.type);
    record.journal_entry = state.link;
    if (const PresetInstalmentsForm* instalments = state.instalments())
        record.instalments = pack_preset_instalments(as_instalments(*instalments));
    else
        record.instalments = state.loaded.instalments;
    const std::vector<DBRPRow> rows =
        rows_to_store(state.movements(), state.rows, stored_rows_now(archive), record.head.number.get());
    archive.rows.assign(reinterpret_cast<const std::uint8_t*>(rows.data()),
                        reinterpret_cast<const std::uint8_t*>(rows.data() + rows.size()));
    archive.rows_allocated = static_cast<int>(rows.size());
    archive.rows_in_use = static_cast<int>(rows.size());
    return ok;
}

/// Shows the journal entry with that number; a beep when there is none, or it cannot be shown.
void open_journal_entry(std::int32_t number) {
    const Int32 key = number;
    if (number == 0 || open_archive_record_by_key("DBPN"_cc, 1, bytes_of(key)) != -1)
        SHBeep();
}

void open_row_journal_entry() {
    OpenItemWindow& state = window_state();
    FormView* view = state.page("FM03"_cc);
    const std::span<OpenItemRowEntry> rows = state.movements();
    if (!view || rows.empty())
        return;
    const int row = view->current_row();
    if (row < 0 || row >= static_cast<int>(rows.size()) || rows[row].rpau.get() == 0)
        return;
    open_journal_entry(rows[row].rpau.get());
}

class DbpaArchive final : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.copy_window = "KOPA"_cc;
        archive.detail_archive = "DBRP"_cc;
        archive.key_length = 0;
        archive.record_type = 1;
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, Arg data_record) override {
        OpenItemWindow& state = window_state();
        state = OpenItemWindow{};
        state.archive = &archive;
        archive.record_type = 1;
        if (data_record && data_record.bytes().size() >= sizeof(OpenItemWindowData))
            reinterpret_cast<OpenItemWindowData*>(data_record.writable_bytes().data())->tipo = 1;
        return ok;
    }

    ErrorCode type_changed(ArchiveDesc& archive, int type) override {
        window_state().type = std::clamp(type, 1, 2);
        archive.record_type = window_state().type;
        // A disabled choice takes no value; a stored record's load disables it again.
        if (DialogObject* dialog = window_state().dialog()) {
            Item(*dialog, "TIPO"_cc).enable(true);
            Item(*dialog, "TIPO"_cc).set(window_state().type);
        }
        return ok;
    }

    ErrorCode record_type(ArchiveDesc& archive, bool from_record, Arg data_record) override {
        if (from_record)
            return std::clamp(static_cast<int>(item_record(archive).due_date_source.get()), 1, 2);
        int type = window_state().type;
        if (data_record && data_record.bytes().size() >= sizeof(OpenItemWindowData))
            type = reinterpret_cast<const OpenItemWindowData*>(data_record.bytes().data())->tipo;
        return std::clamp(type, 1, 2);
    }

    ErrorCode new_record(ArchiveDesc& archive, Arg) override {
        OpenItemWindow& state = window_state();
        state.link = 0;
        state.loaded = DBPARecord{};
        state.rows.clear();
        state.duplicate = false;
        archive.page1_access_code = 0;
        if (DialogObject* dialog = state.dialog()) {
            Item(*dialog, "TIPO"_cc).enable(true);
            show_link(*dialog, 0);
        }
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        if (DialogObject* dialog = window_state().dialog())
            Item(*dialog, "TIPO"_cc).enable(false);
        load_dbpa_record(archive, false);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        load_dbpa_record(archive, true);
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override { return collect_dbpa_record(archive); }

    ErrorCode key(ArchiveDesc& archive, Arg, Arg key) override {
        const auto word = static_cast<std::uint32_t>(key.integer());
        if (const std::optional<int> digit = get_ctrl_digit_key(word)) {
            if ((*digit == 1 || *digit == 2) && archive.record_id == 0 && archive.edit_state == EditState::New)
                choose_type(*digit);
            return ok;
        }
        if (const std::optional<char> arrow = get_ctrl_updown_key(word)) {
            if (*arrow == key_word::up)
                open_journal_entry(window_state().link);
            else
                open_row_journal_entry();
        }
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        const int type = std::clamp(archive.record_type, 1, 2);
        window_state().type = type;
        archive.page_forms[0] = open_items_layout::form_base + type;
        archive.page_forms[1] = open_items_layout::form_base + 1 + 2 * type;
        archive.page_forms[2] = archive.page_forms[1] + 1;
        install_record_field_proc(archive, dbpa_head_field_proc);
        if (DialogObject* dialog = window_state().dialog()) {
            WMSetFormFieldProc(*dialog, "FM02"_cc, type == 2 ? FieldProc(preset_instalments_field_proc) : FieldProc());
            WMSetFormFieldProc(*dialog, "FM03"_cc, dbpa_rows_field_proc);
        }
        return ok;
    }

    ErrorCode reset(ArchiveDesc& archive) override {
        archive.page1_access_code = 0;
        if (DialogObject* dialog = window_state().dialog()) {
            show_link(*dialog, 0);
            set_record_fields_access(open_record_window(archive).window, *dialog, archive, -1);
        }
        return ok;
    }

    ErrorCode notes_title(ArchiveDesc& archive, Arg buffer) override {
        const DBPARecord& record = item_record(archive);
        const std::string code = std::to_string(record.head.number.get());
        const std::string description =
            TXFormat("%s-%s-%s", std::string(record.party.view()), std::string(record.year.view()),
                     std::string(record.document_number.view()));
        fill_notes_title(buffer.writable_bytes(), code, description);
        return ok;
    }

    ErrorCode find_key(ArchiveDesc&, Arg key) override {
        const ByteView bytes = key.bytes();
        if (bytes.size() < sizeof(std::int32_t))
            return 0;
        const ErrorCode found = QRMKey2RecID("DBPA"_cc, 1, bytes.first(sizeof(std::int32_t)));
        return found.value() > 0 ? found : ErrorCode(0);
    }

    ErrorCode release(ArchiveDesc&) override {
        window_state() = OpenItemWindow{};
        return ok;
    }

private:
    /// As if the user had chosen the kind in `TIPO`: the record window asks and makes the pages again.
    static void choose_type(int type) {
        const OpenRecordWindow shown = open_record_window(*window_state().archive);
        if (!shown.dialog)
            return;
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

ErrorCode dbpa_archive_handler(ArchiveDesc& archive, ArchiveEvent event, Arg first, Arg second) {
    static const ArchiveHandler handler = as_archive_handler(std::make_shared<DbpaArchive>());
    return handler(archive, event, first, second);
}

void register_open_items() {
    declare_archive({.archive = "DBPA"_cc,
                     .title = "Partite Aperte",
                     .list_member = open_items_layout::list_member,
                     .record_member = open_items_layout::record_member,
                     .record_layout = open_items_layout::record_window,
                     .form = open_items_layout::form_base + 1,
                     .window_layout = open_items_layout::window_items,
                     .sort_menu = open_items_layout::sort_menu,
                     .columns = {"PANR"_cc, "PACC"_cc, "PAAN"_cc, "PAND"_cc, "PASA"_cc},
                     .flags = ArchiveFlags::Page1 | ArchiveFlags::Page2 | ArchiveFlags::Page3 | ArchiveFlags::HasRows |
                              ArchiveFlags::ReadWithRows | ArchiveFlags::SecondRowList,
                     .table = false});
    if (!get_archive_handler("DBPA"_cc))
        register_archive_handler("DBPA"_cc, dbpa_archive_handler);
}
