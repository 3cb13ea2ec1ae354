// What a document row takes from its article: the price from the sale price, a running promotion, the document's price
// list, the customer's discount class and the framework agreement, in that order; then its agent, sub-account, costs,
// units, commissions, amounts and stock. And the rows repriced when the document changes customer.
#include "app/archives/business_tables.h"
#include "app/sales/documents/document_state.h"
#include "app/sales/rows/row_filling.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_state.h"
#include "app/warehouse/movements/movement_row_work.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/tbva.h"
#include "records/rules/amounts.h"
#include "records/rules/rounding.h"
#include "records/rules/stock.h"
#include "records/warehouse/dbli.h"

namespace {

/// The discount that comes with a class's net price where the workstation asks for one.
const DiscountText class_price_discount("0");

bool class_price_has_zero_discount() {
    return (program_prefs().alternative_codes_list.get() & document_option::offers_alternative_codes) != 0;
}

/// The rate of a currency of the table, in units of the first currency; none for a blank code, a currency that the
/// table lacks, or a rate of zero, which would turn every price into nothing.
std::optional<Amount> currency_rate(const Text<2>& code) {
    TBVARecord currency;
    if (code.is_blank() || db::value_or_reported(db::find(currency, CurrencyKey::by_code, code)) == 0 ||
        currency.lire_per_unit.is_zero())
        return std::nullopt;
    return Amount(currency.lire_per_unit);
}

/// The agreement's row of the article, after the price that the other sources gave. An article outside the agreement
/// is told, and the row leaves the agreement.
void take_agreement_price(DocumentRowEntry& entry, const Text<16>& agreement) {
    entry.agreement = agreement;
    const AgreementRowFound found = find_agreement_row(agreement, entry.shown.rica);
    if (!found.agreement_found)
        return;
    if (!found.row) {
        (void)show_message_box(program_text("CAON"_cc), 1, ButtonSet::Continue);
        entry.agreement = Text<16>();
        return;
    }
    const DBRQRow& row = *found.row;
    entry.shown.ripu = row.sale_price;
    entry.shown.risc = row.sale_discount;
    if (is_amount_pair_nonzero(row.purchase_price))
        entry.reference_cost = row.purchase_price;
}

/// The sales sub-account of the article; in the customer edition an account of group 40.02 takes the first five
/// characters of the customer's own code.
Text<10> counter_account_of(const DocumentWindowState& state, const DBMGRecord& article) {
    Text<10> account = article.sales_account;
    const bool edition = is_customer_edition();
    if (edition && !state.customer_edition_code.is_blank() && account.view().starts_with("40.02")) {
        for (std::size_t i = 0; i < 5; ++i)
            account[i] = state.customer_edition_code[i];
    }
    return account;
}

bool has_doc_rows_in_use(DocumentWindowState& state) {
    const int count = document_row_count(*state.archive);
    for (int row = 0; row < count; ++row)
        if (document_row(*state.archive, row).in_use())
            return true;
    return false;
}

/// Whether the user wants the rows repriced: "No", the first button and the one of Esc, leaves them as they are.
bool reprice_agreed() { return show_message_box(program_text("CSCH"_cc), 1, ButtonSet::NoYes) == 0; }

/// Each article row in use gets what `reprice` gives it, and its amounts again; the figures and the rows page follow.
template <class Reprice>
void reprice_rows(DocumentWindowState& state, const Reprice& reprice) {
    const int count = document_row_count(*state.archive);
    for (int row = 0; row < count; ++row) {
        DocumentRowEntry& entry = document_row(*state.archive, row);
        if (!entry.in_use() || !entry.is_article())
            continue;
        reprice(entry);
        (void)row_totals_with_global_discount(state, entry);
        compute_row_commissions(state, entry, nullptr);
    }
    refresh_doc_totals_and_payment(state);
    refresh_row_figures(state, current_store_row(state));
    redraw_doc_rows(state);
}

/// The customer's own discount class, else that of its group; 0 when it has none.
RecordId class_of(const DBCFRecord& customer) {
    if (customer.code.is_blank())
        return 0;
    DBCSRecord found;
    if (const RecordId own = db::value_or_reported(db::find(found, DiscountClassKey::by_party, customer.code));
        own != 0)
        return own;
    if (get_dbcs_by_code(customer.group, found).succeeded())
        return found.head.number.get();
    return 0;
}

} // namespace

void take_class_price(DocumentRowsRow& shown, const ClassPrice& found) {
    if (found.answer == ClassPrice::NetPrice) {
        shown.ripu = found.net_price;
        if (class_price_has_zero_discount())
            shown.risc = class_price_discount;
    } else {
        shown.risc = found.discount;
    }
}

AmountPair price_from_price_list(DocumentWindowState& state, int list, RecordId article_id, AmountPair price) {
    // Only the first half of the pair is converted: the second is the price as it stands.
    const Text<2> document_currency = shown_head(state).currency;
    const std::optional<Amount> document_rate = currency_rate(document_currency);
    bool convert = true;
    DBLPRecord listed;
    if (list != 0 && db::value_or_reported(db::find(listed, ListPriceKey::by_list_and_article,
                                                    Int16(static_cast<std::int16_t>(list)),
                                                    Int32(static_cast<std::int32_t>(article_id)))) != 0) {
        price = listed.price;
        if (!listed.currency.is_blank()) {
            if (listed.currency == document_currency) {
                convert = false;
            } else if (!document_currency.is_blank()) {
                if (const std::optional<Amount> rate = currency_rate(listed.currency))
                    price.first = cut_product(4, price.first, *rate);
            }
        }
    }
    if (convert && document_rate)
        price.first = cut_quotient(4, price.first, *document_rate);
    price.first = rounded(company_rules().first.prices, price.first);
    return price;
}

void fill_doc_row_from_article(DocumentWindowState& state, int row, const DBMGRecord& article, bool lots_active) {
    if (!ensure_document_rows(state, row + 1))
        return;
    DocumentRowEntry& entry = document_row(*state.archive, row);
    DocumentRowsRow& shown = entry.shown;
    const DBDFRecord head = shown_head(state);

    shown.rica = article.code;
    shown.ride = state.weight_mark ? Text<40>(article.picture.view().substr(0, Text<40>::size())) : article.description;
    shown.rium = article.unit;
    shown.riqt = {};
    shown.risc = DiscountText();

    // Promotions go by the day the row is typed, not by the document's date; their price is taken as it stands.
    if (DayRange{article.promotion_start, article.promotion_end}.contains(DTToday()))
        shown.ripu = article.promotional_price;
    else
        shown.ripu = price_from_price_list(state, head.price_list.get(), article.head.number.get(), article.sale_price);

    if (state.discount_class == 0)
        shown.risc = article.promotional_discount;
    else
        take_class_price(shown, find_class_price(article.code, head.customer));

    entry.reference_cost = purchase_price(article);
    take_agreement_price(entry, head.agreement);

    shown.rici = state.customer_vat_code ? *state.customer_vat_code : article.vat_code;
    shown.rino = 0;
    shown.riro = 0;
    entry.lot_flag = static_cast<std::int32_t>(article.has_lots.get());
    set_new_row_lot_mark(state, row, lots_active);
}

Quantity document_row_stock(const DBDFRecord& head, const DBMGRecord& article) {
    const ProgressiveBlock& block = article.stock[working_year()].latest;
    const std::optional<int> title = decode_two_char_number(head.exit_deposit);
    if (title && *title >= 0 && *title < deposit_title_count)
        return block.in_deposit[*title];
    return compute_stock_quantity(company_rules(), block);
}

void complete_doc_row_from_article(DocumentWindowState& state, int row, const DBMGRecord& article,
                                   RecordId article_id) {
    if (!ensure_document_rows(state, row + 1))
        return;
    DocumentRowEntry& entry = document_row(*state.archive, row);
    const DBDFRecord head = shown_head(state);

    entry.agent = article.agent.is_blank() ? head.agent : article.agent;
    entry.counter_account = counter_account_of(state, article);
    entry.category = article.category;
    entry.product_type = article.product_type;
    entry.alternative_code = article.alternative_code;
    entry.reference = Text<30>();

    const Percent rate = entry.shown.rici.is_blank() ? Percent{} : get_vat_rate(entry.shown.rici);
    entry.vat_rate = rate.is_positive() ? rate : Percent{};
    entry.markup = article.surcharge;
    entry.article_unit = article.unit;
    entry.second_unit = article.second_unit;
    entry.conversion_factor = article.unit_factor;
    entry.transport_cost = article.transport_charges;
    entry.purchase_price = purchase_price(article);
    entry.sale_price = article.sale_price;

    // The amounts first: the commission scales and the markup read them.
    (void)row_totals_with_global_discount(state, entry);
    compute_row_commissions(state, entry, &article);

    entry.stock = document_row_stock(head, article);
    entry.on_customer_orders = article.ordered_by_customers;
    entry.on_supplier_orders = article.ordered_from_suppliers;
    entry.min_sale_quantity = article.minimum_order;
    entry.unit_weight = article.weight;
    entry.parcels_per_unit = article.parcels;
    entry.article_id = static_cast<std::int32_t>(article_id);

    DocumentRowFlags flags = DocumentRowFlags::InUse;
    if (!entry.shown.rici.is_blank())
        flags = flags | DocumentRowFlags::HasVatCode;
    entry.flags = flags;
    compute_row_availability(state, row);
}

void apply_customer_discount_class(DocumentWindowState& state, const DBCFRecord& customer) {
    const RecordId found = class_of(customer);
    const RecordId previous = state.previous_discount_class;
    state.discount_class = found;
    state.previous_discount_class = found;
    if (found == previous)
        return;
    if (!state.archive || !has_doc_rows_in_use(state) || !reprice_agreed())
        return;
    if (found == 0) {
        reprice_rows(state, [](DocumentRowEntry& entry) { entry.shown.risc = DiscountText(); });
        return;
    }
    reprice_rows(state, [&](DocumentRowEntry& entry) {
        take_class_price(entry.shown, find_class_price(entry.shown.rica, customer.code));
    });
}
