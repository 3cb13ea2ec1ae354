// Operations that complete at once or when a time-out expires, kept in groups that can be cancelled together.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/threads/precise_timer.h"

#include <memory>

inline constexpr ErrorCode ER_COMPLETION_BAD_MODE = package_error(ErrorPackage::General, 15);
inline constexpr ErrorCode ER_COMPLETION_UNKNOWN = package_error(ErrorPackage::General, 24);
inline constexpr ErrorCode ER_COMPLETION_DATA_TOO_LONG = package_error(ErrorPackage::General, 26);

inline constexpr std::size_t max_completion_data = 32;

enum class CompletionMode : std::uint32_t {
    Direct = 0,           ///< the procedure is called at once, and no record is taken
    Immediate = 1u << 29, ///< the same, through a record
    Urgent = 1u << 30,    ///< as Immediate
    Timed = 1u << 31,     ///< the procedure is called on the timer thread when the time-out expires
};

struct Completion;
struct CompletionGroup;
using CompletionProc = std::function<void(Completion*, ByteView data)>;

struct Completion {
    ~Completion();

    CompletionGroup* group = nullptr;
    bool waiting = false;
    bool from_pool = false;
    CompletionProc procedure;
    ByteVector data;
    ByteVector extra; ///< the caller's own bytes in a record from a pool
    PreciseTimer timer;
};

/// Destroying a group cancels what it has pending.
struct CompletionGroup {
    struct Pool;

    CompletionGroup() = default;
    CompletionGroup(const CompletionGroup&) = delete;
    CompletionGroup& operator=(const CompletionGroup&) = delete;
    ~CompletionGroup();

    bool initialised = false;
    std::vector<Completion*> pending;
    std::shared_ptr<Pool> pool;
};

/// With a count of 0 the group has no pool, and callers bring their own records.
ErrorCode SHCompletionGroupInit(CompletionGroup& group, int record_count, int extra_bytes = 0);
void SHCompletionGroupShare(CompletionGroup& group, const CompletionGroup& pool_owner);
ErrorCode SHCompletionGroupFree(CompletionGroup& group);

/// Prepares a record of the caller's.
void SHCompletionAttach(CompletionGroup& group, Completion& completion);

/// Without a record, takes one from the pool (ER_FULL). 0 in mode Direct, else 1.
ErrorCode SHCompletionStart(CompletionGroup& group, Completion* completion, CompletionProc procedure,
                            std::chrono::milliseconds timeout, CompletionMode mode, ByteView data = {});

/// Stops the time-out without calling the procedure. 1, or ER_COMPLETION_UNKNOWN when it was not waiting in the group.
ErrorCode SHCompletionFinish(CompletionGroup& group, Completion& completion);

/// Finishes all that are pending and returns their number.
int SHCompletionCancelAll(CompletionGroup& group);

int SHCompletionPending(const CompletionGroup& group);
bool SHCompletionIsDone(const Completion& completion);
