// The program's text logs and the small writers of text files: lines ended by CR LF, numbers, dates, error lines.
#pragma once

#include "framework/runtime/decimal.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/resources/item_list.h"

#include <memory>
#include <optional>

/// A log that cannot be created still exists, and each write to it answers why.
struct TextLog {
    FileHandle file;
    int lines = 0;
    FileSpec spec;
    ErrorCode opened = ok;
};

/// Replaces a file of that name. A failure is reported with the tag CRFE.
std::unique_ptr<TextLog> create_text_log(const FileSpec& spec);
ErrorCode write_log_line(TextLog& log, std::string_view text);
/// A log to which nothing was written leaves no file behind.
ErrorCode close_text_log(std::unique_ptr<TextLog> log);

/// The text of a message by its code, from the lists of errors and warnings; and for a code that says which archive
/// lacked a code, the sentence that names it.
std::optional<std::string> get_error_text(ErrorCode code, const ListRef& warnings, const ListRef& errors);
/// Two lines for a failure on an archive: its numbers, then its text when there is one.
ErrorCode write_archive_error_line(TextLog& log, ErrorCode code, FourCharCode archive, const ListRef& warnings,
                                   const ListRef& errors);

/// A write that fails is reported with the tag, and answered.
ErrorCode write_bytes_line(FileHandle& file, ByteView bytes, bool ends_line, FourCharCode tag);
ErrorCode write_text(FileHandle& file, std::string_view text);
ErrorCode write_text_line(FileHandle& file, std::string_view text);
/// A multi-byte integer of records.
ErrorCode write_bigint_text(FileHandle& file, ByteView value);
/// With a decimal comma, or a point for files that other programs read.
ErrorCode write_decimal_text(FileHandle& file, DecimalView value);
ErrorCode write_decimal_dot(FileHandle& file, DecimalView value);
/// 2026-03-10.
std::string format_iso_date(DayNumber day);
ErrorCode write_iso_date(FileHandle& file, DayNumber day);

/// Into the folder Old beside the file, named by the day and time before its own name. An existing file there is
/// never replaced.
ErrorCode move_file_to_old_folder(const FileSpec& spec);
