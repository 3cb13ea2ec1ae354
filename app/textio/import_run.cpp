#include "app/textio/import_run.h"

#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/system_error.h"
#include "framework/runtime/tasks/ticks.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "resources/textio/import_logs.h"
#include "resources/textio/textio.h"

namespace {

/// The progress is drawn at most this often.
constexpr std::uint64_t milliseconds_between_shows = 50;

/// The messages numbered from 4001 to 5999 are warnings: the record is stored all the same.
constexpr std::int32_t first_warning = 4001, last_warning = 5999;

/// A code that is none of the numbered messages (a missing record to delete, a journal entry's type) is explained
/// in the dictionary by its number alone.
std::string code_explanation(ErrorCode code) {
    ByteVector bytes;
    ResFile& file = data_dictionary().file;
    if (!file.is_open() || RFLoadIntoBuffer(file, "none"_cc, ResourceId(code.value()), bytes).failed() ||
        bytes.size() <= 4)
        return {};
    const std::string text(reinterpret_cast<const char*>(bytes.data()) + 4, bytes.size() - 4);
    return text.c_str();
}

} // namespace

std::string with_system_reason(std::string place, ErrorCode failure) {
    const std::string_view reason = system_error_text(failure);
    return place + (reason.empty() ? TXFormat(" - errore %d", failure.value()) : " - " + to_utf8(reason));
}

ResultClass classify_result(ErrorCode result) {
    if (result.succeeded())
        return ResultClass::Success;
    const std::int32_t magnitude = -result.value();
    return magnitude >= first_warning && magnitude <= last_warning ? ResultClass::Warning : ResultClass::Error;
}

bool ProgressPacing::due(bool now) {
    const std::uint64_t moment = monotonic_milliseconds();
    if (!now && shown_once_ && moment - last_shown_ < milliseconds_between_shows)
        return false;
    shown_once_ = true;
    last_shown_ = moment;
    return true;
}

void ImportProgressWindow::set_total(int bytes) { window_.set_total(bytes); }

void ImportProgressWindow::show(int position, std::string_view counts) {
    window_.step(position);
    window_.set_code_text(counts);
}

bool ImportProgressWindow::cancelled() const { return window_.is_cancelled(); }

void ImportProgressWindow::finish(int position) { window_.finish(position); }

bool OwnProgress::open(ImportFlags& flags, FourCharCode archive) {
    if (flags.silent || flags.progress)
        return true;
    window_.emplace();
    window_->set_second_message(progress_title(archive, flags));
    if (!window_->start(program_text("IMPS"_cc), 0))
        return false;
    progress_.emplace(*window_);
    flags.progress = &*progress_;
    return true;
}

std::string progress_title(FourCharCode archive, const ImportFlags& flags) {
    // A check run says so, since it looks like the real one.
    return flags.commit ? archive_title(archive) : archive_title(archive) + " " + program_text("IMCK"_cc);
}

ImportRun::ImportRun(const FileSpec& input, FourCharCode archive, const ImportFlags& flags)
    : input_(input), archive_(archive), flags_(flags) {
    // A name may lead into sub-folders of its folder: the logs go beside the file itself.
    const std::string name(input.name());
    const std::size_t slash = name.find_last_of("/\\");
    const std::string inner = slash == std::string::npos || flags.log_folder ? "" : name.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::string stem = file.substr(0, file.rfind('.'));
    const FileSpec folder = flags.log_folder ? *flags.log_folder : input.without_name();
    const DateTime now = DTNow();
    messages_ = create_text_log(folder.with_name(inner + make_import_log_name(now, stem, ".msg")));
    errors_ = create_text_log(folder.with_name(inner + make_import_log_name(now, stem, ".err")));
    logs_ready_ = messages_->file && errors_->file;
    if (!logs_ready_)
        return;
    // The database's texts go to the log while the run lasts, instead of stopping it on the screen.
    previous_message_log_ = session().message_log;
    session().message_log = &messages_->file;
}

ImportRun::~ImportRun() {
    record_.reset();
    batch_.reset();
    close_logs();
}

void ImportRun::close_logs() {
    if (logs_ready_)
        session().message_log = previous_message_log_;
    logs_ready_ = false;
    if (errors_)
        (void)close_text_log(std::move(errors_));
    if (messages_)
        (void)close_text_log(std::move(messages_));
}

void ImportRun::begin_batch() {
    if (!batch_)
        batch_ = std::make_unique<db::Transaction>();
}

void ImportRun::end_batch() {
    if (record_)
        end_record();
    if (!batch_)
        return;
    std::unique_ptr<db::Transaction> batch = std::move(batch_);
    in_batch_ = 0;
    // A check run's batch is rolled back as it goes: it leaves even counters as they were.
    const ErrorCode committed = flags_.commit ? batch->commit() : ErrorCode(ok);
    if (committed.failed())
        lose_batch(committed);
    batch_records_.clear();
}

void ImportRun::lose_batch(ErrorCode failure) {
    // Nothing of the batch was stored: each record counted in it becomes an error that can be imported again.
    for (const BatchRecord& record : batch_records_) {
        --totals_.imported;
        count_stored(record.stored, -1);
        ++totals_.errors;
        log(*errors_, failure, {record.line, 0, {}}, record.lines);
    }
    stopped_ = true;
    tell(failure, "IECF"_cc, TXFormat("%d", static_cast<int>(batch_records_.size())));
}

void ImportRun::begin_record() {
    lines_.clear();
    hints_.clear();
    first_line_ = 0;
    pending_.clear();
    imported_ = false;
    storing_ = stored_ = Stored::Unknown;
    storing_has_movements_ = false;
    record_.reset();
    begin_batch();
    record_ = std::make_unique<db::Transaction>();
}

void ImportRun::add_line(const SourceLine& line) {
    if (lines_.empty())
        first_line_ = line.number;
    lines_.push_back(line.text);
}

void ImportRun::add_line(std::string text) { lines_.push_back(std::move(text)); }

void ImportRun::add_hint(ErrorCode code, std::string text) { hints_.emplace_back(code, std::move(text)); }

void ImportRun::end_record() {
    if (record_) {
        if (imported_ && flags_.commit)
            if (const ErrorCode committed = record_->commit(); committed.failed())
                undo_record(committed, {});
        record_.reset();
    }
    for (const PendingLog& entry : pending_)
        log(entry.to_errors ? *errors_ : *messages_, entry.code, entry.place, lines_);
    pending_.clear();
    if (imported_ && flags_.commit)
        batch_records_.push_back({first_line_, lines_, stored_});
    imported_ = false;
    if (++in_batch_ >= records_per_batch)
        end_batch();
}

void ImportRun::will_store(bool is_new, RecordId id) {
    counts_stores_ = true;
    storing_ = is_new ? Stored::New : Stored::Changed;
    // A record that cannot be read is the store's to refuse.
    storing_has_movements_ = !is_new && id > 0 && db::record_has_movements(archive_, id).value() > 0;
}

void ImportRun::count_stored(Stored stored, int step) {
    if (stored == Stored::New)
        inserted_ += step;
    else if (stored == Stored::Changed)
        changed_ += step;
}

std::string ImportRun::stored_counts() const {
    if (!counts_stores_ || flags_.deletion)
        return {};
    std::string counts = TXFormat(
        flags_.commit ? "\rInserite: %d\rModificate: %d" : "\rDa inserire: %d\rDa modificare: %d", inserted_, changed_);
    if (changed_with_movements_ > 0)
        counts += TXFormat(program_text("IMMV"_cc), changed_with_movements_);
    return counts;
}

bool ImportRun::settle(ErrorCode checked, const std::function<ErrorCode()>& store, const RecordPlace& place) {
    const ResultClass kind = classify_result(checked);
    if (kind == ResultClass::Error) {
        ++totals_.errors;
        pending_.push_back({true, checked, place});
        return false;
    }
    if (kind == ResultClass::Warning) {
        ++totals_.warnings;
        pending_.push_back({false, checked, place});
    }
    const ErrorCode stored = flags_.commit ? store() : ErrorCode(ok);
    if (stored.failed()) {
        // A write that fails after a good check is an error like any other.
        ++totals_.errors;
        pending_.push_back({true, stored, {place.line, 0, {}}});
        return false;
    }
    ++totals_.imported;
    imported_ = true;
    stored_ = storing_;
    count_stored(stored_, 1);
    if (stored_ == Stored::Changed && storing_has_movements_) {
        ++changed_with_movements_;
        pending_.push_back({false, msg::import_changes_moved_record, place});
    }
    return true;
}

void ImportRun::undo_record(ErrorCode failure, const RecordPlace& place) {
    if (imported_) {
        --totals_.imported;
        imported_ = false;
        count_stored(stored_, -1);
        if (stored_ == Stored::Changed && storing_has_movements_)
            --changed_with_movements_;
        stored_ = Stored::Unknown;
    }
    ++totals_.errors;
    pending_.push_back({true, failure, place});
}

void ImportRun::count_error(ErrorCode failure, const RecordPlace& place) {
    if (!record_)
        begin_record();
    undo_record(failure, place);
    end_record();
}

void ImportRun::log(TextLog& log, ErrorCode code, const RecordPlace& place, const std::vector<std::string>& lines) {
    DataDictionary& dictionary = data_dictionary();
    (void)write_archive_error_line(log, code, archive_, dictionary.warnings, dictionary.errors);
    if (!get_error_text(code, dictionary.warnings, dictionary.errors))
        if (const std::string text = code_explanation(code); !text.empty())
            (void)write_log_line(log, "// " + text);
    if (!place.note.empty())
        (void)write_log_line(log, "// " + place.note);
    for (const auto& [hinted, text] : hints_)
        if (hinted == code)
            (void)write_log_line(log, "// " + text);
    if (place.line > 0) {
        std::string where = TXFormat("// Riga %d", place.line);
        if (place.column > 0)
            where += TXFormat(", colonna %d", place.column);
        if (!place.title.empty())
            where += ": " + place.title;
        if (!place.field.empty())
            where += " (" + place.field + ")";
        (void)write_log_line(log, where);
    }
    for (const std::string& line : lines)
        (void)write_log_line(log, line);
}

void ImportRun::report_stop(ErrorCode code, FourCharCode tag, std::string_view text) {
    end_batch();
    tell(code, tag, text);
}

void ImportRun::tell(ErrorCode code, FourCharCode tag, std::string_view text) {
    if (!flags_.silent)
        report_error(code, tag, text);
    else
        QRMAdd_Internal_Err(tag, code, 0, text);
}

void ImportRun::show_progress(int position, bool now) {
    if (flags_.silent || !flags_.progress)
        return;
    if (!pacing_.due(now))
        return;
    flags_.progress->show(position, TXFormat("OK/ERR: %d/%d", totals_.imported, totals_.errors));
}

bool ImportRun::cancelled() const {
    return stopped_ || (!flags_.silent && flags_.progress && flags_.progress->cancelled());
}

ImportTotals ImportRun::finish(int position, FourCharCode journal_event, std::string_view alert_format) {
    end_batch();
    if (flags_.silent) {
        QRMAdd2Journal(journal_event, code_value(archive_), totals_.imported, totals_.errors, totals_.warnings,
                       "result");
        return totals_;
    }
    if (flags_.progress)
        flags_.progress->finish(position);
    // Closed before the message, so that no empty log stays behind if the program stops while it shows.
    close_logs();
    (void)show_message_box(TXFormat(alert_format, totals_.imported, totals_.errors, totals_.warnings) + stored_counts(),
                           0, ButtonSet::Information);
    return totals_;
}
