// Reads and writes records as the lines of a delimited text file, by an item set.
#pragma once

#include "framework/runtime/fields/item_set.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/resources/resource_file.h"

#include <optional>

ErrorCode FMLoadItemSet(ItemSet& set, ResFile& file, ResourceId id);
ErrorCode FMLoadItemSetFromFile(ItemSet& set, const FileSpec& spec, ResourceId id);

/// Empties the set, which also frees itself.
void FMFreeItemSet(ItemSet& set);

/// One column as it was read.
struct TextField {
    static constexpr std::size_t longest = 512;

    std::string text;       ///< Cut to `longest`.
    std::size_t length = 0; ///< Before the cut.
    SeparatorClass ended_by = SeparatorClass::None;
    ErrorCode last_character; ///< Or ER_END_OF_FILE, which ends the field and the record as a separator does.
};

/// What a reader tells its procedure.
struct TextRecordEvent {
    static constexpr int record_begins = -1;
    static constexpr int record_ends = 0; ///< Not after a failure.

    int position; ///< Of the column, from 1, or one of the above.
    RecordDescriptor record;
    FileHandle* file = nullptr;      ///< null for a line read from memory
    const FieldPath* path = nullptr; ///< This and `field` are there for a column.
    const TextField* field = nullptr;
};

/// Answers true for a column that it has stored itself.
using TextFieldProcedure = std::function<bool(const TextRecordEvent& event)>;

/// The number in the next column; 0 if that is empty.
ErrorCode FMReadRecordType(const ItemSet& set, FileHandle& file);

/// Passes over empty lines and lines that begin with "//". A field whose column is missing or does not convert keeps
/// its value, and surplus columns are dropped; a column that the set ignores on import is told to the procedure and
/// never stored. ER_END_OF_FILE when no record is left.
ErrorCode FMReadTextRecord(const ItemSet& set, FileHandle& file, RecordDescriptor record,
                           const TextFieldProcedure& procedure = {});
ErrorCode FMReadTextRecordOfType(const ItemSet& set, FileHandle& file, RecordDescriptor record,
                                 const TextFieldProcedure& procedure, int record_type);

/// One record from a line that a LineSource has read, without its end: the line is all there is, and a record-end
/// character inside it ends the record. Otherwise as FMReadTextRecord (with `record_type`: of that type, whose number
/// the line's first column holds). A line that holds a NUL byte is refused with ER_BAD_OBJECT, and nothing of it is
/// stored.
ErrorCode FMReadTextLine(const ItemSet& set, std::string_view line, RecordDescriptor record,
                         const TextFieldProcedure& procedure = {}, std::optional<int> record_type = std::nullopt);
/// The number in the line's first column; 0 if it is empty; ER_PARAM if it is not a whole number of up to four digits;
/// ER_END_OF_FILE for a line that holds no record (empty, or a comment).
ErrorCode FMReadLineRecordType(const ItemSet& set, std::string_view line);

/// Returns the character that ended the line, or ER_END_OF_FILE.
ErrorCode FMSkipTextLine(const ItemSet& set, FileHandle& file);

enum class TextLineEnd { Close = 0, LeaveOpen = 1 };

/// A marked line has an X before its fields.
enum class TextLineMarker { None = 0, Marked = -1 };

/// Whatever the set's separators, the writers put a tab between columns and CR LF after the last. Each column has a
/// width fixed by its field's type and size, which only a longer number exceeds, and a date outside the years that
/// six digits read back (1932 to 2031), which is written ddmmyyyy.
ErrorCode FMWriteTextRecord(const ItemSet& set, FileHandle& file, ConstRecordDescriptor record);
ErrorCode FMWriteTextRecordEx(const ItemSet& set, FileHandle& file, ConstRecordDescriptor record,
                              std::optional<int> record_type, TextLineEnd end = TextLineEnd::Close,
                              TextLineMarker marker = TextLineMarker::None);

/// May give a title to follow the column's name.
using ColumnTitleProcedure = std::function<std::optional<std::string>(const FieldPath& path, std::string_view name)>;

ErrorCode FMWriteTitleLine(const ItemSet& set, FileHandle& file, const ColumnTitleProcedure& title = {});
ErrorCode FMWriteTitleLineOfType(const ItemSet& set, FileHandle& file, std::optional<int> record_type, TextLineEnd end,
                                 const ColumnTitleProcedure& title = {});
