// The checks of each column of an imported line as the item-set reader meets it, and where a record went wrong.
#pragma once

#include "app/archives/text_logs.h"
#include "app/exchange/line_source.h"
#include "app/textio/text_import.h"
#include "records/rules/company_rules.h"
#include "records/schema.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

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
