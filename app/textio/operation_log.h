// The operation log: a printed journal of an import (layout LILG), one row for each event, and small file and text
// functions for the imports that write to it.
#pragma once

#include "app/print/print_front.h"
#include "framework/runtime/files/file.h"

#include <memory>
#include <string>

/// Opens the log around an import: the one-at-a-time operation JOUR, the print dialog, the job on LILG and its first
/// page; closes all of them on every path, so that the operation is always cleared.
class OperationLog {
public:
    /// `total` is the progress bar's provisional total.
    explicit OperationLog(int total);
    ~OperationLog();
    OperationLog(const OperationLog&) = delete;
    OperationLog& operator=(const OperationLog&) = delete;

    /// False when the user cancelled, another operation runs or the first page could not be started: skip the work.
    bool started() const;
    ReportPrint& print();
    void set_total(int total);
    void progress(int done);
    /// The number of records processed, shown when the log closes.
    void set_processed(int count);

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// One row of the log with the date and time of now, and the sequence number when it is not 0; a text longer than the
/// row's field goes on in further rows, which break after a blank where they can. The band's result
/// (ER_PRINT_CANCELLED once the user has cancelled the print), which importers ignore.
ErrorCode print_log_line(ReportPrint& print, std::string_view text, std::int32_t sequence = 0);

/// Negative code when the file cannot be opened, which has been reported (`filo`), and then `file` stays null.
ErrorCode open_input_file(const FileSpec& spec, FileHandle& file);
void close_input_file(FileHandle& file);

/// `data` and a TAB after it, the last field too; callers end the line themselves.
ErrorCode write_field_tab(FileHandle& file, std::string_view data);

/// The decimal digits, in order, of the first `width` characters of `text`; when `size` is above 0 the scan stops after
/// `size` - 1 characters, whatever they hold, so there are never more than `size` - 1 digits (no limit when `size` is
/// 0 or less). Blanks, signs, separators and letters are dropped.
std::string copy_digits(std::string_view text, std::size_t width, int size);
