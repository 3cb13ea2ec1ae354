// Which order rows a situation lists by their fulfilled mark: the entries of its window's "Quali Articoli", shared by
// the situations by party and by article.
#pragma once

#include "records/orders/dbor.h"

#include <cstdint>

/// "Quali Articoli": the rows already fulfilled, those still to fulfil, or both.
enum class SituationRows : std::uint8_t { Fulfilled = 1, Open = 2, Both = 3 };

/// The entry of the window's pop-up, or the rows still to fulfil where it holds none of them.
inline SituationRows situation_rows(int entry) {
    return entry >= 1 && entry <= 3 ? static_cast<SituationRows>(entry) : SituationRows::Open;
}

/// Whether a row of an order that the situation counts (confirmed, or unconfirmed ones asked for) is one it lists.
inline bool lists_row(SituationRows rows, OrderRowFlags flags) {
    const bool fulfilled = has(flags, OrderRowFlags::Fulfilled);
    switch (rows) {
        case SituationRows::Fulfilled: return fulfilled;
        case SituationRows::Open: return !fulfilled;
        case SituationRows::Both: return true;
    }
    return true;
}
