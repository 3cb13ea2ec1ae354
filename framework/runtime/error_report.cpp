/*
 * Sends each report to the one installed reporter or, without one, to standard error, and ends the
 * process after a fatal report.
 */
#include "framework/runtime/error_report.h"

#include "framework/runtime/windows_1252.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

ErrorReporter installed_reporter;

void deliver(ErrorCode code, FourCharCode tag, std::string_view text, Severity severity) {
    // The reporter gets the text as the caller passed it; only the standard error path converts to
    // UTF-8.
    if (installed_reporter)
        return installed_reporter(code, tag, text, severity);
    const std::string tag_text = tag == FourCharCode::None ? "" : " / " + to_utf8(code_to_text(tag));
    std::fprintf(stderr, "Errore: %d%s %s\n", code.value(), tag_text.c_str(), to_utf8(text).c_str());
}

} // namespace

// Returning the old reporter lets a caller put it back later.
ErrorReporter set_error_reporter(ErrorReporter reporter) {
    return std::exchange(installed_reporter, std::move(reporter));
}

void report_error(ErrorCode code, FourCharCode tag, std::string_view text, Severity severity) {
    // Does not come back, so a fatal report is not delivered twice.
    if (severity == Severity::Fatal)
        report_fatal(text, code, tag);
    deliver(code, tag, text, severity);
}

void report_fatal(std::string_view text, ErrorCode code, FourCharCode tag) {
    deliver(code, tag, text, Severity::Fatal);
    std::exit(255);
}
