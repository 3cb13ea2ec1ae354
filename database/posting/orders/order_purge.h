// The purge of a fulfilled order: the order and its rows go, and the movement rows and document rows that named it
// name no order from then on. Each order is purged in one transaction of its own under its lock, after it was read
// again, so that an order that another workstation holds, or that was opened again meanwhile, stays whole.
#pragma once

#include "database/errors.h"
#include "database/types.h"

#include <string>

namespace db {

enum class OrderPurgeKind { Customer, Supplier };

struct OrderPurgeResult {
    enum class Outcome {
        Purged,
        Locked,       ///< another workstation holds it: nothing was written
        NotFulfilled, ///< no longer fulfilled, or no longer there: nothing was written
    };
    Outcome outcome = Outcome::NotFulfilled;
    /// Of a locked order, the workstation that holds it when it is known.
    std::string holder;
};

/// Deletes the fulfilled order with that id through its archive's rules, once the links of the stock movements'
/// rows and of the fiscal documents' rows to it are cleared. A failure of the storage leaves everything as it was.
ErrorCode purge_fulfilled_order(OrderPurgeKind kind, RecordId id, OrderPurgeResult& result);

} // namespace db
