// Reading and ending the lines of a text file.
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/open_file.h"

#include <algorithm>

using files::OpenFile;

namespace {

struct LineOutcome {
    LineEnd end = LineEnd::None;
    ErrorCode last_read; ///< a byte, the end of the file or a failure
};

std::size_t find_line_end(std::string_view text, LineMode mode) {
    if (has(mode, LineMode::AnyEnd)) {
        // Two searches for one character each are much faster than one for either. A line is seldom longer than
        // this stretch, so a file with only one of the two is not searched to the end of the buffer for each line.
        constexpr std::size_t stretch_length = 256;
        for (std::size_t start = 0; start < text.size(); start += stretch_length) {
            const std::string_view stretch = text.substr(start, stretch_length);
            const std::size_t line_feed = stretch.find('\n');
            const std::size_t end = std::min(line_feed, stretch.substr(0, line_feed).find('\r'));
            if (end != std::string_view::npos)
                return start + end;
        }
        return std::string_view::npos;
    }
    return text.find(has(mode, LineMode::CrOrCrLf) ? '\r' : static_cast<char>(mode));
}

/// Hands the line to `take` in pieces.
template <class Take>
LineOutcome consume_line(OpenFile& file, LineMode mode, Take take) {
    const bool keep_end = !has(mode, LineMode::Strip);
    ByteView ahead;
    std::size_t end = std::string_view::npos;
    while (end == std::string_view::npos) {
        if (const ErrorCode peeked = file.peek(ahead); peeked.failed())
            return {LineEnd::None, peeked};
        end = find_line_end(text_of(ahead), mode);
        const bool ends_here = end != std::string_view::npos;
        take(text_of(ahead).substr(0, ends_here && keep_end ? end + 1 : end));
        file.skip(ends_here ? end + 1 : ahead.size());
    }

    if (!has(mode, LineMode::AnyEnd | LineMode::CrOrCrLf))
        return {LineEnd::None, ahead[end]};
    if (ahead[end] == '\n')
        return {LineEnd::Lf, '\n'};
    if (const ErrorCode peeked = file.peek(ahead); peeked.failed())
        return {LineEnd::Cr, peeked};
    if (ahead.front() != '\n')
        return {LineEnd::Cr, ahead.front()};
    file.skip(1);
    if (keep_end)
        take("\n");
    return {LineEnd::CrLf, '\n'};
}

ErrorCode line_result(const LineOutcome& outcome, LineMode mode, bool is_empty) {
    const bool has_line = outcome.last_read.succeeded() || (outcome.last_read == ER_END_OF_FILE && !is_empty);
    return has(mode, LineMode::AnyEnd) && has_line ? to_underlying(outcome.end) : outcome.last_read;
}

} // namespace

ErrorCode FAReadLine(FileHandle& file, std::span<char> buffer, int& length, LineMode mode) {
    length = 0;
    if (!file)
        return files::remember(ER_PARAM);
    const LineOutcome outcome = consume_line(*file.get(), mode, [&](std::string_view piece) {
        if (length < std::ssize(buffer))
            piece.copy(&buffer[length], buffer.size() - length);
        length += static_cast<int>(piece.size());
    });
    if (has(mode, LineMode::Terminate) && !buffer.empty())
        buffer[std::min<std::size_t>(length, buffer.size() - 1)] = '\0';
    return file.get()->report(line_result(outcome, mode, length == 0));
}

ErrorCode FAReadLine(FileHandle& file, std::string& line, LineMode mode) {
    line.clear();
    if (!file)
        return files::remember(ER_PARAM);
    const LineOutcome outcome = consume_line(*file.get(), mode, [&](std::string_view piece) { line += piece; });
    return file.get()->report(line_result(outcome, mode, line.empty()));
}

int FAWriteLineEnd(FileHandle& file, LineEnd end) {
    switch (end) {
        case LineEnd::Cr: return FAWrite(file, "\r");
        case LineEnd::Lf: return FAWrite(file, "\n");
        case LineEnd::CrLf:
        case LineEnd::Native: return FAWrite(file, "\r\n");
        default: return 0;
    }
}
