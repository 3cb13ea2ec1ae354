/*
 * Ties a C++ scope to one nesting level of the session's storage: the constructor begins it and
 * notes the depth, and commit() or the destructor ends that same level, so inner transactions must
 * end first.
 */
#include "database/transaction.h"

#include "database/core/client.h"

namespace db {

bool is_in_transaction() {
    const auto session = current_session();
    return session && session->storage.depth() > 0;
}

Transaction::Transaction() : session_(current_session()) {
    if (const auto session = session_.lock()) {
        static_cast<void>(session->begin());
        depth_ = session->storage.depth();
    }
}

Transaction::~Transaction() {
    const auto session = session_.lock();
    if (!session || depth_ == 0)
        return;
    assert(session->storage.depth() == depth_);
    session->rollback();
    session->settle();
}

ErrorCode Transaction::status() const {
    const auto session = session_.lock();
    return !session ? ER_NOT_LOGGED_IN : depth_ == 0 ? ER_BAD_CALL : session->storage.status();
}

ErrorCode Transaction::commit() {
    return with_session(
        [&](Session& session) {
            if (depth_ == 0 || depth_ != session.storage.depth())
                return ER_BAD_CALL;
            // Cleared before the commit, so that the destructor does not roll back after a commit
            // that failed.
            depth_ = 0;
            return session.commit();
        },
        session_.lock());
}

} // namespace db
