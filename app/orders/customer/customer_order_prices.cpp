// A row of an order from a customer filled from its article: the records of the price list, the currencies, the
// customer's discount class, the framework agreement, the agent and the commission category are read here; the
// arithmetic is the rules' (records/rules/order_prices.h, commissions.h).
#include "app/orders/customer/customer_order_prices.h"

#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/order_class_prices.h"
#include "app/orders/order_price_lists.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_state.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/rules/commissions.h"
#include "records/rules/order_prices.h"
#include "records/sales/dbag.h"
#include "records/tables/tbcp.h"

namespace {

/// The customer edition puts the customer's own account into the counter-accounts of this group.
constexpr std::string_view customer_account_group = "40.02";

/// The warehouse whose stock the rows' articles show: the head's exit warehouse, the reference one when blank.
Warehouse order_warehouse(const CustomerOrderWindowState& state) {
    const Text<2> code = shown_order_head(state).exit_warehouse;
    return code.is_blank() ? Warehouse::Reference : warehouse_from_code(code.view());
}

std::optional<ClassTerms> class_terms(const CustomerOrderWindowState& state, const DBMGRecord& article,
                                      const Text<6>& customer) {
    if (state.discount_class <= 0)
        return std::nullopt;
    const ClassPrice found = find_class_price(article.code, customer);
    return ClassTerms{.answer = static_cast<ClassTerms::Answer>(found.answer),
                      .discount = found.discount,
                      .net_price = found.net_price};
}

/// The sale price, the promotion, the price list, the class and the agreement, as the records give them.
OrderRowPriceSources price_sources(const CustomerOrderWindowState& state, const DBORRecord& head,
                                   const DBMGRecord& article) {
    OrderRowPriceSources sources{.sale_price = article.sale_price,
                                 .default_discount = article.promotional_discount,
                                 .promotion = {article.promotion_start, article.promotion_end},
                                 .promotional_price = article.promotional_price,
                                 .today = DTToday(),
                                 .listed = find_listed_price(head.price_list.get(), article.head.number.get()),
                                 .order_currency = order_currency_rate(head.currency),
                                 .class_terms = class_terms(state, article, head.customer),
                                 .class_price_zero_discount = offers_alternative_codes(),
                                 .reference_cost = get_article_reference_cost(article)};
    const AgreementRowFound agreed = find_agreement_row(head.agreement, article.code);
    sources.agreement_found = agreed.agreement_found;
    if (agreed.row)
        sources.agreement = AgreementTerms{.price = agreed.row->sale_price,
                                           .discount = agreed.row->sale_discount,
                                           .reference_cost = agreed.row->purchase_price};
    return sources;
}

/// The article's sales account; in the customer edition one of group 40.02 takes the first five characters of the
/// customer's own account.
Text<10> counter_account_of(const CustomerOrderWindowState& state, const DBMGRecord& article) {
    Text<10> account = article.sales_account;
    if (is_customer_edition() && !state.customer_reference.is_blank() &&
        account.view().starts_with(customer_account_group)) {
        for (std::size_t i = 0; i < customer_account_group.size(); ++i)
            account[i] = state.customer_reference[i];
    }
    return account;
}

bool by_agent(CommissionMode mode) {
    return mode == CommissionMode::PerAgent || mode == CommissionMode::PerAgentWithCategory;
}

/// What the commissions go by: the agent and its category, or the article (read by the row's code when none is
/// given; one that cannot be read counts as having no commission and no category) and its category; the agreement's
/// class stands for either category.
struct CommissionLookup {
    CommissionSources sources;
    std::optional<TBCPRecord> category;
};

void look_up_commission_sources(const CustomerOrderWindowState& state, const CustomerOrderRowEntry& entry,
                                const DBMGRecord* article, CommissionMode mode, CommissionLookup& lookup) {
    Text<4> category_code = state.agreement_class;
    if (by_agent(mode)) {
        if (const std::optional<DBAGRecord> agent = db::find_coded<DBAGRecord>(AgentKey::by_code, entry.agent)) {
            lookup.sources.agent_rate = agent->commission;
            if (category_code.is_blank())
                category_code = agent->commission_category;
        }
    } else {
        DBMGRecord read{};
        if (!article && !entry.shown.roca.is_blank() &&
            db::value_or_reported(db::find(read, order_warehouse(state), ArticleKey::by_code, entry.shown.roca)) > 0)
            article = &read;
        lookup.sources.article_rate = article ? Percent(article->commission) : Percent{};
        if (category_code.is_blank() && article)
            category_code = article->commission_category;
    }
    if (mode != CommissionMode::PerAgent && mode != CommissionMode::PerArticle)
        lookup.category = db::find_coded<TBCPRecord>(CommissionCategoryKey::by_code, category_code);
    lookup.sources.category = lookup.category ? &*lookup.category : nullptr;
}

void compute_commission(CustomerOrderWindowState& state, CustomerOrderRowEntry& entry, const DBMGRecord* article) {
    const SystemStatus& status = session().status;
    const CommissionSettings settings{.mode = status.commission_mode.get(),
                                      .basis = commission_discount_basis(status.commission_excludes_surcharge.get()),
                                      .shown = status.reference_currency.get(),
                                      .uncovered = UncoveredDiscount::LastScaleRate,
                                      .bounds = MarkupBoundReading::ExpressionValue};
    CommissionLookup lookup;
    look_up_commission_sources(state, entry, article, settings.mode, lookup);
    const CommissionRow row{.quantity = entry.shown.roqt,
                            .gross = entry.gross,
                            .discount = entry.discount,
                            .net = entry.net,
                            .unit_cost = entry.reference_cost};
    const CommissionRates rates = compute_commissions(company_rules(), settings, row, lookup.sources,
                                                      {entry.fixed_commission, entry.variable_commission});
    entry.fixed_commission = rates.fixed;
    entry.variable_commission = rates.variable;
}

} // namespace

AmountPair get_article_reference_cost(const DBMGRecord& article) {
    return article_reference_cost(company_rules(), article, article.stock[working_year()].latest);
}

void fill_order_row_from_article(CustomerOrderWindowState& state, const DBMGRecord& article,
                                 CustomerOrderRowEntry& entry) {
    const DBORRecord head = shown_order_head(state);
    CustomerOrderRowsRow& shown = entry.shown;
    shown.roca = article.code;
    shown.rode = article.description;
    shown.roum = article.unit;
    shown.roqt = Quantity{};

    const OrderRowPrice priced = price_order_row(company_rules(), price_sources(state, head, article));
    if (priced.warning.failed())
        (void)show_message_by_code(priced.warning);
    shown.ropu = priced.price;
    shown.rosc = priced.discount;
    entry.reference_cost = priced.reference_cost;
    entry.agreement = head.agreement;
    if (priced.leaves_agreement) {
        (void)show_message_box(program_text("NOAC"_cc), 1, ButtonSet::Continue);
        entry.agreement = Text<16>();
    }

    shown.rodp = head.expected_delivery;
    shown.roqe = Quantity{};
    shown.roqv = Quantity{};
}

void fill_order_row_entry_from_article(CustomerOrderWindowState& state, const DBMGRecord& article, RecordId article_id,
                                       int row) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    const DBORRecord head = shown_order_head(state);
    entry.description = article.description;
    entry.agent = article.agent.is_blank() ? head.agent : article.agent;
    entry.counter_account = counter_account_of(state, article);
    entry.category = article.category;
    entry.product_type = article.product_type;
    entry.reference = Text<30>();
    entry.vat_code = state.customer_vat_code ? *state.customer_vat_code : article.vat_code;
    entry.vat_rate = entry.vat_code.is_blank() ? Percent{} : get_vat_rate(entry.vat_code);
    entry.increase = article.surcharge;
    entry.purchase_price = active_supplier_price(article);
    entry.sale_price = article.sale_price;

    // The amounts first: the commission scales and the markup read them.
    (void)recompute_order_row_entry(state, row);
    compute_commission(state, entry, &article);

    // The stock, the quantities ordered by customers and from suppliers, the alternative code, the transport
    // charges, the minimum sale and the record id; the id as loaded stays as it was.
    take_order_article_figures(state, entry, article, article_id);
    entry.ordered = entry.shown.roqt;
    entry.fiscal_quantity = entry.shown.roqt;
    entry.fiscal_unit_price = entry.net_unit_price;
    entry.unit_weight = article.weight;
    entry.packages_per_unit = article.parcels;

    OrderEntryFlags flags = entry.flags.get() | OrderEntryFlags::InUse;
    flags = entry.vat_code.is_blank() ? flags & ~OrderEntryFlags::HasVatCode : flags | OrderEntryFlags::HasVatCode;
    entry.flags = flags;
    compute_order_row_availability(state, entry);
}

void check_order_row_minimum_quantity(CustomerOrderWindowState& state, int row) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    if (entry.minimum_quantity.is_zero() || DNCompare(entry.shown.roqt, entry.minimum_quantity) >= 0)
        return;
    // "Correggi" takes the minimum; "Prosegui", the box's usual answer, keeps the quantity typed.
    if (show_message_box(program_text("INLM"_cc), 1, ButtonSet::Warning) == 0)
        return;
    entry.shown.roqt = entry.minimum_quantity;
    entry.ordered = entry.minimum_quantity;
    show_order_row(state, row);
}

int find_order_row_by_article(const CustomerOrderWindowState& state, int current, const Text<16>& code) {
    for (int row = 0; row < customer_order_rows; ++row)
        if (row != current && state.entries[static_cast<std::size_t>(row)].shown.roca == code)
            return row + 1;
    return 0;
}

void register_customer_order_commissions(CustomerOrderParts& parts) { parts.row_commission = compute_commission; }
