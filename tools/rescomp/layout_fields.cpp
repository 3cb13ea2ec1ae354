// The fields of a band's record, their types and the programs that name them.
#include "framework/runtime/windows_1252.h"
#include "tools/expression/expression_compiler.h"
#include "tools/rescomp/layout_cells.h"

#include <algorithm>

namespace rescomp {

using recgen::Type;

namespace {

// The bounds of a text field's length. The upper one is the widest a format can be, because
// `read_type_words` uses the same number as size and as printed width.
constexpr source::Range widths{1, static_cast<std::int64_t>(FieldFormat::max_width)};

// Gives the member type that `emit_structs` writes for a field. The bytes of that type must equal
// `size`, since the generated header asserts the size of the whole struct: an Integer of 4 bytes
// gives Int32, and one that is not 1, 2 or 4 bytes gives the 64-bit type.
std::string cpp_type(Type type, int size, const source::Location& where) {
    const std::string bytes = std::to_string(size);
    switch (type) {
        case Type::Text: return "Text<" + bytes + ">";
        case Type::Checkbox: return "Text<1>";
        case Type::Date: return "DayNumber";
        case Type::Time: return "UInt32";
        case Type::Code: return "Stored<FourCharCode>";
        case Type::Decimal:
        case Type::Percent:
        case Type::Quantity:
        case Type::Amount:
        case Type::Price: return "Decimal<" + bytes + ">";
        case Type::AmountPair:
        case Type::PricePair: return "AmountPair";
        case Type::Flags: return size == 2 ? "UInt16" : "UInt32";
        case Type::Integer:
        case Type::Choice:
            return size == 1 ? "std::uint8_t" : size == 2 ? "Int16" : size == 4 ? "Int32" : "Stored<std::int64_t>";
        default: source::fail(where, "a band prints no raw bytes and no whole group; name the group's members");
    }
}

recgen::Field typed(Type type, int size, FieldFormat format) { return {.type = type, .size = size, .format = format}; }

// Decides by position, since the name has exactly four characters: the third picks the family and
// the fourth the member. `___C` passes as kind `_` with C, `__S4` fails because S stops at 3.
bool is_known_variable(const std::string& name) {
    if (name.size() != 4 || !name.starts_with("__"))
        return false;
    const char kind = name[2];
    const char digit = name[3];
    if (kind == '_')
        return digit >= 'A' && digit <= 'H';
    if (kind == 'P' || kind == 'G')
        return std::isdigit(static_cast<unsigned char>(digit));
    if (kind == 'S')
        return digit >= '0' && digit <= '3';
    return name == "__RC" || name == "__CS";
}

} // namespace

bool is_numeric_type(Type type) {
    switch (type) {
        case Type::Integer:
        case Type::Decimal:
        case Type::Percent:
        case Type::Quantity:
        case Type::Amount:
        case Type::Price:
        case Type::AmountPair:
        case Type::PricePair: return true;
        default: return false;
    }
}

/// `G0`, `__G0`, `P9`, `RC`, `S2`: a variable of the print engine that a band prints.
std::optional<std::string> printed_variable(const std::string& word) {
    // Both spellings come out without the underscores, so `__G0` and `G0` give `G0`. `__CS` and
    // `___A` to `___H` give nothing here, although a program may read them.
    const std::string name = word.starts_with("__") ? word.substr(2) : word;
    const bool total = name.size() == 2 && (name[0] == 'G' || name[0] == 'P') && std::isdigit(name[1]);
    const bool text = name.size() == 2 && name[0] == 'S' && name[1] >= '0' && name[1] <= '3';
    if (total || text || name == "RC")
        return name;
    return std::nullopt;
}

std::string quoted_code(FourCharCode code) { return "`" + shown(code) + "`"; }

// Null when the band has no such column. The pointer goes into the band's own list and must not be
// kept while columns are added.
const ColumnPlace* CellBand::column(FourCharCode code) const {
    const auto found = std::ranges::find(columns, code, &std::pair<FourCharCode, ColumnPlace>::first);
    return found == columns.end() ? nullptr : &found->second;
}

// Looks only at the codes under which fields were declared. The `~` code of a pair's halves is not
// among them; `has_entry` finds that one.
const CellField* CellBand::find(FourCharCode code) const {
    const auto found = std::ranges::find(fields, code, &CellField::code);
    return found == fields.end() ? nullptr : &*found;
}

bool CellBand::has_entry(FourCharCode code) const {
    return std::ranges::any_of(entries, [&](const FormField& entry) { return entry.id.get() == code; });
}

// Reads a type with its parameters. When the next word is no type, nothing is consumed and the
// result is empty, so the caller can read the word as something else or report it.
std::optional<recgen::Field> read_type_words(source::LineReader& line) {
    const source::Token* next = line.peek();
    if (!next || !next->is_word())
        return std::nullopt;
    static const std::set<std::string> words = {"text",  "int",      "date",    "time", "amount",
                                                "price", "quantity", "percent", "pair", "choice"};
    const std::string word = next->value;
    if (!words.contains(word))
        return std::nullopt;
    line.word("a type");
    if (word == "text") {
        const int size = line.number("its length", widths);
        return typed(Type::Text, size, FieldFormat(size));
    }
    if (word == "int") {
        const int digits = line.number("its digits", {1, 18});
        // The size is the smallest of 2, 4 and 8 bytes that holds every number of so many digits:
        // 9999 fits 16 bits, 999999999 fits 32, and 18 digits fit 64. So `int 5` takes 4 bytes.
        return typed(Type::Integer, digits <= 4 ? 2 : digits <= 9 ? 4 : 8, FieldFormat(digits, FormatFlag::AlignRight));
    }
    if (word == "choice") {
        recgen::Field field = typed(Type::Choice, 2, FieldFormat(20));
        field.list = line.code("the list of its choices");
        return field;
    }
    static const std::map<std::string, std::pair<Type, int>> fixed = {
        {"date", {Type::Date, 2}},       {"time", {Type::Time, 4}},         {"amount", {Type::Amount, 8}},
        {"price", {Type::Price, 8}},     {"quantity", {Type::Quantity, 6}}, {"percent", {Type::Percent, 4}},
        {"pair", {Type::AmountPair, 16}}};
    // `at` finds every word left over from the branches above. A word added to `words` needs a
    // branch or a row in `fixed`, or this throws.
    const auto [type, size] = fixed.at(word);
    return typed(type, size, recgen::default_format(type, size));
}

// Puts a field at the end of the band's record and returns its number, counted from 1 in
// `entries`. The order of calls is the order of the bytes: a text of 10 and then one of 40 get the
// offsets 0 and 10 and leave `record_size` at 50.
int add_record_field(CellBand& band, CellField field, const std::string& member, const source::Location& where) {
    if (band.find(field.code))
        source::fail(where, "the band " + shown(band.source->code) + " has the field " + shown(field.code) + " twice");
    const FieldType type = recgen::plain_field_type(field.type);
    const std::string cpp = cpp_type(field.type, field.size, where);
    // Offsets, sizes and counts are stored in 16 bits, so the total is checked before any of them
    // is narrowed.
    if (band.record_size + field.size * field.count > std::numeric_limits<std::uint16_t>::max())
        source::fail(where, "the band's record would be longer than 65535 bytes");
    const auto offset = static_cast<std::uint16_t>(band.record_size);
    band.entries.push_back({.id = field.code,
                            .type = type,
                            .size = static_cast<std::uint16_t>(field.size),
                            .offset = offset,
                            .count = static_cast<std::uint16_t>(field.count)});
    // Taken after the entry is added, so the first field is 1 and 0 stays free to mean none, as
    // `halves_number` uses it.
    field.number = static_cast<int>(band.entries.size());
    if (recgen::is_pair(field.type)) {
        // Its two amounts, under a code of their own, so that `~IMP[E]` is the half of the print's currency.
        const std::string text = shown(field.code);
        // Only three characters of the code survive, so IMPO and IMPA both ask for `~IMP` and the
        // second of them is refused below.
        field.halves = code_from_text("~" + text.substr(0, 3));
        if (band.find(field.halves) || band.has_entry(field.halves))
            source::fail(where, "the halves of the pair " + shown(field.code) + " need the code " +
                                    shown(field.halves) + ", which the band has");
        // This entry lies over the same 16 bytes as the pair, as two decimals of 8. It therefore
        // adds nothing to `record_size` and gets no member in `record`.
        band.entries.push_back(
            {.id = field.halves, .type = FieldType::Decimal, .size = 8, .offset = offset, .count = 2});
        field.halves_number = static_cast<int>(band.entries.size());
    }
    band.record.push_back({where, field.code, type, field.size, field.count, source::to_name(member, where),
                           field.count > 1 ? "std::array<" + cpp + ", " + std::to_string(field.count) + ">" : cpp});
    band.record_size += field.size * field.count;
    band.fields.push_back(field);
    return field.number;
}

// Refuses a fixed element other than 1 or 2 on a pair. An element given by a code or an index
// variable passes, because its value is not known until the print runs.
void check_pair_element(const CellBand& band, const CellBand::Use& use) {
    if (!use.field.is_code() || !use.element || use.element->is_code() || use.element->is_index_variable())
        return;
    const CellField* field = band.find(use.field.code());
    if (field == nullptr || !recgen::is_pair(field->type) || use.element->value() == 1 || use.element->value() == 2)
        return;
    source::fail(use.where, shown(field->code) + " is a pair: its halves are " + shown(field->code) + "[1] and " +
                                shown(field->code) + "[2]");
}

ByteVector compile_band_program(const std::string& windows_1252, CellBand& band, const source::Location& where,
                                std::vector<FourCharCode>* assigned) {
    // The band's text is in Windows-1252 and the expression compiler is given UTF-8.
    const CompiledExpression compiled = compile_expression(to_utf8(windows_1252));
    if (compiled.error)
        source::fail(where, "the program is faulty at " + std::to_string(compiled.error->column) + ": " +
                                compiled.error->message);
    for (const VariableUse& use : compiled.variables) {
        // A name without a path must be a variable of the print. A name with a path is not looked
        // up here but noted in `foreign_uses`, with the place it came from.
        if (use.path.empty()) {
            if (!is_known_variable(shown(use.name)))
                source::fail(where, "unknown variable " + shown(use.name) +
                                        ": the print has __P0 to __P9, __G0 to __G9, __S0 to __S3, __RC, __CS and "
                                        "___A to ___H");
            continue;
        }
        const std::span<const FieldKey> steps = use.path.steps();
        // Only the first two steps of the path are kept; the second is empty when the path has
        // one. `front()` is valid because empty paths have been dealt with above.
        band.foreign_uses.push_back(
            {where, use.name, steps.front(), steps.size() > 1 ? std::optional<FieldKey>(steps[1]) : std::nullopt});
        // Collects the codes that the program stores into without naming a record. `assigned` may
        // be null when the caller has no use for them, and a code stored twice can be listed
        // twice.
        if (assigned && use.stored && use.name == FourCharCode::None && steps.front().is_code())
            assigned->push_back(steps.front().code());
    }
    return compiled.program;
}

} // namespace rescomp
