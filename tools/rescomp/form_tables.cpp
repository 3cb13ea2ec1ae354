// A field form written out: its field table, formats and slots into the program, and its record as a struct and the
// numbers of its fields into the header.
#include "tools/rescomp/coded_field_pool.h"
#include "tools/rescomp/form_source.h"
#include "tools/rescomp/initializer.h"
#include "tools/rescomp/window_record.h"

#include <algorithm>

namespace rescomp {

namespace {

/// The edit formats: check number and character check.
constexpr std::uint16_t integer_edit = 0x0202;
constexpr std::uint16_t amount_edit = 0x0303;
constexpr std::uint16_t date_edit = 0x0502;

/// `DemoPage` gives `demo_page`.
std::string snake_name(const std::string& name) {
    std::string snake;
    for (const char character : name) {
        if (std::isupper(static_cast<unsigned char>(character))) {
            if (!snake.empty())
                snake += '_';
            snake += static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
        } else {
            snake += character;
        }
    }
    return snake;
}

std::uint16_t default_edit(const recgen::Field& field) {
    switch (field.type) {
        case recgen::Type::Integer: return integer_edit;
        case recgen::Type::Date: return date_edit;
        case recgen::Type::Decimal:
        case recgen::Type::Percent:
        case recgen::Type::Quantity:
        case recgen::Type::Amount:
        case recgen::Type::Price:
        case recgen::Type::AmountPair:
        case recgen::Type::PricePair: return amount_edit;
        default: return 0;
    }
}

FieldFormat final_format(const FormFieldLine& line, FieldFormat format) {
    if (line.raw_format)
        return FieldFormat::from_word(*line.raw_format);
    if (line.decimals)
        format = format.without(FormatFlag::AnyPreset).with_decimals(*line.decimals);
    if (line.preset != FormatFlag::None)
        format = format.without(FormatFlag::AnyPreset).with(line.preset);
    if (line.width)
        format = format.with_width(*line.width);
    return format;
}

std::string cpp_member_type(const FormFieldLine& line) {
    const recgen::Field& field = line.field;
    const std::string size = std::to_string(field.size);
    switch (field.type) {
        case recgen::Type::Date: return "DayNumber";
        case recgen::Type::Time: return "UInt32";
        case recgen::Type::AmountPair:
        case recgen::Type::PricePair: return "AmountPair";
        case recgen::Type::Decimal:
        case recgen::Type::Percent:
        case recgen::Type::Quantity:
        case recgen::Type::Amount:
        case recgen::Type::Price: return "Decimal<" + size + ">";
        case recgen::Type::Integer:
        case recgen::Type::Choice:
            return field.size == 2 ? "Int16" : field.size == 4 ? "Int32" : "Stored<std::int64_t>";
        default: return "Text<" + size + ">";
    }
}

/// The field table, the formats and the slots, as C++.
struct FormTables {
    std::vector<std::string> fields;
    std::vector<std::string> formats;
    std::vector<std::string> slots;
    std::vector<std::string> statics;
};

std::string cpp_bytes(const ByteVector& bytes) {
    std::vector<std::string> values;
    for (const std::uint8_t byte : bytes)
        values.push_back(std::to_string(byte));
    return source::join(values, ",");
}

/// The sizes of a form's record: one row, and all its rows.
struct RecordSizes {
    int row = 0;
    int record = 0;
};

/// Gives each field its offset: the order of the lines is the order of the record, packed, unless a field is pinned.
RecordSizes place_fields(FormSource& form) {
    int next = 0;
    RecordSizes sizes;
    for (FormFieldLine& field : form.fields) {
        field.offset = field.pinned.value_or(next);
        if (field.pinned && *field.pinned != next)
            source::fail(field.where, code_to_text(field.field.code) + " lies at " + std::to_string(next) + ", not @" +
                                          std::to_string(*field.pinned));
        next = field.offset + field.field.size;
        sizes.row = std::max(sizes.row, next);
    }
    sizes.record = sizes.row * form.data_rows;
    if (sizes.record > largest_record)
        source::fail(form.where, "the data record would have " + std::to_string(sizes.record) + " bytes");
    if (static_cast<int>(form.fields.size()) * form.data_rows > most_fields)
        source::fail(form.where, "a form has fewer than 4096 fields");
    return sizes;
}

/// The type that the form's field table gives a field: a coded type without its description in the pool is plain.
FieldType slot_field_type(const FormFieldLine& field, FieldFormat format) {
    if (field.field.type == recgen::Type::Choice)
        return FieldType::Integer;
    const FieldType type = field.field.field_type();
    if (format.pool_offset() == 0 && (type == FieldType::CodedText || type == FieldType::CodedNumber))
        return field.field.type == recgen::Type::Text ? FieldType::Text : FieldType::Integer;
    return type;
}

/// Adds the field's entries to the field table, the formats and the slots.
void add_field_tables(FormTables& tables, const FormFieldLine& field, const std::string& prefix, int index,
                      CodedFieldPool& pool, source::CppFile& program) {
    const std::string suffix = std::to_string(index);
    const FieldFormat format = final_format(field, pool.format_of(field.field));
    const FieldType type = slot_field_type(field, format);
    const int width = static_cast<int>(format.width());
    const int input = field.input.value_or(width);
    if (input > width)
        source::fail(field.where, "the input of " + code_to_text(field.field.code) + " is longer than its " +
                                      std::to_string(width) + " characters");
    tables.fields.push_back(
        "{" +
        source::join({source::cpp_code(field.field.code), "FieldType{" + std::to_string(to_underlying(type)) + "}",
                      std::to_string(field.field.size), std::to_string(field.offset), "1"}) +
        "}");
    tables.formats.push_back("FieldFormat::from_word(" + source::cpp_hex(format.word()) + ")");

    const std::string check =
        field.check.empty() ? ""
                            : add_array(program, "std::uint8_t", prefix + "check_" + suffix, {cpp_bytes(field.check)});
    std::vector<std::string> archives;
    for (const FourCharCode archive : field.archives)
        archives.push_back(source::cpp_code(archive));
    std::vector<std::string> entries;
    for (const std::string& entry : field.entries)
        entries.push_back(source::cpp_text(entry));
    tables.slots.push_back(
        Initializer()
            .text("label", field.label)
            .number("line", field.line)
            .number("column", field.column)
            .number("input_length", input)
            .number("display_length", width)
            .number("visible_length", (width + field.lines - 1) / field.lines)
            .add("flags", "SlotFlags{" + source::cpp_hex(to_underlying(field.flags)) + "}")
            .add("edit_format", source::cpp_hex(field.edit.value_or(default_edit(field.field))))
            .add("check", check)
            .add("extra_kind",
                 field.extra == ExtraKind::None ? "" : "ExtraKind{" + std::to_string(to_underlying(field.extra)) + "}")
            .add("extra_code", field.extra_code == FourCharCode::None ? "" : source::cpp_code(field.extra_code))
            .add("archives", add_array(program, "FourCharCode", prefix + "archives_" + suffix, archives))
            .text("help", field.help)
            .add("entries", add_array(program, "std::string_view", prefix + "entries_" + suffix, entries))
            .add("monospaced", field.proportional ? "false" : "")
            .flag("hidden", field.hidden)
            .add("label_style", field.bold_label ? "FontStyle::Bold" : "")
            .add("colors", field.colors ? source::cpp_hex(*field.colors) : "")
            .add("page", field.page == 0 ? "" : std::to_string(field.page))
            .cpp());
}

/// The header: the form's number, its record as a struct, and the numbers of its fields.
void emit_form_header(const FormSource& form, RecordSizes sizes, Compilation& compilation) {
    source::CppFile& header = compilation.header(form.where);
    for (const char* file : {"framework/runtime/day_number.h", "framework/runtime/decimal.h",
                             "framework/runtime/text.h", "framework/runtime/stored.h", "<array>"})
        header.include(file);
    const std::string name = snake_name(form.name);
    header.add("namespace forms { inline constexpr int " + name + " = " + std::to_string(form.number) + "; }");
    // A form of statics alone has no record.
    if (form.fields.empty())
        return;
    // The form's struct names its form, so that the program reaches a record only as the struct of its own form.
    const std::string form_number = "    static constexpr int form_number = " + std::to_string(form.number) + ";";
    const bool is_list = form.data_rows > 1;
    const std::string row_struct = form.name + (is_list ? "Row" : "Form");
    header.add("\nstruct " + row_struct + " {");
    if (!is_list)
        header.add(form_number);
    for (const FormFieldLine& field : form.fields)
        header.add("    " + cpp_member_type(field) + " " + field.field.name + "{};");
    header.add("};\nstatic_assert(sizeof(" + row_struct + ") == " + std::to_string(sizes.row) + ");");
    if (is_list)
        header.add("\nstruct " + form.name + "Form {\n" + form_number + "\n    std::array<" + row_struct + ", " +
                   std::to_string(form.data_rows) + "> rows;\n};\nstatic_assert(sizeof(" + form.name +
                   "Form) == " + std::to_string(sizes.record) + ");");
    std::vector<std::string> numbers;
    int number = 0;
    for (const FormFieldLine& field : form.fields)
        numbers.push_back("inline constexpr int " + field.field.name + " = " + std::to_string(++number) + ";");
    header.add("namespace " + name + "_fields {\n" + source::join(numbers, "\n") + "\n}");
}

} // namespace

void emit_form(FormSource& form, Compilation& compilation) {
    CodedFieldPool& pool = compilation.kind<CodedFieldPool>();
    source::CppFile& program = compilation.program(form.where);
    program.include("framework/ui/forms/form_def.h");
    const std::string prefix = "form_" + std::to_string(form.number) + "_";
    const RecordSizes sizes = place_fields(form);

    FormTables tables;
    int index = 0;
    for (const FormFieldLine& field : form.fields)
        add_field_tables(tables, field, prefix, index++, pool, program);
    for (const FormStatic& item : form.statics)
        tables.statics.push_back(
            Initializer()
                .add("kind", "FormStaticDef::Kind{" + std::to_string(to_underlying(item.kind)) + "}")
                .number("first_line", item.first_line)
                .number("last_line", item.last_line)
                .text("text", item.text)
                .add("page", item.page == 0 ? "" : std::to_string(item.page))
                .cpp());

    const std::string fields = add_array(program, "FormField", prefix + "fields", tables.fields);
    const std::string formats = add_array(program, "FieldFormat", prefix + "formats", tables.formats);
    const std::string slots = add_array(program, "FormSlotDef", prefix + "slots", tables.slots);
    const std::string statics = add_array(program, "FormStaticDef", prefix + "statics", tables.statics);
    std::vector<std::string> page_titles;
    for (const std::string& title : form.pages)
        page_titles.push_back(source::cpp_text(title));
    const std::string pages = add_array(program, "std::string_view", prefix + "pages", page_titles);
    FormFlags flags = form.flags;
    if (form.data_rows > 1)
        flags |= FormFlags::ListForm;
    add_resource(program, form.number,
                 Initializer()
                     .number("number", form.number)
                     .text("name", form.name)
                     .add("flags", "FormFlags{" + source::cpp_hex(to_underlying(flags)) + "}")
                     .number("record_size", sizes.record)
                     .number("data_rows", form.data_rows)
                     .number("visible_rows", form.visible_rows)
                     .number("row_size", form.data_rows > 1 ? sizes.row : 0)
                     .add("fields", fields)
                     .add("formats", formats)
                     .add("slots", slots)
                     .add("statics", statics)
                     .add("pages", pages)
                     .cpp("FormDef"));
    emit_form_header(form, sizes, compilation);
}

} // namespace rescomp
