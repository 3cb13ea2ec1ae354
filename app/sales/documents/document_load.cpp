// A stored or duplicated fiscal document into its window: what the window keeps of its type, causal, customer and
// term, the row entries with their articles and lots, the instalments, and the marks of its state.
#include "app/archives/amounts.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_state.h"
#include "database/database.h"
#include "framework/ui/dialogs/item.h"
#include "records/rules/document_records.h"
#include "records/rules/posting_dates.h"
#include "records/warehouse/dbmv.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <cstring>

namespace {

// Gives both the year mark that a copy receives and the year that a loaded document is compared
// with.
bool works_on_previous_year() { return session().fiscal_year == FiscalYear::Previous; }

/// What the row knows of its article: units, category, lots, stock and orders, as the article stands now.
void take_article(DocumentRowEntry& entry, const DBDFRecord& head, const DBMGRecord& article, RecordId id) {
    // Must run after load_document_row_entry: category, product type and sale price were first
    // filled from the stored row and are replaced here by the article's. The unit, price and
    // discount in `shown` are not touched and stay as the document has them.
    entry.article_id = id;
    entry.category = article.category;
    entry.product_type = article.product_type;
    entry.article_unit = article.unit;
    entry.second_unit = article.second_unit;
    entry.conversion_factor = article.unit_factor;
    entry.alternative_code = article.alternative_code;
    // Held as a number because the same field also takes document_article_not_found, for a row
    // whose article is missing.
    entry.lot_flag = static_cast<std::int32_t>(article.has_lots.get());
    entry.unit_weight = article.weight;
    entry.parcels_per_unit = article.parcels;
    entry.sale_price = article.sale_price;
    entry.stock = document_row_stock(head, article);
    entry.on_customer_orders = article.ordered_by_customers;
    entry.on_supplier_orders = article.ordered_from_suppliers;
}

void mark(DialogObject& dialog, FourCharCode item, bool on) { Item(dialog, item).set(on ? 1u : 0u); }

/// Delivery notes show whether an invoice took them, the other kinds whether they are deferred.
void show_doc_kind_marks(DialogObject& dialog, DocumentKind kind) {
    Item(dialog, "FATT"_cc).show(kind == DocumentKind::DeliveryNote);
    Item(dialog, "DIFF"_cc).show(kind != DocumentKind::DeliveryNote);
}

} // namespace

// Works on the head in place and on the rows it is given; the caller must put the rows back into
// the window itself.
void clear_duplicated_document(DBDFRecord& head, std::span<DBRIRow> rows, bool previous_year) {
    // Assigned whole, not masked: Definitive, Deferred and the other marks of the original go, and
    // the year comes from the session, not from the original.
    head.flags = previous_year ? DocumentFlags::PreviousYear : DocumentFlags::None;
    head.number = 0;
    head.invoice_number = 0;
    head.invoice_suffix = Text<2>();
    head.sending_number = 0;
    for (DBRIRow& row : rows) {
        // The order links go together, so that no row of the copy still names the order row, or
        // the document row and quantity, that the original's row named.
        row.order = 0;
        row.order_row = 0;
        row.order_mark = 0;
        row.order_document_number = 0;
        row.order_document_row = 0;
        row.order_document_quantity = Quantity{};
    }
}

// Fills the entry from the stored row alone. The article's units, stock and lot flag keep their
// defaults until the caller looks the article up, and gross, discount and net until
// row_totals_with_global_discount runs.
void load_document_row_entry(DocumentRowEntry& entry, const DBRIRow& row) {
    // Starts from a default entry, because the store is reused from one document to the next and
    // fields not assigned below would keep the earlier row's values.
    entry = DocumentRowEntry{};
    entry.shown.rica = row.article;
    entry.shown.ride = row.description;
    entry.shown.rium = row.unit;
    entry.shown.riqt = row.quantity;
    entry.shown.ripu = row.unit_price;
    entry.shown.risc = row.discount;
    entry.shown.rici = row.vat_code;
    entry.shown.rino = row.order;
    // Kept beside `shown.rino`, which is the order number as the window has it, while this one is
    // the number as loaded.
    entry.loaded_order = row.order;
    entry.shown.riro = row.order_row;
    entry.shown.risl = document_lot_none;
    entry.counter_account = row.counter_account;
    entry.agent = row.agent;
    entry.fixed_commission = row.fixed_commission;
    entry.variable_commission = row.variable_commission;
    entry.category = row.category;
    entry.reference = row.reference;
    entry.product_type = row.product_type;
    entry.markup = row.increase;
    entry.net_unit_value = row.net_unit_value;
    entry.fiscal_quantity = row.fiscal_quantity;
    // A second copy, because row_totals_with_global_discount overwrites `fiscal_quantity` and
    // would otherwise lose the quantity that was loaded.
    entry.loaded_fiscal_quantity = row.fiscal_quantity;
    entry.fiscal_unit_value = row.fiscal_unit_value;
    entry.vat_rate = row.vat_rate;
    // The window keeps only the four prints that it offers.
    entry.print_mask = row.print_mask.get() & print_everywhere;
    entry.purchase_price = row.purchase_price;
    entry.sale_price = row.sale_price;
    entry.agreement = row.agreement;
    entry.reference_cost = row.reference_cost;
    entry.order_mark = row.order_mark;
    entry.order_document_number = row.order_document_number;
    entry.order_document_row = row.order_document_row;
    entry.order_document_quantity = row.order_document_quantity;
    // -1 means that no article has been looked up for the row; load_dbdf_into_window replaces it
    // when it finds one.
    entry.article_id = -1;
    entry.loaded_article_id = -1;
    DocumentRowFlags flags = DocumentRowFlags::InUse;
    if (!row.vat_code.is_blank())
        flags = flags | DocumentRowFlags::HasVatCode;
    entry.flags = flags;
}

// Needs no window: the discount comes from the document itself and the lots from its stock
// movement. Unlike the load into the window, which goes on after a failed row, a failed lookup,
// total or lot list ends it with that error and no partial result.
ErrorOr<DocumentRowEntries> compute_doc_row_entries(const DBDFRecord& document, std::span<const DBRIRow> rows) {
    DocumentRowEntries made;
    made.entries.resize(rows.size());
    made.lots.resize(rows.size());
    // The company's setting for unloading decides alone here; neither the causal nor the starting
    // day of lots is read.
    const bool lots_on = has(session().status.lot_managed_in.get(), LotMovementFlags::Unload);
    std::int32_t movement_number = 0;
    // With lots off, or with an internal number of 0, there is no movement to look for:
    // `movement_number` stays 0 and the lists stay empty. A movement that is not found has the
    // same effect and is no error.
    if (lots_on && document.head.number.get() != 0) {
        DBMVRecord movement{};
        const ErrorOr<RecordId> found = db::find(movement, StockMovementKey::by_document, document.head.number);
        if (found.failed())
            return found.error();
        if (found.value() > 0)
            movement_number = movement.head.number.get();
    }
    const Warehouse warehouse = warehouse_of_code(document.exit_warehouse);
    int ordinal = 0;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        DocumentRowEntry& entry = made.entries[n];
        load_document_row_entry(entry, rows[n]);
        TRY(row_totals_with_global_discount(entry, document.global_discount.view()));
        // The movement has a row for every stored row that is not text, in order: its lots go by that ordinal.
        if (!entry.is_article())
            continue;
        // Counted before the tests on lots, so that an article without lots still takes its place.
        // For the rows article, text, article, the ordinals are 1 and 2 while `n` is 0 and 2.
        ++ordinal;
        if (!lots_on)
            continue;
        DBMGRecord article;
        const ErrorOr<RecordId> id = db::find(article, warehouse, ArticleKey::by_code, entry.shown.rica);
        if (id.failed())
            return id.error();
        // The flag tells how the article stands now, not when the document was stored; an article
        // no longer found gets its own value, and its lots are not read.
        entry.lot_flag =
            id.value() > 0 ? static_cast<std::int32_t>(article.has_lots.get()) : document_article_not_found;
        if (movement_number == 0 || entry.lot_flag.get() != document_article_uses_lots)
            continue;
        const ErrorOr<RowLots> read = load_row_lots(movement_number, ordinal);
        if (read.failed())
            return read.error();
        made.lots[n] = read.value().list;
    }
    return made;
}

// The order of the steps matters. The causal gives the movement, the movement and the date decide
// whether lots are due, the remembered discount enters the row totals, and the figures refreshed
// at the end rest on the filled store.
void load_dbdf_into_window(DocumentWindowState& state, bool duplicate) {
    ArchiveDesc& archive = *state.archive;
    DBDFRecord& head = archive.record_of<DBDFRecord>();
    std::vector<DBRIRow> rows = window_rows<DBRIRow>(archive);
    const OpenRecordWindow open = open_record_window(archive);
    if (duplicate) {
        clear_duplicated_document(head, rows, works_on_previous_year());
        // `head` refers to the archive's own record, but `rows` is a separate vector: without this
        // call the window would keep the order links just cleared.
        set_window_rows(archive, rows);
        // The head form shows the copy: no number, no invoice.
        if (open.dialog)
            copy_record_to_form(archive, *open.dialog);
        // The database gives the copy its own internal number when it is stored: the next one, as for a new document.
        if (FormView* form = document_head_form(state))
            show(*form, "DFNI"_cc, Int32(next_status_number(&SystemStatus::last_fiscal_document)));
    }
    // Taken after the clearing above, so that a copy starts with its own marks and its own head as
    // the loaded one.
    state.flags = head.flags.get();
    state.loaded_head = head;
    // When the type is not found the state has none, and kind() then answers DeliveryNote.
    state.type = db::find_coded<TBTDRecord>(DocumentTypeKey::by_code, head.type);
    // Has to come before the rows: their totals are computed with the discount that the state
    // remembers.
    remember_global_discount(state, head.global_discount);
    state.causal =
        head.causal.is_blank() ? std::nullopt : db::find_coded<TBCMRecord>(StockCausalKey::by_code, head.causal);
    // Without a causal the document moves nothing, and so no lots are due on it.
    state.movement = state.causal ? document_movement_of(*state.causal) : DocumentMovement::None;
    state.loaded_movement = state.movement;
    state.only_vat = state.causal && charges_vat_alone(*state.causal);

    state.customer =
        head.customer.is_blank() ? std::nullopt : db::find_coded<DBCFRecord>(PartyKey::by_code, head.customer);
    if (state.customer)
        take_customer(state, *state.customer);
    // Set after take_customer, so that the state ends with the zone and the group written in the
    // document.
    state.customer_zone = head.zone;
    state.customer_group = head.customer_group;
    state.transport_by = head.transport_by.get();
    if (FormView* form = document_head_form(state))
        show_transport_by(*form, state.transport_by);
    show_detail_head_fields(state, head);
    sum_document_charges(state, false);
    // Blanked first: a document without an agreement, or whose agreement fails the check, must not
    // keep the group of the one loaded before.
    state.agreement_group = Text<4>();
    if (!head.agreement.is_blank()) {
        const AgreementCheck agreement =
            check_dbac_limits(head.agreement, head.date, head.customer, AgreementParty::Customer);
        if (agreement.answer.succeeded())
            state.agreement_group = agreement.commission_category;
    }

    state.movement_number = 0;
    // clear_duplicated_document leaves this internal number alone. Without the test on
    // `duplicate`, a copy would take the original's movement for its own.
    if (!duplicate && head.head.number.get() != 0) {
        DBMVRecord movement{};
        if (db::value_or_reported(db::find(movement, StockMovementKey::by_document, head.head.number)) > 0)
            state.movement_number = movement.head.number.get();
    }

    // The rows into the store, each with its article as it is now.
    const Warehouse warehouse = warehouse_of_code(head.exit_warehouse);
    // Never true together with `copy_lots_due`: a copy has movement number 0. A stored document
    // reads its lots from the movement, and a copy has them asked for anew.
    const bool lots_due = state.movement_number != 0 && document_lots_active(state, head.date);
    const bool copy_lots_due = duplicate && document_lots_active(state, head.date);
    const int count = static_cast<int>(rows.size());
    if (!ensure_document_rows(state, count))
        return;
    // Read after the store has grown: it holds whole pages, so it can be larger than `count`.
    const int store = document_row_count(archive);
    int ordinal = 0;
    for (int n = 0; n < store; ++n) {
        // Rows past the document's last one are emptied, or those of a longer document shown
        // before would stay.
        if (n >= count) {
            clear_doc_row_entry(state, n);
            continue;
        }
        DocumentRowEntry& entry = document_row(archive, n);
        load_document_row_entry(entry, rows[static_cast<std::size_t>(n)]);
        // The lists lie in `state.lots` and not in the entry, so reloading the entry does not
        // empty them.
        reset_row_lot_list(state, n);
        if (entry.is_text() || entry.is_blank())
            continue;
        // Must count as compute_doc_row_entries and document_lots_of do, or a row would be given
        // another row's lots.
        ++ordinal;
        DBMGRecord article;
        const RecordId id = db::value_or_reported(db::find(article, warehouse, ArticleKey::by_code, entry.shown.rica));
        // The row keeps its stored values when its article is not found; only the flag tells, and
        // no lots are asked for.
        if (id < 1) {
            entry.lot_flag = document_article_not_found;
        } else {
            take_article(entry, head, article, id);
            // A copy is not in the article's stock yet: nothing of it is taken back.
            entry.loaded_article_id = duplicate ? -1 : id;
        }
        if (duplicate)
            entry.loaded_fiscal_quantity = Quantity{};
        (void)row_totals_with_global_discount(state, entry);
        if (entry.lot_flag.get() != document_article_uses_lots)
            continue;
        if (copy_lots_due) {
            // The copy's list is empty, which already matches a quantity of zero; any other
            // quantity still needs its lots.
            entry.shown.risl = entry.shown.riqt.is_zero() ? document_lot_complete : document_lot_due;
        } else if (lots_due) {
            const ErrorOr<RowLots> read = load_row_lots(state.movement_number, ordinal);
            if (read.succeeded())
                row_lots(state, n) = read.value().list;
            // After a failed read the list is still the empty one left by the reset, and the
            // quantity is compared with that.
            entry.shown.risl = compare_lot_list_total(entry.shown.riqt, row_lots(state, n)) == 0 ? document_lot_complete
                                                                                                 : document_lot_due;
        }
    }

    set_doc_due_dates(state, head);
    state.payment_term = head.payment_term.is_blank()
                             ? std::nullopt
                             : db::find_coded<TBPGRecord>(PaymentTermKey::by_code, head.payment_term);

    state.current_row = 0;
    if (open.dialog) {
        const DocumentKind kind = state.kind();
        mark(*open.dialog, "STDF"_cc, has(state.flags, DocumentFlags::Definitive));
        show_doc_kind_marks(*open.dialog, kind);
        // The item is visible for each kind but delivery notes, yet only an Invoice can have it
        // set.
        mark(*open.dialog, "DIFF"_cc, kind == DocumentKind::Invoice && has(state.flags, DocumentFlags::Deferred));
        mark(*open.dialog, "FATT"_cc, kind == DocumentKind::DeliveryNote && head.invoice_number.get() != 0);
        // True when exactly one side is the previous year: a document flagged PreviousYear gives
        // true != false while the session works on the current year, and true != true, so no mark,
        // while it works on the previous one.
        const bool other_year = has(state.flags, DocumentFlags::PreviousYear) != works_on_previous_year();
        mark(*open.dialog, "ALES"_cc, !duplicate && other_year);
        if (!duplicate && other_year)
            set_record_fields_access(open.window, *open.dialog, archive, msg::entry_of_other_year.value());
        if (duplicate) {
            archive.window.current_page = 0;
            // Draws from the store, so it has to follow the loop that filled it.
            load_rows_page(archive, open.window, *open.dialog, true);
        }
    }
    refresh_row_figures(state, 0);
    refresh_parcel_totals(state, false);
    // The copy that a definitive invoice's summary is held to is this document's own: when its figures fail now, what
    // was printed is not known, and no summary passes for it.
    if (refresh_doc_totals(state).succeeded())
        state.loaded_summary = state.summary.lines;
    else
        state.loaded_summary = {};
}
