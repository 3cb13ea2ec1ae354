// What every text import shares: the checks of each column as it is read, the record's own lines for the logs, the two
// logs, the counts, the transactions that carry the records, and the progress shown meanwhile.
#pragma once

#include "app/archives/text_logs.h"
#include "app/shell/progress.h"
#include "app/textio/column_checks.h"
#include "app/textio/import_records.h"
#include "app/textio/text_import.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace db {
class Transaction;
}

/// Whether a store's or a check's result is a success, a warning (stored and logged) or an error (only logged).
enum class ResultClass { Success, Warning, Error };
ResultClass classify_result(ErrorCode result);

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

/// The file's name, or the line where its reading stopped, followed by what the system says of the file's failure:
/// in UTF-8, as a report's text.
std::string with_system_reason(std::string place, ErrorCode failure);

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

    /// What the record about to be settled does once it passes: a new record, or a change to the one stored under `id`,
    /// which may have movements (a customer with posted entries). Such a change is listed in the messages' log, in a
    /// check run too.
    void will_store(bool is_new, RecordId id);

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
    /// What an imported record did, as `will_store` said.
    enum class Stored { Unknown, New, Changed };
    struct BatchRecord {
        int line = 0;
        std::vector<std::string> lines;
        Stored stored = Stored::Unknown;
    };
    void count_stored(Stored stored, int step);
    /// The lines that follow the totals: how many records are new and how many changed, when the run said so.
    std::string stored_counts() const;
    std::vector<BatchRecord> batch_records_;
    int first_line_ = 0;
    bool stopped_ = false;
    std::vector<PendingLog> pending_;
    std::vector<std::pair<ErrorCode, std::string>> hints_;
    bool imported_ = false;
    Stored storing_ = Stored::Unknown;
    bool storing_has_movements_ = false;
    Stored stored_ = Stored::Unknown;
    bool counts_stores_ = false;
    int inserted_ = 0;
    int changed_ = 0;
    int changed_with_movements_ = 0;
    ImportTotals totals_;
    ProgressPacing pacing_;
};
