// A till receipt's rows turned into the rows that its stock movements post.
#pragma once

#include "framework/runtime/error.h"
#include "records/rules/till_receipts.h"

#include <vector>

/// Replays one row of the receipt and answers its operation, which the next row takes as the previous one. A customer
/// or agent that is not in the archives gives way to the till's counter customer, or to none.
TillOperation build_row_from_sale_line(const CompanyRules& rules, const DBRSRow& row, const DBSNRecord& receipt,
                                       ReceiptReplay& replay);

/// A receipt as the receipts dialog lists it: its head and what it took, VAT included, its corrections applied.
struct ReceiptOfDay {
    DBSNRecord head;
    AmountPair total;
};
/// The receipts of a day in the order of their numbers, of every cash register.
ErrorOr<std::vector<ReceiptOfDay>> receipts_of_day(DayNumber day);
