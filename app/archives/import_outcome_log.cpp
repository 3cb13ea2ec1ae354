/*
 * Collects one fixed-size line for each record an import handles, then prints the lines with the
 * totals. Lines, counters and optional comparison entries sit together in the log; a line refers
 * to its entry by byte offset. The log is initialised first, then lines are added from records or
 * as plain notes, and the report is printed last. Printing reads the log without changing it, and
 * picks each line's band from its archive and the sign of its comparison.
 */
#include "app/archives/import_outcome_log.h"

#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbmg.h"
#include "resources/print/lists.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr FourCharCode articles = "DBMG"_cc;
constexpr FourCharCode agreement_rows = "DBRQ"_cc;
constexpr FourCharCode report_code = "REPO"_cc;
constexpr FourCharCode header_band = "HDRP"_cc;
constexpr FourCharCode title_text = "GESE"_cc;
constexpr std::size_t title_length = 48;
constexpr std::size_t archive_name_length = 40;

/// Where the texts of a line come from in a record of each archive that an import reports on.
struct LineFields {
    FourCharCode archive;
    RecordLayout (*layout)();
    FourCharCode key;
    FourCharCode text; ///< None: the record has no text to show
    FourCharCode more; ///< None: the number of the row's master
};
// An archive that is to show its texts needs a row here. The one without a text field gets no
// description, and the one without a further field shows its master's number.
const LineFields line_fields[] = {
    {articles, &DBMGRecord::layout, "MGCD"_cc, "MGDE"_cc, "MGAF"_cc},
    {agreement_rows, &DBRQRow::layout, "RQCA"_cc, FourCharCode::None, FourCharCode::None},
};

const LineFields* line_fields_of(FourCharCode archive) {
    for (const LineFields& fields : line_fields)
        if (fields.archive == archive)
            return &fields;
    return nullptr;
}

/// The field's text, as much of it as the line's text holds; blank when the record lacks the field.
template <std::size_t N>
void copy_field_text(Text<N>& destination, ConstRecordDescriptor record, FourCharCode code) {
    ConstFieldRef field;
    // On either condition the destination is left untouched; it is blank because make_line filled
    // the line beforehand.
    if (code == FourCharCode::None || FVFieldRef(field, record, code).failed())
        return;
    destination = text_of(field.bytes.first(std::min(field.bytes.size(), N)));
}

/// The number of the master of a row: the agreement that the row belongs to.
std::optional<std::int32_t> master_number(ByteView record) {
    // A record too short to hold the row's head has no number, and the line's column stays blank.
    if (record.size() < sizeof(RowHead))
        return std::nullopt;
    RowHead head;
    // Copied out because the record's bytes need not be aligned for the structure.
    std::memcpy(&head, record.data(), sizeof head);
    return head.master.get();
}

// Builds a line without adding it to the log or counting it. The caller sets the comparison entry
// afterwards.
ImportOutcomeLine make_line(std::int16_t outcome, FourCharCode archive, ByteView record,
                            std::optional<ByteView> previous) {
    ImportOutcomeLine line;
    // The blanks also fill the entry's offset, which then reads 0x20202020, or 538976288. That is
    // the mark of a line without a comparison, and ImportOutcomeLog::comparison turns it down.
    std::memset(static_cast<void*>(&line), ' ', sizeof line);
    line.outcome = outcome;
    line.archive = archive;
    const LineFields* fields = line_fields_of(archive);
    // For an archive not in the table only the outcome and the archive are set, and the record is
    // not read.
    if (!fields)
        return line;
    const RecordLayout layout = fields->layout();
    const ConstRecordDescriptor source(layout, record);
    copy_field_text(line.key, source, fields->key);
    copy_field_text(line.text, source, fields->text);
    // The earlier text is read with the same layout as the new one. Agreement rows name no text
    // field, so theirs stays blank.
    if (previous)
        copy_field_text(line.previous_text, ConstRecordDescriptor(layout, *previous), fields->text);
    if (fields->more != FourCharCode::None)
        copy_field_text(line.more, source, fields->more);
    else if (const std::optional<std::int32_t> number = master_number(record))
        line.more = std::to_string(*number);
    return line;
}

/// The band of a line: agreement rows have their own; an article's follows the sign of its comparison.
FourCharCode band_of(const ImportOutcomeLog& log, const ImportOutcomeLine& line) {
    // Agreement rows are settled first, so a comparison never changes their band.
    if (line.archive.get() == agreement_rows)
        return "ROR3"_cc;
    const std::optional<ImportComparison> entry = log.comparison(line);
    // No comparison counts as 0: a sign value of -3 gives "ROR-", 5 gives "ROR+", and 0 or none
    // gives "RORP".
    const std::int32_t sign = entry ? entry->sign_value.get() : 0;
    return sign > 0 ? "ROR+"_cc : sign < 0 ? "ROR-"_cc : "RORP"_cc;
}

} // namespace

std::optional<ImportComparison> ImportOutcomeLog::comparison(const ImportOutcomeLine& line) const {
    const std::int32_t offset = line.entry.get();
    // The sign is tested before the cast, and the whole entry must fit. With two entries, 24
    // bytes, offset 12 passes as 12 + 12 is 24, while 13 does not.
    if (offset < 0 || static_cast<std::size_t>(offset) + sizeof(ImportComparison) > entries.bytes().size())
        return std::nullopt;
    ImportComparison entry;
    std::memcpy(&entry, entries.bytes().data() + offset, sizeof entry);
    // An entry knows its own place, so a line that holds no offset cannot pass for one that does.
    if (entry.offset.get() != offset)
        return std::nullopt;
    return entry;
}

// The comparison entries are not touched here; their buffer is made when the first comparison is
// added.
ErrorCode init_import_report(ImportOutcomeLog& log) {
    log.counters.fill(0);
    return BFInitSized(log.lines, 0, 0);
}

ErrorCode init_import_report_extra(ImportOutcomeLog& log) { return BFInitSized(log.entries, 0, 0); }

ErrorCode add_import_report_line(ImportOutcomeLog& log, std::int16_t outcome, FourCharCode archive, ByteView record,
                                 std::optional<ByteView> previous, std::optional<ComparisonValues> comparison) {
    ImportOutcomeLine line = make_line(outcome, archive, record, previous);
    if (comparison) {
        // Imports that compare nothing never allocate this buffer.
        if (!BFIsAllocated(log.entries))
            TRY(init_import_report_extra(log));
        // The size before appending is the place where the entry will lie: 0 for the first, 12 for
        // the second. Storing it in the entry is what lets a line's offset be checked later.
        ImportComparison entry{
            .offset = log.entries.size(), .sign_value = comparison->sign_value, .value = comparison->value};
        // If this fails, the function returns before the outcome is counted or the line added.
        TRY(BFAppend(log.entries, entry));
        line.entry = entry.offset;
    }
    // Outcomes run from 1 to 6 and the counters from 0 to 5, so Modified, 3, goes to counter 2.
    // Errors and other numbers are not counted, though their line is still added.
    if (outcome >= 1 && outcome <= static_cast<std::int16_t>(import_outcome_kinds))
        ++log.counters[static_cast<std::size_t>(outcome - 1)];
    return BFAppend(log.lines, line);
}

ErrorCode add_import_report_note(ImportOutcomeLog& log, std::int16_t outcome, FourCharCode archive,
                                 std::string_view key, std::string_view text, std::string_view more) {
    // With None as the archive, make_line returns before it reads the empty record and gives a
    // blank line with its outcome. The real archive is set next.
    ImportOutcomeLine line = make_line(outcome, FourCharCode::None, {}, std::nullopt);
    line.archive = archive;
    line.key = key;
    line.text = text;
    line.more = more;
    if (outcome >= 1 && outcome <= static_cast<std::int16_t>(import_outcome_kinds))
        ++log.counters[static_cast<std::size_t>(outcome - 1)];
    return BFAppend(log.lines, line);
}

std::string_view import_outcome_word(std::int16_t outcome) {
    // The words follow the order of ImportOutcome and are padded to equal length; a new outcome
    // needs its word at the same place.
    static constexpr std::array<std::string_view, import_outcome_kinds> words = {
        "Importato     ", "Respinto      ", "Modificato    ", "Non modificato", "Cancellato    ", "Non cancellato"};
    if (outcome >= 1 && outcome <= static_cast<std::int16_t>(import_outcome_kinds))
        return words[static_cast<std::size_t>(outcome - 1)];
    // Zero and numbers above 6 end here too, not just negative ones.
    return "Errore        ";
}

PrintOutcome print_import_report(const ImportOutcomeLog& log, bool no_heading, bool unattended) {
    const std::span<const ImportOutcomeLine> lines = log.line_list();
    if (lines.empty())
        return PrintOutcome::Refused;
    // Only the first line is looked at, so the log is taken to be of one kind of import.
    if (const FourCharCode first = lines.front().archive.get(); first != articles && first != agreement_rows)
        return PrintOutcome::Refused;
    ReportPrint print({.report = report_code,
                       .layout = report_code,
                       .total = static_cast<std::int32_t>(lines.size()),
                       .preview_only = unattended});
    if (!print.started())
        return print.outcome();

    // The counts go in full, in 32 bits as the log keeps them.
    bands::repo::Hdrp header{};
    // The places follow ImportOutcome less one and must change with it.
    header.imported = log.counters[0];
    header.rejected = log.counters[1];
    header.modified = log.counters[2];
    header.unchanged = log.counters[3];
    header.deleted = log.counters[4];
    header.kept = log.counters[5];
    if (!no_heading)
        header.title = program_text(title_text).substr(0, title_length);
    print.header(header_band, header);

    std::int32_t number = 0;
    for (const ImportOutcomeLine& line : lines) {
        // Counts from 1 up to the total given when the print was set up.
        print.progress(++number);
        // The four bands have the same fields, but that the agreement rows' has no number.
        bands::repo::Rorp row{};
        row.outcome = import_outcome_word(line.outcome.get());
        row.archive = program_text(line.archive.get()).substr(0, archive_name_length);
        row.code = line.key.view();
        row.text = line.text.view();
        row.previous_text = line.previous_text.view();
        row.more = line.more.view();
        // The row is made anew for each line, so one without a comparison keeps a zeroed number
        // and not the previous line's.
        if (const std::optional<ImportComparison> entry = log.comparison(line))
            row.number = entry->value.get();
        // A refused band ends the loop, but finish is still called and its outcome returned.
        if (!print.band(band_of(log, line), row))
            break;
    }
    return print.finish();
}
