// The outcome of an import of articles or of framework-agreement rows: what happened to each record handled, kept while
// the import runs and printed at its end, with the count of each outcome at the top.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/grow_buffer.h"
#include "framework/runtime/text.h"

#include <array>
#include <optional>

/// What happened to a record. Any negative value is an error.
enum class ImportOutcome : std::int16_t {
    Imported = 1,
    Rejected = 2,
    Modified = 3,
    NotModified = 4,
    Deleted = 5,
    NotDeleted = 6,
};
inline constexpr std::size_t import_outcome_kinds = 6;

/// One record handled, blank where it says nothing.
struct ImportOutcomeLine {
    Int16 outcome;
    Stored<FourCharCode> archive; ///< `DBMG` for articles, `DBRQ` for framework-agreement rows
    Text<16> key;                 ///< the article's code, or the row's article
    Text<20> text;                ///< the article's description
    Text<20> previous_text;       ///< the description the article had before, when it is given
    Text<16> more;                ///< the article's alternative code, or the row's agreement number
    /// Where the line's comparison entry lies in the log's entries; blank when it has none.
    Int32 entry;
};
static_assert(sizeof(ImportOutcomeLine) == 82);

/// Two values an import compares an article by: the sign of the first chooses how its line prints, the second prints
/// with it.
struct ImportComparison {
    Int32 offset; ///< its own place among the entries
    Int32 sign_value;
    Int32 value;
};
static_assert(sizeof(ImportComparison) == 12);

/// Counters, in the order of ImportOutcome, the lines, and the comparison entries when an import keeps them.
struct ImportOutcomeLog {
    std::array<std::int32_t, import_outcome_kinds> counters{};
    GrowBuffer lines;
    GrowBuffer entries;

    std::span<const ImportOutcomeLine> line_list() const { return lines.rows<ImportOutcomeLine>(); }
    /// The comparison entry of a line; none when it has none, or when the offset it holds names none.
    std::optional<ImportComparison> comparison(const ImportOutcomeLine& line) const;
};

/// Zeroes the counters and empties the lines.
ErrorCode init_import_report(ImportOutcomeLog& log);
/// Makes room for comparison entries.
ErrorCode init_import_report_extra(ImportOutcomeLog& log);

/// The values of a comparison entry, for lines that have one.
struct ComparisonValues {
    std::int32_t sign_value = 0;
    std::int32_t value = 0;
};

/// Appends a line for a record of `archive` (an article, or a framework-agreement row), with the text of the record it
/// replaced when there is one, and counts its outcome when it is not an error. With `comparison`, an entry is appended
/// first and the line refers to it. The result of appending the line.
ErrorCode add_import_report_line(ImportOutcomeLog& log, std::int16_t outcome, FourCharCode archive, ByteView record,
                                 std::optional<ByteView> previous = std::nullopt,
                                 std::optional<ComparisonValues> comparison = std::nullopt);

/// Appends a line that no record stands behind, such as a line of a file left out before it became a record: its key,
/// text and more as given, each cut to its column. Counts its outcome as add_import_report_line does.
ErrorCode add_import_report_note(ImportOutcomeLog& log, std::int16_t outcome, FourCharCode archive,
                                 std::string_view key, std::string_view text, std::string_view more);

/// The word that says an outcome in the report, 14 characters.
std::string_view import_outcome_word(std::int16_t outcome);

/// Prints the log on the layout `REPO`; nothing when it has no lines. Without `no_heading` the header carries the
/// title `GESE`. An unattended import prints straight to the preview, without the dialog.
PrintOutcome print_import_report(const ImportOutcomeLog& log, bool no_heading, bool unattended);
