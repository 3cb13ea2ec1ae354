/*
 * Builds the stamp from company, store number and change stamp, so switching company also empties
 * a StampedCodeCache.
 */
#include "database/posting/common/stamped_code_cache.h"

namespace db {

ErrorCode read_stamp(Session& session, FourCharCode archive, StoreStamp& stamp) {
    Store store;
    TRY(session.open_store(archive, store));
    StoreState state;
    TRY(store.read_state(state));
    stamp = {session.company, store.id().number(), state.stamp.get()};
    return ok;
}

} // namespace db
