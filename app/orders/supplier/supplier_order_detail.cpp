// The detail page of the current row of an order to a supplier: its full description, reference, agreement, increase,
// VAT code and quantity not deliverable, typed there; its amounts; and its article's stock, what customers have
// ordered, what is on order with this order as it now stands, and the stock to come.
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/orders/order_row_edits.h"
#include "app/orders/supplier/supplier_order_row_work.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/rules/order_rows.h"
#include "records/warehouse/dbac.h"

#include <vector>

namespace {

// Gives one element for every row of the order, in the order of the rows, built from the entries
// as they now stand in the window and not as they were last stored.
std::vector<OnOrderRow> on_order_rows(const SupplierOrderWindowState& state) {
    std::vector<OnOrderRow> rows;
    const int count = order_row_count(*state.archive);
    rows.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        rows.push_back(on_order_row<SupplierOrderSide>(order_row_entry(*state.archive, n)));
    return rows;
}

/// After the row's price basis changed: its amounts, the detail and the order's totals. Amounts that do not fit give
/// the row back as it was.
ErrorCode row_repriced(SupplierOrderWindowState& state, int row, const SupplierOrderRowEntry& before) {
    // The caller must copy the row before its first change and pass that copy as before; a copy
    // taken later would bring the rejected value back.
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    // The entry is worked on in place, so a failure has to restore all of it. The return comes
    // before the redraws and the totals, which therefore still agree with the restored row.
    if (const ErrorCode computed = recompute_supplier_order_row_entry(state, entry); computed.failed()) {
        entry = before;
        return computed;
    }
    // Taken from the net price just computed, so it must follow the recomputation.
    entry.fiscal_unit_price = entry.net_unit_price;
    show_order_row(state, row);
    refresh_supplier_order_row_detail(state, row);
    (void)refresh_supplier_order_totals(state);
    return ok;
}

void not_deliverable_typed(SupplierOrderWindowState& state, FieldCall& call, int row) {
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    entry.not_deliverable = shown<Quantity>(call.view, call.code);
    // The quantity to deliver depends on the one just stored, and the totals are refreshed only
    // after both are in place.
    update_quantity_to_deliver<SupplierOrderSide>(company_rules(), entry);
    show_order_row(state, row);
    (void)refresh_supplier_order_totals(state);
}

void vat_code_typed(SupplierOrderWindowState& state, FieldCall& call, int row) {
    const Text<4> code = shown<Text<4>>(call.view, call.code);
    // A blank code clears the rate without a lookup in the VAT table.
    take_entry_vat_code(order_row_entry(*state.archive, row), code, code.is_blank() ? Percent{} : get_vat_rate(code));
    (void)refresh_supplier_order_totals(state);
}

/// The full description is the one stored; typed into an empty row it makes a text row.
void description_typed(SupplierOrderWindowState& state, FieldCall& call, int row) {
    take_entry_description<SupplierOrderSide>(order_row_entry(*state.archive, row),
                                              shown<Text<40>>(call.view, call.code));
    show_order_row(state, row);
}

/// RAGS: the agreement must hold for the supplier on the order's day; its row for the article gives the price and
/// the discount.
ErrorCode agreement_typed(SupplierOrderWindowState& state, FieldCall& call, int row) {
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    const Text<16> code = shown<Text<16>>(call.view, call.code);
    const DBAQRecord head = shown_order_head(state);
    const AgreementCheck check = check_dbac_limits(code, head.date, head.supplier, AgreementParty::Supplier);
    // A warning lets the agreement be taken, and is the answer.
    if (check.answer.failed() && !is_warning(check.answer))
        return check.answer;
    // Holds either ok or the warning, which is kept through the steps below so that the user still
    // gets it after the price has been taken.
    const ErrorCode answer = check.answer.failed() ? check.answer : ok;
    // Copied before the agreement's code is stored, so amounts that do not fit take back the code
    // together with the price and the discount.
    const SupplierOrderRowEntry before = entry;
    entry.agreement = code;
    // A blank code removes the agreement but leaves the row's price and discount as they are. A
    // row without an article keeps the code, having nothing to look up.
    if (code.is_blank() || !entry.is_article())
        return answer;
    DBACRecord agreement{};
    const RecordId found = TRY_VALUE(db::find(agreement, AgreementKey::by_code, code));
    if (found == 0)
        return answer;
    DBRQRow agreed{};
    // The agreement's rows are found by article and by the agreement's record number, not by its
    // code. When the article is not among them, the agreement stays on the row and the price does
    // not change.
    if (TRY_VALUE(db::find(agreed, AgreementRowKey::by_article, entry.shown.raca, Int32(found))) == 0)
        return answer;
    entry.shown.rapu = agreed.purchase_price;
    entry.shown.rasc = agreed.purchase_discount;
    // A failure here takes the place of the warning, since the agreement was then not taken.
    TRY(row_repriced(state, row, before));
    return answer;
}

ErrorCode handle_supplier_order_row_detail_field(SupplierOrderWindowState& state, FieldCall& call) {
    if (!state.archive || call.n <= 0)
        return ok;
    const int row = current_store_row(state);
    // The current row may lie past the last one stored. Rows count from zero, so row 4 needs 5
    // entries, and they must exist before the entry is fetched below.
    if (!ensure_order_rows(state, row + 1))
        return ER_NO_MEMORY;
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    switch (call.code) {
        case "RAQN"_cc: not_deliverable_typed(state, call, row); return ok;
        case "RARI"_cc: entry.reference = shown<Text<30>>(call.view, call.code); return ok;
        case "RAMA"_cc: {
            // The copy has to precede the new increase, because row_repriced puts it back when the
            // amounts do not fit.
            const SupplierOrderRowEntry before = entry;
            entry.increase = shown<Percent>(call.view, call.code);
            return row_repriced(state, row, before);
        }
        case "RACI"_cc: vat_code_typed(state, call, row); return ok;
        case "RADE"_cc: description_typed(state, call, row); return ok;
        case "RAGS"_cc: return agreement_typed(state, call, row);
        default: return ok;
    }
}

} // namespace

FieldProc supplier_order_detail_field_proc(SupplierOrderWindowState& state) {
    // The returned function keeps only this pointer, so the state must outlive the window's use of
    // it.
    SupplierOrderWindowState* shared = &state;
    return [shared](FieldCall& call) { return handle_supplier_order_row_detail_field(*shared, call); };
}

// Stores the figures in the row's entry and draws nothing; show_supplier_order_row_detail reads
// them from there. A row outside the order is ignored.
void compute_supplier_order_row_availability(SupplierOrderWindowState& state, int row) {
    if (!state.archive || row < 0 || row >= order_row_count(*state.archive))
        return;
    const CompanyRules& rules = company_rules();
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    // All the order's rows are passed along with the article, since the same article may stand on
    // more than one of them.
    const std::optional<Quantity> on_order =
        on_order_after_order(rules, entry.on_supplier_orders, on_order_rows(state), entry.article_id.get());
    // Without a result the row keeps the corrected quantity it had, and the figures below are
    // computed from that.
    if (on_order)
        entry.on_order_corrected = *on_order;
    // Uses the corrected quantity on order, so the future stock takes account of changes made in
    // this window.
    const RowAvailability figures =
        compute_row_availability(rules, entry.stock, entry.on_customer_orders, entry.on_order_corrected);
    entry.stock_shown = figures.stock;
    entry.available = figures.available;
    entry.future_stock = figures.future;
}

void show_supplier_order_row_detail(SupplierOrderWindowState& state, int row) {
    FormView* view = order_detail_form(state);
    if (!view || !state.archive || row < 0 || row >= order_row_count(*state.archive))
        return;
    const SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    // Rows count from zero inside the program and from one on the page: row 0 is shown as 1.
    show(*view, "RIGA"_cc, Int32(row + 1));
    show(*view, "RAAF"_cc, entry.supplier_code);
    show(*view, "RADE"_cc, entry.description);
    show(*view, "FAPT"_cc, entry.gross);
    show(*view, "FASC"_cc, entry.discount);
    show(*view, "FAPN"_cc, entry.net);
    show(*view, "RAQN"_cc, entry.not_deliverable);
    // These figures are the ones last computed, not worked out here, so a change to the row needs
    // the computation first.
    show(*view, "FAGI"_cc, entry.stock_shown);
    show(*view, "FADI"_cc, entry.available);
    show(*view, "FAOC"_cc, entry.on_customer_orders);
    show(*view, "FAOF"_cc, entry.on_order_corrected);
    show(*view, "FAFU"_cc, entry.future_stock);
    show(*view, "RARI"_cc, entry.reference);
    show(*view, "RAGS"_cc, entry.agreement);
    show(*view, "RAMA"_cc, entry.increase);
    show(*view, "RACI"_cc, entry.vat_code);
}

// The order matters: shown first, the page would still carry the figures from before the change.
void refresh_supplier_order_row_detail(SupplierOrderWindowState& state, int row) {
    compute_supplier_order_row_availability(state, row);
    show_supplier_order_row_detail(state, row);
}
