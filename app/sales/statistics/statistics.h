// The statistics of the stock movements, of the customers' and the suppliers' orders and of the sales documents: one
// engine that takes the rows of the heads in a date range, values them, groups them by one code or by two, and prints
// one line a group, or the best groups as a ranking. The files that some partners ask of the warehouse and the sales
// statistics are written by outputs that watch a run: they see the rows taken and the groups as they close.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/text.h"
#include "records/rules/amounts.h"
#include "records/stored_types.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class PrintOutcome;

/// Which statistic: each has its window, its client state, its report layout and its command under one code.
enum class StatisticsKind : std::uint8_t {
    Warehouse,      ///< `STMG`: stock movements and their rows
    CustomerOrders, ///< `STOR`: customers' orders
    SupplierOrders, ///< `STAQ`: orders to suppliers
    Sales,          ///< `STVE`: fiscal documents and their rows
};

FourCharCode statistics_code(StatisticsKind kind);

/// The number of groups that a ranking lists at most.
inline constexpr int ranking_size = 48;

enum class RankingBasis : std::uint8_t { Value = 1, Quantity = 2 };
/// Which rows of an order count, and with what quantity.
enum class OrderFulfilment : std::uint8_t {
    Fulfilled = 1, ///< "Solo già Evasi": the fulfilled quantity of the rows fulfilled wholly or in part
    ToFulfil = 2,  ///< "Solo da Evadere": what is left to deliver of the rows not fulfilled wholly
    Both = 3,      ///< "Entrambi": the ordered quantity
};
enum class StatisticsGoods : std::uint8_t { Own = 1, OfOthers = 2, Both = 3 };
/// How the lines of two levels print.
enum class StatisticsDetail : std::uint8_t {
    Normal = 1,  ///< a line for each group of the second level
    Detail = 2,  ///< a line for each row
    Summary = 3, ///< "Riassuntiva": only the totals of the first level
};

/// The document types that a sales statistic takes, as the window's boxes give them. A type the boxes do not name
/// (none in practice) always passes.
enum class SalesDocumentTypes : std::uint32_t {
    None = 0,
    DeliveryNotes = 0x1, ///< only those not invoiced yet
    Invoices = 0x2,
    InvoiceReceipts = 0x4,
    DebitNotes = 0x8,
    CreditNotes = 0x10, ///< count negative
    ProForma = 0x20,
    Receipts = 0x40,
};
FLAG_ENUM(SalesDocumentTypes);

/// The movement kinds of the causals, from 1 (opening stock) to 12 (between warehouses), as bit kind - 1.
constexpr std::uint32_t movement_kind_bit(int kind) { return kind >= 1 && kind <= 32 ? 1u << (kind - 1) : 0; }

/// What a statistics window asks. The groupings are the codes of the statistic's own list, from 1; the second is 1 for
/// "Nessuno", else a grouping code plus one.
struct StatisticsRequest {
    StatisticsKind kind = StatisticsKind::Sales;
    int first_grouping = 1;
    int second_grouping = 1;
    bool ranking = false;
    RankingBasis ranking_basis = RankingBasis::Value;
    StatisticsDetail detail = StatisticsDetail::Normal;
    /// Warehouse: loads subtract.
    bool use_sign = false;
    /// Warehouse: the stock analysis of each group ("per Giacenza").
    bool by_stock = false;
    /// Orders.
    OrderFulfilment fulfilment = OrderFulfilment::Fulfilled;
    bool confirmed = true;
    bool unconfirmed = false;
    /// The movements of the warehouse `warehouse` only ("del solo Magazzino").
    bool one_warehouse = false;
    StatisticsGoods goods = StatisticsGoods::Own;
    /// Warehouse and sales: `movement_kind_bit` of each kind taken; a kind outside the statistic's own range passes.
    std::uint32_t movement_kinds = 0;
    /// Sales.
    SalesDocumentTypes document_types = SalesDocumentTypes::None;

    DayNumber from_date;
    DayNumber to_date; ///< none: open
    /// Over the grouping key, within its length; blank: open.
    Text<16> from_code;
    Text<16> to_code;
    /// Warehouse: of the article.
    Text<6> category;
    Text<2> typology;
    Text<6> supplier;
    Text<2> warehouse;
    /// The packed conditions of "Altre Opzioni", on the heads and on the articles; empty: none.
    ByteVector conditions;
    /// Orders: the number by which the company shows an order, from its head record, for the detail of two levels;
    /// none: its progressive number.
    std::function<std::int32_t(ByteView head)> order_number;
};

/// One group of one level as its line prints.
struct StatisticsGroup {
    std::string key; ///< as long as the grouping's key
    std::string description;
    Quantity quantity;        ///< summed only for grouping by category or article
    Quantity fiscal_quantity; ///< sales
    AmountPair value;
    PercentPair share; ///< of the value in the overall value
    Quantity stock;    ///< article groups: the article's stock

    /// The stock analysis of the warehouse statistic.
    Quantity loaded_quantity;
    Quantity unloaded_quantity;
    AmountPair average_load_cost;
    AmountPair stock_value;
    AmountPair loaded_value;
    AmountPair unloaded_value;
    AmountPair average_sale_price;
    PercentPair markup;

    /// Sales grouped by article: the cost of the quantity, and the margin or mark-up of the value over it.
    AmountPair cost;
    Percent margin;
};

/// A row that passed every filter of a run and was taken into its group, with the figures it counts with. The head
/// and the row are the records of the statistic's archives (`DBDFRecord` and `DBRIRow` for the sales); like the key,
/// they last only as long as the call that hands them over.
struct StatisticsRow {
    StatisticsKind kind = StatisticsKind::Sales;
    ByteView head;
    ByteView row;
    std::string_view key;
    Quantity quantity; ///< negative for a credit note
    AmountPair value;

    template <class Record>
    const Record& head_as() const {
        assert(head.size() == sizeof(Record));
        return record_in<Record>(head);
    }
    template <class Row>
    const Row& row_as() const {
        assert(row.size() == sizeof(Row));
        return record_in<Row>(row);
    }
};

/// How a one-level run ended, for an output that completes its file after the print.
struct StatisticsEnd {
    bool dialog_accepted = false; ///< false: the print dialog was cancelled, nothing printed
    bool completed = false;       ///< every group printed, not cancelled
};

/// Watches a one-level run of its statistic. A failure it answers is shown once and ends that output only, which is
/// then destroyed without being asked to finish (so that it leaves no partial file): the statistic itself still prints.
class StatisticsOutput {
public:
    virtual ~StatisticsOutput() = default;
    /// Before the print dialog.
    virtual ErrorCode start(const StatisticsRequest&) { return ok; }
    /// Each row as the collection takes it, in the order of the heads' dates.
    virtual void row(const StatisticsRow&) {}
    /// Each group as it closes, in key order, whether a ranking keeps it or not.
    virtual ErrorCode group(const StatisticsGroup&) { return ok; }
    /// Once the print has ended, whether or not the dialog was accepted.
    virtual ErrorCode finish(const StatisticsEnd&) { return ok; }
    /// Shown when start or finish fails; empty: the failure's own message.
    virtual std::string name() const { return {}; }
};

/// Makes the output that a request asks for (by what it holds in `from_code`, say), or none.
using StatisticsOutputMaker = std::function<std::unique_ptr<StatisticsOutput>(const StatisticsRequest&)>;
/// Adds a maker for the one-level runs of a statistic; they are asked in the order they were added.
void add_statistics_output(StatisticsKind kind, StatisticsOutputMaker maker);

// ---- What a run computes, apart from the print ----

/// A one-level statistic's groups in the order they print (key order, or the ranking's), and its totals.
struct StatisticsResult {
    std::vector<StatisticsGroup> groups;
    /// Of every row of the heads taken that passes the statistic's row rules, before the code range and the conditions;
    /// closed against itself.
    StatisticsGroup overall;
    /// Of the rows taken, or of the groups a ranking lists; closed against the overall totals.
    StatisticsGroup selected;
    /// Sales by article: the cost of all groups, and the margin or mark-up of the selected value over it.
    AmountPair total_cost;
    Percent total_margin;
    /// The stock analysis: the average of the groups' mark-ups.
    PercentPair average_markup;
    DayNumber first_date; ///< of the heads taken; none when none
    DayNumber last_date;
    /// What the run read of the head and row archives.
    std::int64_t heads_read = 0;
    std::int64_t rows_read = 0;
};

/// Computes the statistic of one level as its report prints it; the request's second grouping is ignored.
ErrorOr<StatisticsResult> compute_statistics(const StatisticsRequest& request);

/// Prints the statistic, of one level or two as the request asks; straight to a tab-separated file when one is named.
PrintOutcome print_statistics(const StatisticsRequest& request, const std::string& tab_separated_file = {});

/// A window's "Accetta": a from-date after the to-date is refused, with what was typed kept; else the print.
void run_statistics_window(const StatisticsRequest& request);

/// Installs the four statistics in the windows of the warehouse, the orders and the sales utilities.
void register_statistics();
