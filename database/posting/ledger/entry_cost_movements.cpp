// An entry typed in the journal window carries the cost-centre movement that its rows' lists make. The movement
// replaces the entry's stored one, keeping its number, as a request that the entry brings; an entry left with no row
// allocated loses its movement, and so does an entry deleted, in the entry's own transaction. An entry sent without
// one keeps its movement, which takes the entry's new day and protocol.
#include "database/posting/ledger/entry_cost_movements.h"

#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"

#include <algorithm>
#include <cstring>

namespace db {
namespace {

constexpr std::string_view movement_mark = "PNCDC";

/// What follows the mark: the number of rows, the head, then the rows.
struct CarriedCount {
    Stored<std::uint32_t> rows;
};

/// The movement follows the entry as the books store it: its number, date and protocol, which a new entry is given
/// only as it is stored.
void follow_entry(WholeCostMovement& movement, const WholeEntry& entry) {
    const std::int32_t number = entry.record.head.number.get();
    movement.record.journal_entry = number;
    movement.record.date = entry.record.date;
    if (entry.record.type.get() != EntryType::General)
        movement.record.protocol = entry.record.protocol;
    for (DBRBRow& row : movement.rows)
        row.journal_entry = number;
}

/// Every movement filed under the entry's number.
ErrorCode movements_of_entry(std::int32_t entry_number, std::vector<RecordId>& ids) {
    Scan<DBMCRecord> movements(CostMovementKey::by_journal_entry, Int32(entry_number));
    while (movements.next())
        ids.push_back(movements.id());
    return movements.status();
}

/// An entry sent without a movement keeps the one it has, which still follows the entry's day and protocol when a
/// procedure changes them.
ErrorCode follow_kept_movement(const WholeEntry& old, const WholeEntry& now, DependentRequests& requests) {
    WholeCostMovement stored;
    const RecordId id = TRY_VALUE(find_entry_cost_movement(old.record.head.number.get(), &stored));
    if (id == 0)
        return ok;
    WholeCostMovement followed = stored;
    follow_entry(followed, now);
    if (followed.record.date == stored.record.date && followed.record.protocol == stored.record.protocol)
        return ok;
    requests.push_back({DBMCRecord::archive_code, 0, id, followed.to_bytes(), {}});
    return ok;
}

/// A movement with rows is stored in place of the entry's: the one it had keeps its number.
ErrorCode bring_entry_cost_movement(const RuleContext& context, const WholeEntry* old, const WholeEntry& now,
                                    DependentRequests& requests) {
    std::optional<WholeCostMovement> movement = carried_entry_cost_movement(context.extra);
    if (!movement)
        return old ? follow_kept_movement(*old, now, requests) : ok;
    if (movement->rows.empty())
        return ok;
    WholeCostMovement stored;
    const RecordId id = old ? TRY_VALUE(find_entry_cost_movement(old->record.head.number.get(), &stored)) : 0;
    follow_entry(*movement, now);
    movement->record.head.number = id != 0 ? stored.record.head.number.get() : 0;
    requests.push_back({DBMCRecord::archive_code, 0, id, movement->to_bytes(), {}});
    return ok;
}

/// A deleted entry takes its movements with it; a changed one that carries a movement without rows, its own.
ErrorCode post_entry_cost_movement(const RuleContext& context, const WholeEntry* old, const WholeEntry* now) {
    if (!old)
        return ok;
    if (now) {
        const std::optional<WholeCostMovement> movement = carried_entry_cost_movement(context.extra);
        if (!movement || !movement->rows.empty())
            return ok;
    }
    std::vector<RecordId> ids;
    TRY(movements_of_entry(old->record.head.number.get(), ids));
    for (const RecordId id : ids)
        TRY(remove<DBMCRecord>(id));
    return ok;
}

} // namespace

void carry_entry_cost_movement(RequestOptions& options, const WholeCostMovement& movement) {
    ByteVector& extra = options.extra;
    extra.insert(extra.end(), movement_mark.begin(), movement_mark.end());
    const CarriedCount count{Stored<std::uint32_t>(static_cast<std::uint32_t>(movement.rows.size()))};
    const ByteView counted = bytes_of(count);
    extra.insert(extra.end(), counted.begin(), counted.end());
    const ByteView head = bytes_of(movement.record);
    extra.insert(extra.end(), head.begin(), head.end());
    for (const DBRBRow& row : movement.rows) {
        const ByteView bytes = bytes_of(row);
        extra.insert(extra.end(), bytes.begin(), bytes.end());
    }
}

std::optional<WholeCostMovement> carried_entry_cost_movement(ByteView extra) {
    const std::string_view text = text_of(extra);
    const std::size_t at = text.find(movement_mark);
    if (at == std::string_view::npos)
        return std::nullopt;
    ByteView rest = extra.subspan(at + movement_mark.size());
    CarriedCount count;
    if (rest.size() < sizeof count + sizeof(DBMCRecord))
        return std::nullopt;
    std::memcpy(&count, rest.data(), sizeof count);
    rest = rest.subspan(sizeof count);
    const std::size_t rows = count.rows.get();
    if (rest.size() != sizeof(DBMCRecord) + rows * sizeof(DBRBRow))
        return std::nullopt;
    WholeCostMovement movement;
    std::memcpy(&movement.record, rest.data(), sizeof(DBMCRecord));
    movement.rows.resize(rows);
    if (rows > 0)
        std::memcpy(movement.rows.data(), rest.data() + sizeof(DBMCRecord), rows * sizeof(DBRBRow));
    return movement;
}

ErrorOr<RecordId> find_entry_cost_movement(std::int32_t entry_number, WholeCostMovement* movement) {
    DBMCRecord head;
    const RecordId id = TRY_VALUE(find(head, CostMovementKey::by_journal_entry, Int32(entry_number)));
    if (id != 0 && movement) {
        movement->record = head;
        TRY(read_rows(movement->rows, id));
    }
    return id;
}

void add_entry_cost_movements(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::CostCentres);
    rules.bring(bring_entry_cost_movement);
    rules.post(post_entry_cost_movement);
}

} // namespace db
