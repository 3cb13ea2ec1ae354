/*
 * Keeps one failure reason per thread, stored without trailing newlines; later successes leave it
 * in place.
 */
#include "database/errors.h"

#include "framework/runtime/windows_1252.h"

namespace {

thread_local std::string last_reason;

} // namespace

const std::string& last_error_text() { return last_reason; }

ErrorCode db::failure(ErrorCode code, std::string_view reason) {
    while (reason.ends_with('\n'))
        reason.remove_suffix(1);
    last_reason = from_utf8_lossy(reason);
    return code;
}
