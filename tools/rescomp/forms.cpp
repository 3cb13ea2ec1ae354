// Field forms and selection forms read from their lines: each field's type, options and place.
#include "tools/rescomp/forms.h"

#include "framework/runtime/fields/field_value.h"
#include "tools/expression/expression_compiler.h"
#include "tools/rescomp/form_source.h"
#include "tools/rescomp/window_record.h"

#include <algorithm>
#include <set>

namespace rescomp {

namespace {

constexpr source::Range form_numbers{1, 32767};
constexpr source::Range widths{1, static_cast<std::int64_t>(FieldFormat::max_width)};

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
    static const std::set<std::string> words = {"text",       "int",      "integer", "date",  "time",
                                                "percent",    "quantity", "amount",  "price", "pair",
                                                "price_pair", "checkbox", "choice",  "popup", "password"};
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
    } else if (word == "price_pair") {
        field.field = typed(Type::PricePair, 16);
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
    // The lookup that the record declares for the field is offered as well, and judged by the procedure alike.
    if (unchecked)
        field.field.lookups.clear();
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
        if (line.accept("page")) {
            // Each page counts its lines from the top of the form, and the form is as tall as its longest page.
            if (!form_.fields.empty() && form_.pages.empty())
                line.fail("a form of pages has all its fields in pages");
            if (page_ != 0)
                line.fail("a page holds no other page");
            form_.pages.push_back(line.text("the page's title"));
            page_ = static_cast<int>(form_.pages.size());
            form_.line = 0;
            form_.column = 99;
            read_block(line.finish_block());
            page_ = 0;
            return;
        }
        if (!form_.pages.empty() && page_ == 0)
            line.fail("a form of pages has all its fields in pages");
        if (line.accept("group")) {
            const std::string title = line.optional_text().value_or("");
            const int first = next_line();
            form_.column = 99;
            read_block(line.finish_block());
            form_.statics.push_back({FormStaticDef::Kind::GroupBox, first, form_.line, title, page_});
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
            form_.statics.push_back(
                {FormStaticDef::Kind::StyledText, first, form_.line, heading ? "|b" + text : text, page_});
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
        field.page = page_;
        // The lines of a long text are taken from those below it.
        if (field.lines > 1 && !field.placed_by_hand) {
            form_.line += field.lines - 1;
            form_.column = 99;
        }
        form_.fields.push_back(std::move(field));
    }

    FormSource& form_;
    int page_ = 0; ///< of the lines being read, from 1
};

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
    numbers_.emplace(code_value(archive), form.number);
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

int SelectionForms::form_of(FourCharCode archive) const {
    const auto found = numbers_.find(code_value(archive));
    return found == numbers_.end() ? 0 : found->second;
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
    records_.emplace(form.number, form.record ? form.record->code : FourCharCode::None);
    emit_form(form, compilation);
}

FourCharCode Forms::record_of(int form) const {
    const auto found = records_.find(form);
    return found == records_.end() ? FourCharCode::None : found->second;
}

} // namespace rescomp
