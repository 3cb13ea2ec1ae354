/*
 * Gives the document window's code its common ground: the state kept for an archive, the store of
 * row entries inside that archive, and the forms that show them. Entries and their lot lists are
 * held apart, in the archive's rows and in `state.lots`, under the same index, so the helpers that
 * grow, shift or clear rows must handle both. Changing the store does not redraw it;
 * show_document_row and redraw_doc_rows do that. Values typed in the head are read back from the
 * forms over the stored record. document_state links the state to its archive, and most helpers
 * reach the store or the forms through that link.
 */
#include "app/sales/documents/document_state.h"

#include "app/archives/form_values.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/shell/session_area.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/rules/causals.h"
#include "records/rules/company_rules.h"

#include <algorithm>
#include <utility>

// Row indexes are worked out here as page times document_page_rows plus place; with another page
// length in the window they would point to the wrong entries.
static_assert(document_page_rows == rows_per_page, "the document's rows go in the window's pages of rows");

// None and Other are kept apart, though neither of them keeps lots.
DocumentMovement document_movement_of(const TBCMRecord& causal) {
    switch (classify_movement_kind(get_tbcm_kind(causal))) {
        case MovementClass::Load: return DocumentMovement::Load;
        case MovementClass::Unload: return DocumentMovement::Unload;
        case MovementClass::None: return DocumentMovement::None;
        default: return DocumentMovement::Other;
    }
}

bool charges_vat_alone(const TBCMRecord& causal) {
    constexpr int only_vat_causal_type = 8;
    return to_underlying(causal.type.get()) == only_vat_causal_type;
}

bool is_posted_kind(DocumentKind kind) {
    return kind == DocumentKind::Invoice || kind == DocumentKind::CreditNote || kind == DocumentKind::DebitNote ||
           kind == DocumentKind::InvoiceReceipt;
}

// A state not yet tied to an archive counts as new, like a window whose record has id 0.
bool DocumentWindowState::is_new() const { return archive == nullptr || archive->window.record_id == 0; }

// Without a type the document passes for a delivery note, for which is_posted_kind is false.
DocumentKind DocumentWindowState::kind() const { return type ? type->kind.get() : DocumentKind::DeliveryNote; }

DocumentWindowState& document_state(ArchiveDesc& archive) {
    DocumentWindowState& state = window_state<DocumentWindowState>(archive);
    state.archive = &archive;
    return state;
}

ArchiveDesc* open_document_archive() { return find_archive_desc(DBDFRecord::archive_code); }

// The reference points into the archive's row storage: do not keep it across ensure_document_rows
// or shift_rows_down, which can move that storage.
DocumentRowEntry& document_row(ArchiveDesc& archive, int row) {
    return *record_at<DocumentRowEntry>(page_row(archive, row));
}

int document_row_count(const ArchiveDesc& archive) { return page_row_count(archive); }

// `current_row` is a place on the shown page, and a negative one counts as the first. The result
// can lie past the store, so compare it with document_row_count before use.
int current_store_row(const DocumentWindowState& state) {
    const int row = std::max(state.current_row, 0);
    return state.archive ? state.archive->window.current_page * document_page_rows + row : row;
}

FormView* document_head_form(const DocumentWindowState& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM01"_cc) : nullptr;
}
FormView* document_rows_form(const DocumentWindowState& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM02"_cc) : nullptr;
}
FormView* document_summary_form(const DocumentWindowState& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM03"_cc) : nullptr;
}
FormView* document_detail_form(const DocumentWindowState& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM04"_cc) : nullptr;
}

// Builds a copy in layers: the stored record, then the fields shown in the dialog, then the two
// amounts of the detail form. The archive's record stays unchanged, and without a dialog the
// stored values are the answer.
DBDFRecord shown_head(const DocumentWindowState& state) {
    const DBDFRecord* stored = state.archive ? state.archive->record_as<DBDFRecord>() : nullptr;
    DBDFRecord head = stored ? *stored : DBDFRecord{};
    DialogObject* dialog = state.archive ? RecordWindowPages{state.archive}.dialog() : nullptr;
    if (!dialog)
        return head;
    take_shown_fields(*dialog, head);
    take_detail_head_fields(state, head);
    return head;
}

void take_detail_head_fields(const DocumentWindowState& state, DBDFRecord& head) {
    if (const FormView* detail = document_detail_form(state)) {
        head.deposit = shown<AmountPair>(*detail, "DFCL"_cc);
        head.cash_on_delivery = shown<AmountPair>(*detail, "DFCO"_cc);
    }
}

void show_detail_head_fields(DocumentWindowState& state, const DBDFRecord& head) {
    if (FormView* detail = document_detail_form(state)) {
        show(*detail, "DFCL"_cc, head.deposit);
        show(*detail, "DFCO"_cc, head.cash_on_delivery);
    }
}

DayNumber document_date(const DocumentWindowState& state) {
    // The form goes before the record, because a date just typed is not in the record yet.
    if (const FormView* head = document_head_form(state))
        return shown<DayNumber>(*head, "DFDT"_cc);
    const DBDFRecord* record = state.archive ? state.archive->record_as<DBDFRecord>() : nullptr;
    return record ? record->date : DayNumber{};
}

Warehouse warehouse_of_code(const Text<2>& code) {
    return code.is_blank() ? Warehouse::Reference : warehouse_from_code(code.view());
}

Warehouse document_warehouse(const DocumentWindowState& state) {
    return warehouse_of_code(shown_head(state).exit_warehouse);
}

LotList& row_lots(DocumentWindowState& state, int row) {
    // Grows to the whole store at once, or to `row` + 1 if that is more: with 20 rows, row 4 gives
    // 20 lists and row 25 gives 26. `row` must not be negative, and a later growth makes the
    // returned reference invalid.
    const std::size_t wanted =
        static_cast<std::size_t>(std::max({row + 1, 0, state.archive ? document_row_count(*state.archive) : 0}));
    if (state.lots.size() < wanted)
        state.lots.resize(wanted);
    return state.lots[static_cast<std::size_t>(row)];
}

// Writes both marks each time, so the one that no longer applies is blanked; a transport by
// neither of the two blanks both.
void show_transport_by(FormView& head, TransportBy by) {
    show(head, "DFMI"_cc, Text<2>(by == TransportBy::Sender ? "X " : ""));
    show(head, "DFDN"_cc, Text<2>(by == TransportBy::Recipient ? "X " : ""));
}

bool ensure_document_rows(DocumentWindowState& state, int rows) {
    ArchiveDesc& archive = *state.archive;
    const int have = document_row_count(archive);
    if (rows <= have)
        return true;
    // Rounds up to whole pages: were a page 10 rows long, 21 rows would give (21 + 9) / 10 * 10 =
    // 30.
    const int wanted = (rows + document_page_rows - 1) / document_page_rows * document_page_rows;
    try {
        // When memory runs out the storage keeps its earlier size, and the counts below are not
        // reached, so they still agree with it.
        archive.window.page_rows.resize(static_cast<std::size_t>(wanted) * archive.page_row_stride, 0);
    } catch (const std::bad_alloc&) {
        report_error(ER_NO_MEMORY, "NEWH"_cc);
        return false;
    }
    archive.window.page_rows_allocated = wanted;
    archive.window.page_count = std::max(archive.window.page_count, wanted / document_page_rows);
    // The new bytes are only zero; each new entry gets its default values here. This follows the
    // growth, since clear_doc_row_entry ignores rows outside the store.
    for (int row = have; row < wanted; ++row)
        clear_doc_row_entry(state, row);
    state.lots.resize(static_cast<std::size_t>(wanted));
    return true;
}

// The row count as an answer means that no blank row is left, and is no valid index until the
// store has grown.
int first_blank_row(const ArchiveDesc& archive, int from) {
    ArchiveDesc& store = const_cast<ArchiveDesc&>(archive);
    const int count = document_row_count(archive);
    for (int row = std::max(from, 0); row < count; ++row)
        if (document_row(store, row).is_blank())
            return row;
    return count;
}

// One past the last row in use, with blank rows in between included: with rows 0 and 2 in use and
// row 1 blank it gives 3.
int end_of_used_rows(const ArchiveDesc& archive) {
    ArchiveDesc& store = const_cast<ArchiveDesc&>(archive);
    for (int row = document_row_count(archive); row > 0; --row)
        if (!document_row(store, row - 1).is_blank())
            return row;
    return 0;
}

bool shift_rows_down(DocumentWindowState& state, int first, int by) {
    ArchiveDesc& archive = *state.archive;
    const int end = end_of_used_rows(archive);
    if (by <= 0 || first >= end)
        return true;
    if (!ensure_document_rows(state, end + by))
        return false;
    // Makes the lists reach the last target row, because the loop indexes `state.lots` directly.
    row_lots(state, end + by - 1);
    // From the bottom up, so that no row is overwritten before it has moved: with `first` 1, `by`
    // 1 and `end` 3, row 2 goes to 3 and then row 1 to 2.
    for (int row = end - 1; row >= first; --row) {
        document_row(archive, row + by) = document_row(archive, row);
        state.lots[static_cast<std::size_t>(row + by)] = std::move(state.lots[static_cast<std::size_t>(row)]);
    }
    // The rows left behind still hold their old entries, and their lists have been moved from;
    // clearing settles both.
    for (int row = first; row < first + by; ++row)
        clear_doc_row_entry(state, row);
    return true;
}

void clear_doc_row_view(DocumentRowsRow& row) { row = DocumentRowsRow{}; }

void clear_doc_row_entry(DocumentWindowState& state, int row) {
    if (!state.archive || row < 0 || row >= document_row_count(*state.archive))
        return;
    document_row(*state.archive, row) = DocumentRowEntry{};
    row_lots(state, row).clear();
}

void remember_global_discount(DocumentWindowState& state, const DiscountText& discount) {
    state.global_discount = discount;
}

void set_text_row(DocumentWindowState& state, int row, std::string_view text) {
    if (!ensure_document_rows(state, row + 1))
        return;
    clear_doc_row_entry(state, row);
    DocumentRowEntry& entry = document_row(*state.archive, row);
    entry.shown.rica = text_row_code;
    // Text past 40 characters is cut off.
    entry.shown.ride = Text<40>(text.substr(0, std::min<std::size_t>(text.size(), 40)));
    entry.shown.risl = document_lot_none;
    entry.article_id = -1;
    entry.flags = DocumentRowFlags::InUse;
}

void show_document_row(DocumentWindowState& state, int row) {
    ArchiveDesc& archive = *state.archive;
    const int on_page = row - archive.window.current_page * document_page_rows;
    FormView* rows = document_rows_form(state);
    if (!rows || on_page < 0 || on_page >= document_page_rows)
        return;
    if (DocumentRowsForm* form = rows->form<DocumentRowsForm>()) {
        form->rows[on_page] = document_row(archive, row).shown;
        // Field numbers run on across the rows of the page, from 1: the first row has 1 to
        // document_row_fields, and the second goes on from there.
        for (int field = 1; field <= document_row_fields; ++field)
            (void)rows->update_field(on_page * document_row_fields + field);
    }
}

void redraw_doc_rows(DocumentWindowState& state) {
    if (!state.archive)
        return;
    if (const OpenRecordWindow open = open_record_window(*state.archive); open.dialog)
        load_rows_page(*state.archive, open.window, *open.dialog, false);
}

// The cost handed over is the reference cost, not the purchase price, and the units are those of
// the article beside the row's own unit.
DocumentRowInput row_input(const DocumentRowEntry& entry) {
    return {.article = entry.shown.rica,
            .unit = entry.shown.rium,
            .quantity = entry.shown.riqt,
            .price = entry.shown.ripu,
            .discount = entry.shown.risc,
            .markup = entry.markup,
            .vat_code = entry.shown.rici,
            .vat_rate = entry.vat_rate,
            .unit_cost = entry.reference_cost,
            .units = {.fiscal = entry.article_unit, .second = entry.second_unit, .factor = entry.conversion_factor}};
}

ErrorCode row_totals_with_global_discount(DocumentWindowState& state, DocumentRowEntry& entry) {
    return row_totals_with_global_discount(entry, state.global_discount.view());
}

ErrorCode row_totals_with_global_discount(DocumentRowEntry& entry, std::string_view global_discount) {
    const ErrorOr<DocumentRowFigures> figures =
        compute_document_row(company_rules(), row_input(entry), global_discount);
    // On failure the entry keeps its earlier figures, since nothing is assigned before this test.
    if (figures.failed())
        return figures.error();
    const DocumentRowFigures& done = figures.value();
    entry.gross = done.totals.gross;
    entry.discount = done.totals.discount;
    entry.net = done.totals.net;
    entry.net_unit_value = done.totals.unit;
    entry.fiscal_quantity = done.fiscal.quantity;
    entry.fiscal_unit_value = done.fiscal.unit_value;
    return ok;
}
