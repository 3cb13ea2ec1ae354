/*
 * Applies pairs of lines, a marker and then a record, as additions, updates and deletions in the
 * archive that each marker names. import_marked_changes prepares the run, its logs and the line
 * source, and ChangeImport then loops: it reads a marker, entry() reads the record into the
 * archive's window, and act() checks and stores it. These steps share one ImportRun, which gathers
 * the lines, hints and counts of the current entry and tells whether the user cancelled. An error
 * in one record is counted and the loop goes on, while a malformed marker, an unknown archive or
 * an unreadable line ends the run.
 */
#include "app/textio/change_import.h"

#include "app/shell/dictionary.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "app/textio/import_run.h"
#include "app/textio/transfer_rights.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/system_error.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "records/archive_scope.h"
#include "resources/textio/textio.h"

#include <algorithm>
#include <map>

namespace {

// The one archive here whose lines give a record type; entry() reads it before the fields, and the
// reported columns shift by one for it.
constexpr FourCharCode articles = "DBMG"_cc;
/// A company's index is written in at most this many digits.
constexpr std::size_t longest_company = 7;

constexpr std::string_view totals_alert = "Schede importate: %d, Errori: %d, Warning: %d";

/// The configuration of the program and of the companies never comes from a file.
bool is_never_imported(FourCharCode archive) { return archive == "SYST"_cc || archive == "TBXF"_cc; }

// The comparison is exact, case included. A marker such as "#XYZ" is no error: it gives Other, and
// its record is read and left alone.
ChangeAction action_of(std::string_view marker) {
    if (marker == "#ADD")
        return ChangeAction::Add;
    if (marker == "#MOD")
        return ChangeAction::Modify;
    if (marker == "#DEL")
        return ChangeAction::Delete;
    return ChangeAction::Other;
}

/// What one archive needs for the entries that name it: its template and the layout of its head.
struct EntryArchive {
    ItemSet items;
    // Empty when the archive has no head layout, and then the archive cannot be used for entries.
    std::optional<RecordLayout> head;
    ArchiveLayouts layouts;
    bool ready = false;
};

// Holds only references to the hook, the run and the source, so all three must outlive it.
class ChangeImport {
public:
    ChangeImport(const TextFieldProcedure& hook, ImportRun& run, LineSource& source)
        : hook_(hook), run_(run), source_(source) {}

    void run() {
        // Cancelling is looked at between entries only, so an entry once begun is carried through.
        while (!run_.cancelled()) {
            // Until a marker names one, a failure belongs to no archive.
            run_.set_archive(FourCharCode::None);
            SourceLine marker_line;
            const ErrorCode read = next_line(marker_line);
            // The end of the file is normal only here, where a marker is due. It is tested before
            // begin_record, so blank lines or comments at the end open no record.
            if (read == ER_END_OF_FILE)
                return;
            run_.begin_record();
            run_.add_line(marker_line);
            if (read.failed()) {
                stop_unreadable(read, marker_line);
                return;
            }
            ChangeMarker marker;
            if (const ErrorCode malformed = read_change_marker(marker_line, marker); malformed.failed()) {
                stop(malformed, marker_line);
                return;
            }
            if (!entry(marker, marker_line))
                return;
            run_.show_progress(source_.position());
        }
    }

private:
    /// The next line that is neither empty nor a comment.
    ErrorCode next_line(SourceLine& line) {
        while (true) {
            // TRY hands back the end of the file like any failure, so callers test for
            // ER_END_OF_FILE before failed().
            TRY(source_.next(line));
            if (!is_passed_over(line))
                return ok;
        }
    }

    /// Counted and logged with the line where the run stopped; what was settled stays.
    void stop(ErrorCode code, const SourceLine& line) {
        // Column 0 stands for the line as a whole, since real columns count from 1.
        run_.count_error(code, {line.number, 0, {}});
        run_.end_batch();
    }

    /// The file itself could not be read on: said in words, with the system's reason in the log.
    void stop_unreadable(ErrorCode failure, const SourceLine& line) {
        const std::string_view reason = system_error_text(failure);
        // The hint is added before stop() counts the error that it explains. When the system has
        // no text for the failure, its number is given instead.
        run_.add_hint(msg::import_file_unreadable,
                      reason.empty() ? TXFormat("Errore %d del sistema.", failure.value()) : std::string(reason));
        stop(msg::import_file_unreadable, line);
    }

    // Loads an archive's template at the first entry that names it and keeps it for the run.
    // Entries of a std::map do not move, so the pointer stays valid while other archives are
    // added.
    EntryArchive* entry_archive(ArchiveDesc& archive) {
        auto [place, added] = archives_.try_emplace(archive.code);
        EntryArchive& entry = place->second;
        if (added) {
            entry.layouts = ArchiveLayouts::of(archive);
            entry.head = entry.layouts.heads[0];
            entry.ready = entry.head && load_import_template(archive.code, entry.items).succeeded();
        }
        return entry.ready ? &entry : nullptr;
    }

    /// False when the run stops at this entry.
    bool entry(const ChangeMarker& marker, const SourceLine& marker_line) {
        run_.set_archive(marker.archive);
        SourceLine line;
        const ErrorCode read = next_line(line);
        // A marker must be followed by a record, so the end of the file is an error here, placed
        // at the marker's line.
        if (read == ER_END_OF_FILE) {
            stop(msg::import_record_unreadable, marker_line);
            return false;
        }
        if (read.failed()) {
            stop_unreadable(read, marker_line);
            return false;
        }
        run_.add_line(line);
        // Another company's changes to an archive kept for each year are not this company's.
        if (!is_archive_yearless(marker.archive) && marker.company != session().company_index) {
            // The record line has been read already, so the next read starts at a marker. With
            // company 0 open, an entry for company 2 is passed over in a yearly archive but
            // applied in a yearless one.
            run_.end_record();
            return true;
        }
        ArchiveDesc* archive = find_archive_desc(marker.archive);
        if (!archive) {
            stop(msg::change_archive_unknown, marker_line);
            return false;
        }
        if (is_never_imported(marker.archive) ||
            !may_transfer_archive(marker.archive, ExchangeMode::Import, marker.action == ChangeAction::Delete)) {
            // A refusal costs this entry alone and the run goes on, unlike the unknown archive
            // above.
            run_.count_error(msg::transfer_not_allowed, {marker_line.number, 0, {}});
            return true;
        }
        EntryArchive* templates = entry_archive(*archive);
        if (!templates) {
            stop(msg::import_record_unreadable, line);
            return false;
        }
        ColumnChecks checks(templates->items, company_rules());
        // The procedure points back into `checks`, which must therefore live as long as it is
        // used.
        const TextFieldProcedure procedure = checks.procedure(hook_);
        std::optional<int> type;
        if (marker.archive == articles) {
            const ErrorCode read_type = FMReadLineRecordType(templates->items, line.text);
            if (read_type.failed() || read_type.value() < 1) {
                stop(msg::import_record_unreadable, line);
                return false;
            }
            type = read_type.value();
        }
        // The line over the record as it stands.
        const auto read_over = [&](RecordDescriptor record) {
            return checks.read_over(record, line, procedure, archive->code, type);
        };

        // The window may still hold the rows of a record that an earlier entry loaded, and the
        // line brings none of its own.
        archive->window.record_kind = 0;
        archive->window.rows_in_use = 0;
        if (const std::optional<ReadFailure> failed = read_over(head_descriptor(*archive, *templates->head))) {
            run_.count_error(failed->code, failed->place);
            return true;
        }
        act(*archive, marker, *templates->head, line, read_over);
        return true;
    }

    template <class ReadOver>
    void act(ArchiveDesc& archive, const ChangeMarker& marker, const RecordLayout& head, const SourceLine& line,
             ReadOver& read_over) {
        RecordPlace place{line.number, 0, {}};
        // Stays true for a "#MOD" whose key is not taken, which is therefore stored as a new
        // record.
        bool is_new = true;
        RecordId id = 0;
        ErrorCode checked = ok;
        switch (marker.action) {
            case ChangeAction::Add:
            case ChangeAction::Modify:
                // For "#MOD" a taken key is the expected answer: it shows that the record exists,
                // and check_update then finds its id and lays the line over it.
                checked = write_archive_record(archive, true, 0, WriteMode::Procedure, NumberChoice::Keep);
                // The stored record with its rows: the line carries none, and an update replaces them all.
                if (marker.action == ChangeAction::Modify && is_key_taken(checked))
                    checked = check_update(archive, head, id, is_new, place, checked, read_over);
                break;
            case ChangeAction::Delete: checked = check_deletion(archive, id); break;
            case ChangeAction::Other:
                // The record line has been read, and nothing is done with it.
                run_.end_record();
                return;
        }
        const bool deletion = marker.action == ChangeAction::Delete;
        // An "#ADD" never turns into an update. Both codes for a taken key get the hint, before
        // settle deals with the result.
        if (marker.action == ChangeAction::Add)
            for (const ErrorCode taken : {ER_KEY_TAKEN, ER_TABLE_KEY_TAKEN})
                run_.add_hint(ErrorCode(taken), program_text("IMMO"_cc));
        if (!deletion)
            run_.will_store(is_new, id);
        // The store is handed over as a callable that captures locals by reference, so it must run
        // before act() returns.
        run_.settle(
            checked, [&] { return store_record(archive, deletion, is_new, id); }, place);
        run_.end_record();
    }

    const TextFieldProcedure& hook_;
    ImportRun& run_;
    LineSource& source_;
    std::map<FourCharCode, EntryArchive> archives_;
};

/// Switches the database's export of changes off while the changes are replayed, and on again on every path.
class AutomaticExportOff {
public:
    // The switch is global and the destructor always sets it on, so a nested instance would end
    // the outer one's effect early.
    AutomaticExportOff() { QRMSetAutoExpMode(false); }
    ~AutomaticExportOff() { QRMSetAutoExpMode(true); }
    AutomaticExportOff(const AutomaticExportOff&) = delete;
    AutomaticExportOff& operator=(const AutomaticExportOff&) = delete;
};

} // namespace

// Expects tabs at offsets 4 and 9, as in "#ADD", tab, "DBMG", tab, "12", which gives the archive
// DBMG and company 12. `marker` is filled only once the whole line has passed.
ErrorCode read_change_marker(const SourceLine& line, ChangeMarker& marker) {
    std::string_view text = line.text;
    // For a line of blanks npos + 1 wraps to 0, and the empty text is refused below.
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    const std::size_t first_tab = text.find('\t');
    const std::size_t second_tab = first_tab == std::string_view::npos ? first_tab : text.find('\t', first_tab + 1);
    if (!text.starts_with('#') || first_tab != 4 || second_tab != 9)
        return msg::change_marker_malformed;
    const std::string_view code = text.substr(5, 4);
    const std::string_view company = text.substr(10);
    // Seven digits reach at most 9999999, which fits an int, so std::stoi below cannot throw.
    // Digits only also rules out a sign or a further tab.
    if (company.empty() || company.size() > longest_company ||
        !std::ranges::all_of(company, [](char c) { return c >= '0' && c <= '9'; }))
        return msg::change_marker_malformed;
    marker.marker = std::string(text.substr(0, 4));
    marker.action = action_of(marker.marker);
    marker.archive = code_from_text(code);
    marker.company = std::stoi(std::string(company));
    return ok;
}

ImportTotals import_marked_changes(const FileSpec& input, const TextFieldProcedure& hook, const ImportFlags& flags) {
    const AutomaticExportOff export_off;
    // A copy, because opening the progress takes flags that it can change.
    ImportFlags run_flags = flags;
    OwnProgress own_progress;
    if (!own_progress.open(run_flags, "FIGE"_cc))
        return {};
    ImportRun run(input, FourCharCode::None, run_flags);
    if (!run.logs_ready())
        return {};
    LineSource source;
    if (const ErrorCode opened = source.open(input); opened.failed())
        run.report_stop(msg::import_file_not_opened, "filo"_cc, with_system_reason(to_utf8(input.name()), opened));
    else {
        // The total is the size of the source, and run() reports positions in that same source
        // against it.
        if (run_flags.progress && !run_flags.silent)
            run_flags.progress->set_total(source.size());
        ChangeImport(hook, run, source).run();
    }
    // Reached also when the file could not be opened, so that stop too goes through the closing
    // totals.
    return run.finish(source.position(), "IMAU"_cc, totals_alert);
}
