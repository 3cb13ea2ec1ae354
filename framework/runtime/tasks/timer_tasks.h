// Work that goes on while the user works and during long operations. Main thread only.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/tasks/locked_queue.h"
#include "framework/runtime/tasks/ticks.h"

#include <functional>
#include <memory>

/// The occasion of a pass over the tasks. The event loop passes Loop | Work, a long operation only Work.
enum class TaskEvents { None = 0, Loop = 1, Work = 2, Restricted = 8 };
FLAG_ENUM(TaskEvents);

enum class TimerTaskFlags {
    None = 0,
    DueAtOnce = 0x10000,
    RunsWhenRestricted = 0x20000,
    IntervalFromEnd = 0x40000,
    Suspended = 0x80000
};
FLAG_ENUM(TimerTaskFlags);

/// The owner's own protocol; the scheduler does not look at it. Positive values are the owner's too.
enum class TaskState { Claimed = 0, Free = -1, Activated = -2, Stopped = -4 };

struct TimerTask;
using TimerTaskProc = std::function<void(TimerTask& task, TaskEvents events)>;

/// Its owner keeps it. It leaves its queue when destroyed, even by its own procedure.
struct TimerTask : QueueElement {
    TimerTask() = default;
    ~TimerTask();
    TimerTask(const TimerTask&) = delete;
    TimerTask& operator=(const TimerTask&) = delete;

    int value = 0;
    TaskState state = TaskState::Claimed;
    int timeout_armed = 0; ///< 1 while the time-out runs; the owner makes it negative to mark a failure
    Timeout timeout;
    TaskEvents current_event = TaskEvents::None;
    TaskEvents previous_event = TaskEvents::None;

    struct Schedule {
        int queue = 0;
        Ticks due = 0; ///< 0: at once
        int interval = 0;
        TaskEvents required = TaskEvents::None;
        TaskEvents excluded = TaskEvents::None;
        TimerTaskFlags flags = TimerTaskFlags::None;
        std::shared_ptr<const TimerTaskProc> procedure;
    } schedule;
};

void SHTimerQueuesInit();
void SHTimerTasksClearAll();

/// Between these two the event loop runs the tasks before every event, also while a menu or an alert is open.
ErrorCode SHTimersStart();
void SHTimersStop();
bool timers_started();

/// `queue` is 1 or 2 (else ER_RANGE); `interval` is in tenths of a second, 0 for every pass.
ErrorCode SHTimerTaskInstall(TimerTask& task, int queue, int interval, TimerTaskFlags flags, TaskEvents required,
                             TaskEvents excluded, TimerTaskProc procedure);
/// Works at any time, also from a task's procedure.
ErrorCode SHTimerTaskRemove(TimerTask& task);
/// Removes the task and makes it as new.
void SHTimerTaskClear(TimerTask& task);
void SHTimerTaskSetInterval(TimerTask& task, int interval, TimerTaskFlags flags = TimerTaskFlags::None);
void SHTimerTaskRestart(TimerTask& task);
void SHTimerTaskSuspend(TimerTask& task);
void SHTimerTaskResume(TimerTask& task);
/// The task whose procedure is running, or none.
TimerTask* SHCurrentTimerTask();

/// Runs what is due in queue 1, then in queue 2. Does nothing from inside a task.
void SHRunTimerTasks(TaskEvents events);
/// For the loops of long operations.
void SHRunTimerTasksNow();

/// False when the task is busy.
bool SHTimerTaskActivate(TimerTask& task);
/// False unless the task is free.
bool SHTimerTaskClaim(TimerTask& task);
inline void SHTimerTaskStop(TimerTask& task) { task.state = TaskState::Stopped; }
inline bool SHTimerTaskIsFree(const TimerTask& task) { return task.state == TaskState::Free; }
inline bool SHTimerTaskIsClaimed(const TimerTask& task) { return task.state == TaskState::Claimed; }
inline bool SHTimerTaskIsBusy(const TimerTask& task) { return !SHTimerTaskIsFree(task) && !SHTimerTaskIsClaimed(task); }
inline int SHTimerTaskValue(const TimerTask& task) { return task.value; }
/// Gives the previous value.
int SHTimerTaskSetValue(TimerTask& task, int value);
void SHTimerTaskStartTimeout(TimerTask& task, int tenths);
TimeoutChange SHTimerTaskTimeoutChanges(TimerTask& task, int* elapsed_tenths = nullptr);
inline bool SHTimerTaskTimeoutFailed(const TimerTask& task) { return task.timeout_armed < 0; }
