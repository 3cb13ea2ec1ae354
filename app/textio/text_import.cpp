#include "app/textio/text_import.h"

#include "app/exchange/record_export.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "app/textio/change_import.h"
#include "app/textio/import_run.h"
#include "app/textio/transfer_rights.h"
#include "app/textio/typed_records.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/system_error.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/windows/file_dialogs.h"
#include "records/ledger/dbpn.h"
#include "resources/textio/textio.h"

namespace {

/// A journal entry's type that is none of the five.
constexpr ErrorCode entry_type_unknown = -222;
constexpr std::string_view totals_alert = "Schede importate: %d\rErrori: %d\rWarning: %d";

class FlatImport {
public:
    FlatImport(ArchiveDesc& archive, const ItemSet& map, const TextFieldProcedure& hook, ImportRun& run,
               LineSource& source)
        : archive_(archive), map_(map), run_(run), source_(source), checks_(map, company_rules()),
          procedure_(checks_.procedure(hook)) {}

    void run(const RecordLayout& head) {
        SourceLine line;
        while (!run_.cancelled()) {
            const ErrorCode read = source_.next(line);
            if (read == ER_END_OF_FILE)
                break;
            if (read.failed()) {
                run_.report_stop(msg::import_file_unreadable, "IERR"_cc,
                                 with_system_reason(TXFormat("%d", line.number), read));
                break;
            }
            if (is_passed_over(line))
                continue;
            import_line(head, line);
            run_.show_progress(source_.position());
        }
    }

private:
    /// The line over the record as it stands; the column's failure when one did not pass.
    std::optional<ReadFailure> read_over(RecordDescriptor record, const SourceLine& line) {
        return checks_.read_over(record, line, procedure_, archive_.code);
    }

    void import_line(const RecordLayout& head, const SourceLine& line) {
        run_.begin_record();
        run_.add_line(line);
        archive_.window.record_kind = 0;
        archive_.window.rows_in_use = 0;
        const RecordDescriptor record = head_descriptor(archive_, head);
        if (const std::optional<ReadFailure> failed = read_over(record, line)) {
            run_.count_error(failed->code, failed->place);
            return;
        }
        RecordPlace place{line.number, 0, {}};
        bool is_new = true;
        RecordId id = 0;
        ErrorCode checked = ok;
        if (run_.flags().deletion)
            checked = check_deletion(archive_, id);
        else {
            checked = write_archive_record(archive_, true, 0, WriteMode::Procedure, NumberChoice::Keep);
            if (is_key_taken(checked))
                checked = check_update(archive_, head, id, is_new, place, checked,
                                       [&](RecordDescriptor record) { return read_over(record, line); });
        }
        if (!run_.flags().deletion)
            run_.will_store(is_new, id);
        run_.settle(
            checked, [&] { return store_record(archive_, run_.flags().deletion, is_new, id); }, place);
        run_.end_record();
    }

    ArchiveDesc& archive_;
    const ItemSet& map_;
    ImportRun& run_;
    LineSource& source_;
    ColumnChecks checks_;
    TextFieldProcedure procedure_;
};

/// The lines of a typed file, with the type of the current one; comments and empty lines are passed over.
class TypedLines {
public:
    TypedLines(LineSource& source, const ItemSet& set) : source_(source), set_(set) {}

    /// The next line's type, ER_END_OF_FILE at the end, or the failure of the read or of the type's column.
    ErrorCode advance() {
        while (true) {
            const ErrorCode read = source_.next(line_);
            read_failure_ = read.failed() && read != ER_END_OF_FILE ? read : ErrorCode(ok);
            if (read.failed())
                return type_ = read;
            if (!is_passed_over(line_))
                return type_ = FMReadLineRecordType(set_, line_.text);
        }
    }
    /// After a reader that moved on by itself, such as that of the lot lines: the type of the line that it left at
    /// hand, read as any other line's.
    ErrorCode retype() {
        if (is_passed_over(line_))
            return advance();
        return type_ = FMReadLineRecordType(set_, line_.text);
    }

    ErrorCode type() const { return type_; }
    /// The failure of the file itself, when that is what stopped the last advance.
    ErrorCode read_failure() const { return read_failure_; }
    SourceLine& line() { return line_; }
    LineSource& source() { return source_; }

private:
    LineSource& source_;
    const ItemSet& set_;
    SourceLine line_;
    ErrorCode type_ = ER_END_OF_FILE;
    ErrorCode read_failure_ = ok;
};

class TypedImport {
public:
    TypedImport(ArchiveDesc& archive, const ItemSet& items, const TextFieldProcedure& hook, ImportRun& run,
                LineSource& source)
        : archive_(archive), items_(items), run_(run), lines_(source, items), checks_(items, company_rules()),
          procedure_(checks_.procedure(hook)), layouts_(ArchiveLayouts::of(archive)) {}

    void run() {
        const ErrorCode first = lines_.advance();
        if (lines_.read_failure().failed()) {
            run_.report_stop(msg::import_file_unreadable, "GETV"_cc,
                             with_system_reason(TXFormat("%d", lines_.line().number), lines_.read_failure()));
            return;
        }
        if (first == ER_END_OF_FILE) {
            run_.report_stop(msg::import_file_empty, "GETV"_cc);
            return;
        }
        if (first.failed() || first.value() < 1) {
            // A first line of the fields' names, or of a type below 1.
            run_.report_stop(msg::import_line_not_record, "GETV"_cc, TXFormat("Riga %d", lines_.line().number));
            return;
        }
        while (!run_.cancelled()) {
            // Rows that follow no head are passed over.
            while (lines_.type().succeeded() && lines_.type().value() % 2 == 0)
                (void)lines_.advance();
            const ErrorCode type = lines_.type();
            if (type == ER_END_OF_FILE)
                return;
            if (lines_.read_failure().failed()) {
                run_.report_stop(msg::import_file_unreadable, "IERR"_cc,
                                 with_system_reason(TXFormat("%d", lines_.line().number), lines_.read_failure()));
                return;
            }
            if (type.failed()) {
                stop(msg::import_line_not_record);
                return;
            }
            if (!import_record(type.value()))
                return;
            run_.show_progress(lines_.source().position());
        }
    }

private:
    void stop(ErrorCode code) { run_.report_stop(code, "IERR"_cc, TXFormat("%d", lines_.line().number)); }

    int kind_of(int type) const { return archive_.code == DBPNRecord::archive_code ? kind_of_head_line(type) : 0; }
    bool is_daily_takings(int kind) const {
        return archive_.code == DBPNRecord::archive_code && kind == static_cast<int>(EntryType::DailyTakings);
    }

    /// False when the run stops at this record.
    bool import_record(int type) {
        const int kind = kind_of(type);
        const bool known = kind >= 0 && kind < static_cast<int>(record_kinds) &&
                           layouts_.heads[static_cast<std::size_t>(kind)] &&
                           static_cast<std::size_t>(type) < items_.record_types.size() &&
                           !items_.record_types[static_cast<std::size_t>(type)].empty();
        if (!known) {
            // A head type that the template lacks: what was settled stays.
            stop(archive_.code == DBPNRecord::archive_code ? entry_type_unknown : msg::import_record_unreadable);
            return false;
        }
        run_.begin_record();
        const RecordPlace place{lines_.line().number, 0, {}};
        checks_.clear();
        if (archive_.code == DBPNRecord::archive_code)
            // As the journal window sets it for the entry at hand: every kind but a day's takings carries rows.
            archive_.flags = is_daily_takings(kind) ? archive_.flags & ~ArchiveFlags::HasRows
                                                    : archive_.flags | ArchiveFlags::HasRows;
        archive_.window.record_kind = kind;
        archive_.window.rows_in_use = 0;
        const RecordDescriptor head = head_descriptor(archive_, *layouts_.heads[static_cast<std::size_t>(kind)]);
        read_line(head, type, kind == 0 ? archive_.code : FourCharCode::None);
        if (!read_rows(type, kind))
            return false;

        ErrorCode checked = ok;
        bool is_new = true;
        RecordId id = 0;
        RecordPlace failed_place = place;
        if (const std::optional<ReadFailure>& failed = checks_.failure()) {
            checked = failed->code;
            failed_place = failed->place;
        } else
            checked = check(is_new, id);
        const bool deletion = run_.flags().deletion;
        const bool entry = archive_.code == DBPNRecord::archive_code;
        if (!deletion)
            run_.will_store(is_new, id);
        const bool imported = run_.settle(
            checked,
            [&] {
                TRY(store_record(archive_, deletion, is_new, id));
                if (entry && !deletion)
                    generate_cost_centre_movements(archive_);
                return ErrorCode(ok);
            },
            failed_place);
        lots(imported);
        run_.end_record();
        return true;
    }

    void read_line(RecordDescriptor record, int type, FourCharCode key_archive) {
        SourceLine& line = lines_.line();
        run_.add_line(line);
        checks_.begin_line(line, true, key_archive);
        checks_.check_line(line);
        if (checks_.failure())
            return;
        if (FMReadTextLine(items_, line.text, record, procedure_, type).failed())
            checks_.fail_line(msg::import_record_unreadable, line);
    }

    /// The row lines of type t+1 after the head; false when the run must stop.
    bool read_rows(int type, int kind) {
        (void)lines_.advance();
        if (is_daily_takings(kind))
            return true; // a day's takings has no rows
        const std::optional<RecordLayout>& layout = layouts_.rows[static_cast<std::size_t>(kind)];
        const bool has_row_type = static_cast<std::size_t>(type + 1) < items_.record_types.size();
        while (lines_.type().succeeded() && lines_.type().value() == type + 1) {
            if (!layout || !has_row_type) {
                run_.add_line(lines_.line());
                (void)lines_.advance();
                continue;
            }
            const std::optional<RecordDescriptor> row =
                row_descriptor(archive_, *layout, kind, archive_.window.rows_in_use);
            if (!row) {
                // Counted first, so that the record is logged with the lines read so far.
                run_.count_error(ER_NO_MEMORY, {lines_.line().number, 0, {}});
                run_.report_stop(ER_NO_MEMORY, "MEMI"_cc);
                return false;
            }
            read_line(*row, type + 1, FourCharCode::None);
            ++archive_.window.rows_in_use;
            (void)lines_.advance();
        }
        return true;
    }

    ErrorCode check(bool& is_new, RecordId& id) {
        const bool entry = archive_.code == DBPNRecord::archive_code;
        if (entry && (archive_.window.record_kind == static_cast<int>(EntryType::VatDocument) ||
                      archive_.window.record_kind == static_cast<int>(EntryType::EuDocument)))
            widen_imported_instalments(archive_);
        if (run_.flags().deletion)
            return check_deletion(archive_, id);
        ErrorCode checked = write_archive_record(archive_, true, 0, WriteMode::Procedure, NumberChoice::Keep);
        if (is_key_taken(checked)) {
            // The whole record comes from the file: the stored one is not read back.
            const ErrorCode found = find_record_id(archive_);
            if (found.failed())
                return found;
            if (found.value() > 0) {
                id = found.value();
                is_new = false;
                checked = write_archive_record(archive_, false, id, WriteMode::Procedure);
            }
        }
        if (classify_result(checked) != ResultClass::Error && entry &&
            (session().status.uses_cost_centres.get() & 1) != 0) {
            if (const ErrorCode centres = check_entry_cost_centres(archive_); centres.failed())
                return centres;
        }
        return checked;
    }

    /// The lot lines after a stock movement or a fiscal document, stored with the record or not at all.
    void lots(bool imported) {
        const bool takes_lots = archive_.code == "DBMV"_cc || archive_.code == "DBDF"_cc;
        if (!takes_lots || lines_.type() != ErrorCode(lot_line_type))
            return;
        const RecordPlace place{lines_.line().number, 0, {}};
        if (imported && run_.flags().commit) {
            std::vector<std::string> read;
            const ErrorCode next = import_lot_lines(archive_, lines_.source(), lines_.line(), read);
            for (std::string& text : read)
                run_.add_line(std::move(text));
            if (next.failed() && next != ER_END_OF_FILE)
                run_.undo_record(next, place);
            // The lot lines have been read, whether they were stored or not; the line after them is the next record's.
            (void)lines_.retype();
            return;
        }
        // A check run, or a record that failed: its lot lines go with it into the log.
        skip_lot_lines();
        if (imported && !lots_are_kept())
            run_.undo_record(msg::import_lots_not_kept, place);
    }

    void skip_lot_lines() {
        while (lines_.type() == ErrorCode(lot_line_type)) {
            run_.add_line(lines_.line());
            (void)lines_.advance();
        }
    }

    ArchiveDesc& archive_;
    const ItemSet& items_;
    ImportRun& run_;
    TypedLines lines_;
    ColumnChecks checks_;
    TextFieldProcedure procedure_;
    ArchiveLayouts layouts_;
};

} // namespace

std::string make_import_log_name(const DateTime& when, std::string_view input_stem, std::string_view suffix) {
    constexpr std::size_t longest_name = 63;
    const std::string stamp = TXFormat("%#+T%#D", when.time.get(), when.day);
    const std::size_t room = longest_name - std::min(longest_name, stamp.size() + suffix.size());
    std::size_t cut = std::min(room, input_stem.size());
    // Never half a character of a UTF-8 name: a cut before a continuation byte (10xxxxxx) moves back.
    const auto continues = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; };
    while (cut > 0 && cut < input_stem.size() && continues(input_stem[cut]))
        --cut;
    return stamp + std::string(input_stem.substr(0, cut)) + std::string(suffix);
}

ImportTotals import_archive_from_text(const FileSpec& input, ArchiveDesc& archive, const TextFieldProcedure& hook,
                                      const ItemSet& field_map, const ImportFlags& flags) {
    ImportFlags run_flags = flags;
    OwnProgress own_progress;
    if (!own_progress.open(run_flags, archive.code))
        return {};
    ImportRun run(input, archive.code, run_flags);
    if (!run.logs_ready())
        return {};
    const bool typed = is_typed_archive(archive);
    ItemSet items;
    LineSource source;
    // The journal's rows flag follows each entry of the file; the window finds it as it left it.
    const ArchiveFlags kept_flags = archive.flags;
    if (typed && load_import_template(archive.code, items).failed())
        run.report_stop(ER_NOT_FOUND, "IEMO"_cc, code_to_text(archive.code));
    else if (const ErrorCode opened = source.open(input); opened.failed())
        run.report_stop(msg::import_file_not_opened, "filo"_cc, with_system_reason(to_utf8(input.name()), opened));
    else {
        if (run_flags.progress && !run_flags.silent)
            run_flags.progress->set_total(source.size());
        if (typed)
            TypedImport(archive, items, hook, run, source).run();
        else if (const ArchiveLayouts layouts = ArchiveLayouts::of(archive); layouts.heads[0])
            FlatImport(archive, field_map, hook, run, source).run(*layouts.heads[0]);
        else
            run.report_stop(ER_NOT_FOUND, "IEMO"_cc, code_to_text(archive.code));
    }
    archive.flags = kept_flags;
    return run.finish(source.position(), "IMFF"_cc, totals_alert);
}

void choose_and_import_file(ArchiveDesc* archive, const TextFieldProcedure& hook, const ItemSet& field_map,
                            const ImportFlags& flags, bool change_file) {
    constexpr FourCharCode change_file_code = "FIGE"_cc;
    if (!change_file && !archive)
        return;
    const FourCharCode code = change_file ? change_file_code : archive->code;
    // The rights on each archive of a file of changes are asked entry by entry.
    if (!change_file && !may_transfer_archive(code, ExchangeMode::Import, flags.deletion)) {
        (void)show_message_by_code(msg::transfer_not_allowed);
        return;
    }
    ProgressWindow window;
    window.set_second_message(progress_title(code, flags));
    if (!window.start(program_text("IMPS"_cc), 0))
        return;
    FileTypeList types;
    GXAddFileType(types, "TEXT"_cc, "File di testo", "txt");
    // A log, once corrected, is imported again as it stands.
    GXAddFileType(types, "ERRO"_cc, program_text("IMER"_cc), "err");
    GXAddFileType(types, "MESS"_cc, program_text("IMMS"_cc), "msg");
    FileReply reply;
    if (!GXGetFile(reply, types, GetFileFlags::File, "Scegli il file da importare:"))
        return;
    ImportProgressWindow progress(window);
    ImportFlags run_flags = flags;
    run_flags.silent = false;
    run_flags.progress = &progress;
    if (change_file)
        (void)import_marked_changes(GXReplyFileSpec(reply), hook, run_flags);
    else
        (void)import_archive_from_text(GXReplyFileSpec(reply), *archive, hook, field_map, run_flags);
}
