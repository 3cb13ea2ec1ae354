// An ErrorCode taken apart for a report.
#pragma once

#include "framework/runtime/error_report.h"

struct DecodedError {
    std::int32_t local_number = 0; ///< negative for a failure; a success is itself
    std::int32_t package_part = 0;
    std::string_view package_name;
};

DecodedError ERDecodeCode(ErrorCode code);

/// The report of last resort, which needs no memory and no window. A fatal one ends the process with the code.
void ERToolError(ErrorCode code, Severity severity);
