// The detail page of the current row of a fiscal document: its full description, agent and commissions, amounts,
// costs and margin, and its article's stock as the document leaves it; the fields typed there; and the parcels,
// weight and quantities by category that the head keeps.
#include "app/archives/amounts.h"
#include "app/archives/articles.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/rules/account_codes.h"
#include "records/rules/fiscal_documents.h"
#include "records/rules/percentages.h"
#include "records/warehouse/dbac.h"
#include "resources/sales/document_detail.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

/// Which way the document moves the stock of its rows' articles: +1 in, -1 out, 0 not at all. The rows as they are
/// now move it as the class of the causal now chosen says, where the document makes a movement; the rows as they
/// were loaded moved it as the loaded causal's class said, where the loaded document had a movement.
struct StockDirection {
    int now = 0;
    int loaded = 0;
};

int class_sign(DocumentMovement movement) {
    switch (movement) {
        case DocumentMovement::Load: return 1;
        case DocumentMovement::Unload: return -1;
        default: return 0; // between titles or warehouses: the stock as a whole stays
    }
}

StockDirection stock_direction(const DocumentWindowState& state, const DocumentRowEntry& entry) {
    DBDFRecord head = shown_head(state);
    head.kind = state.kind();
    head.flags = state.flags;
    // Receipts brought in moved their goods at the till: the document moves none of them again.
    if (state.from_receipts)
        head.flags = head.flags.get() | DocumentFlags::Deferred | DocumentFlags::FromReceipts;
    DBRIRow row{};
    row.article = entry.shown.rica;
    const bool moves = has_stock_movement(head, std::span<const DBRIRow>(&row, 1));
    return {.now = moves ? class_sign(state.movement) : 0,
            .loaded = state.movement_number != 0 ? class_sign(state.loaded_movement) : 0};
}

/// `quantity` taken with its sign into `target`.
void add_signed(const Quantity& quantity, int sign, Quantity& target) {
    if (sign > 0)
        add_quantity(quantity, target);
    else if (sign < 0)
        subtract_quantity(quantity, target);
}

void compute_stock_after_doc(DocumentWindowState& state, int row, const StockDirection& direction) {
    ArchiveDesc& archive = *state.archive;
    DocumentRowEntry& entry = document_row(archive, row);
    const std::int32_t article = entry.article_id.get();
    if (article == 0)
        return;
    if (article < 0) {
        entry.stock_after = entry.committed_after = entry.available = entry.future_stock = Quantity{};
        return;
    }
    Quantity stock = entry.stock;
    Quantity committed = entry.on_customer_orders;
    const int used = end_of_used_rows(archive);
    for (int n = 0; n < used; ++n) {
        const DocumentRowEntry& other = document_row(archive, n);
        if (!other.in_use())
            continue;
        if (other.article_id.get() == article) {
            add_signed(other.fiscal_quantity, direction.now, stock);
            // Goods that leave on a customer's order are no longer committed to it; goods taken back are again, to
            // the order the row had when it was loaded.
            if (other.shown.rino.get() != 0)
                add_signed(other.fiscal_quantity, direction.now, committed);
        }
        if (other.loaded_article_id.get() == article) {
            add_signed(other.loaded_fiscal_quantity, -direction.loaded, stock);
            if (other.loaded_order.get() != 0)
                add_signed(other.loaded_fiscal_quantity, -direction.loaded, committed);
        }
    }
    entry.stock_after = stock;
    entry.committed_after = committed;
    entry.available = stock;
    subtract_quantity(committed, entry.available);
    entry.future_stock = entry.available;
    add_quantity(entry.on_supplier_orders, entry.future_stock);
}

AccountCurrency shown_currency() { return session().status.reference_currency.get(); }

/// RIRT, the reference cost of the row's quantity, and MARG, its margin on the net amount.
void show_row_margin(FormView& view, const DocumentRowEntry& entry) {
    const AmountPair cost = calc_pair_times_quantity(entry.shown.riqt, entry.reference_cost);
    const AccountCurrency currency = shown_currency();
    show(view, "RIRT"_cc, cost);
    show(view, "MARG"_cc, calc_margin_percent(half_of(cost, currency), half_of(entry.net, currency)));
}

/// The last sale of the article to the head's customer before the document's day, as the internal reference shows
/// it: the price, the document and the day; dots when there is none.
Text<30> last_sale_reference(DocumentWindowState& state, const DocumentRowEntry& entry) {
    const DBDFRecord head = shown_head(state);
    const std::optional<LastSale> sale = find_last_customer_price(state, entry.shown.rica, head.customer, head.date);
    if (!sale)
        return Text<30>(std::string(30, '.'));
    std::string text = DNToText(sale->price.second);
    if (sale->document != 0)
        text += " - " + std::to_string(sale->document);
    text += " " + DTDateToText(sale->date, DateText::Separators).substr(0, 8);
    return Text<30>(text.substr(0, std::min<std::size_t>(text.size(), 30)));
}

void show_doc_row_detail(DocumentWindowState& state, int row) {
    FormView* view = document_detail_form(state);
    if (!view || !state.archive || row < 0 || row >= document_row_count(*state.archive))
        return;
    DocumentRowEntry& entry = document_row(*state.archive, row);
    if (entry.is_article() && (program_prefs().feature_flags.get() & document_option::shows_last_sale_price) != 0)
        entry.reference = last_sale_reference(state, entry);
    show(*view, "RIGA"_cc, Int16(static_cast<std::int16_t>(row + 1)));
    show(*view, "RIDE"_cc, entry.shown.ride);
    show(*view, "RIAG"_cc, entry.agent);
    show(*view, "RIPC"_cc, entry.fixed_commission);
    show(*view, "RIPV"_cc, entry.variable_commission);
    show(*view, "DFD5"_cc, entry.gross);
    show(*view, "DFD6"_cc, entry.discount);
    show(*view, "DFD7"_cc, entry.net);
    show(*view, "RIPM"_cc, entry.reference_cost);
    show(*view, "RIPA"_cc, entry.purchase_price);
    show_row_margin(*view, entry);
    show(*view, "DFD8"_cc, entry.stock_after);
    show(*view, "DFD9"_cc, entry.available);
    show(*view, "DFD0"_cc, entry.committed_after);
    show(*view, "DFX1"_cc, entry.on_supplier_orders);
    show(*view, "DFX2"_cc, entry.future_stock);
    show(*view, "DFX3"_cc, entry.reference);
    show(*view, "RIGS"_cc, entry.agreement);
    show(*view, "RIAL"_cc, entry.alternative_code);
    show(*view, "RIMA"_cc, entry.markup);
    show(*view, "RICP"_cc, entry.counter_account);
}

/// The article of the row as stored, for its commissions; nullopt when the row has none or it cannot be read.
std::optional<DBMGRecord> row_article(const DocumentRowEntry& entry) {
    DBMGRecord article{};
    if (entry.article_id.get() <= 0 || db::read(article, entry.article_id.get()).failed())
        return std::nullopt;
    return article;
}

/// After the row's price basis changed: its amounts, commissions, figures, the document's totals and what falls due.
/// Amounts that do not fit give the row back as it was before the change.
ErrorCode row_repriced(DocumentWindowState& state, int row, const DocumentRowEntry& before) {
    DocumentRowEntry& entry = document_row(*state.archive, row);
    if (const ErrorCode computed = row_totals_with_global_discount(state, entry); computed.failed()) {
        entry = before;
        return computed;
    }
    const std::optional<DBMGRecord> article = row_article(entry);
    compute_row_commissions(state, entry, article ? &*article : nullptr);
    show_document_row(state, row);
    refresh_row_figures(state, row);
    refresh_doc_totals_and_payment(state);
    return ok;
}

/// RIGS: the agreement must hold for the customer on the document's day; its row for the article gives the price
/// and the discount.
ErrorCode agreement_typed(DocumentWindowState& state, FieldCall& call, int row) {
    DocumentRowEntry& entry = document_row(*state.archive, row);
    const Text<16> code = shown<Text<16>>(call.view, call.code);
    const DBDFRecord head = shown_head(state);
    const AgreementCheck check = check_dbac_limits(code, head.date, head.customer, AgreementParty::Customer);
    if (check.answer.failed())
        return check.answer;
    const DocumentRowEntry before = entry;
    entry.agreement = code;
    if (code.is_blank())
        return ok;
    DBACRecord agreement{};
    const RecordId found = TRY_VALUE(db::find(agreement, AgreementKey::by_code, code));
    if (found == 0)
        return ok;
    DBRQRow agreed{};
    if (TRY_VALUE(db::find(agreed, AgreementRowKey::by_article, entry.shown.rica, Int32(found))) != 0) {
        entry.shown.ripu = agreed.sale_price;
        entry.shown.risc = agreed.sale_discount;
    }
    return row_repriced(state, row, before);
}

ErrorCode detail_proc(DocumentWindowState& state, FieldCall& call) {
    if (!state.archive || call.n <= 0)
        return ok;
    const int row = current_store_row(state);
    if (row >= document_row_count(*state.archive))
        return ok;
    DocumentRowEntry& entry = document_row(*state.archive, row);
    switch (call.code) {
        case "RIDE"_cc:
            entry.shown.ride = shown<Text<40>>(call.view, call.code);
            if (entry.is_blank()) {
                entry.shown.rica = text_row_code;
                entry.shown.risl = document_lot_none;
                entry.flags = entry.flags.get() | DocumentRowFlags::InUse;
            }
            show_document_row(state, row);
            return ok;
        case "DFX3"_cc: entry.reference = shown<Text<30>>(call.view, call.code); return ok;
        case "DFCL"_cc:
        case "DFCO"_cc: return refresh_doc_totals(state).failed() ? ErrorCode(field_answer::refused) : ok;
        case "RIAG"_cc: {
            entry.agent = shown<Text<4>>(call.view, call.code);
            const CommissionMode mode = session().status.commission_mode.get();
            if (!entry.agent.is_blank() &&
                (mode == CommissionMode::PerAgent || mode == CommissionMode::PerAgentWithCategory)) {
                const std::optional<DBMGRecord> article = row_article(entry);
                compute_row_commissions(state, entry, article ? &*article : nullptr);
                refresh_row_figures(state, row);
            }
            return ok;
        }
        case "RICP"_cc: {
            // An emptied field empties the row's sub-account, as the page then shows it.
            const Text<10> account = shown<Text<10>>(call.view, call.code);
            if (!account.is_blank())
                TRY(check_subaccount_code(account));
            entry.counter_account = account;
            return ok;
        }
        case "RIPC"_cc: entry.fixed_commission = shown<Percent>(call.view, call.code); return ok;
        case "RIPV"_cc: entry.variable_commission = shown<Percent>(call.view, call.code); return ok;
        case "RIGS"_cc: return agreement_typed(state, call, row);
        case "RIMA"_cc: {
            const DocumentRowEntry before = entry;
            entry.markup = shown<Percent>(call.view, call.code);
            return row_repriced(state, row, before);
        }
        case "RIPM"_cc:
            entry.reference_cost = shown<AmountPair>(call.view, call.code);
            show_row_margin(call.view, entry);
            return refresh_doc_totals(state).failed() ? ErrorCode(field_answer::refused) : ok;
        default: return ok;
    }
}

/// A category and the fiscal quantity of the rows of its articles.
struct CategoryQuantity {
    Text<6> code;
    Quantity quantity;
};
inline constexpr int head_categories = 5;

constexpr std::array<FourCharCode, head_categories> category_fields{"CAT1"_cc, "CAT2"_cc, "CAT3"_cc, "CAT4"_cc,
                                                                    "CAT5"_cc};
constexpr std::array<FourCharCode, head_categories> quantity_fields{"QTA1"_cc, "QTA2"_cc, "QTA3"_cc, "QTA4"_cc,
                                                                    "QTA5"_cc};

} // namespace

void compute_row_availability(DocumentWindowState& state, int row) {
    if (!state.archive || row < 0 || row >= document_row_count(*state.archive))
        return;
    const DocumentRowEntry& entry = document_row(*state.archive, row);
    if (!entry.is_article())
        return;
    compute_stock_after_doc(state, row, stock_direction(state, entry));
}

void refresh_row_figures(DocumentWindowState& state, int row) {
    compute_row_availability(state, row);
    show_doc_row_detail(state, row);
}

void refresh_parcel_totals(DocumentWindowState& state, bool show_in_head) {
    const SystemStatus& status = session().status;
    const bool parcels_kept = (status.computes_parcels_and_weight.get() & 1) != 0;
    const bool categories_kept = (status.subtotals_quantities.get() & 1) != 0;
    if (!state.archive || (!parcels_kept && !categories_kept))
        return;
    const CompanyRules rules = company_rules();
    CompanyRules weights = rules;
    weights.quantity_decimals = 4;
    Quantity parcels;
    Quantity weight;
    std::array<CategoryQuantity, head_categories> categories{};
    int category_count = 0;
    const int used = end_of_used_rows(*state.archive);
    for (int n = 0; n < used; ++n) {
        const DocumentRowEntry& entry = document_row(*state.archive, n);
        const Quantity& quantity = entry.fiscal_quantity;
        if (!entry.in_use() || quantity.is_zero())
            continue;
        if (categories_kept) {
            // The first five categories in the order of the rows; the rows of any later one are not counted.
            int index = 0;
            while (index < category_count && categories[index].code != entry.category)
                ++index;
            if (index == category_count && category_count < head_categories)
                categories[category_count++].code = entry.category;
            if (index < category_count)
                add_quantity(rules, quantity, categories[index].quantity);
        }
        Quantity row_parcels;
        (void)DNFromLong(0, entry.parcels_per_unit.get(), row_parcels);
        mul_quantity(rules, quantity, row_parcels);
        add_quantity(rules, row_parcels, parcels);
        Quantity row_weight = entry.unit_weight;
        mul_quantity(weights, quantity, row_weight);
        add_quantity(weights, row_weight, weight);
    }
    FormView* head = document_head_form(state);
    if (!head)
        return;
    if (parcels_kept && show_in_head) {
        show(*head, "DFNC"_cc,
             Int16(static_cast<std::int16_t>(std::clamp<std::int64_t>(DNToInteger(parcels), 0, INT16_MAX))));
        const std::string text = DNToText(weight);
        show(*head, "DFPS"_cc, Text<8>(text.substr(0, std::min<std::size_t>(text.size(), 8))));
    }
    if (categories_kept) {
        for (int n = 0; n < head_categories; ++n) {
            show(*head, category_fields[n], categories[n].code);
            show(*head, quantity_fields[n], categories[n].quantity);
        }
    }
}

FieldProc doc_row_detail_field_proc(DocumentWindowState& state) {
    DocumentWindowState* shared = &state;
    return [shared](FieldCall& call) { return detail_proc(*shared, call); };
}
