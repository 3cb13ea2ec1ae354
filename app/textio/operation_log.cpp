#include "app/textio/operation_log.h"

#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "resources/print/lists.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using LogRow = bands::lilg::Rolg;

/// The pieces of a text that fill rows of `width`: each breaks after its last blank when it has one, so that no word
/// is split that fits on a row of its own.
std::vector<std::string_view> rows_of(std::string_view text, std::size_t width) {
    std::vector<std::string_view> rows;
    while (text.size() > width) {
        const std::size_t blank = text.substr(0, width + 1).rfind(' ');
        if (blank == std::string_view::npos || blank == 0) {
            rows.push_back(text.substr(0, width));
            text.remove_prefix(width);
        } else {
            rows.push_back(text.substr(0, blank));
            text.remove_prefix(blank + 1);
        }
    }
    rows.push_back(text);
    return rows;
}

} // namespace

struct OperationLog::State {
    explicit State(int total) : print({.report = "JOUR"_cc, .layout = "LILG"_cc, .total = total}) {}

    ReportPrint print;
    std::optional<int> processed;
};

OperationLog::OperationLog(int total) : state_(std::make_unique<State>(total)) {
    if (!started())
        return;
    // The log's page header gives its day, as the journal's gives the days it covers.
    bands::lilg::Hdlg header{};
    header.first_day = DTToday();
    header.last_day = header.first_day;
    state_->print.header(header);
}

OperationLog::~OperationLog() {
    // A log that did not start has already closed what it had opened.
    if (!started())
        return;
    if (state_->processed)
        state_->print.progress(*state_->processed);
    (void)state_->print.finish();
}

bool OperationLog::started() const { return state_->print.started(); }

ReportPrint& OperationLog::print() { return state_->print; }

void OperationLog::set_total(int total) { state_->print.set_total(total); }

void OperationLog::progress(int done) { state_->print.progress(done); }

void OperationLog::set_processed(int count) { state_->processed = count; }

ErrorCode print_log_line(ReportPrint& print, std::string_view text, std::int32_t sequence) {
    constexpr std::size_t width = sizeof(LogRow::line);
    const DateTime now = DTNow();
    LogRow row{};
    row.sequence = sequence;
    row.day = now.day;
    row.time = now.time;
    for (const std::string_view piece : rows_of(text, width)) {
        row.line = Text<width>(piece);
        if (!print.band("ROLG"_cc, row))
            return ER_PRINT_CANCELLED;
        row = {};
        row.time = no_time;
    }
    return ok;
}

ErrorCode open_input_file(const FileSpec& spec, FileHandle& file) {
    FileHandle opened = FAOpenFile(spec, FileMode::Read);
    const ErrorCode result = FAGetLastError(opened);
    if (!opened || result.failed()) {
        const ErrorCode failure = result.failed() ? result : ER_PARAM;
        report_error(failure, "filo"_cc, FAGetFullPath(spec));
        return failure;
    }
    file = std::move(opened);
    return result;
}

void close_input_file(FileHandle& file) { (void)FACloseFile(file); }

ErrorCode write_field_tab(FileHandle& file, std::string_view data) {
    TRY(FAWriteExact(file, data));
    return FAWriteChar(file, '\t');
}

std::string copy_digits(std::string_view text, std::size_t width, int size) {
    // The limit counts the characters scanned, not the digits kept: a buffer of `size` bytes takes what the first
    // `size` - 1 characters hold.
    std::size_t scanned = std::min(width, text.size());
    if (size > 0)
        scanned = std::min(scanned, static_cast<std::size_t>(size - 1));
    std::string digits;
    for (const char character : text.substr(0, scanned))
        if (character >= '0' && character <= '9')
            digits += character;
    return digits;
}
