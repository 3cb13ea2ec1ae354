// The cost-centre movement that an entry typed in the journal window brings: built by the window from the lists of
// its rows, carried with the entry's request, and stored or taken away in the entry's transaction.
#pragma once

#include "database/posting/rules.h"
#include "database/request.h"
#include "records/ledger/cost_centres.h"

#include <optional>

namespace db {

using WholeCostMovement = WithRows<DBMCRecord>;

/// Adds to the options the movement that the entry is to have in place of its stored one: with no row, the entry is
/// to have none. The head's entry number, date and protocol, and each row's entry number, are the entry's as the
/// books store it. An entry sent without it keeps its movement.
void carry_entry_cost_movement(RequestOptions& options, const WholeCostMovement& movement);
/// The movement that a request's extra carries; none when it carries none.
std::optional<WholeCostMovement> carried_entry_cost_movement(ByteView extra);

/// The movement of the entry of that number, for the journal and the tests: 0 when there is none.
ErrorOr<RecordId> find_entry_cost_movement(std::int32_t entry_number, WholeCostMovement* movement = nullptr);

void add_entry_cost_movements(Rules& rules);

} // namespace db
