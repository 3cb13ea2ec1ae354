// The open rows of a customer's confirmed orders, read from the orders for the fulfilment window.
#pragma once

#include "framework/runtime/error.h"
#include "records/rules/fulfilment_list.h"

#include <cstdint>
#include <vector>

/// Every line of the customer's orders that are confirmed and not wholly fulfilled, but the one skipped (0: none),
/// in the order of their internal numbers and rows; the failure to read them.
ErrorOr<std::vector<FulfilmentEntry>> build_fulfilment_list(const Text<6>& customer, std::int32_t skipped);
