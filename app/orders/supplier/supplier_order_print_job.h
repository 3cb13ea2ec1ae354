// What the window of the orders to suppliers asks of their prints, apart from the window's code: the print engine's
// headers and the dialogs' do not meet in one file.
#pragma once

#include "framework/runtime/error.h"
#include "records/orders/dbaq.h"
#include "records/tables/tbtd.h"

#include <cstdint>
#include <span>

/// The print dialog for the type's orders and the order in the type's copies, with `number` (0: its own). True only
/// when all of it reached its destination: a cancel or a failure (shown) gives false.
bool print_supplier_order_for_numbering(const TBTDRecord& type, const DBAQRecord& head, std::span<const DBRARow> rows,
                                        std::int32_t number);

/// Asks the supplier's availability service for every article row of the order, by the article's code or, where the
/// company numbers its articles, by the supplier's code of it, and prints the answers to the preview; a row whose
/// article is missing, or for which the service fails, is left out. The service's first failure, for the caller to
/// tell once; ok when it answered for every row it was asked.
ErrorCode print_supplier_availability_check(const DBAQRecord& head, std::span<const DBRARow> rows);
