#include "framework/runtime/tasks/timer_tasks.h"

#include <array>
#include <utility>

namespace {

using TaskQueue = LockedQueue<TimerTask>;

struct Scheduler {
    std::array<TaskQueue, 2> queues;
    TaskQueue waiting; ///< those that the present pass has not reached yet
    TimerTask* running = nullptr;
    bool in_pass = false;
    bool started = false;
};

constinit Scheduler scheduler;

TaskQueue* queue_numbered(int number) { return number == 1 || number == 2 ? &scheduler.queues[number - 1] : nullptr; }

Ticks due_after(Ticks moment, int interval) {
    const Ticks due = moment + static_cast<Ticks>(interval) * ticks_per_tenth;
    return due != 0 ? due : 1;
}

bool is_to_run(const TimerTask::Schedule& schedule, TaskEvents events, Ticks now) {
    if (has(schedule.flags, TimerTaskFlags::Suspended))
        return false;
    if (schedule.due != 0 && !tick_reached(now, schedule.due))
        return false;
    if (has(events, TaskEvents::Restricted) && !has(schedule.flags, TimerTaskFlags::RunsWhenRestricted))
        return false;
    return (events & schedule.required) == schedule.required && !has(events, schedule.excluded);
}

void run_task(TimerTask& task, TaskEvents events, Ticks pass_time) {
    task.previous_event = std::exchange(task.current_event, events);
    scheduler.running = &task;
    // The procedure may destroy its task, and with it the task's own reference.
    const auto procedure = task.schedule.procedure;
    (*procedure)(task, events);
    if (!scheduler.running)
        return;

    TimerTask::Schedule& schedule = task.schedule;
    if (schedule.interval != 0) {
        const bool from_end = has(schedule.flags, TimerTaskFlags::IntervalFromEnd);
        schedule.due = due_after(from_end ? SHTickCount() : pass_time, schedule.interval);
    }
}

/// One pass over one queue. Whatever ends it, every task is back in the queue afterwards.
class Pass {
public:
    explicit Pass(TaskQueue& queue) : queue_(queue) {
        scheduler.in_pass = true;
        SHQueueTakeAll(scheduler.waiting, queue_);
    }

    ~Pass() {
        put_back_running_task();
        while (TimerTask* task = SHQueuePop(scheduler.waiting))
            SHEnqueue(queue_, *task);
        scheduler.in_pass = false;
    }

    void run(TaskEvents events) {
        const Ticks now = SHTickCount();
        while (TimerTask* task = SHQueuePop(scheduler.waiting)) {
            if (is_to_run(task->schedule, events, now)) {
                run_task(*task, events, now);
                put_back_running_task();
            } else {
                SHEnqueue(queue_, *task);
            }
        }
    }

private:
    void put_back_running_task() {
        if (TimerTask* task = std::exchange(scheduler.running, nullptr))
            SHEnqueue(queue_, *task);
    }

    TaskQueue& queue_;
};

} // namespace

TimerTask::~TimerTask() { (void)SHTimerTaskRemove(*this); }

void SHTimerQueuesInit() { SHTimerTasksClearAll(); }

void SHTimerTasksClearAll() {
    for (TaskQueue& queue : scheduler.queues)
        SHQueueInit(queue);
    SHQueueInit(scheduler.waiting);
    scheduler.running = nullptr;
}

ErrorCode SHTimersStart() {
    scheduler.started = true;
    return ok;
}

void SHTimersStop() { scheduler.started = false; }
bool timers_started() { return scheduler.started; }

ErrorCode SHTimerTaskInstall(TimerTask& task, int queue, int interval, TimerTaskFlags flags, TaskEvents required,
                             TaskEvents excluded, TimerTaskProc procedure) {
    TaskQueue* const tasks = queue_numbered(queue);
    if (!tasks)
        return ER_RANGE;
    SHTimerTaskClear(task);
    task.schedule = {.queue = queue,
                     .required = required,
                     .excluded = excluded,
                     .flags = flags,
                     .procedure = std::make_shared<const TimerTaskProc>(std::move(procedure))};
    SHTimerTaskSetInterval(task, interval, flags);
    SHEnqueue(*tasks, task);
    return ok;
}

ErrorCode SHTimerTaskRemove(TimerTask& task) {
    TaskQueue* const queue = queue_numbered(task.schedule.queue);
    if (!queue)
        return ER_PARAM;
    if (scheduler.running == &task) {
        scheduler.running = nullptr;
        return ok;
    }
    return SHDequeue(*queue, task).succeeded() ? ok : SHDequeue(scheduler.waiting, task);
}

void SHTimerTaskClear(TimerTask& task) {
    std::destroy_at(&task);
    std::construct_at(&task);
}

void SHTimerTaskSetInterval(TimerTask& task, int interval, TimerTaskFlags flags) {
    task.schedule.interval = interval;
    task.schedule.due = 0;
    if (!has(flags, TimerTaskFlags::DueAtOnce))
        SHTimerTaskRestart(task);
}

void SHTimerTaskRestart(TimerTask& task) {
    task.schedule.due = task.schedule.interval != 0 ? due_after(SHTickCount(), task.schedule.interval) : 0;
}

void SHTimerTaskSuspend(TimerTask& task) { task.schedule.flags |= TimerTaskFlags::Suspended; }
void SHTimerTaskResume(TimerTask& task) { task.schedule.flags &= ~TimerTaskFlags::Suspended; }
TimerTask* SHCurrentTimerTask() { return scheduler.running; }

void SHRunTimerTasks(TaskEvents events) {
    if (scheduler.in_pass)
        return;
    for (TaskQueue& queue : scheduler.queues)
        if (SHQueueHead(queue))
            Pass(queue).run(events);
}

void SHRunTimerTasksNow() { SHRunTimerTasks(TaskEvents::Work); }

bool SHTimerTaskActivate(TimerTask& task) {
    if (SHTimerTaskIsBusy(task))
        return false;
    task.value = 0;
    task.timeout_armed = 0;
    task.state = TaskState::Activated;
    return true;
}

bool SHTimerTaskClaim(TimerTask& task) {
    if (!SHTimerTaskIsFree(task))
        return false;
    task.state = TaskState::Claimed;
    return true;
}

int SHTimerTaskSetValue(TimerTask& task, int value) { return std::exchange(task.value, value); }

void SHTimerTaskStartTimeout(TimerTask& task, int tenths) {
    SHTimeoutStart(task.timeout, tenths);
    task.timeout_armed = 1;
}

TimeoutChange SHTimerTaskTimeoutChanges(TimerTask& task, int* elapsed_tenths) {
    return task.timeout_armed > 0 ? SHTimeoutChanges(task.timeout, elapsed_tenths) : TimeoutChange::None;
}
