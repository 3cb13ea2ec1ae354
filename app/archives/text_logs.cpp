/*
 * Writes text logs line by line and puts numbers, dates and error messages into text files. A log
 * passes from create_text_log through write_log_line to close_text_log, which takes it over and
 * ends it. A failed opening stays in the log's `opened`, and later writes and the close answer it.
 * Log lines go through write_text_line, while the number and date writers make their text first
 * and hand it to write_text.
 */
#include "app/archives/text_logs.h"

#include "framework/runtime/big_integer.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_decoding.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"

#include <algorithm>

std::unique_ptr<TextLog> create_text_log(const FileSpec& spec) {
    auto log = std::make_unique<TextLog>();
    log->spec = spec;
    log->file = FACreateAndOpen(spec, FileMode::Open | FileMode::DeleteFirst);
    if (!log->file) {
        // Read at once, before another file call can change the last error.
        log->opened = FAGetLastError();
        report_error(log->opened, "CRFE"_cc, spec.name());
    }
    return log;
}

ErrorCode write_log_line(TextLog& log, std::string_view text) {
    if (!log.file)
        return log.opened;
    TRY(write_text_line(log.file, text));
    // Counts only lines written whole, line end included; a failed write has already returned.
    ++log.lines;
    return ok;
}

ErrorCode close_text_log(std::unique_ptr<TextLog> log) {
    if (!log || !log->file)
        return log ? log->opened : ok;
    // Measured while the handle is still open; the deletion waits until the close has succeeded.
    // The size decides rather than `lines`, so text written straight to `file` also keeps the log.
    const ErrorCode size = FAGetFileSize(log->file);
    const ErrorCode closed = FACloseFile(log->file);
    if (closed.succeeded() && size == 0)
        return FADeleteFile(log->spec);
    return closed;
}

std::optional<std::string> get_error_text(ErrorCode code, const ListRef& warnings, const ListRef& errors) {
    const auto value = static_cast<std::uint32_t>(code.value());
    // The upper half marks this kind of code and the lower half holds two letters: 0xFFFE4147 puts
    // A and G over the last two X, and neither list is consulted.
    if (value >> 16 == 0xFFFE) {
        // The code carries the last two letters of the archive that lacked the code.
        std::string text = "Codice non trovato archivio/tabella XXXX";
        text[text.size() - 2] = static_cast<char>(value >> 8 & 0xFF);
        text[text.size() - 1] = static_cast<char>(value & 0xFF);
        return text;
    }
    // Code -2150 gives number 150, item 150 of the errors; code -4150 gives 2150, which is above
    // 2000 and so becomes item 150 of the warnings.
    const int number = -code.value() - 2000;
    std::string text;
    const ErrorCode found = number > 2000 ? TXListRefGetText(warnings, ItemKey(number - 2000), text)
                                          : TXListRefGetText(errors, ItemKey(number), text);
    if (found.failed())
        return std::nullopt;
    return text;
}

ErrorCode write_archive_error_line(TextLog& log, ErrorCode code, FourCharCode archive, const ListRef& warnings,
                                   const ListRef& errors) {
    const DecodedError decoded = ERDecodeCode(code);
    TRY(write_log_line(log, TXFormat("// Archivio: %R errore = %d %s ** err = %d **", archive, decoded.local_number,
                                     decoded.package_name, code.value())));
    if (const std::optional<std::string> text = get_error_text(code, warnings, errors))
        TRY(write_log_line(log, "// " + *text));
    return ok;
}

ErrorCode write_bytes_line(FileHandle& file, ByteView bytes, bool ends_line, FourCharCode tag) {
    // The line end is tried only once the bytes are written, so the first failure is the one
    // reported.
    ErrorCode written = FAWriteExact(file, bytes);
    if (written.succeeded() && ends_line)
        written = FAWriteExact(file, std::string_view("\r\n"));
    if (written.failed())
        report_error(written, tag);
    return written;
}

ErrorCode write_text(FileHandle& file, std::string_view text) { return FAWriteExact(file, text); }

ErrorCode write_text_line(FileHandle& file, std::string_view text) {
    TRY(FAWriteExact(file, text));
    return FAWriteExact(file, std::string_view("\r\n"));
}

ErrorCode write_bigint_text(FileHandle& file, ByteView value) {
    Decimal<16> number;
    // A value that cannot be converted returns here, before anything reaches the file.
    TRY(DNFromInteger(0, value, number));
    return write_text(file, DNToText(number));
}

ErrorCode write_decimal_text(FileHandle& file, DecimalView value) { return write_text(file, DNToText(value)); }

ErrorCode write_decimal_dot(FileHandle& file, DecimalView value) {
    std::string text = DNToText(value);
    // Turns 12,50 into 12.50.
    std::ranges::replace(text, ',', '.');
    return write_text(file, text);
}

std::string format_iso_date(DayNumber day) {
    const CalendarDate date = calendar_date(day);
    return TXFormat("%04d-%02d-%02d", date.year, date.month, date.day);
}

ErrorCode write_iso_date(FileHandle& file, DayNumber day) { return write_text(file, format_iso_date(day)); }

ErrorCode move_file_to_old_folder(const FileSpec& spec) {
    FileSpec old_folder = spec.without_name();
    old_folder.set_folder(std::string(spec.folder()) + (spec.folder().ends_with('\\') ? "" : "\\") + "Old\\");
    TRY(FACreateFolder(old_folder));
    // One reading of the clock serves both parts of the name, so day and time belong to the same
    // moment.
    const DateTime now = DTNow();
    const FileSpec target = old_folder.with_name(TXFormat("%#D%#+T%s", now.day, now.time.get(), spec.name()));
    return FARenameFile(spec, target);
}
