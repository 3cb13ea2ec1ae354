// The order check: each row of the customers' and the suppliers' orders against the stock movements that name it,
// and each article's committed and ordered quantities against what the confirmed rows still have to deliver. It
// computes from the stored records alone; the definitive check also writes what it finds, each order and each article
// in one transaction of its own that changes only the corrected fields.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// One difference, as the report prints it.
struct OrderCheckLine {
    enum class Part { Orders, Articles };
    Part part = Part::Orders;
    /// "RMRO" a movement row that named a row of another article, "CLI " / "FOR " a row of a customer / supplier order
    /// whose delivered (received) quantity differs, "MV C" / "MV F" movements that name no row of the order; in the
    /// articles' part "CLI " / "FOR " a committed / ordered quantity that differs, "MG C" / "MG F" one without open
    /// rows.
    Text<4> code;
    std::int32_t order = 0;
    std::int32_t order_row = 0;
    Text<16> article;
    Quantity recorded; ///< as stored
    Quantity found;    ///< as the movements or the open rows give it
    std::int32_t movement = 0;
    std::int32_t movement_row = 0; ///< of an "RMRO" line, the order row that it named before
};

struct OrderCheckHooks {
    /// Told each line as it is found; false stops the check.
    std::function<bool(const OrderCheckLine&)> line;
    /// Told each order and then each article read, counted from 1 over all of them; false stops the check.
    std::function<bool(std::int32_t)> progress;
};

struct OrderCheckFigures {
    int order_lines = 0;
    int article_lines = 0;
    /// Orders, rows, movement rows and articles read.
    std::int64_t records_read = 0;
    /// The orders and articles whose correction another workstation held, by name.
    std::vector<std::string> not_written;
    bool stopped = false;
};

/// Checks every order of both kinds, then every article that keeps stock. A failure of the storage ends it.
ErrorCode check_orders(bool definitive, const OrderCheckHooks& hooks, OrderCheckFigures& figures);

/// How many orders of both kinds and articles the check reads, for its progress.
std::int32_t count_checked_records();

struct OrderCheckResult {
    PrintOutcome outcome = PrintOutcome::Completed;
    OrderCheckFigures figures;
};

/// The report `VERO`: 1 the provisional check, 2 the definitive one.
OrderCheckResult run_order_check(std::int32_t kind, const std::string& tab_separated_file = {});

/// The window `VERO`.
void register_order_check();
