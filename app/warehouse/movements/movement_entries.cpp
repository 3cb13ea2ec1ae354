// The row work entries of the stock movement window: filled from the stored rows when a movement is loaded or
// duplicated, turned back into stored rows and their lots before a write, and shown in the detail form with the
// article's stock as the movement leaves it and the movement's totals.
#include "app/archives/amounts.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_state.h"
#include "app/warehouse/lots/lot_lists.h"
#include "app/warehouse/movements/movement_row_work.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/item.h"
#include "records/rules/codes.h"
#include "records/rules/movement_orders.h"
#include "records/rules/posting_dates.h"
#include "records/rules/stock.h"
#include "resources/ledger/journal.h"
#include "resources/warehouse/movements.h"

#include <algorithm>
#include <cstring>

namespace {

/// Where the bytes of a stored row that no form shows begin: the link that a duplicate clears comes first.
constexpr std::size_t kept_offset = 126;
// load_entry and stored_row_of copy exactly the bytes of the kept array, from byte 126 of the
// stored row on. With 20 kept bytes and 46 behind them the row must be 192 bytes long, so a field
// added to DBRMRow without adjusting these numbers stops the build.
static_assert(sizeof(MovementRowEntry::kept) == sizeof(DBRMRow) - kept_offset - 46,
              "the stored row's bytes 126 to 145 are kept");

// What the head form shows wins over the record, so a deposit or a warehouse just typed counts
// before it is stored. The stored text serves when the page is not there.
Text<2> head_text(const MovementWindowState& state, FourCharCode field, const Text<2>& stored) {
    const FormView* head = movement_head_form(state);
    return head ? shown<Text<2>>(*head, field) : stored;
}

FiscalYear year_in_use() { return session().fiscal_year; }

// Both a copy and a new movement take their flags from here alone, so no flag of another movement
// reaches them.
MovementFlags previous_year_bit() {
    return year_in_use() == FiscalYear::Previous ? MovementFlags::PreviousYear : MovementFlags::None;
}

/// The class of a deposit title as the company's table of titles holds it: 0 unset, 1 available, 2 committed, 3 at
/// third parties.
int title_class(const MovementWindowState& state, const Text<2>& title) {
    // The two characters are decoded to a number that indexes the table of titles directly. Text
    // that is no number, or a number outside the table, gives class 0, which add_to_class counts
    // as available.
    const std::optional<int> position = decode_two_char_number(title);
    if (!position || *position < 0 || *position >= deposit_title_count)
        return 0;
    return static_cast<int>(state.titles[*position].state);
}

/// The quantity added to the total of a class: committed, at third parties, or available for an unset class.
void add_to_class(RowStock& figures, int title_class_value, const Quantity& quantity, int sign) {
    // The stock is not touched here: a caller whose movement changes it does so itself. A class
    // outside 0 to 3 leaves the figures as they are.
    Quantity* total = nullptr;
    switch (title_class_value) {
        case 0:
        case 1: total = &figures.available; break;
        case 2: total = &figures.committed; break;
        case 3: total = &figures.third_parties; break;
        default: return;
    }
    if (sign > 0)
        add_quantity(quantity, *total);
    else
        subtract_quantity(quantity, *total);
}

void set_detail(FormView& view, FourCharCode field, const auto& value, bool redraw) {
    const ByteView bytes(bytes_of(value));
    if (redraw)
        (void)FMSetFieldAndUpdate(view, field, bytes);
    else
        (void)FMSetFieldText(view, field, bytes);
}

void mark_item(const MovementWindowState& state, FourCharCode item) {
    if (DialogObject* dialog = open_record_window(*state.archive).dialog)
        Item(*dialog, item).set(1);
}

/// A stored row into its entry, with the article read for the movement's warehouse.
void load_entry(MovementWindowState& state, MovementRowEntry& entry, const DBRMRow& row, Warehouse warehouse) {
    // The entry may still hold a row of another movement, so it is emptied first; what the article
    // or the row does not fill stays at its default.
    entry = MovementRowEntry{};
    entry.shown.rmca = row.article;
    DBMGRecord article;
    const RecordId id = row.article.is_blank()
                            ? 0
                            : db::value_or_reported(db::find(article, warehouse, ArticleKey::by_code, row.article));
    // A row whose article is blank or not found keeps its quantities and values from the stored
    // row below, but gets no description, units or stock figures.
    if (id < 1) {
        entry.lot_flag = article_not_found;
    } else {
        entry.shown.rmde = article.description;
        entry.category = article.category;
        entry.product_type = article.product_type;
        entry.article_unit = article.unit;
        entry.second_unit = article.second_unit;
        entry.conversion_factor = article.unit_factor;
        entry.alternative_code = article.alternative_code;
        // One field carries two things: the article's own lot setting, or article_not_found from
        // the branch above. Comparing it with article_uses_lots therefore excludes missing
        // articles too.
        entry.lot_flag = static_cast<std::int32_t>(article.has_lots.get());
        entry.article_id = id;
        // The article and the quantity as loaded are kept beside the current ones.
        // compute_row_stock takes the loaded pair back out of the stock before counting the
        // current pair, so an edit must leave the loaded pair alone.
        entry.loaded_article_id = id;
        take_article_stock(state, entry, article);
    }
    entry.loaded_fiscal_quantity = row.fiscal_quantity;
    entry.fiscal_quantity = row.fiscal_quantity;
    // The bit that marks a supplier's order is taken off for display; stored_row_of puts it back
    // on the rows of a load.
    entry.shown.rmno = row.order.get() & ~supplier_order_bit;
    entry.shown.rmum = row.unit;
    entry.shown.rmqt = row.quantity;
    entry.shown.rmva = row.unit_value;
    entry.order_row = row.order_row;
    entry.vat_code = row.vat_code;
    entry.vat_rate = row.vat_rate;
    entry.value_with_vat = row.unit_value_with_vat;
    entry.agent = row.agent;
    entry.fixed_commission = row.fixed_commission;
    entry.variable_commission = row.variable_commission;
    entry.reference = row.reference;
    entry.agreement = row.agreement;
    // The row's totals are not copied from the stored row but computed here, once the entry holds
    // its quantities and values; show_movement_totals later adds them up.
    compute_row_totals(entry);
    // The bytes that no form shows travel through the entry untouched and return in stored_row_of.
    // A copy's order_document_number is zeroed before this point, so the cleared link is what
    // travels.
    std::memcpy(entry.kept.data(), reinterpret_cast<const std::uint8_t*>(&row) + kept_offset, entry.kept.size());
    entry.shown.rmsl = lot_mark_none;
}

DBRMRow stored_row_of(const MovementWindowState& state, const MovementRowEntry& entry, const DBMVRecord& head) {
    DBRMRow row{};
    row.date = head.date;
    row.article = entry.shown.rmca;
    row.article_number = entry.article_id;
    row.unit = entry.shown.rmum;
    row.quantity = entry.shown.rmqt;
    row.unit_value = entry.shown.rmva;
    row.category = entry.category;
    row.product_type = entry.product_type;
    row.reference = entry.reference;
    row.agreement = entry.agreement;
    const std::int32_t order = entry.shown.rmno.get();
    // An order number of 0 means no order and must stay 0, so the bit is added to a nonzero order
    // alone, and for loads alone.
    row.order = order != 0 && state.type() == MovementType::Load ? order | supplier_order_bit : order;
    row.order_row = entry.order_row;
    row.agent = entry.agent;
    row.fixed_commission = entry.fixed_commission;
    row.variable_commission = entry.variable_commission;
    row.unit_value_with_vat = entry.value_with_vat;
    row.vat_code = entry.vat_code;
    row.vat_rate = entry.vat_rate;
    row.fiscal_quantity = entry.fiscal_quantity;
    // The fiscal value is the price for one of the article's own units. A price typed for the
    // second unit is divided by the conversion factor: 24 with a factor of 12 is stored as 2.
    row.fiscal_unit_value = entry.shown.rmva;
    if (in_second_unit(entry))
        div_price_pair_by_qty(entry.conversion_factor, row.fiscal_unit_value);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&row) + kept_offset, entry.kept.data(), entry.kept.size());
    return row;
}

} // namespace

// ---- What the rows, the detail and the kits share ----

FormView* movement_head_form(const MovementWindowState& state) {
    // Null when the state has no archive yet or the page is not there, so callers test the result
    // before using it.
    return state.archive ? RecordWindowPages{state.archive}.page("FM01"_cc) : nullptr;
}
FormView* movement_rows_form(const MovementWindowState& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM02"_cc) : nullptr;
}
FormView* movement_detail_form(const MovementWindowState& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM03"_cc) : nullptr;
}

Warehouse movement_warehouse(const MovementWindowState& state) {
    const DBMVRecord* head = state.archive ? state.archive->record_as<DBMVRecord>() : nullptr;
    const DBMVRecord stored = head ? *head : DBMVRecord{};
    // Each type has its own warehouse field on the head form: the entry one for a load, the exit
    // one for an unload, and for a transfer between deposits a single field that stands for both
    // sides.
    switch (state.type()) {
        case MovementType::Load: return warehouse_of(head_text(state, "MVME"_cc, stored.entry_warehouse));
        case MovementType::DepositTransfer: return warehouse_of(head_text(state, "MVMA"_cc, stored.exit_warehouse));
        default: return warehouse_of(head_text(state, "MVMU"_cc, stored.exit_warehouse));
    }
}

DayNumber movement_date(const MovementWindowState& state) {
    // The date on the form comes first, so a date just typed is used before the record holds it.
    if (const FormView* head = movement_head_form(state))
        return shown<DayNumber>(*head, "MVDT"_cc);
    const DBMVRecord* record = state.archive ? state.archive->record_as<DBMVRecord>() : nullptr;
    return record ? record->date : DayNumber{};
}

LotList& row_lots(MovementWindowState& state, int row) {
    // The list grows to cover the whole row store, not just the row asked for. Growing may move
    // the lists, so a reference returned earlier must not be used after another call. The row must
    // be 0 or more.
    const std::size_t wanted = static_cast<std::size_t>(std::max({row + 1, 0, row_entry_count(*state.archive)}));
    if (state.lots.size() < wanted)
        state.lots.resize(wanted);
    return state.lots[static_cast<std::size_t>(row)];
}

// Makes room for at least this many rows and never shrinks the store. Growing may move the rows,
// so entries must be fetched again with row_entry afterwards.
bool ensure_store_rows(MovementWindowState& state, int rows) {
    ArchiveDesc& archive = *state.archive;
    const int have = row_entry_count(archive);
    if (rows <= have)
        return true;
    // Rounded up to whole pages: with pages of 100, 101 rows ask for 200 and 100 rows for 100.
    const int wanted = (rows + rows_per_page - 1) / rows_per_page * rows_per_page;
    try {
        archive.window.page_rows.resize(static_cast<std::size_t>(wanted) * archive.page_row_stride, 0);
    } catch (const std::bad_alloc&) {
        // The counts below have not been changed yet, so after a failure they still describe the
        // old store.
        report_error(ER_NO_MEMORY, "SHSI"_cc);
        return false;
    }
    archive.window.page_rows_allocated = wanted;
    archive.window.page_count = std::max(archive.window.page_count, wanted / rows_per_page);
    // The rows already in the store keep their contents; the added ones become default entries,
    // and the lot lists are lengthened to match.
    for (int row = have; row < wanted; ++row)
        row_entry(archive, row) = MovementRowEntry{};
    state.lots.resize(static_cast<std::size_t>(wanted));
    return true;
}

RowStock sum_title_classes(const MovementWindowState& state, const DBMGRecord& article) {
    const CompanyRules rules = company_rules();
    const ProgressiveBlock& block = article.stock[working_year()].latest;
    // Goods of third parties lie in the titles 50 to 59, which follow the first thirty.
    const bool third_parties = state.causal && state.causal->goods.get() == CausalGoods::ThirdParty;
    // The sums are indexed by the class that title_class returns: 1 available, 2 committed, 3 at
    // third parties. Positions 31 to 40 of the block stand for the titles 50 to 59.
    const std::array<Quantity, 5> sums = sum_qty_by_deposit_class(rules, classes_of(state.titles), block.in_deposit,
                                                                  third_parties ? 31 : 1, third_parties ? 40 : 30);
    return {.stock = compute_stock_quantity(rules, block),
            .available = sums[1],
            .committed = sums[2],
            .third_parties = sums[3]};
}

void take_article_stock(const MovementWindowState& state, MovementRowEntry& entry, const DBMGRecord& article) {
    // These are the figures as the database has them, with the movement's stored rows already in
    // them. They stay as a base in the entry, and compute_row_stock corrects a copy of them for
    // what was edited.
    const RowStock figures = sum_title_classes(state, article);
    entry.stock = figures.stock;
    entry.available = figures.available;
    entry.committed = figures.committed;
    entry.third_parties = figures.third_parties;
}

// Gives the stock as it will be once the movement is stored: the base figures, less the effect of
// the rows as loaded, plus the effect of the rows as they are now. With a stock of 100 that
// includes a loaded row of 10, changing that row to 15 gives 105. The entry itself is not changed.
RowStock compute_row_stock(const MovementWindowState& state, int row) {
    ArchiveDesc& archive = *state.archive;
    const MovementRowEntry& shown = row_entry(archive, row);
    RowStock figures{shown.stock, shown.available, shown.committed, shown.third_parties};
    const std::int32_t article = shown.article_id.get();
    if (article == 0)
        return figures;
    const DBMVRecord* record = archive.record_as<DBMVRecord>();
    const DBMVRecord stored = record ? *record : DBMVRecord{};
    const int count = row_entry_count(archive);
    switch (state.type()) {
        case MovementType::Load:
        case MovementType::Unload: {
            // A load adds its current rows and takes back its loaded ones; an unload does the
            // opposite. The sign carries this through both halves of the loop.
            const int sign = state.type() == MovementType::Load ? 1 : -1;
            const int now_class = state.type() == MovementType::Load
                                      ? title_class(state, head_text(state, "MVDE"_cc, stored.entry_deposit))
                                      : title_class(state, head_text(state, "MVDU"_cc, stored.exit_deposit));
            // The whole store is read, since several rows may name the same article. Two new load
            // rows of 5 and 3 bring a stock of 40 to 48, whichever of the two is shown.
            for (int n = 0; n < count; ++n) {
                const MovementRowEntry& other = row_entry(archive, n);
                if (other.article_id.get() == article) {
                    if (sign > 0)
                        add_quantity(other.fiscal_quantity, figures.stock);
                    else
                        subtract_quantity(other.fiscal_quantity, figures.stock);
                    add_to_class(figures, now_class, other.fiscal_quantity, sign);
                }
                // Tested apart from the current article, because the two may differ: a row changed
                // from one article to another gives its loaded quantity back to the first and
                // counts its current quantity for the second.
                if (other.loaded_article_id.get() == article) {
                    if (sign > 0)
                        subtract_quantity(other.loaded_fiscal_quantity, figures.stock);
                    else
                        add_quantity(other.loaded_fiscal_quantity, figures.stock);
                    // The loaded quantity goes back to the class of the title it was stored under,
                    // not the one now on the form. If an unload of 4 moves from an available title
                    // to a committed one, available rises by 4, committed falls by 4 and the stock
                    // stays the same.
                    add_to_class(figures, state.entry_title_class, other.loaded_fiscal_quantity, -sign);
                }
            }
            break;
        }
        case MovementType::DepositTransfer: {
            const int exit_class = title_class(state, head_text(state, "MVDU"_cc, stored.exit_deposit));
            const int entry_class = title_class(state, head_text(state, "MVDE"_cc, stored.entry_deposit));
            // A transfer leaves the total stock alone and moves quantities between classes, so
            // with equal classes there is nothing to work out.
            if (exit_class == entry_class)
                break;
            for (int n = 0; n < count; ++n) {
                const MovementRowEntry& other = row_entry(archive, n);
                if (other.article_id.get() == article) {
                    add_to_class(figures, exit_class, other.fiscal_quantity, -1);
                    add_to_class(figures, entry_class, other.fiscal_quantity, 1);
                }
                if (other.loaded_article_id.get() == article) {
                    add_to_class(figures, exit_class, other.loaded_fiscal_quantity, 1);
                    add_to_class(figures, entry_class, other.loaded_fiscal_quantity, -1);
                }
            }
            break;
        }
        default: break;
    }
    return figures;
}

// ---- The entries ----

void clear_form_row(MovementRowsRow& row) { row = MovementRowsRow{}; }

void reset_row_lots(MovementWindowState& state, int row) { row_lots(state, row).clear(); }

void clear_row_entry(MovementWindowState& state, int row) {
    // The range is checked before row_lots is reached, which would index with a negative row. The
    // lots go together with the entry, or the next article typed in the row would inherit them.
    if (row < 0 || row >= row_entry_count(*state.archive))
        return;
    row_entry(*state.archive, row) = MovementRowEntry{};
    reset_row_lots(state, row);
}

bool lots_active(const MovementWindowState& state, DayNumber movement_date_value) {
    // Loads and unloads each have their own switch and starting day in the company's status; both
    // must admit the movement for its lots to count.
    const SystemStatus& status = session().status;
    // Lots move with loads and unloads: a transfer between titles or warehouses leaves them where they are.
    switch (state.type()) {
        case MovementType::Load:
            return has(status.lot_managed_in.get(), LotMovementFlags::Load) &&
                   is_on_or_after_date(status.lot_loads_since, movement_date_value);
        case MovementType::Unload:
            return has(status.lot_managed_in.get(), LotMovementFlags::Unload) &&
                   is_on_or_after_date(status.lot_unloads_since, movement_date_value);
        default: return false;
    }
}

Text<2> compute_lot_mark(const MovementWindowState& state, int row, bool active) {
    const MovementRowEntry& entry = row_entry(*state.archive, row);
    if (!active || entry.lot_flag.get() != article_uses_lots)
        return lot_mark_none;
    // The state is constant here, so a list not yet created is read as an empty one instead of
    // being added through row_lots.
    const LotList* lots = static_cast<std::size_t>(row) < state.lots.size() ? &state.lots[row] : nullptr;
    // The row is complete when its lots add up to its quantity: 10 with lots of 6 and 4 is
    // complete, 10 with 6 and 3 is still due.
    return compare_lot_list_total(entry.shown.rmqt, lots ? *lots : LotList{}) == 0 ? lot_mark_complete : lot_mark_due;
}

void update_lot_mark(MovementWindowState& state, int row, bool active) {
    MovementRowEntry& entry = row_entry(*state.archive, row);
    entry.shown.rmsl = compute_lot_mark(state, row, active);
    const int on_page = row - state.archive->window.current_page * rows_per_page;
    FormView* rows = movement_rows_form(state);
    if (!rows || on_page < 0 || on_page >= rows_per_page)
        return;
    if (MovementRowsForm* form = rows->form<MovementRowsForm>())
        form->rows[on_page].rmsl = entry.shown.rmsl;
    // The form numbers its rows from 1, hence the added one.
    if (const ErrorCode field = FMRowField(*rows, "RMSL"_cc, on_page + 1); field.succeeded())
        (void)rows->update_field(field.value());
}

// Starts a row's lots afresh, dropping those already chosen, where update_lot_mark weighs them
// against the quantity. It changes the entry alone and does not redraw the form.
void init_lot_mark(MovementWindowState& state, int row, bool active) {
    MovementRowEntry& entry = row_entry(*state.archive, row);
    if (!active || entry.lot_flag.get() != article_uses_lots) {
        entry.shown.rmsl = lot_mark_none;
        return;
    }
    reset_row_lots(state, row);
    // With the list just emptied nothing is allotted, so only a quantity of zero is already
    // covered.
    entry.shown.rmsl = entry.shown.rmqt.is_zero() ? lot_mark_complete : lot_mark_due;
}

std::vector<DBRMRow> stored_movement_rows(const ArchiveDesc& archive) { return window_rows<DBRMRow>(archive); }

void load_movement_entries(MovementWindowState& state, bool duplicate) {
    ArchiveDesc& archive = *state.archive;
    DBMVRecord& head = archive.record_of<DBMVRecord>();
    std::vector<DBRMRow> rows = stored_movement_rows(archive);
    if (duplicate) {
        // A copy is a new movement of the year in use, made by hand: it fulfils no order and has no document.
        head.flags = previous_year_bit();
        head.document = 0;
        for (DBRMRow& row : rows) {
            row.order = 0;
            row.order_row = 0;
            row.order_document_number = 0;
        }
        // The cleared rows go back into the window too, so that its stored rows agree with the
        // entries built from them.
        set_window_rows(archive, rows);
    }
    // Taken after a copy's head has been cleared, so the state holds no document or old flags for
    // it. collect_movement_rows writes these values back into the head.
    state.document = head.document.get();
    state.flags = head.flags.get();
    state.loaded_head = head;
    (void)check_causal_class(state, head.causal, state.type());
    // The stored rows lie in the title that the head named as it was stored: their quantities go back from there.
    state.entry_title_class = 0;
    if (state.type() == MovementType::Load)
        state.entry_title_class = title_class(state, head.entry_deposit);
    else if (state.type() == MovementType::Unload)
        state.entry_title_class = title_class(state, head.exit_deposit);

    // Read from the record being loaded, not through movement_warehouse, which would prefer what
    // the head form shows.
    const Warehouse warehouse =
        warehouse_of(state.type() == MovementType::Load ? head.entry_warehouse : head.exit_warehouse);
    if (state.type() == MovementType::DepositTransfer)
        if (FormView* form = movement_head_form(state))
            show(*form, "MVMA"_cc, head.exit_warehouse);

    // A copy is new: none of the reasons that keep a stored movement from being changed holds for it.
    ReadOnlyReason reason = ok;
    const SystemStatus& status = session().status;
    if (!duplicate) {
        if (has(state.flags, MovementFlags::Generated)) {
            mark_item(state, "AUTO"_cc);
            reason = msg::movement_of_document;
        }
        // The closing day itself counts as closed: a movement dated on that day cannot be changed,
        // one of the day after can.
        if (status.last_closed_stock_day.is_set() && head.date <= status.last_closed_stock_day) {
            mark_item(state, "DEFI"_cc);
            reason = msg::movement_closed;
        }
    }

    const bool lots_due = lots_active(state, head.date);
    const int count = static_cast<int>(rows.size());
    if (!ensure_store_rows(state, count))
        return;
    // Read again after the store may have grown. With 130 rows and pages of 100 the store has 200,
    // and entries 130 to 199 are cleared.
    const int store = row_entry_count(archive);
    for (int n = 0; n < store; ++n) {
        if (n >= count) {
            // What a movement shown before left in the store.
            clear_row_entry(state, n);
            continue;
        }
        MovementRowEntry& entry = row_entry(archive, n);
        load_entry(state, entry, rows[n], warehouse);
        if (duplicate) {
            // The article's stock holds none of a copy's rows, so none is taken back from it.
            entry.loaded_article_id = 0;
            entry.loaded_fiscal_quantity = {};
        }
        reset_row_lots(state, n);
        if (!lots_due || entry.lot_flag.get() != article_uses_lots)
            continue;
        if (!duplicate) {
            // Stored lots are found by the movement's number and the row's number counted from 1.
            // If they cannot be read the list stays empty, and the mark is worked out from that. A
            // copy reads none, so its lots must be chosen anew.
            const ErrorOr<RowLots> read = load_row_lots(head.head.number.get(), n + 1);
            if (read.succeeded())
                row_lots(state, n) = read.value().list;
        }
        entry.shown.rmsl = compute_lot_mark(state, n, true);
    }

    // True when the flag and the year in use disagree, in either direction: a movement of the
    // previous year seen from the current one, or the reverse. Coming last, this reason prevails
    // over the others.
    if (!duplicate && has(state.flags, MovementFlags::PreviousYear) != (year_in_use() == FiscalYear::Previous)) {
        mark_item(state, "ALTR"_cc);
        reason = msg::entry_of_other_year;
    }
    state.read_only = reason;
    state.current_row = 0;
    state.detail_row = 0;
    if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
        if (reason.value() != 0)
            set_record_fields_access(open.window, *open.dialog, archive, reason.value());
        // A copy is shown again from its entries; a load is shown by the window once its rows are in.
        if (duplicate) {
            archive.window.current_page = 0;
            load_rows_page(archive, open.window, *open.dialog, true);
        }
    }
    // Both calls come after the loop because they read every entry of the store, not just the
    // first row.
    show_row_detail(state, 0, false);
    show_movement_totals(state, false);
}

ErrorCode collect_movement_rows(MovementWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    // A check on leaving a form comes before the window keeps the page's rows: the rows are taken as typed.
    if (DialogObject* dialog = open_record_window(archive).dialog)
        store_rows_page(archive, *dialog);
    DBMVRecord& head = archive.record_of<DBMVRecord>();
    head.type = state.type();
    // A new movement gets its flags from the year in use; one already stored gets back those it
    // was loaded with.
    if (state.is_new()) {
        head.flags = previous_year_bit();
    } else {
        // The numbers are compared so that the zone, agent and agreement of one movement are never
        // written into another.
        head.flags = state.flags;
        // What no form shows stays as it was loaded.
        if (state.loaded_head.head.number.get() == head.head.number.get()) {
            head.zone = state.loaded_head.zone;
            head.agent = state.loaded_head.agent;
            head.agreement = state.loaded_head.agreement;
        }
    }
    if (state.type() == MovementType::DepositTransfer) {
        // The form has one warehouse for a transfer, so it is stored as both the exit and the
        // entry warehouse.
        const Text<2> warehouse = head_text(state, "MVMA"_cc, head.exit_warehouse);
        head.exit_warehouse = warehouse;
        head.entry_warehouse = warehouse;
    }
    head.document = state.document;

    std::vector<DBRMRow> rows;
    const int store = row_entry_count(archive);
    // Entries without an article are dropped and the rest close up in order: with entries 0 and 2
    // filled, the second becomes stored row 2. movement_lots_of skips the same entries, and the
    // two must agree or the lots would go to the wrong rows.
    for (int n = 0; n < store; ++n)
        if (const MovementRowEntry& entry = row_entry(archive, n); !entry.shown.rmca.is_blank())
            rows.push_back(stored_row_of(state, entry, head));
    const bool lots_due = lots_active(state, head.date);
    set_window_rows(archive, rows);
    // The lots go along with the write as extra data of the request. When lots do not apply the
    // extra is emptied, so that nothing left from an earlier write is sent.
    if (lots_due)
        archive.window.request_extra = db::movement_lots(movement_lots_of(state)).extra;
    else
        archive.window.request_extra.clear();
    return ok;
}

db::MovementLots movement_lots_of(const MovementWindowState& state) {
    db::MovementLots lots;
    ArchiveDesc& archive = *state.archive;
    // The lot lists may be fewer than the entries; a row beyond them has no lots to send.
    const int store = std::min(row_entry_count(archive), static_cast<int>(state.lots.size()));
    int stored = 0;
    for (int n = 0; n < store; ++n) {
        const MovementRowEntry& entry = row_entry(archive, n);
        if (entry.shown.rmca.is_blank())
            continue;
        // The lots go with the row's number among the rows stored, which blank rows do not take.
        ++stored;
        if (entry.lot_flag.get() != article_uses_lots)
            continue;
        std::vector<db::MovementLot> row_lots_of_entry;
        for (const LotListEntry& lot : state.lots[n])
            if (!lot.identifier.is_blank())
                row_lots_of_entry.push_back(movement_lot_of(lot));
        // A row with no named lot gets no key at all, rather than an empty list.
        if (!row_lots_of_entry.empty())
            lots.rows[stored] = std::move(row_lots_of_entry);
    }
    return lots;
}

// ---- The detail form ----

void show_row_detail(MovementWindowState& state, int row, bool redraw) {
    ArchiveDesc& archive = *state.archive;
    const int index = archive.window.current_page * rows_per_page + row;
    if (row < 0 || index >= row_entry_count(archive))
        return;
    // Remembered even when the detail page is not there to show it.
    state.detail_row = row;
    FormView* detail = movement_detail_form(state);
    if (!detail)
        return;
    const MovementRowEntry& entry = row_entry(archive, index);
    // Worked out again at each showing, so an edit to another row of the same article is reflected
    // here.
    const RowStock figures = compute_row_stock(state, index);
    set_detail(*detail, "MVGI"_cc, figures.stock, redraw);
    set_detail(*detail, "MVDI"_cc, figures.available, redraw);
    set_detail(*detail, "MVIM"_cc, figures.committed, redraw);
    set_detail(*detail, "MVPT"_cc, figures.third_parties, redraw);
    set_detail(*detail, "MVUF"_cc, entry.article_unit, redraw);
    set_detail(*detail, "MVQF"_cc, entry.fiscal_quantity, redraw);
    set_detail(*detail, "MVPI"_cc, entry.vat_rate, redraw);
    set_detail(*detail, "MVVI"_cc, entry.value_with_vat, redraw);
    set_detail(*detail, "MVTI"_cc, entry.total_with_vat, redraw);
    set_detail(*detail, "MVAG"_cc, entry.agent, redraw);
    set_detail(*detail, "MVPC"_cc, entry.fixed_commission, redraw);
    set_detail(*detail, "MVPV"_cc, entry.variable_commission, redraw);
    set_detail(*detail, "MVRO"_cc, entry.order_row, redraw);
    set_detail(*detail, "MVRI"_cc, entry.reference, redraw);
    set_detail(*detail, "MGAF"_cc, entry.alternative_code, redraw);
    set_detail(*detail, "RMGS"_cc, entry.agreement, redraw);
    set_detail(*detail, "MGDE"_cc, entry.shown.rmde, redraw);
}

void show_movement_totals(MovementWindowState& state, bool redraw) {
    ArchiveDesc& archive = *state.archive;
    AmountPair value;
    AmountPair with_vat;
    Quantity quantity;
    Quantity fiscal;
    const int store = row_entry_count(archive);
    // The totals cover every page of the store, not just the one shown, and leave out entries
    // without an article. They are summed afresh at each call, so no running total has to follow
    // the edits.
    for (int n = 0; n < store; ++n) {
        const MovementRowEntry& entry = row_entry(archive, n);
        if (entry.shown.rmca.is_blank())
            continue;
        add_amount_pair(entry.shown.rmvt, value);
        add_amount_pair(entry.total_with_vat, with_vat);
        add_quantity(entry.shown.rmqt, quantity);
        add_quantity(entry.fiscal_quantity, fiscal);
    }
    FormView* detail = movement_detail_form(state);
    if (!detail)
        return;
    set_detail(*detail, "MVTV"_cc, value, redraw);
    set_detail(*detail, "MVTQ"_cc, quantity, redraw);
    set_detail(*detail, "MVTF"_cc, fiscal, redraw);
    set_detail(*detail, "MVT2"_cc, with_vat, redraw);
}
