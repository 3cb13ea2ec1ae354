// Keeps other workstations from changing or deleting a record.
#pragma once

#include "database/types.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <memory>
#include <string>

namespace db {

class Session;

/// Never waits. A lock that the connection held already outlasts this object.
class RecordLock {
public:
    RecordLock(FourCharCode archive, RecordId id);
    ~RecordLock();
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

    /// ok when it is held; ER_RECORD_LOCKED when another workstation has it.
    ErrorCode status() const { return status_; }

    /// That workstation's name; empty if it is not known.
    std::string holder_name() const;

private:
    std::weak_ptr<Session> session_;
    std::int64_t taken_ = 0; ///< the record whose lock this object must free
    int holder_ = 0;
    ErrorCode status_;
};

} // namespace db
