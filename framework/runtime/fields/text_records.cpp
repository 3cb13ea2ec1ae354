/*
 * Turns lines of separated columns into record fields and back, in the column order that an item
 * set gives. Reading takes its characters from a file or a line in memory through two classes with
 * the same methods, so that read_record and its helpers serve both; each column goes to the
 * caller's procedure and, unless that or the set declines, into the record. Writing collects the
 * texts of the columns first and puts them out as one line. For typed records in a file,
 * FMReadRecordType comes before FMReadTextRecordOfType, which expects the type column to be used
 * up.
 */
#include "framework/runtime/fields/text_records.h"

#include "framework/runtime/decimal.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/fields/value_text.h"
#include "framework/runtime/system_error.h"

#include <algorithm>
#include <cstddef>

namespace {

/// Null for a type that the set does not have.
const ColumnList* columns_of(const ItemSet& set, std::optional<int> record_type) {
    if (!record_type)
        return &set.default_columns;
    // A negative type becomes a huge std::size_t in the cast and fails the same test as one past
    // the end.
    const auto place = static_cast<std::size_t>(*record_type);
    return place < set.record_types.size() ? &set.record_types[place] : nullptr;
}

/// Where the readers take their characters from: an open file here, or a line in memory (LineCharacters). An LF is
/// never a character.
class FileCharacters {
public:
    explicit FileCharacters(FileHandle& file) : file_(file) {}

    /// The byte, or ER_END_OF_FILE.
    ErrorCode read() {
        ErrorCode character = FAReadChar(file_);
        // Since LF is dropped here, no class in an item set can make it end a record. Where a CR
        // does, the LF behind it goes with the next read.
        while (character == '\n')
            character = FAReadChar(file_);
        return character;
    }
    ErrorCode tell() { return FATell(file_); }
    ErrorCode seek(int place) { return FASeek(file_, SeekFrom::Start, place); }
    FileHandle* file() { return &file_; }

private:
    FileHandle& file_;
};

/// A line in memory, read as a file is: its end is the end of the record.
class LineCharacters {
public:
    explicit LineCharacters(std::string_view line) : line_(line) {}

    ErrorCode read() {
        while (place_ < line_.size() && line_[place_] == '\n')
            ++place_;
        // The cast keeps a byte above 127 from turning negative where char is signed: 0xE4 is
        // returned as 228, not -28, and can index the set's classes.
        return place_ < line_.size() ? ErrorCode(static_cast<std::uint8_t>(line_[place_++])) : ER_END_OF_FILE;
    }
    ErrorCode tell() { return static_cast<std::int32_t>(place_); }
    ErrorCode seek(int place) {
        place_ = static_cast<std::size_t>(place);
        return ok;
    }
    FileHandle* file() { return nullptr; }

private:
    std::string_view line_;
    std::size_t place_ = 0;
};

// Collects characters up to a separator, which is consumed and kept in `last_character`. The end
// of the input counts as the end of a record and as success; other read errors are returned.
template <typename Characters>
ErrorCode read_field(const ItemSet& set, Characters& characters, TextField& field) {
    field = {};
    while ((field.last_character = characters.read()).succeeded()) {
        const SeparatorClass kind = set.classes[field.last_character.value()];
        // Tested first, so an ignored character is dropped even if it is also a separator, and
        // does not count towards the length.
        if (has(kind, SeparatorClass::Ignored))
            continue;
        if (has(kind, SeparatorClass::EndsField | SeparatorClass::EndsRecord)) {
            field.ended_by = kind;
            return ok;
        }
        // `length` goes on counting when `text` is full, so a length above TextField::longest
        // shows that the text was cut.
        if (++field.length <= TextField::longest)
            field.text += static_cast<char>(field.last_character.value());
    }
    field.ended_by = SeparatorClass::EndsRecord;
    return field.last_character == ER_END_OF_FILE ? ok : field.last_character;
}

/// As read_field, for where the end of the file means that nothing is left.
template <typename Characters>
ErrorCode read_first_field(const ItemSet& set, Characters& characters, TextField& field) {
    TRY(read_field(set, characters, field));
    // An empty column that a separator ended is still a field; without a separator, nothing was
    // left to read.
    return field.length == 0 && field.last_character == ER_END_OF_FILE ? ER_END_OF_FILE : ok;
}

/// Returns the character that ended the line, or ER_END_OF_FILE.
template <typename Characters>
ErrorCode skip_line(const ItemSet& set, Characters& characters) {
    while (true) {
        const int character = TRY_VALUE(characters.read());
        if (has(set.classes[character], SeparatorClass::EndsRecord))
            return character;
    }
}

// Passes over empty lines and those that begin with two slashes, and leaves the reader at the
// first character of the next line.
template <typename Characters>
ErrorCode skip_to_record(const ItemSet& set, Characters& characters) {
    while (true) {
        const int start = TRY_VALUE(characters.tell());
        const int first = TRY_VALUE(characters.read());
        if (has(set.classes[first], SeparatorClass::EndsRecord))
            continue;
        // The second character is read only after a slash. For "/5", or a lone slash at the end,
        // going back to `start` gives the column its slash again.
        if (first != '/' || characters.read() != '/')
            return characters.seek(start);
        TRY(skip_line(set, characters));
    }
}

void store_column(std::string_view text, RecordDescriptor record, const FieldPath& path) {
    FieldRef field;
    if (FVFieldRefPath(field, record, path).succeeded())
        (void)FVConvertValue(field_of(text), field); // A text that does not convert leaves the field as it is.
}

/// `skip_first` passes over the column that holds the record type. A column that the set ignores on import is read
/// and told, and never stored.
template <typename Characters>
ErrorCode read_record(const ItemSet& set, Characters& characters, RecordDescriptor record,
                      const TextFieldProcedure& procedure, const ColumnList& columns, bool skip_first = false) {
    const auto tell = [&](const TextRecordEvent& event) { return procedure && procedure(event); };
    TRY(skip_to_record(set, characters));

    TextField field;
    // Read before record_begins is told, so that an input with nothing left causes no event.
    TRY(read_first_field(set, characters, field));
    tell({TextRecordEvent::record_begins, record, characters.file()});
    bool line_ended = has(field.ended_by, SeparatorClass::EndsRecord);
    for (int position = 1; const FieldPath& path : columns) {
        // One field is already in hand. Without a type column it belongs to the first path; with
        // one it is dropped and the next is read, so a line of 3 and abc stores abc under the
        // first path.
        if (position > 1 || skip_first) {
            // On a short line the remaining columns are neither told nor stored, and their fields
            // keep the values they had.
            if (line_ended)
                break;
            TRY(read_field(set, characters, field));
        }
        // The procedure hears of every column reached, ignored ones too; when it answers true,
        // nothing is stored here.
        if (!tell({position++, record, characters.file(), &path, &field}) && !set.is_import_ignored(path))
            store_column(field.text, record, path);
        line_ended = has(field.ended_by, SeparatorClass::EndsRecord);
    }
    // Surplus columns must be passed over, or the next call would take them for a record. A last
    // line without a line end is no error.
    if (!line_ended)
        if (const ErrorCode skipped = skip_line(set, characters); skipped != ER_END_OF_FILE)
            TRY(skipped);
    tell({TextRecordEvent::record_ends, record, characters.file()});
    return ok;
}

std::size_t column_width(ConstFieldRef field) {
    switch (field.type) {
        case FieldType::Integer:
        // Five characters for every two bytes, at most 20: sizes 1 and 2 give 5, size 4 gives 10,
        // size 8 gives 20.
        case FieldType::CodedNumber: return std::min<std::size_t>((field.bytes.size() + 1) / 2 * 5, 20);
        case FieldType::Date:
        case FieldType::Time: return 6;
        case FieldType::Decimal: return 15;
        default: return field.bytes.size();
    }
}

/// Six digits are read back through the year window, so a date outside it keeps its full year.
std::optional<std::string> date_outside_window(ConstFieldRef field) {
    const DayNumber day = fields::day_in(field.bytes);
    if (!day.is_set())
        return std::nullopt;
    const CalendarDate date = calendar_date(day);
    // The date is rebuilt from two digits of its year. If the window takes 35 for 2035, a date in
    // 1935 comes back as another day and is written in full.
    if (DTDayFromParts(date.day, date.month, date.year % 100, YearWindow::On) == day)
        return std::nullopt;
    return DTDateToText(day, DateText::Digits | DateText::FullYear);
}

/// A pair of amounts in the two currencies is written as its second-currency half: the import works out the other.
ConstFieldRef written_part(ConstFieldRef field) {
    if (field.type == FieldType::CodedNumber && field.bytes.size() == sizeof(AmountPair))
        return {field.bytes.subspan(offsetof(AmountPair, second), sizeof(Amount)), FieldType::Decimal};
    return field;
}

std::string column_text(ConstRecordDescriptor record, const FieldPath& path) {
    constexpr std::size_t longest_number = 64;
    ConstFieldRef field;
    // A field that the record lacks gives an empty text, so that the columns after it keep their
    // places.
    if (FVFieldRefPath(field, record, path).failed())
        return {};
    // Must come before the width is worked out, because the half has its own type and size: a pair
    // is written as a Decimal, 15 wide.
    field = written_part(field);
    if (field.type == FieldType::Date)
        if (std::optional<std::string> full = date_outside_window(field))
            return *full;

    const std::size_t width = column_width(field);
    const bool may_be_longer = is_numeric(field.type) && field.type != FieldType::Date && field.type != FieldType::Time;
    // Numbers get a buffer wider than their column, so that a long one is not cut. The result
    // keeps the column's width or the number's own length, whichever is larger: 12 characters stay
    // whole in a column of 10.
    ByteVector converted(may_be_longer ? longest_number : width, ' ');
    if (FVConvertValue(field, {converted, FieldType::Text}).failed())
        return {};
    const std::string_view text = text_of(converted);
    return std::string(text.substr(0, std::max(width, without_padding(text).size())));
}

ErrorCode write_line(FileHandle& file, const std::vector<std::string>& columns, TextLineEnd end) {
    std::string line;
    for (const std::string& column : columns) {
        // A tab or line end inside a value would split the column or the line when read back.
        for (const char character : column)
            line += character == '\t' || character == '\r' || character == '\n' ? ' ' : character;
        // The last column is known by its address, since another may hold the same text. Without
        // Close it gets a tab too, so that more columns can follow on the line.
        line += &column == &columns.back() && end == TextLineEnd::Close ? "\r\n" : "\t";
    }
    return FAWriteExact(file, line);
}

} // namespace

ErrorCode FMLoadItemSet(ItemSet& set, ResFile& file, ResourceId id) {
    ByteVector block;
    TRY(RFLoadIntoBuffer(file, item_set_resource, id, block));
    return parse_item_set_block(block, set);
}

ErrorCode FMLoadItemSetFromFile(ItemSet& set, const FileSpec& spec, ResourceId id) {
    ResFile file;
    TRY(RFOpenFile(file, spec, ResOpen::Read));
    return FMLoadItemSet(set, file, id);
}

void FMFreeItemSet(ItemSet& set) { set = {}; }

// Uses up the type column and its separator, so that the file then stands at the first column of
// that type's list.
ErrorCode FMReadRecordType(const ItemSet& set, FileHandle& file) {
    FileCharacters characters(file);
    TextField field;
    TRY(read_first_field(set, characters, field));
    std::int32_t record_type = 0;
    TRY(FVConvertValue(field_of(field.text), field_of(record_type)));
    return record_type;
}

ErrorCode FMReadTextRecord(const ItemSet& set, FileHandle& file, RecordDescriptor record,
                           const TextFieldProcedure& procedure) {
    FileCharacters characters(file);
    return read_record(set, characters, record, procedure, set.default_columns);
}

ErrorCode FMReadTextRecordOfType(const ItemSet& set, FileHandle& file, RecordDescriptor record,
                                 const TextFieldProcedure& procedure, int record_type) {
    const ColumnList* columns = columns_of(set, record_type);
    FileCharacters characters(file);
    return columns ? read_record(set, characters, record, procedure, *columns) : ER_PARAM;
}

ErrorCode FMReadTextLine(const ItemSet& set, std::string_view line, RecordDescriptor record,
                         const TextFieldProcedure& procedure, std::optional<int> record_type) {
    // A NUL byte is no text: the line is refused before any of it is stored.
    if (line.find('\0') != std::string_view::npos)
        return ER_BAD_OBJECT;
    const ColumnList* columns = columns_of(set, record_type);
    LineCharacters characters(line);
    // The line is read from its start again, type column included, hence `skip_first` whenever a
    // type is given.
    return columns ? read_record(set, characters, record, procedure, *columns, record_type.has_value()) : ER_PARAM;
}

ErrorCode FMReadLineRecordType(const ItemSet& set, std::string_view line) {
    LineCharacters characters(line);
    TRY(skip_to_record(set, characters));
    TextField field;
    TRY(read_first_field(set, characters, field));
    const std::string_view digits = fields::without_blanks(field.text);
    if (digits.empty())
        return 0;
    // Four digits keep std::stoi within range, and the digit test rules out signs: 9999 passes,
    // while -1 and 12345 give ER_PARAM.
    constexpr std::size_t longest_type = 4;
    if (digits.size() > longest_type || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return ER_PARAM;
    return std::stoi(std::string(digits));
}

// Starts wherever the file stands, so in the middle of a line it skips just the rest.
ErrorCode FMSkipTextLine(const ItemSet& set, FileHandle& file) {
    FileCharacters characters(file);
    return skip_line(set, characters);
}

ErrorCode FMWriteTextRecord(const ItemSet& set, FileHandle& file, ConstRecordDescriptor record) {
    return FMWriteTextRecordEx(set, file, record, std::nullopt);
}

ErrorCode FMWriteTextRecordEx(const ItemSet& set, FileHandle& file, ConstRecordDescriptor record,
                              std::optional<int> record_type, TextLineEnd end, TextLineMarker marker) {
    const ColumnList* paths = columns_of(set, record_type);
    if (!paths)
        return ER_PARAM;
    std::vector<std::string> columns;
    // The type goes first, where FMReadLineRecordType looks for it; the marker comes between it
    // and the fields.
    if (record_type)
        columns.push_back(std::to_string(*record_type));
    if (marker == TextLineMarker::Marked)
        columns.emplace_back("X");
    for (const FieldPath& path : *paths)
        columns.push_back(column_text(record, path));
    return write_line(file, columns, end);
}

ErrorCode FMWriteTitleLine(const ItemSet& set, FileHandle& file, const ColumnTitleProcedure& title) {
    return FMWriteTitleLineOfType(set, file, std::nullopt, TextLineEnd::Close, title);
}

ErrorCode FMWriteTitleLineOfType(const ItemSet& set, FileHandle& file, std::optional<int> record_type, TextLineEnd end,
                                 const ColumnTitleProcedure& title) {
    const ColumnList* paths = columns_of(set, record_type);
    if (!paths)
        return ER_PARAM;
    std::vector<std::string> columns;
    if (record_type)
        columns.emplace_back("TYPE");
    for (const FieldPath& path : *paths) {
        // `name` refers into `columns` and holds only until the next emplace_back, which may move
        // the strings.
        std::string& name = columns.emplace_back(path.to_text());
        if (const auto more = title ? title(path, name) : std::nullopt)
            name += " \\ " + *more;
    }
    return write_line(file, columns, end);
}
