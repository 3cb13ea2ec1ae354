// The stock movements' archive handler: the type of each movement with its pages, the rows between the stored rows
// and the window's entries, the marks of a movement that may not be changed, the buttons of its lots, prints and
// labels, the keys that fill values and jump to linked records, and the answers of the dialogs it opens.
#include "resources/warehouse/movement_window.h"

#include "app/archives/amounts.h"
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/form_values.h"
#include "app/archives/list_rows.h"
#include "app/archives/percentages.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_steps.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/archives/sub_dialogs.h"
#include "app/archives/utilities.h"
#include "app/shell/session_area.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "app/warehouse/lots/lot_dialog.h"
#include "app/warehouse/lots/lot_lists.h"
#include "app/warehouse/movements/movement_hooks.h"
#include "app/warehouse/movements/movement_jumps.h"
#include "app/warehouse/movements/movement_row_work.h"
#include "app/warehouse/movements/movement_state.h"
#include "app/warehouse/prints/movement_prints.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/shell/event_loop.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/declared_archives.h"

#include <algorithm>
#include <cstring>

namespace {

// The code under which register_stock_movements looks up the archive's declaration.
constexpr FourCharCode movements = "DBMV"_cc;
/// Where the window's type pop-up keeps its choice in the data record.
constexpr std::size_t type_choice_offset = offsetof(MovementWindowData, tipo);
// Window items that reset sets back to 0, so that a movement shown next does not inherit the marks
// of the one before.
constexpr std::array<FourCharCode, 3> read_only_marks = {"AUTO"_cc, "ALTR"_cc, "DEFI"_cc};

/// The head page of each type is 4518 + 3 x type, its row detail two numbers further on.
constexpr int first_head_form = 4518;
// Type 1 has head 4521 and detail 4523, type 4 has head 4530 and detail 4532. pages_of does this
// sum, so the forms must keep this spacing.
constexpr int detail_form_after_head = 2;

// The values are those that the "xbut" item reports, counted from 1, while its mask counts bits
// from 0: button 2 is bit 1. The masks below must keep pace with this order.
enum class MovementButton { Lots = 1, Print = 2, Counterpart = 3, Labels = 4 };
constexpr std::uint32_t print_button = mask_of(2);
constexpr std::uint32_t counterpart_button = mask_of(3);
constexpr std::uint32_t labels_button = mask_of(4);

// A value outside 1 to 4 becomes a load: 0, which record_type passes when there is no head, and 7
// both give type 1. The cast therefore yields a declared type whatever the byte held.
MovementType type_of(int value) {
    return value >= 1 && value <= 4 ? static_cast<MovementType>(value) : MovementType::Load;
}

// May give null, so the callers test the result before they touch an item.
DialogObject* dialog_of(const ArchiveDesc& archive) { return open_record_window(archive).dialog; }

void set_type_choice(const ArchiveDesc& archive, MovementType type) {
    if (DialogObject* dialog = dialog_of(archive))
        WMItemOp(*dialog, "TIPO"_cc, WSet, {}, static_cast<std::int32_t>(to_underlying(type)));
}

void enable_type_choice(const ArchiveDesc& archive, bool enabled) {
    if (DialogObject* dialog = dialog_of(archive))
        Item(*dialog, "TIPO"_cc).enable(enabled);
}

// The mask is the complete set of buttons to light, not an addition to those already lit. Callers
// join the bits they want into one call, as load does with counterpart_button.
void light_buttons(const MovementWindowState& state, std::uint32_t mask) {
    if (DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr)
        Item(*dialog, "xbut"_cc).enable_only(mask);
}

/// What the rows keep beside the store, one entry for each of its rows.
void fit_row_lots(MovementWindowState& state) {
    // Resizing keeps the lists of the rows that remain, gives new rows an empty list and drops
    // those past the end of the store. A negative count is taken as 0, since the cast would turn
    // it into a huge size.
    if (state.archive)
        state.lots.resize(static_cast<std::size_t>(std::max(0, row_entry_count(*state.archive))));
}

/// The row of the store that the caret is in: the current row of the page shown.
int current_store_row(const MovementWindowState& state) {
    // current_row is -1 after an article was typed, and would otherwise point to the last row of
    // the page before. On page 2, row 5 gives 205 and row -1 gives 200.
    const int row = std::max(state.current_row, 0);
    return state.archive ? state.archive->window.current_page * movement_page_rows + row : row;
}

// Hands the current row to the lot dialog through a shared context. Nothing comes back here: the
// answer arrives later as "LOMA" in sub_dialog_confirmed or sub_dialog_cancelled.
ErrorCode open_row_lots(MovementWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    fit_row_lots(state);
    const int row = current_store_row(state);
    // Both lengths are tested because the row indexes the store and the lots alike; with an empty
    // store even row 0 is out of range.
    if (row >= row_entry_count(archive) || row >= static_cast<int>(state.lots.size()))
        return ok;
    // What was typed on the page goes into the store first, since the article and quantity given
    // to the dialog are read from the entry and not from the form.
    if (DialogObject* dialog = dialog_of(archive))
        store_rows_page(archive, *dialog);
    const MovementRowEntry& entry = row_entry(archive, row);
    auto context = std::make_shared<LotDialogContext>();
    context->owner = keep_archive_desc(&archive);
    context->is_load = state.type() == MovementType::Load;
    context->article = entry.shown.rmca;
    context->description = entry.shown.rmde;
    context->quantity = entry.shown.rmqt;
    // Without a head form the context keeps the date it was made with.
    if (FormView* head = movement_head_form(state))
        context->date = shown<DayNumber>(*head, "MVDT"_cc);
    context->lots = state.lots[static_cast<std::size_t>(row)];
    context->row = row;
    // The state takes its own share before the local pointer is moved into the dialog below.
    // take_row_lots needs both this pointer and the row index to find where the answer belongs.
    state.lot_dialog = context;
    state.lot_dialog_row = row;
    open_lot_dialog(std::move(context));
    return ok;
}

/// The lots that the dialog accepted become the row's, and its mark says whether they give its quantity.
void take_row_lots(MovementWindowState& state) {
    // Both fields are emptied before any test, so an early return leaves no old context or row
    // behind for the next dialog.
    const std::shared_ptr<LotDialogContext> context = std::move(state.lot_dialog);
    const int row = std::exchange(state.lot_dialog_row, -1);
    ArchiveDesc& archive = *state.archive;
    fit_row_lots(state);
    // The row index dates from when the dialog opened, and the store may have changed length
    // since, so it is tested again.
    if (!context || row < 0 || row >= row_entry_count(archive) || row >= static_cast<int>(state.lots.size()))
        return;
    state.lots[static_cast<std::size_t>(row)] = context->lots;
    MovementRowEntry& entry = row_entry(archive, row);
    // An unassigned quantity of 0 marks the row complete; any other remainder, too little or too
    // much, marks it as still due.
    entry.shown.rmsl = context->unassigned.is_zero() ? lot_mark_complete : lot_mark_due;
    // A row on another page has no field to redraw; its new mark stays in the entry. Row 205 is on
    // page 2, so with page 0 shown the work ends here.
    if (row / movement_page_rows != archive.window.current_page)
        return;
    if (FormView* rows = movement_rows_form(state)) {
        // Field numbers run across the page, eight to a row: store row 205 is row 5 of its page,
        // so 40 fields come before its own, and the mark's number within the row is added to that.
        const int field = (row % movement_page_rows) * movement_row_fields + movement_rows_fields::rmsl;
        (void)FMSetFieldAndUpdate(*rows, field, ByteView(bytes_of(entry.shown.rmsl)));
    }
}

// Tells the choice of alternatives where the article code lies in a row. Confirming and cancelling
// that choice must use the same description.
constexpr RowCodeField movement_row_code{movement_row_fields, movement_rows_fields::rmca};

void print_shown_movement(MovementWindowState& state, bool counterpart_too) {
    ArchiveDesc& archive = *state.archive;
    const OpenRecordWindow open = open_record_window(archive);
    if (!open.dialog)
        return;
    // Printed is what is stored: a changed movement is saved first, and found again after the save.
    const ArchiveFlags flags = archive.flags;
    // The flag is only wanted for the save made here, and is put back further down whether or not
    // the save succeeds.
    archive.flags = archive.flags | ArchiveFlags::FindAfterSave;
    // A new movement that was never stored has record id 0 and is not printed unless the save
    // below gives it one.
    bool printable = archive.window.record_id != 0;
    if (is_record_modified(*open.dialog, archive))
        printable =
            record_steps::save_record(open.window, *open.dialog, archive).succeeded() && archive.window.record_id != 0;
    // Only this one bit returns to its earlier value. Restoring the whole of `flags` would also
    // undo other flags changed during the save.
    archive.flags = (archive.flags & ~ArchiveFlags::FindAfterSave) | (flags & ArchiveFlags::FindAfterSave);
    if (printable)
        print_movement(archive, counterpart_too);
}

// Control is read at the moment of the press: with "Stampa" it asks for the counterpart too, with
// labels it is passed on to the hook.
void press_button(MovementWindowState& state, MovementButton button) {
    ArchiveDesc& archive = *state.archive;
    const bool control = has(WMGetModifiers(), ModifierKeys::Control);
    switch (button) {
        case MovementButton::Lots: (void)open_row_lots(state); return;
        case MovementButton::Print: print_shown_movement(state, control); return;
        case MovementButton::Counterpart:
            // The button does nothing for the two transfer types, even if it is lit.
            if (state.type() == MovementType::Load || state.type() == MovementType::Unload)
                print_movement_counterpart(archive);
            return;
        case MovementButton::Labels:
            // The labels come from a hook that may be empty; movement_buttons lights the button on
            // the same condition.
            if (const MovementLabels& labels = movement_hooks().labels)
                labels(archive, control);
            return;
    }
}

// The hook is optional. It is called whenever the window turns to another movement: a new one, a
// loaded one or a duplicate.
void close_order_fulfilment() {
    if (const OrderFulfilmentClose& close = movement_hooks().close_order_fulfilment)
        close();
}

/// A value pair of the article for Ctrl+"@" (the last load's cost of the previous year) or Ctrl+"$" (the price of its
/// first supplier) becomes the unit value of every row of the page shown whose article has one.
void take_article_values(MovementWindowState& state, bool last_cost) {
    // Works on the store, not on the form: the page is stored, the entries are changed, then the
    // page is loaded back. Rows on other pages keep their values.
    ArchiveDesc& archive = *state.archive;
    // One beep stands for the supplier's price, two for the last cost.
    SHBeep();
    if (last_cost)
        SHBeep();
    DialogObject* dialog = dialog_of(archive);
    FormView* rows = movement_rows_form(state);
    if (!dialog || !rows)
        return;
    // Edits still on the form must reach the store now, or loading the page back at the end would
    // overwrite them with older values.
    store_rows_page(archive, *dialog);
    const int first = archive.window.current_page * movement_page_rows;
    // The second bound matters when the store ends within the page: with 230 rows, page 2 covers
    // only 200 to 229.
    for (int n = 0; n < movement_page_rows && first + n < row_entry_count(archive); ++n) {
        MovementRowEntry& entry = row_entry(archive, first + n);
        if (entry.shown.rmca.is_blank())
            continue;
        DBMGRecord article;
        // A result of 0 means that no article was found; the row is left as it is and the loop
        // goes on.
        if (db::value_or_reported(db::find(article, Warehouse::Reference, ArticleKey::by_code, entry.shown.rmca)) == 0)
            continue;
        const AmountPair value = last_cost ? article.stock[1].latest.last_cost : article.suppliers[0].price;
        // The row keeps its own value only when both amounts of the pair are zero; one amount
        // other than zero is enough for the pair to replace it.
        if (value.first.is_zero() && value.second.is_zero())
            continue;
        entry.shown.rmva = value;
        // The value with VAT follows the new unit value at the row's own rate, and the totals come
        // last so that they are worked out on an entry whose unit values already agree.
        entry.value_with_vat = calc_vat_inclusive(value, entry.vat_rate);
        compute_row_totals(entry);
    }
    load_rows_page(archive, open_record_window(archive).window, *dialog, false);
    show_movement_totals(state, true);
}

/// An edit gives back every head field that the type's head page does not show.
void keep_unshown_head_fields(ArchiveDesc& archive, const DBMVRecord& loaded) {
    if (DialogObject* dialog = dialog_of(archive))
        keep_unshown_fields(*dialog, loaded, archive.record_of<DBMVRecord>());
}

// Called by set_pages each time the type's forms are chosen, so that FM01, FM02 and FM03 have
// their field procedures bound to this window's state.
void install_page_procs(MovementWindowState& state) {
    DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr;
    if (!dialog)
        return;
    WMSetFormFieldProc(*dialog, "FM01"_cc, movement_head_field_proc(state));
    WMSetFormFieldProc(*dialog, "FM02"_cc, movement_rows_field_proc(state));
    WMSetFormFieldProc(*dialog, "FM03"_cc, movement_detail_field_proc(state));
}

/// The movements go by the number that the database gives them from the company's counter; each of the four types
/// has its own head, and they share the rows in pages of 100 and the row detail.
class StockMovementWindows final : public ArchiveSelectors {
public:
    // The base class describes the archive first, and the values below then replace its own. The
    // handler adds no fields: each method gets the window's state from movement_state, which lets
    // one instance serve them.
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.copy_window = "KOMV"_cc;
        archive.key_length = 0;
        archive.detail_archive = DBRMRow::archive_code;
        // The width is the block that the rows page shows and the stride is the whole entry.
        // Copying the block at the start of each stride works only while `shown` is the first
        // member of MovementRowEntry.
        archive.page_row_width = sizeof(MovementRowsRow);
        archive.page_row_stride = sizeof(MovementRowEntry);
        archive.page_forms = pages_of(MovementType::Load);
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        MovementWindowState& state = movement_state(archive);
        // Everything left from an earlier window goes, the proposed date included. The pointers
        // must be set after this line, and fit_row_lots further down does nothing until `archive`
        // is set.
        state = MovementWindowState{};
        state.archive = &archive;
        const OpenRecordWindow open = open_record_window(archive);
        state.window = open.window;
        state.dialog = open.dialog;
        archive.record_type = to_underlying(MovementType::Load);
        // The pop-up's byte is given the same type as record_type, since record_type() later reads
        // the choice from this byte. The test keeps the write inside a shorter data record.
        if (type_choice_offset < data_record.size())
            data_record[type_choice_offset] = static_cast<std::uint8_t>(MovementType::Load);
        // The rows are shown first, the current row's detail on demand.
        if (offsetof(MovementWindowData, most) < data_record.size())
            data_record[offsetof(MovementWindowData, most)] = 1;
        load_deposit_titles(state.titles);
        (void)QRMUpdate_Local_Systatus(session().status);
        fit_row_lots(state);
        return ok;
    }

    // The descriptor and the pop-up both get the corrected type, so a value of 9 shows as a load
    // and counts as one.
    ErrorCode type_changed(ArchiveDesc& archive, int type) override {
        archive.record_type = to_underlying(type_of(type));
        set_type_choice(archive, type_of(type));
        return ok;
    }

    // A stored movement has the type in its record, a new one that of the pop-up. Both go through
    // type_of, so a missing head or a data record too short for the choice gives a load.
    ErrorOr<int> record_type(ArchiveDesc& archive, bool from_record, ByteView data_record) override {
        if (from_record) {
            const DBMVRecord* head = archive.record_as<DBMVRecord>();
            return to_underlying(type_of(head ? to_underlying(head->type.get()) : 0));
        }
        const int chosen = type_choice_offset < data_record.size() ? data_record[type_choice_offset] : 0;
        return to_underlying(type_of(chosen));
    }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        MovementWindowState& state = movement_state(archive);
        // Only a new movement may change its type; load disables the pop-up again.
        enable_type_choice(archive, true);
        set_type_choice(archive, state.type());
        close_order_fulfilment();
        state.document = 0;
        state.flags = MovementFlags::None;
        state.customer_agent = Text<4>();
        // A blank head has number 0, by which collect knows that there is no earlier movement
        // whose zone, agent and agreement it should carry over.
        state.loaded_head = DBMVRecord{};
        update_lot_column(state);
        light_buttons(state, movement_buttons(state));
        return ok;
    }

    // The head is kept and the rows are started afresh before the entries are loaded. start_rows
    // empties the lots of all rows, so calling it after load_movement_entries would discard those
    // just read.
    ErrorCode load(ArchiveDesc& archive) override {
        MovementWindowState& state = movement_state(archive);
        enable_type_choice(archive, false);
        if (const DBMVRecord* head = archive.record_as<DBMVRecord>())
            state.loaded_head = *head;
        start_rows(state);
        load_movement_entries(state, false);
        close_order_fulfilment();
        update_lot_column(state);
        // "C/Part" is added here whatever edit state movement_buttons finds, as the movement on
        // show is a stored one.
        light_buttons(state, movement_buttons(state) | counterpart_button);
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override {
        MovementWindowState& state = movement_state(archive);
        DBMVRecord& head = archive.record_of<DBMVRecord>();
        head.type = state.type();
        // Equal numbers mean an edit of the loaded movement. For a copy, loaded_head still holds
        // the source: after movement 120 is duplicated the record is new, so the other branch
        // takes zone, agent and agreement from 120. A movement started blank has number 0 there
        // and takes neither branch.
        if (!state.is_new() && state.loaded_head.head.number.get() == head.head.number.get()) {
            keep_unshown_head_fields(archive, state.loaded_head);
        } else if (state.loaded_head.head.number.get() != 0) {
            // A copy keeps what no head page shows of the movement copied: its zone, agent and agreement.
            head.zone = state.loaded_head.zone;
            head.agent = state.loaded_head.agent;
            head.agreement = state.loaded_head.agreement;
        }
        // Runs last, once the head has its type and the fields given back, and its error becomes
        // the result of the whole collect.
        return collect_movement_rows(state);
    }

    ErrorCode saved(ArchiveDesc& archive, bool inserted) override {
        // The next new movement is proposed the date of the last one stored, not of one whose store was refused.
        if (const DBMVRecord* head = archive.record_as<DBMVRecord>(); inserted && head)
            movement_state(archive).proposed_date = head->date;
        return ok;
    }

    // The keys are tried in turn: digits, then the two value keys, then the arrows. A key that is
    // recognised but does not apply is dropped without an error.
    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        MovementWindowState& state = movement_state(archive);
        // Ctrl with a digit from 1 to 4 chooses the type of a new movement; a stored one keeps its own.
        if (const std::optional<int> digit = get_ctrl_digit_key(key)) {
            // Ctrl+3 on a new movement chooses type 3; Ctrl+7, or any digit on a stored movement,
            // does nothing.
            if (*digit <= to_underlying(MovementType::WarehouseTransfer) && state.is_new())
                choose_record_type(archive, *digit);
            return ok;
        }
        if (is_ctrl_key(key, '@') || is_ctrl_key(key, '$')) {
            // The values may be filled only while the movement can be edited; in other states the
            // keys do nothing.
            if (archive.window.edit_state == EditState::New || archive.window.edit_state == EditState::Editing)
                take_article_values(state, is_ctrl_key(key, '@'));
            return ok;
        }
        const std::optional<char> arrow = get_ctrl_updown_key(key);
        // An arrow counts only with the Ctrl bit in the key word; a plain arrow ends here.
        if (!arrow || (key & key_word::ctrl) == 0)
            return ok;
        // With Ctrl held the key word carries no Shift: the keys held tell it.
        const bool shift = (key & key_word::shift) != 0 || has(WMGetModifiers(), ModifierKeys::Shift);
        // Down opens the current row's order, with or without Shift. Up opens the movement's
        // document, or its lots when Shift is held.
        if (*arrow == key_word::down)
            open_movement_row_order(state);
        else if (shift)
            open_movement_lots(state);
        else
            open_movement_document(state);
        return ok;
    }

    // The page numbers are set from the type first, then the field procedures, and the lot button
    // comes last. Passing true lets the transfer types have their say on that button too.
    ErrorCode set_pages(ArchiveDesc& archive) override {
        MovementWindowState& state = movement_state(archive);
        archive.page_forms = pages_of(state.type());
        install_page_procs(state);
        refresh_lot_button(state, true);
        return ok;
    }

    // Clears what belonged to the movement shown, including the reason why it could not be
    // changed. loaded_head is left alone here; new_record is where it is blanked.
    ErrorCode reset(ArchiveDesc& archive) override {
        MovementWindowState& state = movement_state(archive);
        state.current_row = 0;
        state.document = 0;
        state.read_only = ok;
        state.alternatives.put = false;
        state.customer_agent = Text<4>();
        if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
            for (const FourCharCode mark : read_only_marks)
                Item(*open.dialog, mark).set(0u);
            set_record_fields_access(open.window, *open.dialog, archive, 0);
        }
        return ok;
    }

    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        MovementWindowState& state = movement_state(archive);
        switch (item) {
            case "COAL"_cc: reoffer_row_alternatives(archive, state.alternatives); return ok;
            case "HMKT"_cc: (void)open_sub_dialog(archive, SubDialog::Kit); return ok;
            case "xbut"_cc:
                // The range is tested before the cast, as press_button expects one of the four
                // declared buttons.
                if (value >= 1 && value <= 4)
                    press_button(state, static_cast<MovementButton>(value));
                return ok;
            default: return ok;
        }
    }

    // The window gives up its share of the lot context. An open dialog that holds its own share
    // can go on using it.
    ErrorCode window_closing(ArchiveDesc& archive) override {
        MovementWindowState& state = movement_state(archive);
        state.lots.clear();
        state.lot_dialog.reset();
        state.lot_dialog_row = -1;
        return ok;
    }

    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan title) override {
        if (const DBMVRecord* head = archive.record_as<DBMVRecord>())
            fill_dated_notes_title(title, head->head.number.get(), head->date);
        return ok;
    }

    // Takes the same steps as load, in the same order, but has the entries built as a duplicate's.
    // loaded_head is not touched, because collect still needs the movement copied from.
    ErrorCode duplicated(ArchiveDesc& archive) override {
        MovementWindowState& state = movement_state(archive);
        start_rows(state);
        load_movement_entries(state, true);
        close_order_fulfilment();
        update_lot_column(state);
        if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
            // The entries have just been rebuilt in the store, so the page on screen and its label
            // are brought into line with them.
            load_rows_page(archive, open.window, *open.dialog, true);
            show_rows_page_label(archive, open.window, *open.dialog);
        }
        return ok;
    }

    ErrorCode edit_started(ArchiveDesc& archive) override {
        MovementWindowState& state = movement_state(archive);
        // This sets the whole mask without the lots bit, so the lot button has to be refreshed
        // after it; the other way round its light would be lost.
        light_buttons(state, movement_buttons(state));
        refresh_lot_button(state, false);
        return ok;
    }

    ErrorCode sub_dialog_confirmed(ArchiveDesc& archive, FourCharCode dialog) override {
        MovementWindowState& state = movement_state(archive);
        switch (dialog) {
            case "COAL"_cc:
                put_chosen_alternative(state.alternatives, movement_rows_form(state), movement_row_code);
                return ok;
            case "HMKT"_cc:
                // The explosion changes the rows in the store, and the page must be loaded from it
                // to show the components.
                explode_kit_into_rows(state);
                if (const OpenRecordWindow open = open_record_window(archive); open.dialog)
                    load_rows_page(archive, open.window, *open.dialog, false);
                return ok;
            case "LOMA"_cc: take_row_lots(state); return ok;
            default: return ok;
        }
    }

    ErrorCode sub_dialog_cancelled(ArchiveDesc& archive, FourCharCode dialog) override {
        MovementWindowState& state = movement_state(archive);
        // The row was not touched while the dialog was open, so dropping the context leaves its
        // lots and mark as they were.
        if (dialog == "LOMA"_cc) {
            state.lot_dialog.reset();
            state.lot_dialog_row = -1;
        } else if (dialog == "COAL"_cc) {
            put_found_article(state.alternatives, movement_rows_form(state), movement_row_code);
        } else if (dialog == "HMKT"_cc) {
            cancel_kit_row(state);
        }
        return ok;
    }

    ErrorCode before_delete(ArchiveDesc& archive, RecordId id) override {
        // The database deletes the lot movements tied to a movement with it; what is left is deleted after it.
        MovementWindowState& state = movement_state(archive);
        // Cleared before anything can return early, so that `deleted` does not act on a number
        // left by an earlier deletion.
        state.lot_movement_to_delete = 0;
        DBMVRecord movement;
        // The movement is read while it still exists, since its number is the key to the tied lot
        // movement. A failed read or search returns ok and does not hold up the deletion.
        if (db::read(movement, id).failed())
            return ok;
        const ErrorOr<std::uint32_t> tied = find_lot_movement_of(movement.head.number.get());
        if (tied.succeeded())
            state.lot_movement_to_delete = tied.value();
        return ok;
    }

    ErrorCode deleted(ArchiveDesc& archive) override {
        MovementWindowState& state = movement_state(archive);
        // Taking the number and zeroing it in one step means that a second call deletes nothing; 0
        // stands for no tied movement.
        if (const std::uint32_t tied = std::exchange(state.lot_movement_to_delete, 0u); tied != 0)
            (void)delete_lot_movement(tied);
        return ok;
    }

    ErrorCode init_row(ArchiveDesc& archive, ByteSpan row) override {
        MovementRowEntry* entry = record_at<MovementRowEntry>(row);
        if (!entry)
            return ok;
        *entry = MovementRowEntry{};
        // The row's index is its distance in bytes from the start of the store divided by the
        // stride: a span that begins three strides in is row 3. It is needed because the lots are
        // kept apart from the entry and must be emptied by index.
        const std::ptrdiff_t offset = row.data() - archive.window.page_rows.data();
        if (archive.page_row_stride > 0 && offset >= 0)
            clear_row_entry(movement_state(archive), static_cast<int>(offset / archive.page_row_stride));
        return ok;
    }

    ErrorCode rows_grown(ArchiveDesc& archive, int, int new_count) override {
        MovementWindowState& state = movement_state(archive);
        // The larger count is used in case the store does not have the announced length at this
        // point; the lists of existing rows stay as they are.
        state.lots.resize(static_cast<std::size_t>(std::max(new_count, row_entry_count(archive))));
        return ok;
    }

private:
    // Type 2 gives 4524, the shared rows form, 4526 and 0. Only the head and the detail change
    // with the type.
    static std::array<int, 4> pages_of(MovementType type) {
        const int head = first_head_form + 3 * to_underlying(type);
        return {head, forms::movement_rows, head + detail_form_after_head, 0};
    }

    /// A movement read or copied begins on the first page of its rows, with no lots but those it loads.
    static void start_rows(MovementWindowState& state) {
        state.current_row = 0;
        state.lots.assign(static_cast<std::size_t>(std::max(0, row_entry_count(*state.archive))), LotList{});
    }
};

} // namespace

// With labels available and the movement read-only the mask is 2 + 8 + 4 = 14; the least it can be
// is 2, for printing alone.
std::uint32_t movement_buttons(const MovementWindowState& state) {
    std::uint32_t mask = print_button;
    if (movement_hooks().labels)
        mask |= labels_button;
    if (state.archive && state.archive->window.edit_state == EditState::ReadOnly)
        mask |= counterpart_button;
    return mask;
}

void refresh_lot_button(MovementWindowState& state, bool transfers_too) {
    const MovementType type = state.type();
    const bool transfer = type == MovementType::DepositTransfer || type == MovementType::WarehouseTransfer;
    // When neither condition holds the button keeps the state that the last light_buttons gave it.
    if (lots_managed_for(type) || (transfers_too && transfer))
        update_lot_button(state, lot_start_date(state));
}

DayNumber lot_start_date(const MovementWindowState& state) {
    const SystemStatus& status = session().status;
    // Both kinds of transfer follow the date for unloads.
    return state.type() == MovementType::Load ? status.lot_loads_since : status.lot_unloads_since;
}

/// Named by the archive's declaration in resources/warehouse/movement_window.res, and called when the warehouse
/// registers.
void register_stock_movements() {
    declare_archive_windows(archive_declaration(declared::archive(movements)),
                            std::make_shared<StockMovementWindows>());
}
