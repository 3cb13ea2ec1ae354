// The change of a price list's prices from its reference price, which a later package of the warehouse provides;
// until it does, a list saved with a reference opens nothing.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/text.h"
#include "records/warehouse/dbli.h"

#include <cstdint>
#include <functional>

/// What a saved list hands to the change of its prices, which opens its window on them.
struct PriceListChangeRequest {
    std::int16_t selection_kind = 2; ///< the lists named by number
    std::int16_t operation = 4;      ///< prices computed from the reference price with the deviation
    PriceReference reference{};
    std::int16_t list = 0;
    std::int16_t reference_list = 0; ///< only for a reference to another list
    Text<12> deviation;
    bool from_list = true; ///< opened by the price lists' window, not from its own command
};

using PriceListChange = std::function<ErrorCode(const PriceListChangeRequest& request)>;

/// An empty function takes it away again.
void set_price_list_change(PriceListChange change);
/// Empty while no package has installed it.
const PriceListChange& price_list_change();
