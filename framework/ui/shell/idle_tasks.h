// Small jobs that the event loop runs at intervals, such as the clock of a window.
#pragma once

#include "framework/platform/window_id.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/tasks/ticks.h"

#include <cstdint>
#include <functional>

enum class IdleTaskId : std::uint32_t { None = 0 };

struct IdleTask {
    IdleTaskId id = IdleTaskId::None;
    WindowId window = WindowId::None;
    FourCharCode value = FourCharCode::None;
    std::function<void(IdleTask&)> procedure;
    Ticks interval = 0;
    bool one_shot = false;
    std::int32_t extra = 0;
    Ticks last_run = 0;
    bool running = false;
};

/// The window hears WindowEvent::Timer, first after one interval. The task ends when the window closes.
IdleTaskId SHIdleTaskAdd(WindowId window, FourCharCode value, Ticks interval, bool one_shot = false,
                         std::int32_t extra = 0);
/// The procedure is called instead. The window may be none.
IdleTaskId SHIdleTaskAdd(WindowId window, FourCharCode value, std::function<void(IdleTask&)> procedure, Ticks interval,
                         bool one_shot = false, std::int32_t extra = 0);
/// Works at any time; ER_NOT_FOUND for a task that has ended.
ErrorCode SHIdleTaskRemove(IdleTaskId task);
IdleTaskId SHIdleTaskFind(FourCharCode value);

/// Runs the tasks that are due, until `budget` ticks have passed when that is not 0.
void run_idle_tasks(Ticks budget = 0);
void clear_idle_tasks();
