// The lots of a fiscal document's rows: where they are due, the mark of each row, the lot dialog of the current row,
// and the lots that a save sends with the document for its stock movement.
#include "app/archives/amounts.h"
#include "app/archives/list_rows.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/field_options.h"
#include "app/shell/session_area.h"
#include "app/warehouse/lots/lot_dialog.h"
#include "app/warehouse/lots/lot_lists.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/item.h"
#include "resources/warehouse/lot_messages.h"

#include <algorithm>

namespace {

// Each movement but Load gets the unloading day; document_lots_active has already turned away
// those that are neither a load nor an unload.
DayNumber lot_start_of(DocumentMovement movement) {
    const SystemStatus& status = session().status;
    return movement == DocumentMovement::Load ? status.lot_loads_since : status.lot_unloads_since;
}

/// Whether the company keeps lots in documents that move the goods that way.
bool class_keeps_lots(DocumentMovement movement) {
    const LotMovementFlags kept = session().status.lot_managed_in.get();
    switch (movement) {
        case DocumentMovement::Load: return has(kept, LotMovementFlags::Load);
        case DocumentMovement::Unload: return has(kept, LotMovementFlags::Unload);
        default: return false;
    }
}

/// An invoice made from delivery notes, or a delivery note that an invoice took: the lots went with the notes.
bool lots_excluded(const DocumentWindowState& state, const DBDFRecord& head) {
    const DocumentKind kind = state.kind();
    if (kind == DocumentKind::Invoice && has(state.flags, DocumentFlags::Deferred))
        return true;
    // Both conditions are needed: a delivery note with an invoice number that is not Definitive is
    // not excluded.
    return kind == DocumentKind::DeliveryNote && has(state.flags, DocumentFlags::Definitive) &&
           head.invoice_number.get() != 0;
}

// The mark is none where lots do not apply, complete when the list adds up to the quantity, and
// due otherwise. For a quantity of 10, lots of 6 and 4 give complete, and lots of 6 and 3 give
// due.
Text<2> lot_mark_of(const DocumentWindowState& state, const DocumentRowEntry& entry, int row, bool active) {
    if (!active || entry.lot_flag.get() != document_article_uses_lots || !entry.is_article())
        return document_lot_none;
    // The lists can be fewer than the rows, and a const state cannot be grown as row_lots does; a
    // missing list counts as empty.
    const LotList* lots = static_cast<std::size_t>(row) < state.lots.size() ? &state.lots[row] : nullptr;
    return compare_lot_list_total(entry.shown.riqt, lots ? *lots : LotList{}) == 0 ? document_lot_complete
                                                                                   : document_lot_due;
}

void show_row_mark(DocumentWindowState& state, int row) {
    ArchiveDesc& archive = *state.archive;
    // Place of the row on the page now shown. Were a page 10 rows long, row 23 with page 2 shown
    // would give 3; a row of another page falls outside the range and is left for when its page is
    // drawn.
    const int on_page = row - archive.window.current_page * document_page_rows;
    FormView* rows = document_rows_form(state);
    if (!rows || on_page < 0 || on_page >= document_page_rows)
        return;
    DocumentRowEntry& entry = document_row(archive, row);
    if (DocumentRowsForm* form = rows->form<DocumentRowsForm>())
        form->rows[static_cast<std::size_t>(on_page)].risl = entry.shown.risl;
    // Rows of the form are counted from 1 here, while `on_page` starts at 0.
    if (const ErrorCode field = FMRowField(*rows, "RISL"_cc, on_page + 1); field.succeeded())
        (void)rows->update_field(field.value());
}

} // namespace

// The starting day itself counts: with a start on 1 March, a document of 1 March has lots and one
// of 28 February has none. Without a start or without a date, lots are not active.
bool document_lots_active(const DocumentWindowState& state, DayNumber date) {
    if (!class_keeps_lots(state.movement))
        return false;
    const DayNumber start = lot_start_of(state.movement);
    return start.is_set() && date.is_set() && !(date < start);
}

// Changes the store alone; update_row_lot_mark also brings the mark to the screen.
void set_row_lot_mark(DocumentWindowState& state, int row, bool lots_active) {
    if (!state.archive || row < 0 || row >= document_row_count(*state.archive))
        return;
    DocumentRowEntry& entry = document_row(*state.archive, row);
    entry.shown.risl = lot_mark_of(state, entry, row, lots_active);
}

void update_row_lot_mark(DocumentWindowState& state, int row, bool lots_active) {
    if (!state.archive || row < 0 || row >= document_row_count(*state.archive))
        return;
    set_row_lot_mark(state, row, lots_active);
    show_row_mark(state, row);
}

// Empties the lists from `first` on and leaves the others as they are. With `first` 3 and `count`
// 2 there are at least 5 lists afterwards, and lists 3 and 4 are empty. The vector grows when
// needed and is never shortened.
void init_row_lot_lists(DocumentWindowState& state, int first, int count) {
    if (first < 0 || count <= 0)
        return;
    const auto end = static_cast<std::size_t>(first + count);
    if (state.lots.size() < end)
        state.lots.resize(end);
    for (std::size_t n = static_cast<std::size_t>(first); n < end; ++n)
        state.lots[n].clear();
}

void reset_row_lot_list(DocumentWindowState& state, int row) { row_lots(state, row).clear(); }

void free_doc_row_lot_lists(DocumentWindowState& state) {
    state.lots.clear();
    state.lots.shrink_to_fit();
}

// Gives up the state's share of the context only: the dialog, which received a share of its own,
// can still hold it. Row -1 means that no row's lots are being edited.
void free_row_lot_copy(DocumentWindowState& state) {
    state.lot_dialog.reset();
    state.lot_dialog_row = -1;
}

// For a row whose article has just been set: the list is emptied first, so lots chosen for what
// the row held before do not pass to the new article. With an empty list only a quantity of zero
// is complete.
void set_new_row_lot_mark(DocumentWindowState& state, int row, bool lots_active) {
    if (!state.archive || row < 0 || row >= document_row_count(*state.archive))
        return;
    DocumentRowEntry& entry = document_row(*state.archive, row);
    reset_row_lot_list(state, row);
    if (!lots_active || entry.lot_flag.get() != document_article_uses_lots)
        entry.shown.risl = document_lot_none;
    else
        entry.shown.risl = entry.shown.riqt.is_zero() ? document_lot_complete : document_lot_due;
    show_row_mark(state, row);
}

// Relies on the marks in the store and does not add up the lists again, so a change to quantity,
// lots, date or movement must have refreshed the marks before this is asked.
ErrorCode check_row_lots_complete(DocumentWindowState& state) {
    // Lots are asked for where the document makes a movement: without one nothing takes them.
    if (!state.archive || !document_makes_movement(state))
        return ok;
    for (int row = 0; row < document_row_count(*state.archive); ++row) {
        const DocumentRowEntry& entry = document_row(*state.archive, row);
        if (entry.is_article() && entry.shown.risl == document_lot_due)
            return msg::lots_not_matching;
    }
    return ok;
}

void refresh_lot_button(DocumentWindowState& state) {
    DialogObject* dialog = state.archive ? open_record_window(*state.archive).dialog : nullptr;
    if (!dialog)
        return;
    ArchiveDesc& archive = *state.archive;
    const EditState edit = archive.window.edit_state;
    const int row = current_store_row(state);
    // Read from the forms, so that a date typed and not yet stored already decides.
    const DBDFRecord head = shown_head(state);
    bool lit = false;
    // The bound on `row` comes before the entry is read, because the current row can lie past the
    // end of the store.
    if (!lots_excluded(state, head) && (edit == EditState::New || edit == EditState::Editing) &&
        row < document_row_count(archive)) {
        const DocumentRowEntry& entry = document_row(archive, row);
        lit = entry.is_article() && entry.lot_flag.get() == document_article_uses_lots &&
              document_lots_active(state, head.date);
    }
    Item(*dialog, "LOTT"_cc).enable(lit);
}

void show_lot_column(DocumentWindowState& state) {
    DialogObject* dialog = state.archive ? open_record_window(*state.archive).dialog : nullptr;
    if (!dialog)
        return;
    // The column depends on the movement alone, not on the date: before the starting day it stays
    // visible, with its rows marked as having no lots.
    set_field_options(*dialog, "FM02"_cc, "RISL"_cc, SlotFlags::Hidden, !class_keeps_lots(state.movement));
    // The page shown again from the store, so that the column shows the rows' marks as they are now.
    redraw_doc_rows(state);
}

void refresh_row_lot_marks(DocumentWindowState& state) {
    if (!state.archive)
        return;
    // Read once for the whole document, since the date and the movement are the same for each row.
    const bool active = document_lots_active(state, document_date(state));
    for (int row = 0; row < document_row_count(*state.archive); ++row)
        if (!document_row(*state.archive, row).is_blank())
            update_row_lot_mark(state, row, active);
}

void open_row_lot_dialog(DocumentWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    const int row = current_store_row(state);
    if (row >= document_row_count(archive))
        return;
    // What is typed on the page goes into the store first, because the article and the quantity
    // for the dialog are taken from there.
    if (DialogObject* dialog = open_record_window(archive).dialog)
        store_rows_page(archive, *dialog);
    const DocumentRowEntry& entry = document_row(archive, row);
    if (!entry.is_article())
        return;
    auto context = std::make_shared<LotDialogContext>();
    context->owner = keep_archive_desc(&archive);
    context->is_load = state.movement == DocumentMovement::Load;
    context->article = entry.shown.rica;
    context->description = entry.shown.ride;
    context->quantity = entry.shown.riqt;
    context->date = document_date(state);
    // The dialog edits the context's list; the row's own list changes only when take_row_lots
    // brings the result back.
    context->lots = row_lots(state, row);
    context->row = row;
    // The state takes its share before the last line moves `context` away and leaves it empty.
    state.lot_dialog = context;
    state.lot_dialog_row = row;
    open_lot_dialog(std::move(context));
}

void take_row_lots(DocumentWindowState& state) {
    // Context and row are taken out of the state before any test, so that an early return still
    // ends the editing and a second call finds nothing to take.
    const std::shared_ptr<LotDialogContext> context = std::move(state.lot_dialog);
    const int row = std::exchange(state.lot_dialog_row, -1);
    if (!context || !state.archive || row < 0 || row >= document_row_count(*state.archive))
        return;
    row_lots(state, row) = context->lots;
    DocumentRowEntry& entry = document_row(*state.archive, row);
    // The dialog's remainder decides here: zero left to assign means that the lots cover the
    // quantity.
    entry.shown.risl = context->unassigned.is_zero() ? document_lot_complete : document_lot_due;
    show_row_mark(state, row);
}

db::MovementLots document_lots_of(const DocumentWindowState& state) {
    db::MovementLots lots;
    if (!state.archive)
        return lots;
    ArchiveDesc& archive = *state.archive;
    // The smaller of the two counts, so that neither the rows nor the lists are read past their
    // end.
    const int store = std::min(document_row_count(archive), static_cast<int>(state.lots.size()));
    int ordinal = 0;
    for (int n = 0; n < store; ++n) {
        const DocumentRowEntry& entry = document_row(archive, n);
        // The movement has a row for every stored row that is not text, in order: the lots go by that ordinal.
        if (!entry.is_article())
            continue;
        // An article without lots takes an ordinal too: for the rows article without lots, text,
        // article with lots, the result holds the single key 2.
        ++ordinal;
        if (entry.lot_flag.get() != document_article_uses_lots)
            continue;
        std::vector<db::MovementLot> row_lots_of_entry;
        // Entries with a blank identifier are left out, and a row left with no lots gets no key at
        // all.
        for (const LotListEntry& lot : state.lots[static_cast<std::size_t>(n)])
            if (!lot.identifier.is_blank())
                row_lots_of_entry.push_back(movement_lot_of(lot));
        if (!row_lots_of_entry.empty())
            lots.rows[ordinal] = std::move(row_lots_of_entry);
    }
    return lots;
}

// What the open document, as it stands in the window, uses of one lot of one article, added up
// over its rows: the same lot on two rows counts twice. Zero when no document is open.
Quantity pending_document_lot_use(const Text<16>& article, const Text<30>& identifier) {
    Quantity net;
    ArchiveDesc* archive = open_document_archive();
    if (!archive || archive->window.page_rows.empty())
        return net;
    DocumentWindowState& state = document_state(*archive);
    const LotDialogContext* dialog = state.lot_dialog && state.lot_dialog->open ? state.lot_dialog.get() : nullptr;
    // The context's own row goes first and the state's is the fallback; -1 equals no row, so
    // without an open dialog each row counts by its stored list.
    const int edited = !dialog ? -1 : dialog->row >= 0 ? dialog->row : state.lot_dialog_row;
    const int rows = std::min(document_row_count(*archive), static_cast<int>(state.lots.size()));
    for (int row = 0; row < rows; ++row) {
        if (document_row(*archive, row).shown.rica != article)
            continue;
        // For the row being edited the dialog is passed along with the stored list, since the
        // changes made there have not come back yet.
        add_quantity(
            pending_lot_use(state.lots[static_cast<std::size_t>(row)], row == edited ? dialog : nullptr, identifier),
            net);
    }
    return net;
}
