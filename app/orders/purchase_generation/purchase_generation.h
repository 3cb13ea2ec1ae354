// The purchase order generation: what to buy of each article from customers' orders and minimum stock, from the
// sales of a span of movements, or from weighted sales periods; the proposal printed by supplier, and one supplier
// order for each supplier made of it on request.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "records/rules/purchase_proposal.h"
#include "resources/orders/purchase_generation.h"

#include <cstdint>
#include <string>
#include <vector>

enum class GenaAnalysis { OrdersAndMinimum = 1, Orders = 2, Sales = 3, SalesPeriods = 4 };
enum class GenaRowOrder { Code = 1, Description = 2, Category = 3, AlternativeCode = 4, Requirement = 5 };

/// What the window asks: its options, its selection form and the periods of the weighted analysis.
struct GenaRequest {
    GenaAnalysis analysis = GenaAnalysis::OrdersAndMinimum;
    bool only_selected_deposit = false; ///< the sales of the selection's deposit title only
    bool automatic = false;             ///< offer the supplier orders after the report
    GenaRowOrder row_order = GenaRowOrder::Code;
    bool only_supplier = false; ///< every article goes to the selection's supplier
    bool print_all = false;     ///< also the articles with nothing to order
    GenaSelectionForm selection;
    SalesPeriods periods;
    Decimal<6> stock_days;
};

struct GenaFigures {
    std::int64_t records_read = 0; ///< articles, orders, rows and movements
    int entries = 0;
    int orders_made = 0;
    /// The articles left without an order because their supplier is blank or cannot be read.
    std::vector<std::string> without_supplier;
    /// The suppliers whose order the database did not store.
    std::vector<std::string> not_stored;
};

struct GenaResult {
    PrintOutcome outcome = PrintOutcome::Completed;
    ErrorCode error = ok;
    GenaFigures figures;
};

/// The analysis, the report `GENA` and, when asked and confirmed, the supplier orders.
GenaResult run_supplier_order_generation(const GenaRequest& request, ByteView conditions,
                                         const std::string& tab_separated_file = {});

/// The window `GENA` and the window of its periods.
void register_purchase_generation();
void add_purchase_generation_procedures(class ProcedureTable& procedures);
