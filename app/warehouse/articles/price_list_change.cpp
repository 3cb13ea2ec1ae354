/*
 * Keeps one callback in the program registry, filled by the setter and read by the getter through
 * the same private type.
 */
#include "app/warehouse/articles/price_list_change.h"

#include "framework/runtime/program_registry.h"

#include <utility>

namespace {

struct InstalledChange {
    PriceListChange change;
};

} // namespace

void set_price_list_change(PriceListChange change) {
    // Replaces an earlier function instead of chaining to it.
    program_registry().to_fill<InstalledChange>("the price lists' change").change = std::move(change);
}

const PriceListChange& price_list_change() { return program_registry().part<InstalledChange>().change; }
