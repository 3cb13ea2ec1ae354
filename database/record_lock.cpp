/*
 * Takes a record's lock on construction and frees it on destruction, provided this object was the
 * one that took it.
 */
#include "database/record_lock.h"

#include "database/core/client.h"

namespace db {

RecordLock::RecordLock(FourCharCode archive, RecordId id) : session_(current_session()) {
    status_ = with_store(archive, Warehouse::Reference, [&](Session& session, const Store& store) {
        if (id <= 0)
            return ER_NO_KEY;
        const Ref ref = store.id().ref(id);
        if (session.locks().contains(ref))
            return ok;
        TRY(session.lock(ref, holder_));
        // Set only after the lock succeeded: it stays 0 for a refused lock or one already held,
        // and the destructor then unlocks nothing.
        taken_ = ref;
        return ok;
    });
}

RecordLock::~RecordLock() {
    if (taken_ != 0)
        static_cast<void>(with_session([&](Session& session) { return session.unlock(taken_); }, session_.lock()));
}

std::string RecordLock::holder_name() const {
    ClientSessionRecord holder;
    if (QRMClientDataFromNum(holder, holder_, ClientLookup::ById).failed())
        return {};
    return workstation_and_user(holder);
}

} // namespace db
