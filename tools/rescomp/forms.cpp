#include "tools/rescomp/forms.h"

#include "framework/runtime/fields/field_value.h"
#include "framework/ui/forms/form_def.h"
#include "tools/expression/expression_compiler.h"
#include "tools/recgen/declarations.h"
#include "tools/rescomp/coded_field_pool.h"
#include "tools/rescomp/initializer.h"
#include "tools/rescomp/window_record.h"

#include <algorithm>
#include <set>

namespace rescomp {

namespace {

constexpr source::Range form_numbers{1, 32767};
constexpr int most_fields = 4095;
constexpr int largest_record = 65535;
constexpr source::Range widths{1, static_cast<std::int64_t>(FieldFormat::max_width)};

/// The form flags that every form has unless it says otherwise.
constexpr FormFlags default_form_flags = FormFlags::Notifies | FormFlags::LeavesAtEnds | FormFlags::SelectOnEntry;

/// The edit formats: check number and character check.
constexpr std::uint16_t integer_edit = 0x0202;
constexpr std::uint16_t amount_edit = 0x0303;
constexpr std::uint16_t date_edit = 0x0502;

/// One field as its line gives it, with what its record declaration adds.
struct FormFieldLine {
    source::Location where;
    recgen::Field field; ///< the type, size and format, as if declared in a record
    std::string label;
    SlotFlags flags = SlotFlags::EmptyReaches;
    std::optional<std::uint16_t> edit;
    std::optional<std::uint8_t> colors;
    std::optional<std::uint32_t> raw_format;
    std::optional<int> decimals;
    FormatFlag preset = FormatFlag::None;
    std::optional<int> width;
    std::optional<int> input;
    std::optional<int> pinned;
    std::optional<int> asserted_size;
    ByteVector check;
    ExtraKind extra = ExtraKind::None;
    FourCharCode extra_code = FourCharCode::None;
    std::vector<FourCharCode> archives;
    std::string help;
    std::vector<std::string> entries;
    bool hidden = false;
    bool placed_by_hand = false;
    bool proportional = false;
    bool bold_label = false;
    int lines = 1; ///< a text longer than its line wraps over so many
    int line = 1;
    int column = 0;
    int offset = 0;
};

struct FormStatic {
    FormStaticDef::Kind kind;
    int first_line;
    int last_line;
    std::string text;
};

struct FormSource {
    source::Location where;
    int number = 0;
    std::string name;
    const recgen::Record* record = nullptr;
    int data_rows = 1;
    int visible_rows = 1;
    FormFlags flags = default_form_flags;
    std::vector<FormFieldLine> fields;
    std::vector<FormStatic> statics;
    int line = 0;
    int column = 0;
};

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

recgen::Field typed(recgen::Type type, int size) {
    return {.type = type, .size = size, .format = recgen::default_format(type, size)};
}

/// The type words: they set type, size and format together.
bool read_type(source::LineReader& line, FormFieldLine& field) {
    using recgen::Type;
    const source::Token* next = line.peek();
    if (!next || !next->is_word())
        return false;
    const std::string word = next->value;
    static const std::set<std::string> words = {"text",     "int",      "integer", "date",    "time",
                                                "percent",  "quantity", "amount",  "price",   "pair",
                                                "checkbox", "choice",   "popup",   "password"};
    if (!words.contains(word))
        return false;
    line.word("a type");
    if (word == "text" || word == "password") {
        const int size = line.number("its length", widths);
        field.field = typed(Type::Text, size);
        if (word == "password")
            field.flags |= SlotFlags::Password;
    } else if (word == "int" || word == "integer") {
        const int digits = line.number("its digits", {1, 18});
        field.field = typed(Type::Integer, digits <= 4 ? 2 : digits <= 9 ? 4 : 8);
        field.field.format = FieldFormat(digits + (digits - 1) / 3, FormatFlag::AlignRight | FormatFlag::Separators);
    } else if (word == "date") {
        field.field = typed(Type::Date, 2);
    } else if (word == "time") {
        field.field = typed(Type::Time, 4);
    } else if (word == "percent") {
        field.field = typed(Type::Percent, 4);
    } else if (word == "quantity") {
        field.field = typed(Type::Quantity, 6);
    } else if (word == "amount") {
        field.field = typed(Type::Amount, 8);
    } else if (word == "price") {
        field.field = typed(Type::Price, 8);
    } else if (word == "pair") {
        field.field = typed(Type::AmountPair, 16);
    } else if (word == "checkbox") {
        field.field = typed(Type::Checkbox, 1);
        field.field.format = FieldFormat(1);
    } else if (word == "choice") {
        field.field = typed(Type::Choice, 2);
        field.field.list = line.code("the list of its choices");
    } else {
        field.field = typed(Type::Integer, 2);
        field.flags |= SlotFlags::PopUp;
        while (const std::optional<std::string> entry = line.optional_text())
            field.entries.push_back(*entry);
        if (field.entries.empty())
            line.fail("a pop-up needs its entries");
    }
    return true;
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

std::vector<FourCharCode> read_codes(std::string_view list, const source::Location& where) {
    std::vector<FourCharCode> codes;
    for (const std::string& part : source::split(list))
        codes.push_back(source::to_code(part, where));
    return codes;
}

/// The words that set a slot's flags, its look and its edit format.
void read_flag_options(source::LineReader& line, FormFieldLine& field) {
    const auto flag = [&](std::string_view word, SlotFlags bits) {
        if (line.flag(word))
            field.flags |= bits;
    };
    flag("upper", SlotFlags::UpperCase);
    flag("readonly", SlotFlags::Protected);
    flag("hatched", SlotFlags::Protected | SlotFlags::Hatched);
    flag("dimmed", SlotFlags::Protected | SlotFlags::Dimmed);
    flag("grey", SlotFlags::GreyFrame);
    flag("select", SlotFlags::SelectOnEntry);
    flag("always", SlotFlags::AlwaysCheck);
    if (line.flag("noempty"))
        field.flags = field.flags & ~SlotFlags::EmptyReaches;
    if (const auto raw = line.bits_option("flags"))
        field.flags |= SlotFlags(static_cast<std::uint16_t>(*raw));
    field.hidden = line.flag("hidden");
    field.proportional = line.flag("proportional");
    field.bold_label = line.flag("bold");
    if (const auto edit = line.bits_option("edit"))
        field.edit = static_cast<std::uint16_t>(*edit);
    if (const auto colors = line.bits_option("colors")) {
        if (*colors > 0xFF)
            line.fail("colors= is one byte: the text's entry below, the background's above");
        field.colors = static_cast<std::uint8_t>(*colors);
    }
}

/// The options that change the field's format, its sizes and its place in the record.
void read_format_options(source::LineReader& line, FormFieldLine& field) {
    field.raw_format = line.bits_option("format");
    field.width = line.number_option("width", widths);
    field.input = line.number_option("input", widths);
    field.asserted_size = line.number_option("size", {1, largest_record});
    field.lines = line.number_option("lines", {1, 20}).value_or(1);
    field.pinned = line.pin();
    if (const auto decimals = line.option("decimals")) {
        static const std::map<std::string, FormatFlag> presets = {
            {"pcl1", FormatFlag::Preset1}, {"pcl2", FormatFlag::Preset2}, {"pcl3", FormatFlag::Preset3},
            {"pcl4", FormatFlag::Preset4}, {"pcl5", FormatFlag::Preset5}, {"pcl6", FormatFlag::Preset6}};
        if (const auto preset = presets.find(*decimals); preset != presets.end())
            field.preset = preset->second;
        else
            field.decimals = static_cast<int>(source::to_number(*decimals, line.where(), {0, 15}));
    }
}

/// What the field offers beside its value: a help line, a table or a lookup.
void read_extra_options(source::LineReader& line, FormFieldLine& field) {
    if (const auto help = line.option("help"))
        field.help = *help;
    if (line.accept("help"))
        field.help = line.text("the help text");
    // A field that looks its code up keeps its lookup, and shows its help line as well.
    if (!field.help.empty() && field.extra == ExtraKind::None)
        field.extra = ExtraKind::Help;
    if (const auto table = line.code_option("table")) {
        field.extra = ExtraKind::Table;
        field.extra_code = *table;
    }
    // An unchecked lookup is offered, but the field's procedure judges the code: one that no archive has may be good.
    const bool unchecked = line.flag("unchecked");
    if (const auto lookup = line.option("lookup")) {
        field.extra = ExtraKind::Lookup;
        field.archives = read_codes(*lookup, line.where());
        if (field.archives.size() > recgen::max_lookups)
            line.fail("a lookup has up to four archives");
        field.extra_code = field.archives.front();
        // The open items of an account name the field that holds the account after LIPA; neither is an archive
        // whose codes the field must be in.
        if (field.extra_code != "LIPA"_cc && !unchecked)
            for (const FourCharCode archive : field.archives)
                field.field.lookups.push_back({archive});
    }
}

/// `at=LINE,COLUMN` places the field by hand.
void read_placement(source::LineReader& line, FormFieldLine& field) {
    const auto at = line.option("at");
    if (!at)
        return;
    const std::vector<std::string> place = source::split(*at);
    if (place.size() != 2)
        line.fail("at= is a line and a column: at=3,1");
    field.placed_by_hand = true;
    field.line = static_cast<int>(source::to_number(place[0], line.where(), {1, 999}));
    field.column = static_cast<int>(source::to_number(place[1], line.where(), {1, 99})) - 1;
}

/// A key that the code must be in, or a condition with the code of its refusal.
void read_check(source::LineReader& line, FormFieldLine& field) {
    const std::optional<FourCharCode> key = line.code_option("key");
    std::optional<std::string> condition;
    std::optional<int> refusal;
    if (line.accept("check")) {
        condition = line.text("the condition");
        if (!line.accept("else"))
            line.fail("a check says else and the code it gives");
        refusal = line.number("the code", {-32768, -1});
    }
    if (key && condition)
        line.fail("a field has a key check or a condition, not both");
    if (key)
        field.check = compile_key_check(*key);
    if (condition) {
        const CompiledExpression compiled = compile_check(*condition, ErrorCode(*refusal));
        if (compiled.error)
            line.fail("the check is faulty at " + std::to_string(compiled.error->column) + ": " +
                      compiled.error->message);
        field.check = compiled.program;
    }
}

void read_options(source::LineReader& line, FormFieldLine& field) {
    read_flag_options(line, field);
    read_format_options(line, field);
    read_extra_options(line, field);
    read_placement(line, field);
    read_check(line, field);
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

class FormReader {
public:
    explicit FormReader(FormSource& form) : form_(form) {}

    void read_block(const std::vector<source::Node>& nodes) {
        for (const source::Node& node : nodes)
            read_node(node);
    }

private:
    void read_node(const source::Node& node) {
        source::LineReader line(node);
        if (line.accept("group")) {
            const std::string title = line.optional_text().value_or("");
            const int first = next_line();
            form_.column = 99;
            read_block(line.finish_block());
            form_.statics.push_back({FormStaticDef::Kind::GroupBox, first, form_.line, title});
            form_.column = 99;
            return;
        }
        if (line.accept("text") || line.accept("heading")) {
            const bool heading = node.keyword() == "heading";
            const std::string text = line.text("the text");
            const int lines = line.number_option("lines", {1, 99}).value_or(1);
            line.finish();
            const int first = next_line();
            form_.line += lines - 1;
            form_.statics.push_back({FormStaticDef::Kind::StyledText, first, form_.line, heading ? "|b" + text : text});
            form_.column = 99;
            return;
        }
        read_field(node, line);
    }

    int next_line() {
        form_.column = 0;
        return ++form_.line;
    }

    void read_field(const source::Node& node, source::LineReader& line) {
        FormFieldLine field{.where = node.where};
        const FourCharCode code = line.code("the field's code");
        field.label = line.optional_text().value_or("");
        const bool written = read_type(line, field);
        if (const recgen::Field* declared = form_.record ? form_.record->find(code) : nullptr) {
            if (written && !can_convert(declared->field_type(), field.field.field_type()))
                line.fail("the type written here cannot take the value of " + code_to_text(code) + " in " +
                          code_to_text(form_.record->code));
            if (!written) {
                field.field = *declared;
                if (declared->type == recgen::Type::Checkbox)
                    field.field.format = FieldFormat(1);
                if (declared->upper)
                    field.flags |= SlotFlags::UpperCase;
                if (declared->edit)
                    field.edit = static_cast<std::uint16_t>(*declared->edit);
                if (!declared->lookups.empty()) {
                    field.extra = ExtraKind::Lookup;
                    for (const recgen::Lookup& lookup : declared->lookups)
                        field.archives.push_back(lookup.archive);
                    field.extra_code = field.archives.front();
                }
            }
            if (field.label.empty())
                field.label = declared->title;
        } else if (!written) {
            line.fail(form_.record ? code_to_text(form_.record->code) + " has no field " + code_to_text(code)
                                   : "the field " + code_to_text(code) + " needs a type");
        }
        field.field.code = code;
        field.field.name = name_from_code(code);
        field.field.where = node.where;
        if (field.field.type == recgen::Type::Checkbox)
            field.flags |= SlotFlags::CheckBox;
        if (field.field.type == recgen::Type::Choice && field.field.list != FourCharCode::None)
            field.flags |= SlotFlags::DropDown;
        read_options(line, field);
        line.finish();

        if (std::ranges::any_of(form_.fields, [&](const FormFieldLine& other) { return other.field.code == code; }))
            line.fail("the form has the field " + code_to_text(code) + " twice");
        if (field.asserted_size && *field.asserted_size != field.field.size)
            line.fail(code_to_text(code) + " has " + std::to_string(field.field.size) +
                      " bytes, not size=" + std::to_string(*field.asserted_size));
        if (!field.placed_by_hand) {
            if (!node.follows_semicolon || form_.column == 99)
                field.line = next_line();
            else
                field.line = form_.line, field.column = ++form_.column;
        }
        // The lines of a long text are taken from those below it.
        if (field.lines > 1 && !field.placed_by_hand) {
            form_.line += field.lines - 1;
            form_.column = 99;
        }
        form_.fields.push_back(std::move(field));
    }

    FormSource& form_;
};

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
    const std::string row_struct = form.name + (form.data_rows > 1 ? "Row" : "Form");
    header.add("\nstruct " + row_struct + " {");
    for (const FormFieldLine& field : form.fields)
        header.add("    " + cpp_member_type(field) + " " + field.field.name + "{};");
    header.add("};\nstatic_assert(sizeof(" + row_struct + ") == " + std::to_string(sizes.row) + ");");
    if (form.data_rows > 1)
        header.add("\nstruct " + form.name + "Form {\n    std::array<" + row_struct + ", " +
                   std::to_string(form.data_rows) + "> rows;\n};\nstatic_assert(sizeof(" + form.name +
                   "Form) == " + std::to_string(sizes.record) + ");");
    std::vector<std::string> numbers;
    int number = 0;
    for (const FormFieldLine& field : form.fields)
        numbers.push_back("inline constexpr int " + field.field.name + " = " + std::to_string(++number) + ";");
    header.add("namespace " + name + "_fields {\n" + source::join(numbers, "\n") + "\n}");
}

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
                .cpp());

    const std::string fields = add_array(program, "FormField", prefix + "fields", tables.fields);
    const std::string formats = add_array(program, "FieldFormat", prefix + "formats", tables.formats);
    const std::string slots = add_array(program, "FormSlotDef", prefix + "slots", tables.slots);
    const std::string statics = add_array(program, "FormStaticDef", prefix + "statics", tables.statics);
    FormFlags flags = form.flags;
    if (form.data_rows > 1)
        flags |= FormFlags::ListForm;
    add_resource(program, form.number,
                 Initializer()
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
                     .cpp("FormDef"));
    emit_form_header(form, sizes, compilation);
}

/// The width of a condition text of a selection form: the longest value of a condition is this long.
constexpr int condition_text_length = 50;

/// `DBCF` gives `SelectionDbcf`.
std::string selection_form_name(FourCharCode archive) {
    std::string name = "Selection";
    for (const char character : code_to_text(archive))
        name += static_cast<char>(name.size() == 9 ? std::toupper(static_cast<unsigned char>(character))
                                                   : std::tolower(static_cast<unsigned char>(character)));
    return name;
}

/// One condition text for each field of the list that the archive's record declares, titled as the record titles it.
void read_selection_fields(const std::vector<source::Node>& lines, FormSource& form) {
    for (const source::Node& node : lines) {
        source::LineReader line(node);
        while (line.peek()) {
            const FourCharCode code = line.code("a field's code");
            if (std::ranges::any_of(form.fields, [&](const FormFieldLine& other) { return other.field.code == code; }))
                line.fail("the list has the field " + code_to_text(code) + " twice");
            const recgen::Field* declared = form.record ? form.record->find(code) : nullptr;
            if (!declared || declared->title.empty())
                continue;
            FormFieldLine field{.where = node.where};
            field.field = typed(recgen::Type::Text, condition_text_length);
            field.field.code = code;
            field.field.name = name_from_code(code);
            field.field.where = node.where;
            field.label = declared->title;
            field.line = ++form.line;
            form.fields.push_back(std::move(field));
        }
        line.finish();
    }
}

} // namespace

void SelectionForms::read(const source::Node& node, Compilation& compilation) {
    source::LineReader line(node);
    line.word("selection");
    FormSource form{.where = node.where};
    form.number = line.number("its number", form_numbers);
    compilation.claim("form " + std::to_string(form.number), node.where);
    const FourCharCode archive = line.code("the archive's code");
    form.name = selection_form_name(archive);
    compilation.claim("the form " + form.name, node.where);
    form.record = compilation.records().find_record(archive);
    // The editor shows the longer lists in an item that scrolls.
    form.flags |= FormFlags::FramedScroll;
    read_selection_fields(line.finish_block(), form);
    // Texts are in Windows-1252 once read.
    if (form.fields.empty())
        form.statics.push_back(
            {FormStaticDef::Kind::StyledText, 1, 2, "Nessun campo di questo archivio \xE8 ancora selezionabile."});
    emit_form(form, compilation);
}

void Forms::read(const source::Node& node, Compilation& compilation) {
    source::LineReader line(node);
    line.word("form");
    FormSource form{.where = node.where};
    form.number = line.number("its number", form_numbers);
    compilation.claim("form " + std::to_string(form.number), node.where);
    form.name = line.name("its name");
    compilation.claim("the form " + form.name, node.where);
    if (line.accept("record")) {
        const FourCharCode code = line.code("the record's code");
        form.record = compilation.records().find_record(code);
        if (!form.record)
            line.fail("there is no record " + code_to_text(code));
    }
    form.data_rows = line.number_option("rows", {1, most_fields}).value_or(1);
    form.visible_rows = line.number_option("visible", {1, form.data_rows}).value_or(form.data_rows);
    if (const auto flags = line.bits_option("flags"))
        form.flags = FormFlags(static_cast<std::uint16_t>(*flags));
    FormReader(form).read_block(line.finish_block());
    if (form.fields.empty())
        line.fail("a form needs fields");
    emit_form(form, compilation);
}

} // namespace rescomp
