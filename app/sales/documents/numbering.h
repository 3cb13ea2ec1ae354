// The counter of a document type, drawn from one workstation at a time: the type's record is locked while a number is
// drawn and written, so that no two documents get one number, and none is skipped after a failure.
//
//     NumberingLock numbering;
//     if (lock_document_numbering(type, numbering) <= 0)
//         return;                                   // no such type, or the user stopped waiting
//     ... print, ask ...
//     {
//         db::Transaction transaction;
//         TRY(store_used_number(numbering, numbering.next_number(), head.date));   // with the document's writes
//         ...
//         committed = transaction.commit();
//     }
//     unlock_tbtd_numbering(numbering, committed.succeeded() ? numbering.next_number() : 0);
//
// Customer and supplier orders and the batch prints draw their numbers the same way.
#pragma once

#include "database/record_lock.h"
#include "database/types.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "records/tables/tbtd.h"

#include <cstdint>
#include <functional>
#include <optional>

/// How long a workstation that finds the type locked waits between two tries, in tenths of a second.
inline constexpr int numbering_retry_tenths = 20;

/// Between two tries at a type that another workstation holds: false gives up. None stands for the program's own
/// wait, two seconds with the box TDLK open, which gives up on its "Annulla"; work without a window passes its own.
using NumberingWait = std::function<bool()>;

/// The lock on a type's record, with the record as read under it. Released by unlock_tbtd_numbering, or at the
/// latest when the object goes, with no number used. The lock is the database's, so a workstation that dies frees it.
class NumberingLock {
public:
    NumberingLock() = default;
    ~NumberingLock();
    NumberingLock(const NumberingLock&) = delete;
    NumberingLock& operator=(const NumberingLock&) = delete;

    bool held() const { return lock_.has_value(); }
    /// The locked type's record id; 0 while none is held.
    RecordId record_id() const { return id_; }
    /// The type as read once locked, with the number stored by store_used_number.
    const TBTDRecord& type() const { return type_; }
    /// The year's last number plus one: 0 for a type that counts on the counter of another (last number -1).
    std::int32_t next_number() const { return next_; }

private:
    friend ErrorCode lock_tbtd_numbering(const Text<2>& code, NumberingLock& lock, const NumberingWait& wait);
    friend ErrorCode store_used_number(NumberingLock& lock, std::int32_t number, DayNumber date);
    friend void unlock_tbtd_numbering(NumberingLock& lock, std::int32_t used_number, DayNumber date);
    friend void number_committed(NumberingLock& lock, std::int32_t number);

    std::optional<db::RecordLock> lock_;
    RecordId id_ = 0;
    TBTDRecord type_{};
    std::int32_t next_ = 0;
    std::int32_t stored_ = 0; ///< the number written by store_used_number, for the journal
};

/// Locks the record of the type with that code and reads it again under the lock, for the year the session works on.
/// When another workstation holds it, a box with "Annulla" says so (TDLK) while the lock is tried again every two
/// seconds; the window stays responsive meanwhile. The record id (above 0) once locked; -1 when there is no such type
/// or the user stopped waiting; a failure of the storage as it is. Journalled as LCK1 (found locked), LCK2 (taken on a
/// retry), LCK3 (a retry failed) and LOCK (held, with the next number).
ErrorCode lock_tbtd_numbering(const Text<2>& code, NumberingLock& lock, const NumberingWait& wait = {});

/// As lock_tbtd_numbering for the type of a document; a type that counts on another's counter (last number -1) is
/// let go at once, with no number used, and the type "01" (delivery notes) or "02" (every other kind) is locked
/// instead: the number and the record then are that type's.
ErrorCode lock_document_numbering(const TBTDRecord& type, NumberingLock& lock, const NumberingWait& wait = {});

/// Shows why a lock of lock_document_numbering was not taken, unless the user gave up waiting (-1).
void tell_numbering_refusal(ErrorCode locked);

/// Inside the transaction of the document that takes the number: the number becomes the year's last number when it is
/// greater, and the document's date its last date when it is later, and the record is written. A failure fails the
/// transaction, which the caller then rolls back. The record is written again by nobody else while the lock is held.
ErrorCode store_used_number(NumberingLock& lock, std::int32_t number, DayNumber date);

/// Once the transaction that stored `number` has committed: the next document numbered under the same lock, in a
/// batch, takes the number after it.
void number_committed(NumberingLock& lock, std::int32_t number);

/// Releases the lock, with the number that a document now has (0 when none took it: a "No", a failure, a rollback).
/// Journalled as UNLK, or ULK1 with 0. A number not yet written by store_used_number is written here on its own
/// (a failure is reported with TDDF, and the lock is released anyway); after a rollback pass 0.
void unlock_tbtd_numbering(NumberingLock& lock, std::int32_t used_number, DayNumber date = {});
