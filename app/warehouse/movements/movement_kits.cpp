// A kit typed into a movement row becomes its components, as many of each as the kits given: the rows after it move
// down to make room, with their lots, and a component that the articles lack is named to the user.
#include "app/archives/amounts.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/archives/sub_dialogs.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/movements/movement_row_work.h"
#include "database/database.h"
#include "database/errors.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "resources/warehouse/movement_rows.h"

#include <string>
#include <vector>

namespace {

/// The half of a component's price that the company's prices are in: -1 there stands for the article's own price.
bool takes_article_price(const AmountPair& price) {
    const Amount& used =
        session().status.reference_currency.get() == AccountCurrency::Lire ? price.first : price.second;
    return used == Amount::from_units(-1, 0);
}

/// The last entry of the store with an article, from `from` on; `from` itself when none after it has one.
int last_row_with_code(const MovementWindowState& state, int from) {
    for (int n = row_entry_count(*state.archive) - 1; n > from; --n)
        if (!row_entry(*state.archive, n).shown.rmca.is_blank())
            return n;
    return from;
}

/// Another page of rows at the end of the store, while the page shown stays the same.
bool add_rows_page(MovementWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    const int page = archive.window.current_page;
    if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
        const int before = row_entry_count(archive);
        change_rows_page(archive, open.window, *open.dialog, RowsPageCommand::Add);
        archive.window.current_page = page;
        show_rows_page_label(archive, open.window, *open.dialog);
        if (row_entry_count(archive) <= before)
            return false;
        state.lots.resize(static_cast<std::size_t>(row_entry_count(archive)));
        return true;
    }
    return ensure_store_rows(state, row_entry_count(archive) + rows_per_page);
}

/// A component into its entry; false when the articles lack it.
bool fill_component(MovementWindowState& state, int row, const DBMXRow& part, const Quantity& kits, Warehouse warehouse,
                    bool lots_due) {
    DBMGRecord article;
    const RecordId id = db::value_or_reported(db::find(article, warehouse, ArticleKey::by_code, part.article));
    if (id < 1)
        return false;
    MovementRowEntry& entry = row_entry(*state.archive, row);
    entry.shown.rmca = article.code;
    entry.shown.rmde = article.description;
    entry.shown.rmum = article.unit;
    entry.shown.rmno = 0;
    entry.shown.rmqt = part.quantity;
    mul_quantity(kits, entry.shown.rmqt);
    entry.article_id = id;
    // A kit's discounts are the documents' business: a movement moves the goods at the components' prices.
    entry.shown.rmva = takes_article_price(part.price) ? article.sale_price : part.price;
    entry.lot_flag = static_cast<std::int32_t>(article.has_lots.get());
    init_lot_mark(state, row, lots_due);
    // Units, fiscal quantity, VAT and stock as for a row typed; the value with VAT from the component's price.
    fill_row_from_article(state, row, article, false);
    entry.value_with_vat = calc_vat_inclusive(entry.shown.rmva, entry.vat_rate);
    compute_row_totals(entry);
    return true;
}

/// The row of the store that the kit was typed in: the current one; -1 when there is none.
int kit_row(const MovementWindowState& state) {
    if (state.current_row < 0)
        return -1;
    const int row = state.archive->window.current_page * rows_per_page + state.current_row;
    return row < row_entry_count(*state.archive) ? row : -1;
}

} // namespace

void explode_kit_into_rows(MovementWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    const int row = kit_row(state);
    if (row < 0)
        return;
    (void)QRMUpdate_Local_Systatus(session().status);
    const Text<16> code = row_entry(archive, row).shown.rmca;
    DBMGRecord kit;
    const RecordId kit_id = db::value_or_reported(db::find(kit, ArticleKey::by_code, code));
    std::vector<DBMXRow> parts;
    if (kit_id > 0)
        if (const ErrorCode read = db::read_rows(parts, kit_id); read.failed()) {
            // The database shows a failure of its engine itself; the row stays for the user to try again.
            if (!is_engine_failure(read))
                report_error(read);
            return;
        }
    const int count = static_cast<int>(parts.size());
    if (count == 0) {
        // Nothing to put in its place: the row keeps the kit's code for the user to correct.
        (void)show_message_box(TXFormat(message_text(msg::kit_without_components), code.trimmed()), 1,
                               ButtonSet::Error);
        return;
    }

    // The components take the kit's row and as many after it; the rows that follow move down with their lots.
    int last = last_row_with_code(state, row);
    while (row_entry_count(archive) - 1 - last < count - 1)
        if (!add_rows_page(state))
            return;
    if (static_cast<std::size_t>(row_entry_count(archive)) > state.lots.size())
        state.lots.resize(static_cast<std::size_t>(row_entry_count(archive)));
    if (count > 1) {
        for (int n = last; n > row; --n) {
            row_entry(archive, n + count - 1) = row_entry(archive, n);
            state.lots[n + count - 1] = std::move(state.lots[n]);
        }
        for (int n = row + 1; n < row + count; ++n)
            clear_row_entry(state, n);
        last += count - 1;
    }

    const Warehouse warehouse = movement_warehouse(state);
    const bool lots_due = lots_active(state, movement_date(state));
    const Quantity kits = sub_dialogs(archive).result_quantity;
    std::vector<std::string> missing;
    for (int k = 0; k < count; ++k) {
        const int target = row + k;
        if (fill_component(state, target, parts[k], kits, warehouse, lots_due))
            continue;
        missing.emplace_back(parts[k].article.trimmed());
        // The kit itself is no row of a movement: its row is left blank when its first component is missing.
        if (k == 0)
            clear_row_entry(state, target);
    }
    for (int n = row; n < row + count; ++n)
        show_entry_row(state, n);
    show_row_detail(state, state.current_row, true);
    show_movement_totals(state, false);
    if (const OpenRecordWindow open = open_record_window(archive); open.dialog)
        load_rows_page(archive, open.window, *open.dialog, false);
    if (!missing.empty()) {
        std::string names;
        for (const std::string& name : missing)
            names += (names.empty() ? "" : ", ") + name;
        (void)show_message_box(TXFormat(message_text(msg::kit_components_missing), names), 1, ButtonSet::Error);
    }
}

void cancel_kit_row(MovementWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    const int row = kit_row(state);
    if (row < 0)
        return;
    // Only the code goes, as for a repeated article: what the row held before stays.
    row_entry(archive, row).shown.rmca = Text<16>();
    show_entry_row(state, row);
    show_movement_totals(state, true);
}
