// Reading, checking, storing and deleting whole records through their archive's rules.
#pragma once

#include "database/core/session.h"
#include "database/request.h"

#include <span>
#include <vector>

namespace db {

enum class Rows { Omit, Include };

/// Reads from one snapshot. `kind` asks for a layout, and tells which it was.
ErrorCode read_whole(Session& session, const Store& store, RecordId id, Rows rows, int& kind, RecordBytes& bytes);

/// The size of the record and of a row in a layout; none for a kind that the archive lacks.
std::optional<RecordKind> sizes_of_kind(const Archive& archive, int kind);

struct WriteRequest {
    FourCharCode archive;
    RecordId id; ///< 0 for an insert
    int kind;
    const RequestOptions& options;
    /// Of an update: the versions of the record that its sender was given or sent while holding the lock. A counter
    /// sent as one of them was left as the sender found it, and keeps the stored value, which a posting may have
    /// advanced meanwhile.
    std::span<const ByteVector> copies_under_lock = {};
};

/// ok, a warning or an error. The requests that the record brings with it are checked with it; `warnings`, if given,
/// gets every warning of the record and of those, the first of which is the answer.
ErrorCode check_whole(Session& session, const WriteRequest& request, RecordBytes bytes,
                      std::vector<ErrorCode>* warnings = nullptr);
/// Returns the id, and leaves the record as it was stored, in the common layout. The requests that the record brings
/// with it are stored after it, in the same transaction.
ErrorCode store_whole(Session& session, const WriteRequest& request, RecordBytes& bytes);

/// Both answer ok, record_in_use or a refusal.
ErrorCode check_deletion(Session& session, FourCharCode archive, RecordId id);
ErrorCode delete_whole(Session& session, FourCharCode archive, RecordId id);

/// A raw deletion, with the rows and notes: no rule is asked, and only an archive whose rules post raw deletions
/// (`ArchiveRules::posts_raw_deletions`) has its postings run as for a deletion. `record` gets the record as it was.
ErrorCode kill_raw(Session& session, const Store& store, RecordId id, ByteVector& record);

} // namespace db
