// A function that runs on a stack of its own, taking turns with its caller in one thread.
#pragma once

#include <ucontext.h>

#include <exception>
#include <functional>

class Fiber {
public:
    explicit Fiber(std::function<void()> body);
    /// The body must have finished, or never started.
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    /// Runs the body until it yields or ends. What it throws is thrown here.
    void resume();
    /// From inside the body.
    void yield();

    bool is_running() const { return running_; }
    bool has_finished() const { return finished_; }

private:
    struct Stack {
        const void* bottom = nullptr;
        std::size_t size = 0;
    };

    static void enter();

    std::function<void()> body_;
    void* memory_;
    ucontext_t context_{};
    ucontext_t caller_{};
    Stack caller_stack_;
    std::exception_ptr exception_;
    bool running_ = false;
    bool finished_ = false;
};
