#include "framework/runtime/fields/text_records.h"

#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/system_error.h"

#include <algorithm>

namespace {

/// Null for a type that the set does not have.
const ColumnList* columns_of(const ItemSet& set, std::optional<int> record_type) {
    if (!record_type)
        return &set.default_columns;
    const auto place = static_cast<std::size_t>(*record_type);
    return place < set.record_types.size() ? &set.record_types[place] : nullptr;
}

ErrorCode read_character(FileHandle& file) {
    ErrorCode character = FAReadChar(file);
    while (character == '\n')
        character = FAReadChar(file);
    return character;
}

ErrorCode read_field(const ItemSet& set, FileHandle& file, TextField& field) {
    field = {};
    while ((field.last_character = read_character(file)).succeeded()) {
        const SeparatorClass kind = set.classes[field.last_character.value()];
        if (has(kind, SeparatorClass::Ignored))
            continue;
        if (has(kind, SeparatorClass::EndsField | SeparatorClass::EndsRecord)) {
            field.ended_by = kind;
            return ok;
        }
        if (++field.length <= TextField::longest)
            field.text += static_cast<char>(field.last_character.value());
    }
    field.ended_by = SeparatorClass::EndsRecord;
    return field.last_character == ER_END_OF_FILE ? ok : field.last_character;
}

/// As read_field, for where the end of the file means that nothing is left.
ErrorCode read_first_field(const ItemSet& set, FileHandle& file, TextField& field) {
    TRY(read_field(set, file, field));
    return field.length == 0 && field.last_character == ER_END_OF_FILE ? ER_END_OF_FILE : ok;
}

ErrorCode skip_to_record(const ItemSet& set, FileHandle& file) {
    while (true) {
        const int start = TRY_VALUE(FATell(file));
        const int first = TRY_VALUE(read_character(file));
        if (has(set.classes[first], SeparatorClass::EndsRecord))
            continue;
        if (first != '/' || read_character(file) != '/')
            return FASeek(file, SeekFrom::Start, start);
        TRY(FMSkipTextLine(set, file));
    }
}

void store_column(std::string_view text, RecordDescriptor record, const FieldPath& path) {
    FieldRef field;
    if (FVFieldRefPath(field, record, path).succeeded())
        (void)FVConvertValue(field_of(text), field); // A text that does not convert leaves the field as it is.
}

ErrorCode read_record(const ItemSet& set, FileHandle& file, RecordDescriptor record,
                      const TextFieldProcedure& procedure, const ColumnList& columns) {
    const auto tell = [&](const TextRecordEvent& event) { return procedure && procedure(event); };
    TRY(skip_to_record(set, file));

    TextField field;
    for (int position = 1; const FieldPath& path : columns) {
        TRY(position == 1 ? read_first_field(set, file, field) : read_field(set, file, field));
        if (position == 1)
            tell({TextRecordEvent::record_begins, record, &file});
        if (!tell({position++, record, &file, &path, &field}))
            store_column(field.text, record, path);
        if (has(field.ended_by, SeparatorClass::EndsRecord))
            break;
    }
    if (!has(field.ended_by, SeparatorClass::EndsRecord))
        if (const ErrorCode skipped = FMSkipTextLine(set, file); skipped != ER_END_OF_FILE)
            TRY(skipped);
    tell({TextRecordEvent::record_ends, record, &file});
    return ok;
}

std::size_t column_width(ConstFieldRef field) {
    switch (field.type) {
        case FieldType::Integer:
        case FieldType::CodedNumber: return std::min<std::size_t>((field.bytes.size() + 1) / 2 * 5, 20);
        case FieldType::Date:
        case FieldType::Time: return 6;
        case FieldType::Decimal: return 15;
        default: return field.bytes.size();
    }
}

std::string column_text(ConstRecordDescriptor record, const FieldPath& path) {
    constexpr std::size_t longest_number = 64;
    ConstFieldRef field;
    if (FVFieldRefPath(field, record, path).failed())
        return {};

    const std::size_t width = column_width(field);
    const bool may_be_longer = is_numeric(field.type) && field.type != FieldType::Date && field.type != FieldType::Time;
    ByteVector converted(may_be_longer ? longest_number : width, ' ');
    if (FVConvertValue(field, {converted, FieldType::Text}).failed())
        return {};
    const std::string_view text = text_of(converted);
    return std::string(text.substr(0, std::max(width, without_padding(text).size())));
}

ErrorCode write_line(FileHandle& file, const std::vector<std::string>& columns, TextLineEnd end) {
    std::string line;
    for (const std::string& column : columns) {
        for (const char character : column)
            line += character == '\t' || character == '\r' || character == '\n' ? ' ' : character;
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

ErrorCode FMReadRecordType(const ItemSet& set, FileHandle& file) {
    TextField field;
    TRY(read_first_field(set, file, field));
    std::int32_t record_type = 0;
    TRY(FVConvertValue(field_of(field.text), field_of(record_type)));
    return record_type;
}

ErrorCode FMReadTextRecord(const ItemSet& set, FileHandle& file, RecordDescriptor record,
                           const TextFieldProcedure& procedure) {
    return read_record(set, file, record, procedure, set.default_columns);
}

ErrorCode FMReadTextRecordOfType(const ItemSet& set, FileHandle& file, RecordDescriptor record,
                                 const TextFieldProcedure& procedure, int record_type) {
    const ColumnList* columns = columns_of(set, record_type);
    return columns ? read_record(set, file, record, procedure, *columns) : ER_PARAM;
}

ErrorCode FMSkipTextLine(const ItemSet& set, FileHandle& file) {
    while (true) {
        const int character = TRY_VALUE(read_character(file));
        if (has(set.classes[character], SeparatorClass::EndsRecord))
            return character;
    }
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
        std::string& name = columns.emplace_back(path.to_text());
        if (const auto more = title ? title(path, name) : std::nullopt)
            name += " \\ " + *more;
    }
    return write_line(file, columns, end);
}
