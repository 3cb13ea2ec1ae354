// The receipts of the tills, printed in full with each receipt's totals, or as the takings of each day.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "records/sales/dbsn.h"

#include <cstdint>
#include <string>

/// A zero or blank bound does not limit.
struct ReceiptSelection {
    std::int32_t from_number = 0;
    std::int32_t to_number = 0;
    DayNumber from_day;
    DayNumber to_day;
    std::int16_t till = 0;
};

/// What one row adds to a receipt's quantity sold and amount taken; a correction counts negative.
struct ReceiptRowEffect {
    Quantity quantity;
    AmountPair amount;
};

/// The row's effect given the row before it in the same receipt (none for its first row). A row that voids the last
/// one undoes exactly what that row counted, and nothing when it counted nothing.
ReceiptRowEffect receipt_row_effect(const DBRSRow& row, const DBRSRow* previous);

/// Each receipt with its rows and its totals.
PrintOutcome print_receipts(const ReceiptSelection& selection, ByteView conditions,
                            const std::string& tab_separated_file = {});
/// One line for each change of day, with the receipts and their takings; one empty line when none is selected.
PrintOutcome print_receipts_summary(const ReceiptSelection& selection, ByteView conditions,
                                    const std::string& tab_separated_file = {});
