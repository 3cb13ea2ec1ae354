// What the lot tests share: lots, lot movements and their rows put straight into the database, and a movement window's
// store of rows with the lots of each row, as the movement window keeps them while it is open.
#pragma once

#include "app/archives/amounts.h"
#include "app/warehouse/lots/lot_lists.h"
#include "app/warehouse/movements/movement_state.h"
#include "database/database.h"
#include "records/warehouse/lots.h"
#include "tests/database/support/test_database.h"

#include <cstring>
#include <string_view>

inline Quantity units(std::int64_t whole) { return Quantity::from_units(whole * 100, 2); }

/// A stored lot with that stock, all of it loaded; its number is its record id.
inline std::int32_t put_lot(std::string_view article, std::string_view identifier, std::int64_t stock,
                            DayNumber expiry = {}) {
    DBLORecord lot;
    lot.article = Text<16>(article);
    lot.identifier = Text<30>(identifier);
    lot.expiry = expiry;
    lot.loaded = lot.stock = units(stock);
    lot.stock_mark = Text<2>(stock != 0 ? "S " : "  ");
    const RecordId id = must(db::append(lot));
    lot.head.number = id;
    must(db::put(lot, id));
    return id;
}

inline std::int32_t put_lot_movement(LotDirection direction) {
    DBMLRecord head;
    head.direction = direction;
    const RecordId id = must(db::append(head));
    head.head.number = id;
    must(db::put(head, id));
    return id;
}

/// A row of the lot movement, tied to a stock movement's row (from 1).
inline void put_lot_link(std::int32_t lot_movement, std::int32_t lot, std::int64_t quantity, std::int32_t movement,
                         std::int16_t row) {
    DBRTRow link;
    link.head.master = lot_movement;
    link.lot = lot;
    link.quantity = units(quantity);
    link.movement = movement;
    link.movement_row = row;
    must(db::append(link));
}

inline LotListEntry lot_entry(std::string_view identifier, std::int64_t quantity, std::int64_t stored = 0,
                              std::uint32_t number = 0) {
    LotListEntry entry;
    entry.number = number;
    entry.identifier = Text<30>(identifier);
    entry.quantity = entry.current = units(quantity);
    entry.stored = units(stored);
    return entry;
}

/// The rows of a movement window's store: an article and a quantity each, its lots in the window's state.
struct MovementRowsFixture {
    explicit MovementRowsFixture(ArchiveDesc& movements) : archive(movements) {
        archive.code = DBMVRecord::archive_code;
        archive.page_row_stride = sizeof(MovementRowEntry);
    }

    int add_row(std::string_view article, std::int64_t quantity, LotList lots = {}) {
        const int row = row_entry_count(archive);
        archive.window.page_rows.resize(archive.window.page_rows.size() + sizeof(MovementRowEntry));
        archive.window.page_rows_allocated = row + 1;
        MovementRowEntry entry{};
        entry.shown.rmca = Text<16>(article);
        entry.shown.rmqt = units(quantity);
        entry.shown.rmsl = lot_mark_due;
        entry.lot_flag = article_uses_lots;
        std::memcpy(archive.window.page_rows.data() + static_cast<std::size_t>(row) * sizeof entry, &entry,
                    sizeof entry);
        MovementWindowState& state = movement_state(archive);
        state.lots.resize(static_cast<std::size_t>(row) + 1);
        state.lots.back() = std::move(lots);
        return row;
    }

    ArchiveDesc& archive;
};
