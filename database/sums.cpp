/*
 * Opens the index of the given key within the caller's session and adds the range up there; a
 * failure to open it ends the call.
 */
#include "database/sums.h"

#include "database/core/client.h"
#include "database/core/range_sums.h"

namespace db {

ErrorCode sum_key_range(FourCharCode archive, int key_number, ByteView from, ByteView through,
                        const RangeSumLayout& layout, RangeSumBytes& sums) {
    return with_session([&](Session& session) {
        Index index;
        TRY(session.open_index(archive, key_number, index));
        return sum_range_of(index, from, through, layout, sums);
    });
}

} // namespace db
