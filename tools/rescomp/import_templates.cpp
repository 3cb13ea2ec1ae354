#include "tools/rescomp/import_templates.h"

#include "framework/runtime/windows_1252.h"
#include "tools/rescomp/item_sets.h"
#include "tools/rescomp/record_resources.h"
#include "tools/source/line_reader.h"

#include <algorithm>
#include <map>

namespace rescomp {

namespace {

using recgen::Declarations;
using recgen::Layout;
using recgen::Record;
using recgen::Value;

/// One code has one title wherever it stands, so a kind's layout shows the titles of the record it carries.
class Titles {
public:
    explicit Titles(const Declarations& records) {
        for (const Record& record : records.records())
            add(record);
        for (const Layout& layout : records.layouts())
            add(layout);
    }

    /// Its values, each with the title of its path.
    std::vector<Value> values(const Layout& layout) const {
        std::vector<Value> values = layout.values();
        for (Value& value : values)
            if (const Value* titled = find(value); titled && value.title.empty())
                value.title = titled->title;
        return values;
    }

    /// The declaration that titles the path, which also says what its codes mean.
    const Value* find(const Value& value) const {
        const auto found = value.path.empty() ? titled_.end() : titled_.find(value.path.to_text());
        return found == titled_.end() ? nullptr : &found->second;
    }

private:
    void add(const Layout& layout) {
        for (const Value& value : layout.values())
            if (!value.path.empty() && !value.title.empty())
                titled_.try_emplace(value.path.to_text(), value);
    }

    std::map<std::string, Value> titled_;
};

/// Key 1 is the head's number: journal entries, open items, movements.
bool is_keyed_by_number(const Record& archive) {
    return !archive.keys.empty() && archive.keys.front().number == 1 && archive.keys.front().segments.size() == 1 &&
           archive.keys.front().segments.front().sources.front() == "head.number";
}

/// Of the head only the number may be a column, and only of an archive keyed by it; stamps, flags and the row count
/// are the database's.
bool may_be_column(const Value& value, bool numbered) {
    return !value.name.starts_with("head.") || (value.name == "head.number" && numbered);
}

bool begins_with(const FieldPath& path, const FieldPath& start) {
    return path.size() > start.size() && std::ranges::equal(path.steps().first(start.size()), start.steps());
}

TemplateColumn column_of(const Value& value, const Titles& titles) {
    const Value* titled = titles.find(value);
    return {value, value.posted, titled ? titled->field : value.field};
}

/// Those of its `import` lines, where an array or a group stands for all its values; without any, every titled
/// field that may be a column.
std::vector<TemplateColumn> columns_of(const Layout& layout, bool numbered, const Titles& titles) {
    const std::vector<Value> values = titles.values(layout);
    std::vector<TemplateColumn> columns;
    for (const source::Node& node : layout.import_lines) {
        source::LineReader line(node);
        line.accept("import");
        for (const FieldPath& path : read_columns(line)) {
            const std::string name = path.to_text();
            std::vector<const Value*> named;
            for (const Value& value : values)
                if (!value.path.empty() && (value.path == path || begins_with(value.path, path)))
                    named.push_back(&value);
            if (named.empty())
                line.fail(name + " is not a value, an array or a group of this record");
            for (const Value* value : named) {
                if (!may_be_column(*value, numbered))
                    line.fail(value->name == "head.number"
                                  ? "the number is a column only of an archive keyed by it"
                                  : "the head's " + value->name.substr(5) + " is never a column");
                if (value->title.empty())
                    line.fail(value->path.to_text() + " has no title; a column needs one");
                columns.push_back(column_of(*value, titles));
            }
        }
    }
    if (layout.import_lines.empty())
        for (const Value& value : values)
            if (!value.path.empty() && !value.title.empty() && may_be_column(value, numbered))
                columns.push_back(column_of(value, titles));
    return columns;
}

/// The heads of kind k are lines of type 2k - 1 and their rows of type 2k; an archive without kinds counts as kind
/// 1. A layout whose columns are none (`import` alone) gives no type.
ImportTemplate template_of(const Record& archive, const Declarations& records, const Titles& titles) {
    const bool numbered = is_keyed_by_number(archive);
    std::map<int, TemplateType> types;
    const auto put = [&](int type, const Layout* layout) {
        if (layout)
            types[type] = {type, layout, columns_of(*layout, numbered && layout->head == HeadKind::Record, titles)};
    };
    put(0, &archive);
    put(1, &archive);
    if (!archive.flat_import)
        put(2, records.find_record(archive.rows));
    for (const Layout& layout : records.layouts()) {
        if (layout.kind_of == archive.code) {
            put(2 * layout.kind - 1, &layout);
            put(2 * layout.kind, records.find_kind(archive.rows, layout.kind));
        }
    }
    ImportTemplate made{&archive, archive_resource("IM", archive.code)};
    for (auto& [type, columns] : types)
        if (type == 0 || !columns.columns.empty())
            made.types.push_back(std::move(columns));
    return made;
}

// The document.

std::string enum_values(const recgen::Enum& enumeration) {
    std::vector<std::string> members;
    for (const recgen::Enum::Member& member : enumeration.members) {
        // The file holds flags as the decimal sum of their values.
        const std::string name = enumeration.is_flags || member.text.empty() ? member.name : member.text;
        members.push_back(std::to_string(member.value) + " " + name);
    }
    return (enumeration.is_flags ? "sum of " : "") + source::join(members);
}

std::string lookups_of(const recgen::Field& field) {
    std::vector<std::string> archives;
    for (const recgen::Lookup& lookup : field.lookups)
        archives.push_back(code_to_text(lookup.archive));
    return "a code of " + source::join(archives, " or ");
}

/// The meaning of coded values.
std::string values_of(const recgen::Field& field) {
    if (field.enumeration)
        return enum_values(*field.enumeration);
    if (!field.lookups.empty())
        return lookups_of(field);
    if (field.type == recgen::Type::Choice)
        return "a position in the list " + code_to_text(field.list);
    if (field.type == recgen::Type::Checkbox)
        return "blank, or ticked";
    if (recgen::is_pair(field.type))
        return "the second-currency amount; the import works out the other";
    return {};
}

std::string type_of(const recgen::Field& field) {
    using enum recgen::Type;
    switch (field.type) {
        case Text: return "text";
        case Checkbox: return "checkbox";
        case Integer: return "whole number";
        case Choice: return field.enumeration ? "choice" : "list position";
        case Flags: return "flags";
        case Code: return "four-letter code, as a number";
        case Date: return "date";
        case Time: return "time";
        case Decimal: return "decimal";
        case Percent: return "percentage";
        case Quantity: return "quantity";
        case Amount: return "amount";
        case Price: return "price";
        case AmountPair: return "amount";
        case PricePair: return "price";
        default: return "bytes";
    }
}

/// As the item-set writer pads it; a number that needs more is written whole.
std::string width_of(const recgen::Field& field) {
    // A pair is written as its second-currency amount, a decimal.
    if (recgen::is_pair(field.type))
        return "15";
    switch (field.field_type()) {
        case FieldType::Integer:
        case FieldType::CodedNumber: return std::to_string(std::min((field.size + 1) / 2 * 5, 20));
        case FieldType::Date: return "6 (8 before 1932 or after 2031)";
        case FieldType::Time: return "6";
        case FieldType::Decimal: return "15";
        default: return std::to_string(field.size);
    }
}

std::string cell(std::string text) {
    std::string escaped;
    for (const char character : text)
        escaped += character == '|' ? std::string("\\|") : std::string(1, character);
    return escaped;
}

std::string type_heading(const ImportTemplate& archive, const TemplateType& type, bool typed) {
    if (type.type == 0)
        return typed ? "Default list (change files)" : "Columns";
    const bool is_row = type.type % 2 == 0;
    std::string heading = "Type " + std::to_string(type.type) + ": " + (is_row ? "rows" : "head");
    if (type.layout->kind)
        heading += " of kind " + std::to_string(type.layout->kind) + " (" + code_to_text(type.layout->id) + ")";
    else if (is_row)
        heading += " (" + code_to_text(archive.record->rows) + ")";
    return heading;
}

void write_type(const ImportTemplate& archive, const TemplateType& type, bool typed, std::string& text) {
    text += "\n#### " + type_heading(archive, type, typed) + "\n\n";
    text += "| Col. | Field | Title | Type | Width | Values | On import |\n";
    text += "|---:|---|---|---|---:|---|---|\n";
    int position = typed && type.type != 0 ? 2 : 1;
    for (const TemplateColumn& column : type.columns) {
        const recgen::Field& field = *column.value.field;
        text += "| " + std::to_string(position++) + " | `" + column.value.path.to_text() + "` | " +
                cell(column.value.title) + " | " + type_of(field) + " | " + width_of(field) + " | " +
                cell(values_of(*column.described)) + " | " + (column.ignored ? "ignored" : "read") + " |\n";
    }
}

} // namespace

ItemSet ImportTemplate::item_set() const {
    ItemSet set;
    for (const TemplateType& type : types) {
        ColumnList columns;
        for (const TemplateColumn& column : type.columns) {
            columns.push_back(column.value.path);
            if (column.ignored && !set.is_import_ignored(column.value.path))
                set.import_ignored.push_back(column.value.path);
        }
        set.record_types.resize(std::max<std::size_t>(set.record_types.size(), type.type + 1));
        set.record_types[static_cast<std::size_t>(type.type)] = columns;
        if (type.type == 0)
            set.default_columns = columns;
    }
    return set;
}

std::vector<ImportTemplate> import_templates(const Declarations& records) {
    const Titles titles(records);
    std::vector<ImportTemplate> templates;
    for (const Record& archive : records.records())
        if (archive.master == FourCharCode::None)
            if (ImportTemplate made = template_of(archive, records, titles); !made.types.front().columns.empty())
                templates.push_back(std::move(made));
    std::ranges::sort(templates, {}, [](const ImportTemplate& one) { return code_to_text(one.record->code); });
    return templates;
}

std::string import_formats_document(const Declarations& records) {
    std::string text = R"(# Import formats

Generated from the record declarations (`records/`) when the program is built: do not edit it. After changing a
declaration, refresh it with `cmake --build build --target program_resources && cp build/resources/import-formats.md docs/`.

Files are text in Windows-1252 with CR LF line ends (UTF-8 is also read), one field per column, separated by TAB, with
no heading line. Every value is padded with blanks to the width given here; a number that needs more is written
whole. Dates are day, month and year (`150326`, `15032040` or `15/03/2026`), times hours, minutes and seconds
(`153012`); decimals take `,` or `.` as their point. A line that begins with `//` is a comment.

An archive read one record per line takes the columns of its list (the import window lets you choose
them and their order; the columns given here are the full list). An archive with rows is read in its typed layout:
each line begins with its record type, a head line with an odd type is followed by its rows, with the type after it.
Journal entries have one pair of types for each kind: head type 2k - 1, rows 2k; the daily takings (kind 5) have a
head line alone, of type 9. Columns marked "ignored" are written
by the export and passed over by the import: posting keeps them, so loading cards and then entries counts nothing
twice. Of an amount kept in both currencies the file holds the second-currency amount. Numbers carry no thousands
points.

A file of marked changes ("File Generale delle Modifiche") may hold records of any archive, each in two lines: a
marker line (`#ADD`, `#MOD` or `#DEL`, TAB, the archive's code such as `DBCF`, TAB, the company's index counted from
0), then the record in that archive's default list. `#ADD` adds a record whose key is free, `#MOD` changes the record
with that key or adds it when there is none, `#DEL` deletes it. Empty lines and `//` comments before a marker are
passed over, and the logs keep the marker lines, so a corrected `.err` log imports again. Entries of an archive kept
by year that name another company are passed over.

"Cancellazione multipla" reads the file through the chosen columns, one record to delete per line: the columns of
the archive's key (the code, for customers and suppliers) pick the record, and the other columns are passed over. A
record that is missing, or that others depend on, is logged and stays.
)";
    for (const ImportTemplate& archive : import_templates(records)) {
        const bool typed = archive.types.size() > 2;
        text += "\n## " + code_to_text(archive.record->code) + ": " + archive.record->title + "\n\nTemplate `" +
                code_to_text(archive.id) + "`; " +
                (typed ? "typed layout, the record type in column 1."
                       : "one record per line, or as a typed line: type 1, then the same columns.") +
                "\n";
        for (const TemplateType& type : archive.types)
            if (typed || type.type == 0)
                write_type(archive, type, typed, text);
    }
    return to_utf8(text);
}

} // namespace rescomp
