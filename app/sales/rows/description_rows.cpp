// Text rows of a fiscal document: inserted below the current row 40 characters each, moving the rows below down and
// adding a page where the store is full; written back from the description dialog; and the text of the
// base-times-height dialog. Also the article's minimum sale and the order that a row delivers.
#include "app/archives/amounts.h"
#include "app/archives/sub_dialogs.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"

#include <algorithm>

// Division rounded up, so a last partial piece gets its own row: at a width of 40, 41 characters
// give (41 + 39) / 40 = 2, 40 give 1 and none give 0.
int count_40_row_pages(std::size_t length) {
    return static_cast<int>((length + description_width - 1) / description_width);
}

namespace {

constexpr int text_width = description_width;

// The view points into `text`, which must outlive it. Piece 2 of 85 characters starts at 80 and
// has 5; a piece starting past the end is empty, where `substr` alone would throw.
std::string_view piece_of(std::string_view text, int piece) {
    const std::size_t from = static_cast<std::size_t>(piece) * text_width;
    return from < text.size() ? text.substr(from, text_width) : std::string_view{};
}

/// One more page of rows at the end of the store.
bool add_rows_page(DocumentWindowState& state) {
    return ensure_document_rows(state, document_row_count(*state.archive) + document_page_rows);
}

// The range is clipped to the store, so rows past its end count as unused.
bool any_used(DocumentWindowState& state, int first, int count) {
    const int end = std::min(first + count, document_row_count(*state.archive));
    for (int row = std::max(first, 0); row < end; ++row)
        if (!document_row(*state.archive, row).is_blank())
            return true;
    return false;
}

/// A text row on the first blank row after `row`, on that row's page; nothing when the page has none.
void add_text_row_after(DocumentWindowState& state, int row, std::string_view text) {
    // First row of the next page: if a page held 10 rows, row 13 would give (1 + 1) * 10 = 20, and
    // the search would cover 14 to 19.
    const int page_end = (row / document_page_rows + 1) * document_page_rows;
    const int end = std::min(page_end, document_row_count(*state.archive));
    for (int below = row + 1; below < end; ++below)
        if (document_row(*state.archive, below).is_blank()) {
            set_text_row(state, below, text);
            show_document_row(state, below);
            return;
        }
}

} // namespace

// When the rows right below the current one are blank, as many as are needed or left in the store
// are the answer; when one of them is used, it is the room after the last used row, which a shift
// can take up. `end` may be null and is not written without an archive.
int count_free_rows(const DocumentWindowState& state, int needed, int* end) {
    if (!state.archive)
        return 0;
    ArchiveDesc& archive = *state.archive;
    const int count = document_row_count(archive);
    const int used_end = end_of_used_rows(archive);
    if (end)
        *end = used_end;
    const int first = current_store_row(state) + 1;
    const int left = std::max(count - first, 0);
    bool all_blank = true;
    for (int row = first; row < std::min(first + needed, count) && all_blank; ++row)
        all_blank = document_row(archive, row).is_blank();
    // With 20 rows, the current one 17 and 5 needed, the blank rows 18 and 19 give 2, and the
    // caller adds a page. With a used row in the way and the used rows ending at 12, the answer is
    // 20 - 12 = 8.
    return all_blank ? std::min(needed, left) : count - used_end;
}

// Room is made first and text written last, so a failure for lack of memory comes before any piece
// is set. Empty text changes nothing.
ErrorCode insert_description_rows(DocumentWindowState& state, std::string_view text) {
    if (!state.archive)
        return ok;
    const int needed = count_40_row_pages(text.size());
    if (needed == 0)
        return ok;
    if (count_free_rows(state, needed) < needed && !add_rows_page(state))
        return ER_NO_MEMORY;
    const int current = current_store_row(state);
    // Blank rows below are filled in place; the rows move only when a used one would be
    // overwritten.
    if (any_used(state, current + 1, needed) && !shift_rows_down(state, current + 1, needed))
        return ER_NO_MEMORY;
    if (!ensure_document_rows(state, current + 1 + needed))
        return ER_NO_MEMORY;
    for (int piece = 0; piece < needed; ++piece)
        set_text_row(state, current + 1 + piece, piece_of(text, piece));
    return ok;
}

// The text ends at the first blank line of the dialog, and its lines replace the group of rows the
// dialog was opened on. Opened on 2 rows and returning 5 lines, it moves the rows after the group
// down by 3; opened on 5 and returning 2, it empties the last 3 without moving anything up.
ErrorCode apply_description_lines(DocumentWindowState& state) {
    if (!state.archive)
        return ok;
    ArchiveDesc& archive = *state.archive;
    const SubDialogState& dialog = sub_dialogs(archive);
    int used = 0;
    while (used < description_rows && !dialog.rows[static_cast<std::size_t>(used)].is_blank())
        ++used;
    // At least the current row belongs to the group, even when no count was stored.
    const int opened = std::clamp(state.description_rows_opened, 1, description_rows);
    const int current = current_store_row(state);
    const int delta = used - opened;
    if (delta > 0) {
        if (document_row_count(archive) - end_of_used_rows(archive) < delta && !add_rows_page(state))
            return ER_NO_MEMORY;
        // The shift starts just after the old group, so its own rows stay where the loops below
        // expect them.
        if (!shift_rows_down(state, current + opened, delta))
            return ER_NO_MEMORY;
    }
    // Covers the longer of the two spans, since the last loop also visits old rows that no line
    // took.
    if (!ensure_document_rows(state, current + std::max(used, opened)))
        return ER_NO_MEMORY;
    for (int line = 0; line < used; ++line) {
        const int row = current + line;
        const Text<text_width>& text = dialog.rows[static_cast<std::size_t>(line)];
        const std::int32_t mask =
            static_cast<std::int32_t>(dialog.row_flags[static_cast<std::size_t>(line)]) & print_everywhere;
        DocumentRowEntry& entry = document_row(archive, row);
        // Article rows of the old group leave the loop here, before the lot mark is reset; rows
        // past the group are new and become text rows.
        if (line < opened && entry.is_article()) {
            // The first line is the description of the article row the dialog was opened on; its lots keep their mark.
            entry.shown.ride = text;
            entry.print_mask = mask;
            continue;
        }
        if (line < opened && !entry.is_blank()) {
            entry.shown.ride = text;
        } else {
            set_text_row(state, row, text.view());
        }
        DocumentRowEntry& written = document_row(archive, row);
        written.flags = written.flags.get() | DocumentRowFlags::InUse;
        written.print_mask = mask;
        written.shown.risl = document_lot_none;
    }
    // The rows of the old group that no line took: an article row loses only its description.
    for (int row = current + used; row < current + opened; ++row) {
        DocumentRowEntry& entry = document_row(archive, row);
        if (entry.is_article())
            entry.shown.ride = Text<40>();
        else
            clear_doc_row_entry(state, row);
    }
    redraw_doc_rows(state);
    return ok;
}

void add_description_row_below(DocumentWindowState& state, std::string_view text) {
    if (state.archive)
        add_text_row_after(state, current_store_row(state), text);
}

// A zero minimum means none. With a minimum of 10 and 4 typed, the quantity becomes 10 only if the
// message is answered with a nonzero value. Totals are not computed here, so callers must do it
// afterwards.
void check_min_sale_quantity(DocumentWindowState& state, int row) {
    if (!state.archive || row < 0 || row >= document_row_count(*state.archive))
        return;
    DocumentRowEntry& entry = document_row(*state.archive, row);
    if (entry.min_sale_quantity.is_zero() || DNCompare(entry.shown.riqt, entry.min_sale_quantity) >= 0)
        return;
    if (show_message_box(program_text("INLM"_cc), 1, ButtonSet::Warning) != 0) {
        entry.shown.riqt = entry.min_sale_quantity;
        show_document_row(state, row);
    }
}

void open_dimensions_dialog(DocumentWindowState& state) {
    // Kept so that the result reaches this row even if another one has become current meanwhile.
    state.dialog_row = current_store_row(state);
    (void)open_sub_dialog(*state.archive, SubDialog::BaseHeight);
}

void apply_dimensions(DocumentWindowState& state) {
    if (!state.archive)
        return;
    ArchiveDesc& archive = *state.archive;
    // The remembered row is used once and reset to -1; without one, the current row is taken.
    const int row = state.dialog_row >= 0 ? std::exchange(state.dialog_row, -1) : current_store_row(state);
    if (row >= document_row_count(archive) || !document_row(archive, row).is_article())
        return;
    const SubDialogState& dimensions = sub_dialogs(archive);
    DBMGRecord article;
    const Warehouse warehouse = document_warehouse(state);
    if (db::value_or_reported(
            db::find(article, warehouse, ArticleKey::by_code, document_row(archive, row).shown.rica)) < 1)
        return;
    Quantity pieces;
    (void)DNFromLong(session().status.quantity_decimals.get(), article.pieces_per_package.get(), pieces);
    const Quantity area = dimensions.result_quantity;
    // With 12 pieces per package, an area of 15 becomes the quantity, while 12 or 9 turns the row
    // into the primary article, if there is one.
    if (DNCompare(area, pieces) > 0) {
        document_row(archive, row).shown.riqt = area;
    } else if (!article.primary_article.is_blank()) {
        // Within one package the row is of the package's group article.
        DBMGRecord group;
        const RecordId id =
            db::value_or_reported(db::find(group, warehouse, ArticleKey::by_code, article.primary_article));
        if (id > 0) {
            const bool lots_active = document_lots_active(state, document_date(state));
            document_row(archive, row).shown.rica = group.code;
            document_row(archive, row).article_id = static_cast<std::int32_t>(id);
            fill_doc_row_from_article(state, row, group, lots_active);
            set_new_row_lot_mark(state, row, lots_active);
            complete_doc_row_from_article(state, row, group, id);
        }
    }
    // The minimum may raise the quantity, so it is checked before the totals; the commissions then
    // read those totals, and the document's figures come last.
    check_min_sale_quantity(state, row);
    DocumentRowEntry& entry = document_row(archive, row);
    (void)row_totals_with_global_discount(state, entry);
    // No article is passed because the row may now carry the group's code, not that of `article`.
    compute_row_commissions(state, entry, nullptr);
    show_document_row(state, row);
    recompute_transport_charges(state);
    refresh_doc_totals_and_payment(state);
    add_text_row_after(state, row, DNToText(dimensions.base) + " x " + DNToText(dimensions.height));
}
