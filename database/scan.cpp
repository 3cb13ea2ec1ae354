/*
 * Steps a cursor through a range of a key and copies each hit out to the caller. The constructor
 * opens the index and sets up the cursor, next() advances it in the session that the scan began
 * in, and a failure is kept in the state, where it stops later steps.
 */
#include "database/scan.h"

#include "database/core/client.h"

#include <exception>

namespace db {

struct ByteScan::State {
    /// Null once the scan has failed, or its session has ended.
    Cursor* live_cursor() { return failure.succeeded() && !session.expired() ? &*cursor : nullptr; }

    std::weak_ptr<Session> session = current_session();
    std::optional<Cursor> cursor;
    RecordId id = 0;
    int filing = 0;
    ErrorCode failure;
    bool is_failure_unread = false; ///< only of one that a step has met
};

ByteScan::ByteScan(FourCharCode archive, int key_number, ByteView leading_segments, Warehouse warehouse, int as_company)
    : state_(std::make_unique<State>()) {
    state_->failure = with_session([&](Session& session) {
        Index index;
        TRY(session.open_index(archive, key_number, index, warehouse, as_company));
        state_->cursor.emplace(index, index.matching(leading_segments));
        return ok;
    });
}

ByteScan::~ByteScan() { assert(!state_->is_failure_unread || std::uncaught_exceptions() > 0); }

void ByteScan::from(ByteView key) {
    if (Cursor* cursor = state_->live_cursor())
        cursor->locate(key);
}

void ByteScan::through(ByteView key) {
    if (Cursor* cursor = state_->live_cursor())
        cursor->end_after(key);
}

bool ByteScan::next(ByteSpan record) {
    const auto step = [&](Session& session) {
        // After a failed opening the cursor is empty, so this must return before the next line
        // dereferences it.
        TRY(state_->failure);
        TRY(session.step(*state_->cursor));
        const Hit& hit = state_->cursor->hit();
        deliver(hit.record, record);
        state_->id = hit.id;
        state_->filing = hit.filing();
        return ok;
    };
    const ErrorCode result = with_session(step, state_->session.lock());
    // The end is not kept as a failure: status() stays ok, and from() can still move the cursor
    // for another pass.
    if (result.failed() && result != ER_END_OF_SCAN) {
        state_->failure = result;
        state_->is_failure_unread = true;
    }
    return result.succeeded();
}

RecordId ByteScan::id() const { return state_->id; }

int ByteScan::filing() const { return state_->filing; }

ErrorCode ByteScan::status() {
    // Only the mark is cleared. The failure stays, so a further next() fails again and sets the
    // mark anew.
    state_->is_failure_unread = false;
    return state_->failure;
}

} // namespace db
