// The list of the stock movements: those of the fiscal year being worked on, chosen by number or date, warehouse,
// deposit title, goods and causal kind and the user's conditions, each a line of its head, a line for each of its rows
// with the quantities loaded and unloaded and the row's value, and the line of its total.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <string>

enum class MovementListOrder { ByNumber = 1, ByDate = 2 };

/// Whose goods the causals move, as the window's pop-up numbers it.
enum class MovementGoods { Own = 1, ThirdParty = 2, Both = 3 };

/// The box of the window for each of the twelve causal kinds, by kind from 1.
inline constexpr std::uint32_t causal_kind_bits[12] = {0x001, 0x010, 0x080, 0x002, 0x020, 0x100,
                                                       0x004, 0x040, 0x200, 0x008, 0x400, 0x800};
inline constexpr std::uint32_t all_causal_kinds = 0xFFF;

/// What the window asks for. Empty numbers, dates and codes do not limit.
struct MovementListSelection {
    MovementListOrder order = MovementListOrder::ByNumber;
    MovementGoods goods = MovementGoods::Both;
    /// The boxes of the kinds admitted (causal_kind_bits); a causal that is missing, or of no kind from 1 to 12,
    /// passes whatever they say.
    std::uint32_t causal_kinds = all_causal_kinds;
    std::int32_t from_number = 0;
    std::int32_t to_number = 0;
    DayNumber from_date;
    DayNumber to_date;
    /// A movement that leaves it or enters it; blank: every warehouse.
    Text<2> warehouse;
    /// A movement that takes goods from it or puts them in it; blank: every deposit title.
    Text<2> deposit;
};

/// The report of the window "Stampa dei Movimenti di Magazzino". `tab_separated_file` sends it there, without the
/// dialog.
PrintOutcome print_movement_list(const MovementListSelection& selection, ByteView conditions,
                                 const std::string& tab_separated_file = {});

/// The windows of the warehouse's prints: the archives, the movements and, once their package gives the report, the
/// labels.
void register_warehouse_prints();
