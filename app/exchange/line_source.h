// Reads a text file that someone else wrote, one line at a time, for the imports. Our own files are Windows-1252 with
// CR LF; a file that begins with a UTF-8 byte-order mark, or is valid UTF-8 throughout, is converted to Windows-1252,
// and a file with no CR at all ends its lines at LF. Memory stays the same whatever the size of the file.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/files/file.h"

#include <memory>
#include <optional>
#include <string>

/// One line as an import reads it: Windows-1252, without its end, LF dropped wherever it stood.
struct SourceLine {
    std::string text;
    int number = 0; ///< from 1, counting every line of the file, empty ones and comments too
    int offset = 0; ///< of its first byte in the file
    /// It was longer than LineSource::longest_line: `text` holds its beginning, the rest was passed over.
    bool too_long = false;
    /// The place in `text` of the first character that cannot stand in a record: one that Windows-1252 lacks, a
    /// malformed UTF-8 sequence or a NUL byte, each kept as '?'.
    std::optional<std::size_t> bad_character;
};

class LineSource {
public:
    static constexpr std::size_t longest_line = 64 * 1024;

    enum class Encoding { Windows1252, Utf8 };

    /// The file's own error when it cannot be opened or read.
    ErrorCode open(const FileSpec& spec);

    /// ER_END_OF_FILE when no line is left. A last line without an end is a line like any other.
    ErrorCode next(SourceLine& line);

    /// Bytes of the file read so far, and its size: for a progress bar.
    int position() const;
    int size() const;

    Encoding encoding() const;
    bool ends_lines_at_lf() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
