// What the lots' window asks of the package that prints a lot's card: until it installs its print, "Scheda" is dimmed.
#pragma once

#include <cstdint>
#include <functional>

/// Prints the card of the lot of that internal number.
using LotCardPrint = std::function<void(std::int32_t lot)>;

void set_lot_card_print(LotCardPrint print);
const LotCardPrint& lot_card_print();
