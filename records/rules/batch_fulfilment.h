// The batch fulfilment of customer orders: which orders and rows are due, how the stock on hand is shared among
// them, and which orders may share one document.
#pragma once

#include "framework/runtime/text.h"
#include "records/orders/dbor.h"
#include "records/rules/company_rules.h"
#include "records/warehouse/dbmg.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

/// What the selection form bounds; a zero number or date and a blank code bound nothing above.
struct BatchSelection {
    std::int32_t from_number = 0;
    std::int32_t to_number = 0;
    DayNumber from_date;
    DayNumber to_date; ///< also the latest delivery date of a row
    Text<6> from_customer;
    Text<6> to_customer;
    Text<2> carrier; ///< blank: any
};

/// What the run makes of the orders.
enum class BatchTarget { Movement = 1, Document = 2 };
struct BatchGeneration {
    bool generating = false;
    BatchTarget target = BatchTarget::Document;
    std::optional<Text<2>> document_type; ///< "Solo il Tipo": the proposed document type an order must have
};

/// Whether an order is due: within the bounds, confirmed and not fulfilled; when generating, of the run's kind and
/// type; with a carrier, one of the order's (the imported one or the first carrier).
bool batch_order_selected(const BatchSelection& selection, const BatchGeneration& generation, const DBORRecord& order);

/// The quantity that a row is due to deliver, or none when the row is not due: it must be counted in the committed
/// quantity and not fulfilled, have a quantity (or the mark that keeps it at zero) and, with a date bound, be
/// expected by then. Never below zero.
std::optional<Quantity> batch_row_to_deliver(const CompanyRules& rules, const BatchSelection& selection,
                                             const DBRORow& row);

/// What a row is worth in this delivery: its net unit price times the quantity delivered now, never negative.
ErrorOr<AmountPair> batch_row_value(const CompanyRules& rules, const DBRORow& row, const Quantity& delivered_now);

enum class BatchState { Deliverable, NoArticle, NotDeliverable };

/// A due order row, as the run collects it.
struct BatchEntry {
    std::int32_t order = 0; ///< the order's internal number
    std::int16_t row = 0;
    DayNumber delivery; ///< the row's expected delivery
    DayNumber order_date;
    Text<6> customer;
    std::int32_t article = -1; ///< the article's record id; -1 for a text row or an article not found
    Text<2> warehouse;         ///< the order's exit warehouse
    Text<2> title;             ///< the order's exit deposit title, as stored
    Quantity quantity;         ///< to deliver now
    bool whole_only = false;   ///< the order refuses partial fulfilment
    BatchState state = BatchState::Deliverable;
    Text<20> location; ///< the article's
};

/// The title that an exit deposit title draws on: a blank one is "01", as movements take it.
Text<2> batch_stock_title(const Text<2>& exit_title);
/// An article's quantity in a deposit title, in the block of the year (0 the current one, 1 the previous one).
Quantity article_title_stock(const DBMGRecord& article, int year, const Text<2>& title);

/// The free stock of the entry's article in its warehouse and title (`batch_stock_title`), or none when the article
/// is not managed in the warehouse, which limits nothing.
using BatchStockLookup = std::function<std::optional<Quantity>(const BatchEntry& entry)>;

/// Shares the stock among the deliverable entries of known articles: earlier deliveries first, each article,
/// warehouse and title on its own stock. An order that refuses partial fulfilment is served whole when all its rows
/// fit when its first row's turn comes, else none of its rows are (state `NotDeliverable`, quantity zero) and it
/// takes no stock. A row without stock left gets nothing; one with some left gets what is left. The lookup is asked
/// once for each article, warehouse and title.
void allocate_batch_stock(const CompanyRules& rules, std::vector<BatchEntry>& entries, const BatchStockLookup& stock);

/// The orders in which the report lists the entries; equal keys keep their order.
enum class BatchOrder {
    ByDateOrderArticle,  ///< delivery date, order, article
    ByDateArticle,       ///< delivery date, article
    ByDateCustomerOrder, ///< order date, customer, order, row
    ByCustomerOrder,     ///< customer, order, row
    ByCustomerLocation,  ///< customer, the article's location
};
void sort_batch_entries(std::vector<BatchEntry>& entries, BatchOrder order);

/// Whether order `next` may join the document of order `previous`: both allow grouping, the customer is the same
/// (or the previous one is blank) and the terms of delivery are equal field by field: proposed document type,
/// discount, charges, agent, transport (and the carrier when a carrier transports), causal and reason, invoicing,
/// warehouses and titles, currency, destination, payment and, when `bank_matters` (the payment term is paid through
/// a bank), the customer's bank. Never while the orders go to the transport export.
bool can_group_batch_orders(const DBORRecord& next, const DBORRecord& previous, bool bank_matters,
                            bool transport_export);
