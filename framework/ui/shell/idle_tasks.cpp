/*
 * Keeps a shared list of periodic jobs and runs the due ones at each call of run_idle_tasks. A
 * pass first drops the tasks whose window is gone, then walks a copy of the list, whose shared
 * pointers keep a task alive even when it removes itself while running.
 */
#include "framework/ui/shell/idle_tasks.h"

#include "framework/ui/windows/window_list.h"

namespace {

using TaskPtr = std::shared_ptr<IdleTask>;

std::vector<TaskPtr> tasks;
std::uint32_t last_id = 0;

bool has_lost_its_window(const TaskPtr& task) {
    return task->window != WindowId::None && !WMWindowExists(task->window);
}

bool is_due(const IdleTask& task, Ticks now) {
    // The interval counts from the pass that last ran the task, so missed turns are not made up:
    // with interval 10 and a run at 100, a pass at 135 runs it once and sets the next for 145.
    return !task.running && tick_reached(now, task.last_run + task.interval);
}

void run_task(IdleTask& task, Ticks now) {
    // Clears the flag on a return and on an exception alike; left set, it would stop the task from
    // being due again.
    struct Running {
        IdleTask& task;
        ~Running() { task.running = false; }
    } const running{task};

    task.running = true;
    task.last_run = now;
    if (task.one_shot)
        (void)SHIdleTaskRemove(task.id);
    if (task.procedure)
        task.procedure(task);
    else
        window_list::deliver(task.window, WindowEvent::Timer, task.value, &task);
}

} // namespace

IdleTaskId SHIdleTaskAdd(WindowId window, FourCharCode value, Ticks interval, bool one_shot, std::int32_t extra) {
    return SHIdleTaskAdd(window, value, nullptr, interval, one_shot, extra);
}

IdleTaskId SHIdleTaskAdd(WindowId window, FourCharCode value, std::function<void(IdleTask&)> procedure, Ticks interval,
                         bool one_shot, std::int32_t extra) {
    const IdleTaskId id{++last_id};
    tasks.push_back(std::make_shared<IdleTask>(
        IdleTask{id, window, value, std::move(procedure), interval, one_shot, extra, SHTickCount()}));
    return id;
}

ErrorCode SHIdleTaskRemove(IdleTaskId id) {
    return std::erase_if(tasks, [id](const TaskPtr& task) { return task->id == id; }) != 0 ? ok : ER_NOT_FOUND;
}

IdleTaskId SHIdleTaskFind(FourCharCode value) {
    std::erase_if(tasks, has_lost_its_window);
    const auto found = std::ranges::find(tasks, value, &IdleTask::value);
    return found != tasks.end() ? (*found)->id : IdleTaskId::None;
}

void run_idle_tasks(Ticks budget) {
    std::erase_if(tasks, has_lost_its_window);
    const Ticks now = SHTickCount();
    // A task may add and remove tasks, itself included.
    for (const TaskPtr& task : std::vector(tasks)) {
        if (budget != 0 && SHTickCount() - now > budget)
            return;
        // The live list is asked again, because an earlier task of this pass may have removed this
        // one.
        if (std::ranges::count(tasks, task) != 0 && !has_lost_its_window(task) && is_due(*task, now))
            run_task(*task, now);
    }
}

void clear_idle_tasks() { tasks.clear(); }
