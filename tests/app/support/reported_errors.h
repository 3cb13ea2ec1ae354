// The errors that the program reports while a test watches, each kept as its code and its tag: "-222 IERR".
#pragma once

#include "framework/runtime/error_report.h"

#include <string>
#include <vector>

/// A reporter that adds each error to `reported`, which must outlive it.
inline ErrorReporter collecting_errors(std::vector<std::string>& reported) {
    return [&reported](ErrorCode code, FourCharCode tag, std::string_view, Severity) {
        reported.push_back(std::to_string(code.value()) + " " + code_to_text(tag));
    };
}
