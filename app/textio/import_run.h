// What every text import shares: the checks of each column as it is read, the record's own lines for the logs, the two
// logs, the counts, the transactions that carry the records, and the progress shown meanwhile.
#pragma once

#include "app/archives/text_logs.h"
#include "app/exchange/line_source.h"
#include "app/shell/progress.h"
#include "app/textio/text_import.h"
#include "records/rules/company_rules.h"
#include "records/schema.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace db {
class Transaction;
}

/// Where a record went wrong before the database saw it, for the comment lines of the log.
struct RecordPlace {
    int line = 0;      ///< from 1
    int column = 0;    ///< from 1, as the file counts them; 0 for the line as a whole
    std::string field; ///< the column's path, when there is one
    std::string title; ///< the field's Italian title, when the dictionary has one
    std::string note;  ///< what the failure refers to, such as the table that lacks a code
};

using CodeLookupList = std::vector<CodeLookup>;

struct ReadFailure {
    ErrorCode code = ok;
    RecordPlace place;
};

/// Whether a store's or a check's result is a success, a warning (stored and logged) or an error (only logged).
enum class ResultClass { Success, Warning, Error };
ResultClass classify_result(ErrorCode result);

/// The handler's record id for the record in the descriptor's buffer, by its key 1: greater than 0, 0 when there is
/// none, or a failure. A handler that answers "no such key" has found none.
ErrorCode find_record_id(ArchiveDesc& archive);

/// Checks each column of a line as the item-set reader meets it, and stores the values whose form the reader's
/// conversions would pass over: a blank number is zero, a blank date none, and of an amount in two currencies the file
/// carries the second, from which the first is derived. The first failure of a record is kept.
class ColumnChecks {
public:
    ColumnChecks(const ItemSet& set, CompanyRules rules);

    /// Before each line is read: its number, whether its first column is the record type, and the archive whose key 1
    /// a text of this line may belong to (None for rows and for records of another kind).
    void begin_line(const SourceLine& line, bool typed, FourCharCode key_archive);
    /// A line that cannot stand in a record (a character Windows-1252 lacks, a NUL byte, a line too long) fails here.
    void check_line(const SourceLine& line);
    /// The reader itself refused the line.
    void fail_line(ErrorCode code, const SourceLine& line);
    /// The line read over the record afresh by the reader's `procedure` (`type`: the record type that its first column
    /// holds, in a typed file); the first failure, of the line or of a column, if any.
    std::optional<ReadFailure> read_over(RecordDescriptor record, const SourceLine& line,
                                         const TextFieldProcedure& procedure, FourCharCode key_archive,
                                         std::optional<int> type = std::nullopt);

    /// The reader's procedure; the caller's own hook hears every column first and may store it itself.
    /// It refers to this object, which must outlive it.
    TextFieldProcedure procedure(const TextFieldProcedure& caller);

    const std::optional<ReadFailure>& failure() const { return failure_; }
    void clear() { failure_.reset(); }

private:
    bool column(const TextRecordEvent& event);
    void fail(ErrorCode code, int position, const FieldPath* path);
    bool is_key_field(FourCharCode archive, std::size_t offset, std::size_t size);
    /// The tables whose key a code of this field must name, as the record declares them: only a code that is a
    /// table's whole key, and only in an archive that is not a table itself.
    std::vector<CodeLookup> lookups_of(FourCharCode archive, std::size_t offset, std::size_t size);
    void check_code(const CodeLookupList& lookups, std::string_view text, int position, const FieldPath& path);

    const ItemSet& set_;
    CompanyRules rules_;
    int line_ = 0;
    bool typed_ = false;
    FourCharCode key_archive_ = FourCharCode::None;
    std::optional<ReadFailure> failure_;
    std::map<std::pair<FourCharCode, std::size_t>, bool> key_fields_;
    std::map<std::pair<FourCharCode, std::size_t>, std::vector<CodeLookup>> lookups_;
};

/// Whether the progress is to be drawn again: the first time, and then at most twenty times a second unless now.
class ProgressPacing {
public:
    bool due(bool now = false);

private:
    std::uint64_t last_shown_ = 0;
    bool shown_once_ = false;
};

/// What the user sees while a run goes: a window that can be cancelled. Unattended runs have none.
class ImportProgressWindow final : public ImportProgress {
public:
    explicit ImportProgressWindow(ProgressWindow& window) : window_(window) {}
    void set_total(int bytes) override;
    void show(int position, std::string_view counts) override;
    bool cancelled() const override;
    void finish(int position) override;

private:
    ProgressWindow& window_;
};

/// The progress window of a run whose caller gave none: IMPS, and the archive's name in its second line.
class OwnProgress {
public:
    /// False when the user did not start. Unattended runs, and runs given a progress, open nothing.
    bool open(ImportFlags& flags, FourCharCode archive);

private:
    std::optional<ProgressWindow> window_;
    std::optional<ImportProgressWindow> progress_;
};

/// The second line of a run's progress window: the archive's name, and "(controllo)" in a check run.
std::string progress_title(FourCharCode archive, const ImportFlags& flags);

/// One run: the logs beside the input (or in the folder the caller names), the counts, and the transactions. Records
/// are stored in batches, each a transaction; each record is a transaction of its own inside its batch, so that one
/// that is refused takes nothing with it. A check run rolls every batch back, so that nothing at all changes.
class ImportRun {
public:
    static constexpr int records_per_batch = 500;

    ImportRun(const FileSpec& input, FourCharCode archive, const ImportFlags& flags);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    /// False when a log could not be created: that has been reported, and nothing may be stored.
    bool logs_ready() const { return logs_ready_; }
    const ImportFlags& flags() const { return flags_; }
    FourCharCode archive() const { return archive_; }
    /// A file of changes names the archive of each entry.
    void set_archive(FourCharCode archive) { archive_ = archive; }

    /// A record begins: its transaction, and the lines that the logs copy.
    void begin_record();
    void add_line(const SourceLine& line);
    void add_line(std::string text);
    /// A comment for the log of this record, should it fail with that code: what the user may do about it.
    void add_hint(ErrorCode code, std::string text);
    const std::vector<std::string>& record_lines() const { return lines_; }

    /// Counts the record by its check's result and, unless this is a check run, stores it with `store` when the check
    /// let it through. A failure of the store counts as an error. True when the record counted as imported.
    /// `place` says where a failure of the record's own text lies.
    bool settle(ErrorCode checked, const std::function<ErrorCode()>& store, const RecordPlace& place = {});
    /// A record that fails after it was stored (its lot lines, say): undone with what it stored, and an error in
    /// place of the import it had counted as.
    void undo_record(ErrorCode failure, const RecordPlace& place = {});
    /// The record ends: logged with all its lines, and kept or rolled back.
    void end_record();
    /// A record, or a line, that is an error of its own and stops nothing; the record ends.
    void count_error(ErrorCode failure, const RecordPlace& place = {});

    /// Ends the batch (committed, or rolled back in a check run): before any message, and at the end. When the commit
    /// fails, the records of the batch are errors, logged with the failure, which is reported once; the run stops.
    void end_batch();
    /// Reports a failure that stops the run, after the batch has ended.
    void report_stop(ErrorCode code, FourCharCode tag, std::string_view text = {});

    /// Unless silent: the bar and "OK/ERR", at most twenty times a second.
    void show_progress(int position, bool now = false);
    /// The user cancelled, or a batch could not be committed.
    bool cancelled() const;

    const ImportTotals& totals() const { return totals_; }

    /// Ends the last batch, closes the logs and tells the totals: the alert, or a journal entry when silent.
    ImportTotals finish(int position, FourCharCode journal_event, std::string_view alert_format);

private:
    struct PendingLog {
        bool to_errors = true;
        ErrorCode code = ok;
        RecordPlace place;
    };

    void log(TextLog& log, ErrorCode code, const RecordPlace& place, const std::vector<std::string>& lines);
    void begin_batch();
    void lose_batch(ErrorCode failure);
    /// On the screen, or into the database's list of failures when silent.
    void tell(ErrorCode code, FourCharCode tag, std::string_view text);
    void close_logs();

    FileSpec input_;
    FourCharCode archive_;
    ImportFlags flags_;
    std::unique_ptr<TextLog> messages_;
    std::unique_ptr<TextLog> errors_;
    bool logs_ready_ = false;
    FileHandle* previous_message_log_ = nullptr;
    std::unique_ptr<db::Transaction> batch_;
    std::unique_ptr<db::Transaction> record_;
    int in_batch_ = 0;
    std::vector<std::string> lines_;
    /// The lines of each record imported in the open batch: if its commit fails they are logged as errors.
    struct BatchRecord {
        int line = 0;
        std::vector<std::string> lines;
    };
    std::vector<BatchRecord> batch_records_;
    int first_line_ = 0;
    bool stopped_ = false;
    std::vector<PendingLog> pending_;
    std::vector<std::pair<ErrorCode, std::string>> hints_;
    bool imported_ = false;
    ImportTotals totals_;
    ProgressPacing pacing_;
};

/// The record-layout of each kind of an archive, over which its head and rows are read: the dictionary's layouts for
/// kind 0 (the head, and its rows' archive), the entry layouts of each type for the journal.
struct ArchiveLayouts {
    std::array<std::optional<RecordLayout>, record_kinds> heads;
    std::array<std::optional<RecordLayout>, record_kinds> rows;
    std::vector<std::shared_ptr<void>> owned; ///< the dictionary's tables that the layouts point into

    static ArchiveLayouts of(const ArchiveDesc& archive);
};

/// The descriptor's record of that kind cleared, over its layout.
RecordDescriptor head_descriptor(ArchiveDesc& archive, const RecordLayout& layout);
/// Row `n` (from 0) of that kind, the row buffer grown to hold it; false when it cannot grow.
std::optional<RecordDescriptor> row_descriptor(ArchiveDesc& archive, const RecordLayout& layout, int kind, int n);

/// Whether the archive's records go in the typed lines of its template, each head followed by its rows: an archive with
/// rows but the articles, and always the journal, whose descriptor drops its rows while a day's takings is at hand.
bool is_typed_archive(const ArchiveDesc& archive);

/// The archive's import template (IM and its last two letters) from the dictionary.
ErrorCode load_import_template(FourCharCode archive, ItemSet& set);

/// An empty line, or one that begins with "//": the logs' comments.
bool is_passed_over(const SourceLine& line);

/// The database's answer when the record to delete is not there.
inline constexpr ErrorCode record_to_delete_missing = -7002;

/// Whether a write was refused because another record has the key.
bool is_key_taken(ErrorCode code);
/// The stored record that the descriptor's key 1 names, into `id`, and whether it may be deleted.
ErrorCode check_deletion(ArchiveDesc& archive, RecordId& id);
/// The stored record into the descriptor, its rows too, so that an update that brings none keeps them.
ErrorCode read_stored_record(ArchiveDesc& archive, RecordId id);
/// The write of a new record found its key taken (`taken`): the stored record, with the file's columns read over it,
/// tested as an update. `taken` when no stored record has the key.
ErrorCode check_update(ArchiveDesc& archive, const RecordLayout& head, RecordId& id, bool& is_new, RecordPlace& place,
                       ErrorCode taken, const std::function<std::optional<ReadFailure>(RecordDescriptor)>& read_over);
/// The checked record stored: deleted, or written as new or over the stored one.
ErrorCode store_record(ArchiveDesc& archive, bool deletion, bool is_new, RecordId id);
