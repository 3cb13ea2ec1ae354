#include "app/textio/import_run.h"

#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "app/textio/text_export.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_decoding.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/tasks/ticks.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/text_tools.h"
#include "records/ledger/dbpn.h"
#include "records/rules/amounts.h"
#include "records/schema.h"
#include "resources/textio/textio.h"

#include <algorithm>
#include <cstring>

namespace {

/// The progress is drawn at most this often.
constexpr std::uint64_t milliseconds_between_shows = 50;

std::string_view without_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// An optional minus and decimal digits, within the signed range of a field of that many bytes.
ErrorCode check_integer_text(std::string_view text, std::size_t size) {
    const bool negative = text.starts_with('-');
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !std::ranges::all_of(digits, is_digit))
        return msg::import_number_malformed;
    digits = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() > 19)
        return msg::import_number_too_large;
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    const std::uint64_t limit = std::uint64_t{1} << (std::min<std::size_t>(std::max<std::size_t>(size, 1), 8) * 8 - 1);
    if (negative ? value > limit : value > limit - 1)
        return msg::import_number_too_large;
    return ok;
}

/// An optional minus, digits, and at most one decimal comma or point with digits after it.
bool is_decimal_text(std::string_view text) {
    if (text.starts_with('-'))
        text.remove_prefix(1);
    const std::size_t point = text.find_first_of(",.");
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return false;
    if (point != std::string_view::npos && fraction.empty())
        return false;
    return std::ranges::all_of(whole, is_digit) && std::ranges::all_of(fraction, is_digit);
}

ErrorCode check_decimal_text(std::string_view text, std::size_t size) {
    if (!is_decimal_text(text))
        return msg::import_number_malformed;
    ByteVector scratch(size, 0);
    const ErrorCode converted = FVConvertValue(field_of(text), FieldRef{scratch, FieldType::Decimal});
    if (converted == ER_VALUE_TOO_LARGE)
        return msg::import_number_too_large;
    return converted.failed() ? msg::import_number_malformed : ErrorCode(ok);
}

ErrorCode check_date_text(std::string_view text, std::size_t size) {
    ByteVector scratch(size, 0);
    return FVConvertValue(field_of(text), FieldRef{scratch, FieldType::Date}).failed() ? msg::import_date_malformed
                                                                                       : ErrorCode(ok);
}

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

bool is_amount_pair(const FieldRef& field) {
    return field.type == FieldType::CodedNumber && field.bytes.size() == sizeof(AmountPair);
}

} // namespace

ResultClass classify_result(ErrorCode result) {
    if (result.succeeded())
        return ResultClass::Success;
    const std::int32_t magnitude = -result.value();
    return magnitude >= 4001 && magnitude <= 5999 ? ResultClass::Warning : ResultClass::Error;
}

ErrorCode find_record_id(ArchiveDesc& archive) {
    if (!archive.handler)
        return 0;
    const ErrorCode id = archive.handler(archive, ArchiveEvent::FindKey, {}, ByteView(archive.record));
    return id == ER_NO_KEY ? ErrorCode(0) : id;
}

ColumnChecks::ColumnChecks(const ItemSet& set, CompanyRules rules) : set_(set), rules_(std::move(rules)) {}

void ColumnChecks::begin_line(const SourceLine& line, bool typed, FourCharCode key_archive) {
    line_ = line.number;
    typed_ = typed;
    key_archive_ = key_archive;
}

void ColumnChecks::check_line(const SourceLine& line) {
    if (failure_)
        return;
    if (line.too_long)
        failure_ = ReadFailure{msg::import_line_too_long, {line.number, 0, {}}};
    else if (line.bad_character) {
        const std::string_view before = std::string_view(line.text).substr(0, *line.bad_character);
        const int column = static_cast<int>(std::ranges::count(before, '\t')) + 1;
        failure_ = ReadFailure{msg::import_character_unknown, {line.number, column, {}}};
    }
}

void ColumnChecks::fail_line(ErrorCode code, const SourceLine& line) {
    if (!failure_)
        failure_ = ReadFailure{code, {line.number, 0, {}}};
}

std::optional<ReadFailure> ColumnChecks::read_over(RecordDescriptor record, const SourceLine& line,
                                                   const TextFieldProcedure& procedure, FourCharCode key_archive,
                                                   std::optional<int> type) {
    clear();
    begin_line(line, type.has_value(), key_archive);
    check_line(line);
    if (!failure_ && FMReadTextLine(set_, line.text, record, procedure, type).failed())
        return ReadFailure{msg::import_record_unreadable, {line.number, 0, {}}};
    return failure_;
}

TextFieldProcedure ColumnChecks::procedure(const TextFieldProcedure& caller) {
    return [this, caller](const TextRecordEvent& event) {
        if (caller && caller(event))
            return true;
        return event.path && event.field ? column(event) : false;
    };
}

void ColumnChecks::fail(ErrorCode code, int position, const FieldPath* path) {
    if (failure_)
        return;
    RecordPlace place{line_, position + (typed_ ? 1 : 0), {}, {}};
    if (path) {
        place.field = path->to_text();
        place.title = field_heading_text(*path, {}).value_or("");
    }
    failure_ = ReadFailure{code, std::move(place)};
}

bool ColumnChecks::is_key_field(FourCharCode archive, std::size_t offset, std::size_t size) {
    const auto known = key_fields_.find({archive, offset});
    if (known != key_fields_.end())
        return known->second;
    bool in_key = false;
    const ArchiveSchema* schema = program_schema().find(archive);
    const ArchiveKey* key = schema ? schema->find_key(1) : nullptr;
    if (key && key->build && offset + size <= schema->size) {
        // A field belongs to key 1 when the key changes with it.
        const ByteVector cleared = schema->cleared_record();
        ByteVector marked = cleared;
        std::fill_n(marked.begin() + static_cast<std::ptrdiff_t>(offset), size, static_cast<std::uint8_t>('X'));
        ByteVector before(key->size, 0);
        ByteVector after(key->size, 0);
        key->build(cleared, 0, before);
        key->build(marked, 0, after);
        in_key = before != after;
    }
    key_fields_[{archive, offset}] = in_key;
    return in_key;
}

namespace {

bool is_table(FourCharCode archive) { return code_to_text(archive).starts_with("TB"); }

} // namespace

std::vector<CodeLookup> ColumnChecks::lookups_of(FourCharCode archive, std::size_t offset, std::size_t size) {
    const auto known = lookups_.find({archive, offset});
    if (known != lookups_.end())
        return known->second;
    std::vector<CodeLookup> found;
    if (const ArchiveSchema* schema = program_schema().find(archive))
        for (const CodeLookup& lookup : schema->lookups) {
            const ArchiveField* field = schema->find_field(lookup.field);
            const ArchiveSchema* target = program_schema().find(lookup.archive);
            const ArchiveKey* key = target ? target->find_key(lookup.key) : nullptr;
            // Only a code that is the whole key can be looked up from the text alone. The tables are loaded first
            // and are what the other archives' codes are asked in; tables name each other, and cards, customers and
            // documents name each other, in no order that every file could follow.
            if (field && field->offset == offset && field->size == size && key && key->segments.size() == 1 &&
                key->segments[0].kind == ValueKind::Text && is_table(lookup.archive) && !is_table(archive))
                found.push_back(lookup);
        }
    lookups_[{archive, offset}] = found;
    return found;
}

void ColumnChecks::check_code(const CodeLookupList& lookups, std::string_view text, int position,
                              const FieldPath& path) {
    if (lookups.empty() || failure_)
        return;
    const auto exists = [](const CodeLookup& lookup, std::string_view code) {
        const ArchiveKey* key = program_schema().find(lookup.archive)->find_key(lookup.key);
        if (code.size() > key->size)
            return false;
        std::string bytes(code);
        bytes.resize(key->size, ' ');
        const ErrorCode id = QRMKey2RecID(lookup.archive, lookup.key, bytes_of(std::string_view(bytes)));
        // Only a code that is surely missing is refused: a failure of the database is the store's to tell.
        return id.value() > 0 || (id.failed() && id != ER_NO_KEY && id != ER_NOT_FOUND);
    };
    const std::string upper = TXToUpper(text);
    for (const CodeLookup& lookup : lookups)
        if (exists(lookup, text) || exists(lookup, upper))
            return;
    fail(msg::import_code_unknown, position, &path);
    std::string names;
    for (const CodeLookup& lookup : lookups)
        names +=
            (names.empty() ? "" : ", ") + archive_title(lookup.archive) + " (" + code_to_text(lookup.archive) + ")";
    failure_->place.note = "Codice " + std::string(text) + " cercato in: " + names;
}

bool ColumnChecks::column(const TextRecordEvent& event) {
    const FieldPath& path = *event.path;
    if (set_.is_import_ignored(path))
        return false;
    FieldRef field;
    if (FVFieldRefPath(field, event.record, path).failed() || field.bytes.empty())
        return false;
    const std::string_view text = without_blanks(event.field->text);
    const std::size_t size = field.bytes.size();
    if (field.type == FieldType::Text || field.type == FieldType::CodedText) {
        const auto offset = static_cast<std::size_t>(field.bytes.data() - event.record.record.data());
        const bool too_long = text.size() > size || event.field->length > TextField::longest;
        if (too_long && key_archive_ != FourCharCode::None && is_key_field(key_archive_, offset, size))
            fail(msg::import_key_too_long, event.position, &path);
        else if (!text.empty() && key_archive_ != FourCharCode::None)
            check_code(lookups_of(key_archive_, offset, size), text, event.position, path);
        return false;
    }
    if (!is_numeric(field.type) || field.type == FieldType::Time)
        return false;
    if (text.empty()) {
        clear_field(field);
        return true;
    }
    if (is_amount_pair(field)) {
        AmountPair pair{};
        if (const ErrorCode checked = check_decimal_text(text, sizeof(Amount)); checked.failed()) {
            fail(checked, event.position, &path);
            return true;
        }
        (void)FVConvertValue(field_of(text), field_of(pair.second));
        pair.first = convert_amount_to_c1(rules_, pair.second);
        std::memcpy(field.bytes.data(), &pair, sizeof pair);
        return true;
    }
    ErrorCode checked = ok;
    switch (field.type) {
        case FieldType::Date: checked = check_date_text(text, size); break;
        case FieldType::Decimal: checked = check_decimal_text(text, size); break;
        default: checked = check_integer_text(text, size); break;
    }
    if (checked.failed())
        fail(checked, event.position, &path);
    return false;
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
        batch_records_.push_back({first_line_, lines_});
    imported_ = false;
    if (++in_batch_ >= records_per_batch)
        end_batch();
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
    return true;
}

void ImportRun::undo_record(ErrorCode failure, const RecordPlace& place) {
    if (imported_) {
        --totals_.imported;
        imported_ = false;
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
    (void)show_message_box(TXFormat(alert_format, totals_.imported, totals_.errors, totals_.warnings), 0,
                           ButtonSet::Information);
    return totals_;
}

ArchiveLayouts ArchiveLayouts::of(const ArchiveDesc& archive) {
    ArchiveLayouts layouts;
    if (archive.code == DBPNRecord::archive_code) {
        // An entry is sent and read in the layout of its type.
        layouts.heads = {std::nullopt,      GeneralEntry::layout(), VatEntry::layout(),
                         EuEntry::layout(), TakingsEntry::layout(), DailyTakingsEntry::layout()};
        layouts.rows = {std::nullopt,         GeneralEntryRow::layout(), VatEntryRow::layout(),
                        EuEntryRow::layout(), TakingsEntryRow::layout(), std::nullopt};
        return layouts;
    }
    const auto keep = [&](std::optional<ArchiveLayout> layout) -> std::optional<RecordLayout> {
        if (!layout)
            return std::nullopt;
        auto owned = std::make_shared<ArchiveLayout>(std::move(*layout));
        layouts.owned.push_back(owned);
        return owned->layout();
    };
    layouts.heads[0] = keep(load_archive_layout(archive.code));
    if (has(archive.flags, ArchiveFlags::HasRows) && archive.detail_archive != FourCharCode::None)
        layouts.rows[0] = keep(load_archive_layout(archive.detail_archive));
    return layouts;
}

bool is_typed_archive(const ArchiveDesc& archive) {
    if (archive.code == DBPNRecord::archive_code)
        return true;
    return has(archive.flags, ArchiveFlags::HasRows) && archive.code != "DBMG"_cc;
}

RecordDescriptor head_descriptor(ArchiveDesc& archive, const RecordLayout& layout) {
    if (archive.record.size() < layout.record_size)
        archive.record.resize(layout.record_size, 0);
    // Nothing of the record before it: a number left in a head that no column gives would be kept as taken.
    std::fill_n(archive.record.begin(), layout.record_size, std::uint8_t{0});
    const RecordDescriptor record(layout.fields, ByteSpan(archive.record).first(layout.record_size));
    FVClearRecord(record);
    return record;
}

std::optional<RecordDescriptor> row_descriptor(ArchiveDesc& archive, const RecordLayout& layout, int kind, int n) {
    const int stride = archive.row_sizes[static_cast<std::size_t>(kind)] > 0
                           ? archive.row_sizes[static_cast<std::size_t>(kind)]
                           : static_cast<int>(layout.record_size);
    const std::size_t wanted = static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(stride);
    try {
        if (n >= archive.rows_allocated || archive.rows.size() < wanted) {
            // Twice as many rows each time, of the largest row, as the descriptor keeps them.
            const int rows = std::max({archive.rows_allocated * 2, n + 1, 4});
            const std::size_t bytes =
                static_cast<std::size_t>(rows) * static_cast<std::size_t>(std::max(archive.largest_row, stride));
            archive.rows.resize(std::max(bytes, wanted), 0);
            archive.rows_allocated = rows;
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const ByteSpan bytes =
        ByteSpan(archive.rows)
            .subspan(wanted - static_cast<std::size_t>(stride), std::min<std::size_t>(layout.record_size, stride));
    const RecordDescriptor row(layout.fields, bytes);
    FVClearRecord(row);
    return row;
}

ErrorCode load_import_template(FourCharCode archive, ItemSet& set) {
    DataDictionary& dictionary = data_dictionary();
    if (!dictionary.file.is_open())
        return ER_NOT_FOUND;
    return FMLoadItemSet(set, dictionary.file, code_from_text("IM" + code_to_text(archive).substr(2)));
}

bool is_passed_over(const SourceLine& line) { return line.text.empty() || line.text.starts_with("//"); }

bool is_key_taken(ErrorCode code) { return code == ER_KEY_TAKEN || code == ER_TABLE_KEY_TAKEN; }

ErrorCode check_deletion(ArchiveDesc& archive, RecordId& id) {
    const ErrorCode found = find_record_id(archive);
    if (found.failed())
        return found;
    if (found.value() == 0)
        return record_to_delete_missing;
    id = found.value();
    return QRMAskDelete(archive.code, id);
}

ErrorCode read_stored_record(ArchiveDesc& archive, RecordId id) {
    if (has(archive.flags, ArchiveFlags::HasRows))
        return read_archive_record(archive, id);
    archive.rows_in_use = 0;
    return QRMGetArchFromRecID(archive.code, id, archive.record);
}

ErrorCode check_update(ArchiveDesc& archive, const RecordLayout& head, RecordId& id, bool& is_new, RecordPlace& place,
                       ErrorCode taken, const std::function<std::optional<ReadFailure>(RecordDescriptor)>& read_over) {
    const ErrorCode found = find_record_id(archive);
    if (found.failed())
        return found;
    if (found.value() == 0)
        return taken;
    id = found.value();
    TRY(read_stored_record(archive, id));
    const RecordDescriptor record(head.fields, ByteSpan(archive.record).first(head.record_size));
    if (const std::optional<ReadFailure> failed = read_over(record)) {
        place = failed->place;
        return failed->code;
    }
    is_new = false;
    return write_archive_record(archive, false, id, WriteMode::Procedure);
}

ErrorCode store_record(ArchiveDesc& archive, bool deletion, bool is_new, RecordId id) {
    return deletion ? delete_archive_record(archive, id)
                    : write_archive_record(archive, is_new, id, WriteMode::Direct, NumberChoice::Keep);
}
