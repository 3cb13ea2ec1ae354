// The lots of a stock movement: the window sends its rows' lots with the movement's write, and the movement keeps one
// lot movement whose rows are tied to its own rows. Its lots are found or made, and the lot movement's rules move them.
#include "database/database.h"
#include "database/posting/warehouse/lot_quantities.h"
#include "database/posting/warehouse/movement_parts.h"
#include "database/posting/warehouse/movements.h"
#include "database/read_batch.h"
#include "records/core/syst.h"
#include "records/warehouse/lots.h"
#include "resources/archives/lookups.h"
#include "resources/warehouse/lot_messages.h"
#include "resources/warehouse/lot_rules.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace db {

namespace {

using WholeLotMovement = WithRows<DBMLRecord>;

// The request's lots: the mark, then for each row with lots its number and how many, and those lots.

constexpr std::string_view lots_mark = "MVLOTS";

struct PackedRow {
    Int16 row;
    Int16 count;
};

struct PackedLot {
    UInt32 number;
    Text<30> identifier;
    Quantity quantity;
    DayNumber production;
    DayNumber expiry;
};
static_assert(sizeof(PackedRow) == 4 && alignof(PackedRow) == 1);
static_assert(sizeof(PackedLot) == 44 && alignof(PackedLot) == 1);

template <class Packed>
void append(ByteVector& bytes, const Packed& packed) {
    const ByteView view = bytes_of(packed);
    bytes.insert(bytes.end(), view.begin(), view.end());
}

template <class Packed>
bool take(ByteView& bytes, Packed& packed) {
    if (bytes.size() < sizeof packed)
        return false;
    std::memcpy(&packed, bytes.data(), sizeof packed);
    bytes = bytes.subspan(sizeof packed);
    return true;
}

/// False for a request that carries no lots; a layout that does not add up refuses the request.
ErrorOr<bool> carried_lots(const RuleContext& context, MovementLots& lots) {
    if (!text_of(context.extra).starts_with(lots_mark))
        return false;
    ByteView bytes = context.extra.subspan(lots_mark.size());
    while (!bytes.empty()) {
        PackedRow row;
        if (!take(bytes, row) || row.count.get() < 0)
            return ER_BAD_CALL;
        std::vector<MovementLot>& entries = lots.rows[row.row.get()];
        for (int i = 0; i < row.count.get(); ++i) {
            PackedLot packed;
            if (!take(bytes, packed))
                return ER_BAD_CALL;
            entries.push_back(
                {packed.number.get(), packed.identifier, packed.quantity, packed.production, packed.expiry});
        }
    }
    return true;
}

// What the request does to the lots

/// A lot movement with rows tied to the stock movement: its own when all of them are, else one that it shares.
struct TiedLotMovement {
    RecordId id = 0;
    WholeLotMovement whole;
    bool is_own = false;
};

/// The lot movements that hold rows of the stored movement, by number.
ErrorCode read_tied(std::int32_t movement, std::vector<TiedLotMovement>& tied) {
    if (movement == 0)
        return ok;
    std::set<RecordId> masters;
    Scan<DBRTRow> rows(LotMovementRowKey::by_movement, Int32(movement));
    for (const DBRTRow& row : rows)
        masters.insert(row.head.master.get());
    TRY(rows.status());
    for (const RecordId id : masters) {
        TiedLotMovement found{.id = id};
        TRY(read(found.whole.record, id));
        TRY(read_rows(found.whole.rows, id));
        found.is_own =
            std::ranges::all_of(found.whole.rows, [&](const DBRTRow& row) { return row.movement.get() == movement; });
        tied.push_back(std::move(found));
    }
    return ok;
}

/// The lot movement without the rows tied to the stock movement.
WholeLotMovement without_rows_of(const WholeLotMovement& whole, std::int32_t movement) {
    WholeLotMovement rest{whole.record, {}};
    std::ranges::copy_if(whole.rows, std::back_inserter(rest.rows),
                         [&](const DBRTRow& row) { return row.movement.get() != movement; });
    return rest;
}

WholeLotMovement only_rows_of(const WholeLotMovement& whole, std::int32_t movement) {
    WholeLotMovement tied{whole.record, {}};
    std::ranges::copy_if(whole.rows, std::back_inserter(tied.rows),
                         [&](const DBRTRow& row) { return row.movement.get() == movement; });
    return tied;
}

/// One lot of a row, with the number of the stored lot, 0 for one to make.
struct PlannedLot {
    int row;
    Text<16> article;
    MovementLot lot;
    std::int32_t number;
};

struct LotPlan {
    std::vector<PlannedLot> lots;
    std::vector<TiedLotMovement> tied;
    LotDirection direction = LotDirection::In;
};

/// What the company asks of the lots of unloads.
struct LotChecks {
    bool must_exist = false;
    bool checks_stock = false;
};

ErrorOr<LotChecks> lot_checks(int company, const DBMVRecord& head) {
    SystemStatus status;
    TRY(read(status, company));
    if (!has(status.lot_managed_in.get(), LotMovementFlags::Unload))
        return LotChecks{};
    const LotCheckFlags checks = status.lot_unload_checks.get();
    return LotChecks{.must_exist = head.type.get() == MovementType::Unload && has(checks, LotCheckFlags::Exists),
                     .checks_stock = has(checks, LotCheckFlags::Stock)};
}

/// A lot whose stock the request lowers is refused when the stock ends below zero. A lot still to be made has none.
ErrorCode check_lot_stocks(const LotPlan& plan, std::int32_t movement) {
    LotMoves moves;
    for (const TiedLotMovement& tied : plan.tied)
        add_lot_rows(only_rows_of(tied.whole, movement), -1, moves);
    WholeLotMovement now{DBMLRecord{}, {}};
    now.record.direction = plan.direction;
    std::map<std::pair<Text<16>, Text<30>>, Quantity> made;
    for (const PlannedLot& planned : plan.lots) {
        if (planned.number != 0) {
            DBRTRow row{};
            row.lot = planned.number;
            row.quantity = planned.lot.quantity;
            now.rows.push_back(row);
        } else if (plan.direction != LotDirection::In) {
            Quantity& unloaded = made[{planned.article, planned.lot.identifier}];
            if (DNAdd(ScaleRule::Larger, Rounding::HalfUp, planned.lot.quantity, unloaded).failed())
                return msg::lot_total_overflow;
        }
    }
    add_lot_rows(now, 1, moves);
    for (const auto& [lot, unloaded] : made)
        if (unloaded.is_positive())
            return msg::lot_stock_short;

    ReadBatch lots;
    for (const auto& [number, move] : moves)
        lots.find(LotKey::by_number, number);
    TRY(lots.wait());
    for (const auto& [number, move] : moves) {
        if (!move.fits)
            return msg::lot_total_overflow;
        Quantity change = move.loaded;
        if (DNSubtract(ScaleRule::Larger, Rounding::HalfUp, move.unloaded, change).failed())
            return msg::lot_total_overflow;
        DBLORecord lot;
        if (!change.is_negative() || TRY_VALUE(find(lot, LotKey::by_number, number)) == 0)
            continue;
        Quantity stock = lot.stock;
        if (DNAdd(ScaleRule::Larger, Rounding::HalfUp, change, stock).failed() || stock.is_negative())
            return msg::lot_stock_short;
    }
    return ok;
}

/// Finds the lots that the request names, and what the stored movement's lot movements hold, refusing what must not be
/// stored.
ErrorCode plan_lots(const RuleContext& context, const WholeMovement* old, const WholeMovement& now,
                    const MovementLots& lots, LotPlan& plan) {
    const LotChecks checks = TRY_VALUE(lot_checks(context.company, now.record));
    plan.direction = now.record.type.get() == MovementType::Load ? LotDirection::In : LotDirection::Out;
    const auto article_of = [&](int row) -> const Text<16>* {
        if (row < 1 || row > std::ssize(now.rows))
            return nullptr;
        const Text<16>& article = now.rows[static_cast<std::size_t>(row - 1)].article;
        return article.is_blank() ? nullptr : &article;
    };

    ReadBatch found;
    for (const auto& [row, entries] : lots.rows)
        if (const Text<16>* article = article_of(row))
            for (const MovementLot& lot : entries)
                found.find(LotKey::by_article, *article, lot.identifier);
    TRY(found.wait());
    for (const auto& [row, entries] : lots.rows) {
        if (entries.empty())
            continue;
        const Text<16>* article = article_of(row);
        if (!article)
            return msg::lots_of_missing_row;
        for (const MovementLot& lot : entries) {
            if (lot.identifier.is_blank())
                return msg::lot_identifier_missing;
            DBLORecord stored;
            const RecordId id = TRY_VALUE(find(stored, LotKey::by_article, *article, lot.identifier));
            if (id == 0 && checks.must_exist)
                return msg::code_not_found;
            plan.lots.push_back({row, *article, lot, id == 0 ? 0 : stored.head.number.get()});
        }
    }
    if (old)
        TRY(read_tied(old->record.head.number.get(), plan.tied));
    return checks.checks_stock ? check_lot_stocks(plan, old ? old->record.head.number.get() : 0) : ok;
}

/// Takes the movement's rows out of the lot movements that hold them: one of its own goes, one that it shares keeps
/// the others' rows. `kept` is the one that the caller rewrites.
ErrorCode drop_tied(const std::vector<TiedLotMovement>& tied, std::int32_t movement, RecordId kept = 0) {
    for (const TiedLotMovement& lot_movement : tied) {
        if (lot_movement.id == kept)
            continue;
        const WholeLotMovement rest = without_rows_of(lot_movement.whole, movement);
        if (rest.rows.empty()) {
            TRY(remove<DBMLRecord>(lot_movement.id));
            continue;
        }
        Request<DBMLRecord> request;
        static_cast<WholeLotMovement&>(request) = rest;
        TRY(request.update(lot_movement.id));
    }
    return ok;
}

/// A lot that the load or unload names for the first time, with the dates of its first entry.
ErrorOr<std::int32_t> make_lot(const PlannedLot& planned) {
    Request<DBLORecord> lot;
    lot.record.article = planned.article;
    lot.record.identifier = planned.lot.identifier;
    lot.record.production = planned.lot.production;
    lot.record.expiry = planned.lot.expiry;
    TRY(lot.insert());
    return lot.record.head.number.get();
}

ErrorCode write_lot_movement(const WholeMovement& now, LotPlan& plan) {
    const std::int32_t movement = now.record.head.number.get();
    std::map<std::pair<Text<16>, Text<30>>, std::int32_t> made;
    Request<DBMLRecord> written;
    written.record = lot_movement_head(now.record, plan.direction);
    for (PlannedLot& planned : plan.lots) {
        if (planned.number == 0) {
            std::int32_t& number = made[{planned.article, planned.lot.identifier}];
            if (number == 0)
                number = TRY_VALUE(make_lot(planned));
            planned.number = number;
        }
        DBRTRow row{};
        row.lot = planned.number;
        row.quantity = planned.lot.quantity;
        row.movement = movement;
        row.movement_row = static_cast<std::int16_t>(planned.row);
        written.rows.push_back(row);
    }
    const auto own = std::ranges::find_if(plan.tied, &TiedLotMovement::is_own);
    const RecordId kept = own == plan.tied.end() ? 0 : own->id;
    TRY(drop_tied(plan.tied, movement, kept));
    if (written.rows.empty())
        return kept == 0 ? ok : remove<DBMLRecord>(kept);
    return kept == 0 ? written.insert() : written.update(kept);
}

} // namespace

DBMLRecord lot_movement_head(const DBMVRecord& movement, LotDirection direction) {
    DBMLRecord head{};
    head.direction = direction;
    head.date = movement.date;
    head.delivery_note = movement.delivery_note;
    head.delivery_note_date = movement.delivery_note_date;
    head.invoice = movement.invoice;
    head.invoice_date = movement.invoice_date;
    head.party = movement.party;
    return head;
}

RequestOptions movement_lots(const MovementLots& lots) {
    RequestOptions options = marked_options(lots_mark);
    for (const auto& [row, entries] : lots.rows) {
        if (entries.empty())
            continue;
        append(options.extra,
               PackedRow{Int16(static_cast<std::int16_t>(row)), Int16(static_cast<std::int16_t>(entries.size()))});
        for (const MovementLot& lot : entries)
            append(options.extra,
                   PackedLot{UInt32(lot.number), lot.identifier, lot.quantity, lot.production, lot.expiry});
    }
    return options;
}

RequestOptions movement_lots_in(ByteView extra) {
    RequestOptions options;
    if (text_of(extra).starts_with(lots_mark))
        options.extra.assign(extra.begin(), extra.end());
    return options;
}

ErrorCode check_movement_lots(const RuleContext& context, const WholeMovement* old, const WholeMovement& now) {
    MovementLots lots;
    if (!TRY_VALUE(carried_lots(context, lots)))
        return ok;
    LotPlan plan;
    return plan_lots(context, old, now, lots, plan);
}

/// A deletion takes every lot row of the movement away with it.
ErrorCode post_movement_lots(const RuleContext& context, const WholeMovement* old, const WholeMovement* now) {
    if (!now) {
        std::vector<TiedLotMovement> tied;
        TRY(read_tied(old->record.head.number.get(), tied));
        return drop_tied(tied, old->record.head.number.get());
    }
    MovementLots lots;
    if (!TRY_VALUE(carried_lots(context, lots)))
        return ok;
    LotPlan plan;
    TRY(plan_lots(context, old, *now, lots, plan));
    return write_lot_movement(*now, plan);
}

} // namespace db
