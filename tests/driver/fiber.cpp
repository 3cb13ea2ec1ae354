/*
 * Switches between two stacks in one thread by saving one context and loading the other. resume()
 * enters or continues the body, yield() goes back to the caller, and enter() is the body's
 * outermost frame. Each switch is bracketed by begin_switch and end_switch, which AddressSanitizer
 * needs to know the current stack.
 */
#include "tests/driver/fiber.h"

#include <sys/mman.h>

#include <system_error>
#include <utility>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr std::size_t stack_size = 16 << 20;
constexpr std::size_t guard_size = 64 << 10;

// makecontext passes no pointer portably, so resume() leaves the fiber here for enter().
Fiber* entering = nullptr;

// AddressSanitizer has to be told of every change of stack.
#ifdef __SANITIZE_ADDRESS__
constexpr auto begin_switch = __sanitizer_start_switch_fiber;
constexpr auto end_switch = __sanitizer_finish_switch_fiber;
constexpr auto forget_stack = __asan_unpoison_memory_region;
#else
void begin_switch(void**, const void*, std::size_t) {}
void end_switch(void*, const void**, std::size_t*) {}
void forget_stack(const void*, std::size_t) {}
#endif

/// swapcontext, which AddressSanitizer would intercept to wipe what it knows of the stack.
[[gnu::noinline]] void swap(ucontext_t& from, const ucontext_t& to) {
    // getcontext returns a second time when `from` is resumed. The flag tells the two apart, and
    // is volatile so that it is read from memory, not from a restored register.
    volatile bool returned = false;
    getcontext(&from);
    if (!returned) {
        returned = true;
        setcontext(&to);
    }
}

} // namespace

Fiber::Fiber(std::function<void()> body)
    : body_(std::move(body)),
      memory_(mmap(nullptr, stack_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0)) {
    // Stacks grow downwards, so the lowest 64 KiB are locked: an overflow faults instead of
    // overwriting other memory.
    if (memory_ == MAP_FAILED || mprotect(memory_, guard_size, PROT_NONE) != 0)
        throw std::system_error(errno, std::generic_category(), "a stack for the program");
    getcontext(&context_);
    context_.uc_stack.ss_sp = memory_;
    context_.uc_stack.ss_size = stack_size;
    makecontext(&context_, enter, 0);
}

Fiber::~Fiber() {
    forget_stack(memory_, stack_size);
    munmap(memory_, stack_size);
}

void Fiber::enter() {
    Fiber& fiber = *entering;
    end_switch(nullptr, &fiber.caller_stack_.bottom, &fiber.caller_stack_.size);
    try {
        fiber.body_();
    } catch (...) {
        // No frame above could catch it on this stack; resume() rethrows it.
        fiber.exception_ = std::current_exception();
    }
    fiber.finished_ = true;
    begin_switch(nullptr, fiber.caller_stack_.bottom, fiber.caller_stack_.size);
    setcontext(&fiber.caller_);
}

void Fiber::resume() {
    entering = this;
    running_ = true;
    void* saved = nullptr;
    begin_switch(&saved, memory_, stack_size);
    swap(caller_, context_);
    end_switch(saved, nullptr, nullptr);
    running_ = false;
    if (exception_)
        std::rethrow_exception(std::exchange(exception_, nullptr));
}

void Fiber::yield() {
    void* saved = nullptr;
    begin_switch(&saved, caller_stack_.bottom, caller_stack_.size);
    swap(context_, caller_);
    end_switch(saved, &caller_stack_.bottom, &caller_stack_.size);
}
