// The way out of a fatal condition: a raise unwinds to the innermost trap. Ordinary failures are ErrorCodes instead.
#pragma once

#include "framework/runtime/error.h"

#include <functional>
#include <optional>

struct Raise {
    ErrorCode code;
    std::int32_t value = 0;
};

/// Runs `block`, then `clean_up` whether or not a raise ended the block. The raise is consumed and returned, unless the
/// clean-up calls ERRethrow or ERRetry. A fatal raise passes by, running only destructors.
std::optional<Raise> ERTry(std::int32_t tag, const std::function<void()>& block,
                           const std::function<void()>& clean_up = {});

/// Stops every raise, fatal ones too. It goes around the program, and around whatever foreign code calls back, since a
/// raise must not cross that: raise again once the foreign code has returned.
std::optional<Raise> ERTryOutermost(const std::function<void()>& block);

/// With no trap to land in, a raise ends the process with its code.
[[noreturn]] void ERThrow(ErrorCode code, std::int32_t value = 0);
[[noreturn]] void ERThrowFatal(ErrorCode code, std::int32_t value = 0);
/// From a clean-up: passes the raise on to the next trap.
[[noreturn]] void ERRethrow();
/// From a block or its clean-up: runs the block again.
[[noreturn]] void ERRetry();

/// These describe the innermost open trap.
bool ERTryFailed();
ErrorCode ERThrownCode();
std::int32_t ERThrownValue();
std::int32_t ERTryTag();
/// From 1.
int ERTryAttempt();
