// What the window of the customers' orders asks of their print, apart from the window's code: the print engine's
// headers and the dialogs' do not meet in one file.
#pragma once

#include "records/orders/dbor.h"
#include "records/tables/tbtd.h"

#include <cstdint>
#include <span>

/// The print dialog for the type's orders and the order in the type's copies, with `number` (0: its own). True only
/// when all of it reached its destination: a cancel or a failure (shown) gives false.
bool print_customer_order_for_numbering(const TBTDRecord& type, const DBORRecord& head, std::span<const DBRORow> rows,
                                        std::int32_t number);

/// Installs the print in the window's parts.
void register_customer_order_print();
