/*
 * Keeps one print function in the program registry, so that its callers and its provider need not
 * know each other.
 */
#include "app/warehouse/lots/lot_card.h"

#include "framework/runtime/program_registry.h"

#include <utility>

namespace {

struct InstalledLotCard {
    LotCardPrint print;
};

} // namespace

void set_lot_card_print(LotCardPrint print) {
    program_registry().to_fill<InstalledLotCard>("the lot card").print = std::move(print);
}
const LotCardPrint& lot_card_print() { return program_registry().part<InstalledLotCard>().print; }
