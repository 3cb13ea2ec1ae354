#include "framework/runtime/threads/completion.h"

#include <deque>
#include <utility>

// All of this is guarded by the timer lock, which the expiry of a time-out holds anyway.

struct CompletionGroup::Pool {
    std::deque<Completion> records;
    std::vector<Completion*> free;
};

namespace {

Completion* take_from_pool(CompletionGroup& group) {
    if (!group.pool || group.pool->free.empty())
        return nullptr;
    Completion* completion = group.pool->free.back();
    group.pool->free.pop_back();
    completion->from_pool = true;
    return completion;
}

void stop_waiting(Completion& completion) {
    if (!std::exchange(completion.waiting, false))
        return;
    std::erase(completion.group->pending, &completion);
    SHPreciseTimerRemove(completion.timer);
}

/// The procedure may destroy the group, or a record of its own: nothing of theirs is used after the call.
void complete(Completion& completion) {
    stop_waiting(completion);
    const auto pool = std::exchange(completion.from_pool, false) ? completion.group->pool : nullptr;
    const ByteVector data = std::move(completion.data);
    if (const CompletionProc procedure = std::move(completion.procedure))
        procedure(&completion, data);
    if (!pool)
        return;
    if (completion.waiting)
        completion.from_pool = true;
    else
        pool->free.push_back(&completion);
}

} // namespace

Completion::~Completion() {
    const auto lock = lock_precise_timers();
    stop_waiting(*this);
}

CompletionGroup::~CompletionGroup() { SHCompletionCancelAll(*this); }

ErrorCode SHCompletionGroupInit(CompletionGroup& group, int record_count, int extra_bytes) {
    if (record_count < 0 || extra_bytes < 0)
        return ER_PARAM;
    const auto lock = lock_precise_timers();
    SHCompletionCancelAll(group);
    group.pool = std::make_shared<CompletionGroup::Pool>();
    for (int i = 0; i < record_count; ++i) {
        Completion& record = group.pool->records.emplace_back();
        record.extra.resize(extra_bytes);
        group.pool->free.push_back(&record);
    }
    group.initialised = true;
    return ok;
}

void SHCompletionGroupShare(CompletionGroup& group, const CompletionGroup& pool_owner) {
    const auto lock = lock_precise_timers();
    SHCompletionCancelAll(group);
    group.pool = pool_owner.pool;
    group.initialised = true;
}

ErrorCode SHCompletionGroupFree(CompletionGroup& group) {
    const auto lock = lock_precise_timers();
    if (!std::exchange(group.initialised, false))
        return ER_COMPLETION_UNKNOWN;
    SHCompletionCancelAll(group);
    group.pool.reset();
    return ok;
}

void SHCompletionAttach(CompletionGroup& group, Completion& completion) {
    const auto lock = lock_precise_timers();
    stop_waiting(completion);
    completion.group = &group;
}

ErrorCode SHCompletionStart(CompletionGroup& group, Completion* completion, CompletionProc procedure,
                            std::chrono::milliseconds timeout, CompletionMode mode, ByteView data) {
    if (data.size() > max_completion_data)
        return ER_COMPLETION_DATA_TOO_LONG;
    const auto lock = lock_precise_timers();
    if (completion)
        SHCompletionAttach(group, *completion);
    if (mode == CompletionMode::Direct) {
        if (procedure)
            procedure(completion, data);
        return 0;
    }
    if (mode != CompletionMode::Immediate && mode != CompletionMode::Urgent && mode != CompletionMode::Timed)
        return ER_COMPLETION_BAD_MODE;
    if (!completion && !(completion = take_from_pool(group)))
        return ER_FULL;

    completion->group = &group;
    completion->procedure = std::move(procedure);
    completion->data.assign(data.begin(), data.end());
    if (mode == CompletionMode::Timed) {
        completion->waiting = true;
        group.pending.push_back(completion);
        SHPreciseTimerAdd(completion->timer, timeout, [completion](PreciseTimer&) { complete(*completion); });
    } else {
        complete(*completion);
    }
    return 1;
}

ErrorCode SHCompletionFinish(CompletionGroup& group, Completion& completion) {
    const auto lock = lock_precise_timers();
    if (!completion.waiting || completion.group != &group)
        return ER_COMPLETION_UNKNOWN;
    completion.procedure = nullptr;
    complete(completion);
    return 1;
}

int SHCompletionCancelAll(CompletionGroup& group) {
    const auto lock = lock_precise_timers();
    const int cancelled = SHCompletionPending(group);
    while (!group.pending.empty())
        (void)SHCompletionFinish(group, *group.pending.front());
    return cancelled;
}

int SHCompletionPending(const CompletionGroup& group) {
    const auto lock = lock_precise_timers();
    return static_cast<int>(group.pending.size());
}

bool SHCompletionIsDone(const Completion& completion) {
    const auto lock = lock_precise_timers();
    return !completion.waiting;
}
