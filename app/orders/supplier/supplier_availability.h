// What the supplier's availability service answers for the articles of an order: one line for each article row, with
// the quantity ordered, what the supplier has now and once its own orders arrive, and whether the order can be met.
#pragma once

#include "app/print/print_front.h"
#include "records/orders/dbaq.h"

#include <span>

struct AvailabilityCheckOutcome {
    PrintOutcome print = PrintOutcome::Refused;
    /// The service's first failure, which skipped its row: for the caller to tell the user once.
    ErrorCode service = ok;
};

/// Asks the service for every article row of the order (descriptive and blank rows are not sent), by the article's
/// code or, where the company numbers its articles, by the supplier's code of it, and prints the answers to the
/// preview. A row whose article is missing, or for which the service fails, is left out.
AvailabilityCheckOutcome print_supplier_availability_check(const DBAQRecord& head, std::span<const DBRARow> rows);
