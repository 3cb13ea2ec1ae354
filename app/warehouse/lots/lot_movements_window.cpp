// The lot movements' record window: the head of a load or an unload of lots, and its rows, each a lot chosen by its
// number or by its identifier with a quantity, in pages of 100. A row tied to a stock movement stays tied through an
// edit here, so that the stock movement keeps its lots. "Esporta" writes the lots to a text file.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/archives/tables/table_forms.h"
#include "app/warehouse/lots/lot_files.h"
#include "database/database.h"
#include "database/scan.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/shell/event_loop.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/lots.h"
#include "resources/archives/lookups.h"
#include "resources/database/messages.h"
#include "resources/declared_archives.h"
#include "resources/warehouse/lots.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr FourCharCode lot_movements = "DBML"_cc;
constexpr FourCharCode export_button = "xbut"_cc;
constexpr int fields_per_row = 5;

LotMovementPageRow* store_row(ArchiveDesc& archive, int row) {
    return record_at<LotMovementPageRow>(page_row(archive, row));
}

/// The first characters of the description of the lot's article, when the article exists.
Text<24> article_description(const Text<16>& code) {
    DBMGRecord article;
    if (code.is_blank() || db::value_or_reported(db::find(article, ArticleKey::by_code, code)) == 0)
        return {};
    Text<24> description;
    description = article.description.view();
    return description;
}

/// The row shows the lot: its identifier, its article and the article's description.
void show_lot(LotMovementRowsRow& row, const DBLORecord& lot) {
    row.rtnl = lot.head.number;
    row.lode = lot.identifier;
    row.locd = lot.article;
    row.mgde = article_description(lot.article);
}

LotMovementPageRow page_row_of(const DBRTRow& stored) {
    LotMovementPageRow page{};
    page.shown.rtnl = stored.lot;
    // A row whose lot is gone shows its number and its quantity.
    DBLORecord lot;
    if (stored.lot.get() != 0 && db::value_or_reported(db::find(lot, LotKey::by_number, stored.lot)) != 0)
        show_lot(page.shown, lot);
    page.shown.rtqt = stored.quantity;
    page.movement = stored.movement;
    page.movement_row = stored.movement_row;
    return page;
}

/// The stored rows into the store, from its first row; the pages beyond them are empty already. A copy is a movement
/// typed here: its rows are tied to no stock movement, whose lots are the original's. It still exports as the
/// original, from the order of the stock movement that the original's first row is tied to.
void load_lot_rows(ArchiveDesc& archive, bool keep_ties) {
    const std::size_t size = sizeof(DBRTRow);
    const int rows = std::min(archive.window.rows_in_use, static_cast<int>(archive.window.rows.size() / size));
    LotMovementWindow& window = lot_movement_window(archive);
    window.tied_movement = 0;
    for (int n = 0; n < rows; ++n) {
        LotMovementPageRow* target = store_row(archive, n);
        if (!target)
            break;
        const DBRTRow& stored = record_in<DBRTRow>(ByteView(archive.window.rows).subspan(n * size, size));
        if (n == 0)
            window.tied_movement = stored.movement.get();
        *target = page_row_of(stored);
        if (!keep_ties) {
            target->movement = 0;
            target->movement_row = 0;
        }
    }
}

/// The rows of every page that name a lot, in their order and numbered from 1, become the rows to store, each with
/// the tie that it was read with; the others are dropped.
void collect_lot_rows(ArchiveDesc& archive) {
    // A check on leaving a form comes before the window keeps the page's rows: the rows are taken as typed.
    if (DialogObject* dialog = open_record_window(archive).dialog)
        store_rows_page(archive, *dialog);
    const DBMLRecord& head = archive.record_of<DBMLRecord>();
    std::vector<DBRTRow> rows;
    for (int n = 0; n < archive.window.page_rows_allocated; ++n) {
        const LotMovementPageRow* page = store_row(archive, n);
        if (!page || page->shown.rtnl.get() == 0)
            continue;
        DBRTRow& row = rows.emplace_back();
        row.head.master = head.head.number;
        row.head.number = static_cast<std::int16_t>(rows.size());
        row.lot = page->shown.rtnl.get();
        row.quantity = page->shown.rtqt;
        row.movement = page->movement.get();
        row.movement_row = page->movement_row.get();
    }
    const std::size_t room = std::max(rows.size(), static_cast<std::size_t>(archive.window.rows_allocated));
    archive.window.rows.assign(room * sizeof(DBRTRow), 0);
    // A movement without rows has no bytes to copy, nor an address for them.
    if (!rows.empty())
        std::memcpy(archive.window.rows.data(), rows.data(), rows.size() * sizeof(DBRTRow));
    archive.window.rows_allocated = static_cast<int>(room);
    archive.window.rows_in_use = static_cast<int>(rows.size());
}

/// A new or copied movement shows the number that it will most likely get: the last one given, read afresh, plus one.
void propose_number(FormView& view) {
    if (get_record_state(lot_movements) != record_state::stored)
        show(view, "MLNI"_cc, Int32(next_status_number(&SystemStatus::last_lot_movement)));
}

ErrorCode lot_movement_head_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, lot_movements))
        return *common;
    if (call.n == field_event::reformatted)
        propose_number(call.view);
    return ok;
}

/// The first lot of the identifier takes the row, with no quantity; a lot of another article with the same
/// identifier is told of, since the row may want that one.
ErrorCode take_lot_by_identifier(LotMovementRowsRow& row) {
    if (row.lode.is_blank()) {
        row = LotMovementRowsRow{};
        return ok;
    }
    db::Scan<DBLORecord> scan(LotKey::by_identifier, row.lode);
    const DBLORecord* first = scan.next();
    if (!first) {
        TRY(scan.status());
        return msg::code_not_found;
    }
    const DBLORecord lot = *first;
    const bool of_others = scan.next() != nullptr;
    show_lot(row, lot);
    row.rtqt = Quantity();
    return of_others ? msg::lot_identifier_of_several_articles : ok;
}

/// The lot of the number takes the row, which keeps its quantity; 0 empties the row.
ErrorCode take_lot_by_number(LotMovementRowsRow& row) {
    if (row.rtnl.get() == 0) {
        row = LotMovementRowsRow{};
        return ok;
    }
    DBLORecord lot;
    if (TRY_VALUE(db::find(lot, LotKey::by_number, row.rtnl)) == 0)
        return msg::code_not_found;
    show_lot(row, lot);
    return ok;
}

/// The page's row back into the store, where the other pages keep theirs. An emptied row loses its tie.
void keep_row(const LotMovementRowsForm& form, int row) {
    ArchiveDesc& archive = described_archive(lot_movements);
    LotMovementPageRow* stored = store_row(archive, archive.window.current_page * rows_per_page + row);
    if (!stored)
        return;
    stored->shown = form.rows[row];
    if (stored->shown.rtnl.get() == 0) {
        stored->movement = 0;
        stored->movement_row = 0;
    }
}

ErrorCode lot_movement_rows_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, lot_movements))
        return *common;
    LotMovementRowsForm* form = call.form<LotMovementRowsForm>();
    if (call.n <= 0 || !form)
        return ok;
    const int row = (call.n - 1) / fields_per_row;
    if (row >= rows_per_page)
        return ok;
    LotMovementRowsRow& line = form->rows[row];
    ErrorCode answer = ok;
    switch (call.code) {
        case "LODE"_cc:
            line.lode = committed(call, line.lode);
            answer = take_lot_by_identifier(line);
            call.view.redraw_all();
            break;
        case "RTNL"_cc:
            line.rtnl = committed(call, line.rtnl);
            answer = take_lot_by_number(line);
            call.view.redraw_all();
            break;
        default: break;
    }
    keep_row(*form, row);
    return answer;
}

void install_page_procs(ArchiveDesc& archive) {
    install_record_field_proc(archive, lot_movement_head_proc);
    if (DialogObject* dialog = open_record_window(archive).dialog)
        WMSetFormFieldProc(*dialog, "FM02"_cc, lot_movement_rows_proc);
}

/// The rows page shows the store's first page again, as the handler has just filled it.
void show_first_rows_page(ArchiveDesc& archive) {
    if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
        load_rows_page(archive, open.window, *open.dialog, true);
        show_rows_page_label(archive, open.window, *open.dialog);
    }
}

/// The lot movements go by the number that the database gives them from the company's counter; the rows come in
/// pages of 100, each with its tie to a stock movement's row.
class LotMovementWindows : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.copy_window = "KOML"_cc;
        archive.key_length = 0;
        archive.page_forms = {forms::lot_movement_head, forms::lot_movement_rows, 0, 0};
        archive.detail_archive = DBRTRow::archive_code;
        archive.page_row_width = sizeof(LotMovementRowsRow);
        archive.page_row_stride = sizeof(LotMovementPageRow);
        return ok;
    }
    ErrorCode window_created(ArchiveDesc& archive, ByteSpan) override {
        lot_movement_window(archive) = LotMovementWindow{};
        install_page_procs(archive);
        return ok;
    }
    ErrorCode set_pages(ArchiveDesc& archive) override {
        install_page_procs(archive);
        return ok;
    }
    ErrorCode load(ArchiveDesc& archive) override {
        load_lot_rows(archive, true);
        return ok;
    }
    ErrorCode duplicated(ArchiveDesc& archive) override {
        load_lot_rows(archive, false);
        show_first_rows_page(archive);
        if (FormView* head = record_form(archive))
            propose_number(*head);
        return ok;
    }
    ErrorCode collect(ArchiveDesc& archive) override {
        collect_lot_rows(archive);
        return ok;
    }
    ErrorCode reset(ArchiveDesc& archive) override {
        lot_movement_window(archive) = LotMovementWindow{};
        return ok;
    }
    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        if (item == export_button && value == 1)
            export_lot_file(archive, has(WMGetModifiers(), ModifierKeys::Control));
        return ok;
    }
    ErrorCode init_row(ArchiveDesc&, ByteSpan row) override {
        if (LotMovementPageRow* cleared = record_at<LotMovementPageRow>(row))
            *cleared = LotMovementPageRow{};
        return ok;
    }
};

} // namespace

LotMovementWindow& lot_movement_window(ArchiveDesc& archive) { return window_state<LotMovementWindow>(archive); }

/// Named by the archive's declaration in resources/warehouse/lots.res, and called when the warehouse registers.
void register_lot_movements() {
    declare_archive_windows(archive_declaration(declared::archive(lot_movements)),
                            std::make_shared<LotMovementWindows>());
}
