// What the database keeps true of the bills portfolio, and the rows that a bill adds to the open items of the
// invoices it collects when it comes back unpaid or when it is a promissory note.
#pragma once

#include "database/posting/rules.h"
#include "database/request.h"
#include "records/ledger/dbef.h"

#include <vector>

namespace db {

/// What a bill adds to the open item of each invoice it collects.
enum class BillMovement {
    Unpaid,         ///< the causal for unpaid bills of the fixed codes: the amount is owed again
    PromissoryNote, ///< the causal "VP": the promise takes the place of the invoice
};

/// What the update of a bill carries when its user marks it unpaid: the request that sets the flag also adds the
/// rows on the open items, so that both are stored or neither.
RequestOptions unpaid_bill_marking();

/// The open items that the bill's references name (customer, year of the invoice's date and its number), in the
/// order of the references; a reference without an item is passed over.
ErrorCode find_bill_items(const DBEFRecord& bill, std::vector<RecordId>& items);

/// Appends today's row of the movement to the open item of each reference, each through an update request of the
/// item, which numbers the row and moves the balance and the exposure. `moved` gets the items moved, in order.
/// msg::no_unpaid_bill_causal when the fixed codes name no causal for unpaid bills.
ErrorCode move_bill_items(const DBEFRecord& bill, BillMovement movement, std::vector<RecordId>* moved = nullptr);

} // namespace db
