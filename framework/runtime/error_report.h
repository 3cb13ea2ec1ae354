// How the framework tells the user of a failure: through a hook that the application installs at start.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <functional>
#include <string_view>

enum class Severity { Error = 0, Fatal = 1 };

/// The code of a failed consistency check.
inline constexpr ErrorCode ER_REALITY_CHECK = -666;

using ErrorReporter = std::function<void(ErrorCode code, FourCharCode tag, std::string_view text, Severity severity)>;

/// Returns the previous reporter. With none, reports go to standard error.
ErrorReporter set_error_reporter(ErrorReporter reporter);

/// A fatal report does not return: if the reporter does not end the program or unwind, the process exits.
void report_error(ErrorCode code, FourCharCode tag = FourCharCode::None, std::string_view text = {},
                  Severity severity = Severity::Error);

[[noreturn]] void report_fatal(std::string_view text, ErrorCode code = ER_REALITY_CHECK,
                               FourCharCode tag = FourCharCode::None);
