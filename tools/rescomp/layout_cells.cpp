#include "tools/rescomp/layout_cells.h"

#include "framework/runtime/windows_1252.h"
#include "tools/expression/expression_compiler.h"
#include "tools/rescomp/data_blocks.h"
#include "tools/rescomp/window_record.h"

#include <algorithm>
#include <cmath>

namespace rescomp {

namespace {

constexpr source::Range widths{1, static_cast<std::int64_t>(FieldFormat::max_width)};
constexpr int most_lines = 200;
constexpr double points_per_mm = 72.0 / 25.4;
constexpr int first_picture_id = 20000;
/// The right edge of an item placed by millimetres whose width follows from its characters.
constexpr std::int32_t width_from_characters = std::numeric_limits<std::int32_t>::min();

using recgen::Type;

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

bool is_pair(Type type) { return type == Type::AmountPair || type == Type::PricePair; }

FieldType stored_type(Type type) {
    switch (type) {
        case Type::Text:
        case Type::Checkbox: return FieldType::Text;
        case Type::Date: return FieldType::Date;
        case Type::Time: return FieldType::Time;
        case Type::Decimal:
        case Type::Percent:
        case Type::Quantity:
        case Type::Amount:
        case Type::Price: return FieldType::Decimal;
        case Type::AmountPair:
        case Type::PricePair: return FieldType::CodedNumber;
        default: return FieldType::Integer;
    }
}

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

/// `G0`, `__G0`, `P9`, `RC`, `S2`: a variable of the print engine that a band prints.
std::optional<std::string> printed_variable(const std::string& word) {
    const std::string name = word.starts_with("__") ? word.substr(2) : word;
    const bool total = name.size() == 2 && (name[0] == 'G' || name[0] == 'P') && std::isdigit(name[1]);
    const bool text = name.size() == 2 && name[0] == 'S' && name[1] >= '0' && name[1] <= '3';
    if (total || text || name == "RC")
        return name;
    return std::nullopt;
}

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

std::string quoted_code(FourCharCode code) {
    std::string text = shown(code);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return "`" + text + "`";
}

/// What a line says besides its first words; every kind of line takes what it needs of it.
struct Attributes {
    std::optional<std::string> title;
    std::optional<recgen::Field> type;
    std::optional<FourCharCode> under;
    std::optional<int> at_column;
    std::optional<std::array<double, 4>> mm;
    int mm_given = 0;
    std::optional<int> width;
    int gap = 1;
    std::optional<std::uint32_t> alignment;
    bool hidden = false;
    bool zero = false;
    bool bold = false;
    bool wrap = false;
    bool shrink = false;
    bool spaced = false;
    bool stretch = false;
    std::optional<int> size;
    std::optional<int> count;
    std::optional<FourCharCode> link;
    int key = 1;
    struct Sum {
        std::string variable;
        std::optional<std::string> condition;
    };
    std::vector<Sum> sums;
    std::optional<int> decimals;
    std::optional<std::uint32_t> format;
    std::optional<std::string> member;
    ItemFlag borders = ItemFlag::None;
    std::optional<int> id;
};

std::array<double, 4> read_millimetres(const std::string& text, const source::Location& where, int& given) {
    const std::vector<std::string> parts = source::split(text);
    if (parts.size() < 2 || parts.size() > 4)
        source::fail(where, "mm= is x,y and may go on with width and height: mm=20,35,80");
    std::array<double, 4> values{0, 0, -1, -1};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        char* end = nullptr;
        values[i] = std::strtod(parts[i].c_str(), &end);
        if (parts[i].empty() || *end != '\0' || values[i] < 0 || values[i] > 1000)
            source::fail(where, parts[i] + " is not a length in millimetres");
    }
    given = static_cast<int>(parts.size());
    return values;
}

ItemFlag read_borders(const std::string& sides, const source::Location& where) {
    ItemFlag flags = ItemFlag::None;
    for (const char side : sides) {
        switch (side) {
            case 't': flags |= ItemFlag::TopBorder; break;
            case 'r': flags |= ItemFlag::RightBorder; break;
            case 'b': flags |= ItemFlag::BottomBorder; break;
            case 'l': flags |= ItemFlag::LeftBorder; break;
            default: source::fail(where, "border= takes the sides t, r, b and l");
        }
    }
    return flags;
}

Attributes read_attributes(source::LineReader& line) {
    Attributes a;
    if (const auto at = line.option("at")) {
        a.at_column = static_cast<int>(source::to_number(*at, line.where(), {1, 255})) - 1;
    }
    if (const auto mm = line.option("mm"))
        a.mm = read_millimetres(*mm, line.where(), a.mm_given);
    a.width = line.number_option("width", {0, 255});
    a.gap = line.number_option("gap", {0, 255}).value_or(1);
    a.size = line.number_option("size", {4, 72});
    a.count = line.number_option("count", {1, 99});
    a.key = line.number_option("key", {1, 24}).value_or(1);
    a.decimals = line.number_option("decimals", {0, 9});
    a.format = line.bits_option("format");
    a.member = line.option("as");
    a.id = line.number_option("id", {1, 32767});
    if (const auto sides = line.option("border"))
        a.borders = read_borders(*sides, line.where());
    if (const auto under = line.code_option("under"))
        a.under = *under;
    while (const source::Token* next = line.peek()) {
        if (next->is_text()) {
            if (a.title)
                line.fail("unexpected " + next->spelling());
            a.title = line.text("a title");
            continue;
        }
        if (const std::optional<recgen::Field> type = read_type_words(line)) {
            if (a.type)
                line.fail("a field has one type");
            a.type = type;
            continue;
        }
        const std::string word = line.word("a word");
        if (word == "left" || word == "right" || word == "centre" || word == "center") {
            a.alignment = word == "left" ? 0 : word == "right" ? align_right : align_centre;
        } else if (word == "hidden") {
            a.hidden = true;
        } else if (word == "zero") {
            a.zero = true;
        } else if (word == "bold") {
            a.bold = true;
        } else if (word == "wrap") {
            a.wrap = true;
        } else if (word == "shrink") {
            a.shrink = true;
        } else if (word == "spaced") {
            a.spaced = true;
        } else if (word == "stretch") {
            a.stretch = true;
        } else if (word == "border") {
            a.borders = ItemFlag::Borders;
        } else if (word == "under") {
            a.under = line.code("the field that it stands under");
        } else if (word == "link") {
            a.link = line.code("the archive that a click opens");
        } else if (word == "sum") {
            Attributes::Sum sum{line.word("the total, G0 to G9 or P0 to P9")};
            const std::optional<std::string> variable = printed_variable(sum.variable);
            if (!variable || (*variable)[0] == 'S' || *variable == "RC")
                line.fail(sum.variable + " is not a total: G0 to G9 or P0 to P9");
            sum.variable = *variable;
            if (line.accept("if"))
                sum.condition = line.text("the condition");
            a.sums.push_back(sum);
        } else {
            line.fail("unknown keyword " + word);
        }
    }
    line.finish();
    return a;
}

int text_width(const std::string& text) { return static_cast<int>(text.size()); }

} // namespace

const ColumnPlace* CellBand::column(FourCharCode code) const {
    const auto found = std::ranges::find(columns, code, &std::pair<FourCharCode, ColumnPlace>::first);
    return found == columns.end() ? nullptr : &found->second;
}

const CellField* CellBand::find(FourCharCode code) const {
    const auto found = std::ranges::find(fields, code, &CellField::code);
    return found == fields.end() ? nullptr : &*found;
}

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
    const auto [type, size] = fixed.at(word);
    return typed(type, size, recgen::default_format(type, size));
}

int add_record_field(CellBand& band, CellField field, const std::string& member, const source::Location& where) {
    if (band.find(field.code))
        source::fail(where, "the band " + shown(band.source->code) + " has the field " + shown(field.code) + " twice");
    const FieldType type = stored_type(field.type);
    const std::string cpp = cpp_type(field.type, field.size, where);
    if (band.record_size + field.size * field.count > std::numeric_limits<std::uint16_t>::max())
        source::fail(where, "the band's record would be longer than 65535 bytes");
    const auto offset = static_cast<std::uint16_t>(band.record_size);
    band.entries.push_back({.id = field.code,
                            .type = type,
                            .size = static_cast<std::uint16_t>(field.size),
                            .offset = offset,
                            .count = static_cast<std::uint16_t>(field.count)});
    field.number = static_cast<int>(band.entries.size());
    if (is_pair(field.type)) {
        // Its two amounts, under a code of their own, so that `~IMP[E]` is the half of the print's currency.
        const std::string text = shown(field.code);
        field.halves = code_from_text("~" + text.substr(0, 3));
        if (band.find(field.halves) ||
            std::ranges::any_of(band.entries, [&](const FormField& entry) { return entry.id.get() == field.halves; }))
            source::fail(where, "the halves of the pair " + shown(field.code) + " need the code " +
                                    shown(field.halves) + ", which the band has");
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

ByteVector compile_band_program(const std::string& windows_1252, CellBand& band, const source::Location& where) {
    const CompiledExpression compiled = compile_expression(to_utf8(windows_1252));
    if (compiled.error)
        source::fail(where, "the program is faulty at " + std::to_string(compiled.error->column) + ": " +
                                compiled.error->message);
    for (const VariableUse& use : compiled.variables) {
        if (use.path.empty()) {
            if (!is_known_variable(shown(use.name)))
                source::fail(where, "unknown variable " + shown(use.name) +
                                        ": the print has __P0 to __P9, __G0 to __G9, __S0 to __S3, __RC, __CS and "
                                        "___A to ___H");
            continue;
        }
        band.foreign_uses.push_back({where, use.name, use.path.steps().front()});
    }
    return compiled.program;
}

namespace {

/// Reads one band's lines. Columns flow from left to right, each after the one before.
class CellReader {
public:
    CellReader(const LayoutSource& layout, const BandSource& source, const CellBand* detail, Compilation& compilation,
               std::vector<std::pair<std::int32_t, ByteVector>>& pictures)
        : layout_(layout), source_(source), detail_(detail), compilation_(compilation), pictures_(pictures) {
        band_.source = &source;
    }

    CellBand read() {
        if (source_.rule_above)
            add_rule(source_.where, 0);
        for (const source::Node* node : source_.body)
            read_line(*node);
        for (const PendingSum& sum : sums_)
            add_expression(sum.where, sum.variable, sum.program);
        if (source_.rule_below)
            add_rule(source_.where, used_lines());
        band_.lines = used_lines();
        if (source_.lines) {
            if (*source_.lines < band_.lines)
                source::fail(source_.where, "the band " + shown(source_.code) + " needs " +
                                                std::to_string(band_.lines) +
                                                " lines, not lines=" + std::to_string(*source_.lines));
            band_.lines = *source_.lines;
        }
        return std::move(band_);
    }

private:
    struct PendingSum {
        source::Location where;
        std::string variable;
        ByteVector program;
    };

    int used_lines() const { return last_line_ + 1; }

    bool line_is_empty() const { return line_ > last_line_; }

    void start_new_line_if_used() {
        if (!line_is_empty())
            ++line_;
        column_ = 0;
        first_on_line_ = true;
    }

    void read_line(const source::Node& node) {
        source::LineReader line(node);
        const source::Token& first = node.tokens.front();
        if (first.is_text()) {
            read_text(line);
            return;
        }
        const std::string keyword(node.keyword());
        if (keyword == "line") {
            line.word("line");
            line_ += line.optional_number({1, most_lines}).value_or(1);
            line.finish();
            last_line_ = std::max(last_line_, line_ - 1);
            column_ = 0;
            first_on_line_ = true;
        } else if (keyword == "text") {
            line.word("text");
            read_text(line);
        } else if (keyword == "rule" || keyword == "hline" || keyword == "vline" || keyword == "box") {
            read_shape(line, keyword);
        } else if (keyword == "picture" || keyword == "barcode") {
            read_picture(line, keyword);
        } else if (keyword == "page" || keyword == "date" || keyword == "time") {
            read_special(line, keyword);
        } else if (keyword == "compute") {
            line.word("compute");
            const std::string program = line.text("the program");
            line.finish();
            add_expression(node.where, "compute", compile_band_program(program, band_, node.where));
        } else if (keyword == "spacing") {
            line.word("spacing");
            Cell cell{.where = node.where, .kind = CellKind::Spacing};
            cell.spacing = line.number("the points between characters", {0, 1000});
            line.finish();
            band_.cells.push_back(cell);
        } else if (keyword == "sketch") {
            line.word("sketch");
            read_sketch(line.finish_block());
        } else if (keyword == "drop") {
            line.fail("there is nothing to drop: drop takes a line away from the band that this one is like");
        } else {
            read_field(line);
        }
    }

    /// Places a cell on the present line, or where its attributes say.
    void place(Cell& cell, const Attributes& a, int natural_width) {
        cell.width = a.width.value_or(natural_width);
        if (a.mm) {
            const auto points = [](double mm) { return static_cast<std::int32_t>(std::lround(mm * points_per_mm)); };
            const std::array<double, 4>& mm = *a.mm;
            cell.points = StoredRect{points(mm[0]), points(mm[1]),
                                     a.mm_given >= 3 ? points(mm[0] + mm[2]) : width_from_characters,
                                     a.mm_given >= 4 ? points(mm[1] + mm[3]) : width_from_characters};
            return;
        }
        if (a.under) {
            const CellBand& columns = detail_ ? *detail_ : band_;
            const ColumnPlace* place = columns.column(*a.under);
            if (!place)
                source::fail(cell.where, "there is no column " + shown(*a.under) + " to stand under");
            cell.column = place->column;
            if (!a.width)
                cell.width = place->width;
        } else if (a.at_column) {
            cell.column = *a.at_column;
        } else {
            cell.column = first_on_line_ ? column_ : column_ + a.gap;
        }
        claim_cells(cell);
    }

    void claim_cells(const Cell& cell) {
        for (const auto& [line, first, end, where] : taken_)
            if (line == line_ && cell.column < end && first < cell.column + std::max(cell.width, 1))
                source::fail_clash(cell.where,
                                   "this overlaps another item on line " + std::to_string(line_ + 1) + " of the band " +
                                       shown(source_.code),
                                   where);
        taken_.push_back({line_, cell.column, cell.column + std::max(cell.width, 1), cell.where});
        mark_line();
        column_ = std::max(column_, cell.column + cell.width);
        first_on_line_ = false;
    }

    void mark_line() {
        last_line_ = std::max(last_line_, line_);
        band_.width = std::max(band_.width, column_);
    }

    void style(Cell& cell, const Attributes& a) {
        if (a.size)
            cell.font_size = *a.size;
        cell.bold = a.bold;
        if (a.wrap)
            cell.flags |= ItemFlag::Wrap;
        if (a.shrink)
            cell.flags |= ItemFlag::ShrinkToFit;
        if (a.spaced)
            cell.flags |= ItemFlag::Spaced;
        cell.flags |= a.borders;
    }

    void push(Cell cell) {
        cell.line = cell.points ? 0 : line_;
        band_.width = std::max(band_.width, cell.points ? 0 : cell.column + cell.width);
        band_.cells.push_back(std::move(cell));
    }

    void read_text(source::LineReader& line) {
        Cell cell{.where = line.where(), .kind = CellKind::Text};
        cell.text = line.text("the text");
        if (cell.text.size() > FieldFormat::max_width)
            line.fail("a fixed text has at most 255 characters");
        const Attributes a = read_attributes(line);
        if (a.type || a.hidden || !a.sums.empty() || a.link)
            line.fail("a fixed text has no type, total or link");
        const ColumnPlace* under = a.under ? (detail_ ? detail_ : &band_)->column(*a.under) : nullptr;
        cell.format = a.alignment.value_or(under ? under->format & alignment_bits : 0);
        style(cell, a);
        place(cell, a, text_width(cell.text));
        push(cell);
    }

    void read_special(source::LineReader& line, const std::string& keyword) {
        line.word(keyword);
        Cell cell{.where = line.where(), .kind = CellKind::Special};
        const Attributes a = read_attributes(line);
        FieldFormat format;
        if (keyword == "page") {
            cell.special = ItemKind::PageNumber;
            format = FieldFormat(5, FormatFlag::AlignRight);
        } else if (keyword == "date") {
            cell.special = ItemKind::PrintDate;
            format = recgen::default_format(Type::Date, 2);
        } else {
            cell.special = ItemKind::PrintTime;
            format = FieldFormat(5, FormatFlag::Separators);
        }
        if (a.alignment)
            format = FieldFormat::from_word((format.word() & ~alignment_bits) | *a.alignment);
        style(cell, a);
        place(cell, a, static_cast<int>(format.width()));
        cell.format = format.with_width(cell.width).word();
        push(cell);
    }

    void add_rule(const source::Location& where, int at_line) {
        Cell cell{.where = where, .kind = CellKind::Rule};
        line_ = at_line;
        cell.column = 0;
        cell.width = 0;
        cell.line = line_;
        band_.cells.push_back(cell);
        mark_line();
        ++line_;
        column_ = 0;
        first_on_line_ = true;
    }

    void read_shape(source::LineReader& line, const std::string& keyword) {
        line.word(keyword);
        const Attributes a = read_attributes(line);
        Cell cell{.where = line.where()};
        if (keyword == "rule" && !a.mm) {
            start_new_line_if_used();
            if (a.under || a.at_column || a.width) {
                cell.kind = CellKind::Rule;
                place(cell, a, a.width.value_or(0));
                push(cell);
                ++line_;
                column_ = 0;
                first_on_line_ = true;
            } else {
                add_rule(line.where(), line_);
            }
            return;
        }
        if (!a.mm)
            line.fail("a " + keyword + " is placed in millimetres: mm=x,y,width,height");
        const int wanted = keyword == "box" ? 4 : 3;
        if (a.mm_given < wanted)
            line.fail(keyword == "box" ? "a box has mm=x,y,width,height" : "a " + keyword + " has mm=x,y,length");
        Attributes placed = a;
        if (keyword == "vline") {
            // The length given is its height.
            (*placed.mm)[3] = (*placed.mm)[2];
            (*placed.mm)[2] = 0;
            placed.mm_given = 4;
        } else if (keyword != "box") {
            (*placed.mm)[3] = 0;
            placed.mm_given = 4;
        }
        cell.kind = keyword == "box" ? CellKind::Box : CellKind::Line;
        place(cell, placed, 0);
        push(cell);
    }

    void read_picture(source::LineReader& line, const std::string& keyword) {
        line.word(keyword);
        Cell cell{.where = line.where(), .kind = keyword == "barcode" ? CellKind::Barcode : CellKind::Picture};
        if (keyword == "picture") {
            if (const std::optional<int> id = line.optional_number({1, 32767})) {
                cell.picture = static_cast<std::uint32_t>(*id);
            } else {
                const std::string file = line.text("a picture's number or its BMP file");
                cell.picture =
                    static_cast<std::uint32_t>(line.number_option("id", {1, 32767})
                                                   .value_or(first_picture_id + static_cast<int>(pictures_.size())));
                pictures_.emplace_back(
                    static_cast<std::int32_t>(cell.picture),
                    bmp_picture_block(compilation_.read_data_file(to_utf8(file), line.where()), line.where()));
            }
        }
        const Attributes a = read_attributes(line);
        if (!a.mm || a.mm_given < 4)
            line.fail("a " + keyword + " is placed in millimetres: mm=x,y,width,height");
        if (a.stretch)
            cell.flags |= ItemFlag::StretchPicture;
        if (keyword == "barcode")
            cell.flags |= ItemFlag::UserDrawn;
        place(cell, a, 0);
        push(cell);
    }

    void add_expression(const source::Location& where, const std::string& name, ByteVector program) {
        Cell cell{.where = where, .kind = CellKind::Expression};
        cell.name = name;
        cell.program = std::move(program);
        band_.cells.push_back(std::move(cell));
    }

    /// The field that a word names: one the band has, a variable it prints, one of its record or one typed here.
    const CellField& field_for(const std::string& word, const Attributes& a, const source::Location& where) {
        const FourCharCode code = source::to_code(word, where);
        if (const CellField* known = band_.find(code)) {
            if (a.type)
                source::fail(where, "the band has the field " + word + " already; print it again without a type");
            return *known;
        }
        const recgen::Field* declared = source_.record ? source_.record->find(code) : nullptr;
        if (const std::optional<std::string> variable = printed_variable(word); variable && !declared && !a.type)
            return variable_field(*variable, a, where);
        CellField field{.code = code};
        std::string member = name_from_code(code);
        if (a.type) {
            field.type = a.type->type;
            field.size = a.type->size;
            field.format = a.type->format;
            field.list = a.type->list;
            if (declared) {
                field.title = declared->title;
                member = declared->name;
            }
        } else if (declared) {
            if (declared->type == Type::Group || declared->type == Type::Bytes)
                source::fail(where, word + " is a group or raw bytes; print its members");
            field.type = declared->type;
            field.size = declared->size;
            field.count = declared->count;
            field.format = declared->format;
            field.title = declared->title;
            field.list = declared->list;
            member = declared->name;
        } else {
            source::fail(where, source_.record ? "unknown field " + word + ": " + shown(source_.record->code) +
                                                     " has none, and it has no type here"
                                               : "unknown field " + word +
                                                     ": give its type, or the band's record "
                                                     "with `from`");
        }
        if (a.count)
            field.count = *a.count;
        if (a.title)
            field.title = *a.title;
        add_record_field(band_, field, a.member.value_or(member), where);
        return band_.fields.back();
    }

    /// A total or another variable printed in the band: a field of its own, set from the variable before it prints.
    const CellField& variable_field(const std::string& variable, const Attributes& a, const source::Location& where) {
        const ColumnPlace* under = a.under ? (detail_ ? detail_ : &band_)->column(*a.under) : nullptr;
        const CellField* under_field = a.under && detail_ ? detail_->find(*a.under) : nullptr;
        CellField field{.code = code_from_text(variable)};
        if (variable[0] == 'S') {
            field.type = Type::Text;
            field.size = a.width.value_or(under ? under->width : 40);
            field.format = FieldFormat(field.size);
        } else if (variable == "RC") {
            field.type = Type::Integer;
            field.size = 4;
            field.format = FieldFormat(9, FormatFlag::AlignRight);
        } else {
            const bool pair = under_field && is_pair(under_field->type);
            field.type = pair ? Type::AmountPair : Type::Amount;
            field.size = pair ? 16 : 8;
            field.format = under ? FieldFormat::from_word(under->format) : recgen::default_format(Type::Amount, 8);
        }
        add_record_field(band_, field, a.member.value_or(name_from_code(field.code)), where);
        const CellField& added = band_.fields.back();
        const std::string target =
            added.halves != FourCharCode::None ? quoted_code(added.halves) + "[E]" : quoted_code(added.code);
        add_expression(where, shown(added.code), compile_band_program(target + " = __" + variable, band_, where));
        return added;
    }

    static std::uint32_t field_format(const CellField& field, const Attributes& a, int width) {
        FieldFormat format = field.format;
        if (a.format)
            return FieldFormat::from_word(*a.format).with_width(width).word();
        if (a.decimals)
            format = format.without(FormatFlag{0x1F800000}).with_decimals(*a.decimals);
        if (a.zero)
            format = format.with(FormatFlag::ShowZero);
        if (a.alignment)
            format = FieldFormat::from_word((format.word() & ~alignment_bits) | *a.alignment);
        return format.with_width(width).word();
    }

    void read_field(source::LineReader& line) {
        std::string word = line.word("a field's code");
        std::optional<int> element;
        if (const std::size_t bracket = word.find('['); bracket != std::string::npos && word.ends_with(']')) {
            element = static_cast<int>(
                source::to_number(word.substr(bracket + 1, word.size() - bracket - 2), line.where(), {1, 999}));
            word = word.substr(0, bracket);
        }
        const Attributes a = read_attributes(line);
        const CellField field = field_for(word, a, line.where());
        if (element && *element > field.count)
            line.fail(word + " has " + std::to_string(field.count) + " elements, not " + std::to_string(*element));
        for (const Attributes::Sum& sum : a.sums)
            add_sum(line.where(), field, element, sum);
        if (a.hidden)
            return;
        if (a.link && field.format.word() >> 16 != 0)
            line.fail("a link goes on a code or a number, not on " + word);
        const int first = element.value_or(field.count > 1 ? 1 : 0);
        const int last = element.value_or(field.count > 1 ? field.count : 0);
        for (int index = first; index <= last; ++index) {
            Cell cell{.where = line.where(), .kind = CellKind::Field};
            cell.field = field.number;
            if (index > 0)
                cell.steps.push_back(index);
            style(cell, a);
            int width = static_cast<int>(field.format.width());
            const ColumnPlace* under = a.under ? (detail_ ? detail_ : &band_)->column(*a.under) : nullptr;
            if (under && !a.width)
                width = under->width;
            width = a.width.value_or(width);
            cell.format = field_format(field, a, width);
            if (field.list != FourCharCode::None) {
                cell.extra.extras |= FieldExtra::TextList;
                cell.extra.text_list = field.list;
            }
            if (is_pair(field.type))
                cell.extra.extras |= FieldExtra::AmountPair;
            if (a.link) {
                cell.flags |= ItemFlag::HotSpot;
                cell.extra.extras |= FieldExtra::Link;
                cell.extra.link = {*a.link, a.key};
                cell.format = (cell.format & 0xFFFF) | static_cast<std::uint32_t>(a.key) << 16;
            }
            // A column is as wide as its heading, so that a band made like the detail lines up with it.
            const bool flows = !a.mm && !a.under;
            const int title_width = flows ? text_width(field.title) : 0;
            place(cell, a, width);
            if (title_width > cell.width) {
                // A number stays at the right of the wider column.
                const int extra = title_width - cell.width;
                taken_.back().end += extra;
                column_ += extra;
                if (cell.format & alignment_bits)
                    cell.column += extra;
                band_.width = std::max(band_.width, column_);
            }
            if (flows && detail_ == nullptr)
                band_.columns.emplace_back(field.code, ColumnPlace{.column = taken_.back().first,
                                                                   .width = taken_.back().end - taken_.back().first,
                                                                   .format = cell.format,
                                                                   .title = field.title,
                                                                   .field = field.number});
            push(cell);
        }
    }

    void add_sum(const source::Location& where, const CellField& field, std::optional<int> element,
                 const Attributes::Sum& sum) {
        if (!is_numeric_type(field.type))
            source::fail(where, shown(field.code) + " is not a number to add up");
        std::string operand =
            field.halves != FourCharCode::None ? quoted_code(field.halves) + "[E]" : quoted_code(field.code);
        if (element)
            operand += "[" + std::to_string(*element) + "]";
        if (sum.condition)
            operand = "(" + *sum.condition + ") * " + operand;
        std::string program;
        const std::string digit = sum.variable.substr(1);
        if (sum.variable[0] == 'G')
            program = "__G" + digit + " = __G" + digit + " + " + operand + "; ";
        program += "__P" + digit + " = __P" + digit + " + " + operand;
        sums_.push_back({where, "__" + sum.variable, compile_band_program(program, band_, where)});
    }

    /// A picture of the band: texts as they stand, and `[CODE    ]` where a field prints, as wide as its brackets.
    void read_sketch(const std::vector<source::Node>& lines) {
        start_new_line_if_used();
        for (const source::Node& node : lines) {
            source::LineReader line(node);
            const std::string picture = line.text("a line of the picture, in quotes");
            line.finish();
            std::size_t position = 0;
            while (position < picture.size()) {
                const std::size_t open = picture.find('[', position);
                add_sketch_text(node.where, picture.substr(position, open - position), static_cast<int>(position));
                if (open == std::string::npos)
                    break;
                const std::size_t close = picture.find(']', open);
                if (close == std::string::npos)
                    source::fail(node.where, "a field of the picture ends with ]");
                add_sketch_field(node.where, picture.substr(open + 1, close - open - 1), static_cast<int>(open),
                                 static_cast<int>(close - open + 1));
                position = close + 1;
            }
            ++line_;
            column_ = 0;
            first_on_line_ = true;
            last_line_ = std::max(last_line_, line_ - 1);
        }
    }

    void add_sketch_text(const source::Location& where, const std::string& piece, int at) {
        const std::size_t first = piece.find_first_not_of(' ');
        if (first == std::string::npos)
            return;
        const std::size_t last = piece.find_last_not_of(' ');
        Cell cell{.where = where, .kind = CellKind::Text};
        cell.text = piece.substr(first, last - first + 1);
        cell.column = at + static_cast<int>(first);
        cell.width = static_cast<int>(cell.text.size());
        claim_cells(cell);
        push(cell);
    }

    void add_sketch_field(const source::Location& where, const std::string& inside, int at, int width) {
        const std::vector<std::string> words = source::split(inside, ' ');
        if (words.empty() || words.front().empty())
            source::fail(where, "a field of the picture begins with its code: [CODE   ]");
        std::string word = words.front();
        std::optional<int> element;
        if (const std::size_t bracket = word.find('('); bracket != std::string::npos && word.ends_with(')')) {
            element = static_cast<int>(
                source::to_number(word.substr(bracket + 1, word.size() - bracket - 2), where, {1, 999}));
            word = word.substr(0, bracket);
        }
        const CellField field = field_for(word, {}, where);
        Cell cell{.where = where, .kind = CellKind::Field};
        cell.field = field.number;
        if (element)
            cell.steps.push_back(*element);
        cell.column = at;
        cell.width = width;
        cell.format = field.format.with_width(width).word();
        if (field.list != FourCharCode::None) {
            cell.extra.extras |= FieldExtra::TextList;
            cell.extra.text_list = field.list;
        }
        if (is_pair(field.type))
            cell.extra.extras |= FieldExtra::AmountPair;
        claim_cells(cell);
        push(cell);
    }

    struct Taken {
        int line;
        int first;
        int end;
        source::Location where;
    };

    const LayoutSource& layout_;
    const BandSource& source_;
    const CellBand* detail_;
    Compilation& compilation_;
    std::vector<std::pair<std::int32_t, ByteVector>>& pictures_;
    CellBand band_;
    std::vector<PendingSum> sums_;
    std::vector<Taken> taken_;
    int line_ = 0;
    int last_line_ = -1;
    int column_ = 0;
    bool first_on_line_ = true;
};

} // namespace

CellBand read_cells(const LayoutSource& layout, const BandSource& band, const CellBand* detail,
                    Compilation& compilation, std::vector<std::pair<std::int32_t, ByteVector>>& pictures) {
    CellBand cells = CellReader(layout, band, detail, compilation, pictures).read();
    // A program names fields of this band, or of another one by `BAND:FIELD`.
    for (const CellBand::Use& use : cells.foreign_uses)
        if (use.band == FourCharCode::None && use.field.is_code() && !cells.find(use.field.code()) &&
            std::ranges::none_of(cells.entries,
                                 [&](const FormField& entry) { return entry.id.get() == use.field.code(); }))
            source::fail(use.where, "unknown field " + shown(use.field.code()) + " in the band " + shown(band.code));
    return cells;
}

namespace {

struct SubtitlePiece {
    std::string text;
    std::optional<FourCharCode> field;
    std::optional<recgen::Field> type;
    std::string member;
};

/// `Dal {DADA:date} al {ADAT:date}`
std::vector<SubtitlePiece> read_subtitle(const std::string& subtitle, const source::Location& where) {
    std::vector<SubtitlePiece> pieces;
    std::size_t position = 0;
    while (position < subtitle.size()) {
        const std::size_t open = subtitle.find('{', position);
        if (open != position)
            pieces.push_back({subtitle.substr(position, open - position)});
        if (open == std::string::npos)
            break;
        const std::size_t close = subtitle.find('}', open);
        if (close == std::string::npos)
            source::fail(where, "a field of the subtitle ends with }");
        const std::string inside = subtitle.substr(open + 1, close - open - 1);
        const std::size_t colon = inside.find(':');
        if (colon == std::string::npos)
            source::fail(where, "a field of the subtitle gives its type: {" + inside + ":date}");
        source::Node node{where};
        for (const std::string& word : source::split(inside.substr(colon + 1), ' ')) {
            const std::size_t sign = word.find('=');
            if (sign != std::string::npos)
                node.tokens.push_back({.key = word.substr(0, sign), .value = word.substr(sign + 1)});
            else if (!word.empty())
                node.tokens.push_back({.value = word});
        }
        if (node.tokens.empty())
            source::fail(where, "a field of the subtitle gives its type: {" + inside + "date}");
        source::LineReader line(node);
        std::optional<recgen::Field> type = read_type_words(line);
        if (!type)
            source::fail(where, inside.substr(colon + 1) + " is not a type");
        const FourCharCode code = source::to_code(inside.substr(0, colon), where);
        const std::string member = line.option("as").value_or(name_from_code(code));
        line.finish();
        pieces.push_back({"", code, type, member});
        position = close + 1;
    }
    return pieces;
}

} // namespace

int subtitle_width(const BandSource& band) {
    int length = 0;
    if (band.subtitle)
        for (const SubtitlePiece& piece : read_subtitle(*band.subtitle, band.where))
            length += piece.field ? static_cast<int>(piece.type->format.width()) : text_width(piece.text);
    return length;
}

namespace {

/// Appends the lines of `extra` below the first `line` lines of `header`, its fields after the header's.
void append_lines(CellBand& header, const CellBand& extra, int line) {
    const int first_number = static_cast<int>(header.entries.size());
    const int first_offset = header.record_size;
    for (FormField entry : extra.entries) {
        entry.offset = static_cast<std::uint16_t>(entry.offset + first_offset);
        header.entries.push_back(entry);
    }
    for (CellField field : extra.fields) {
        field.number += first_number;
        if (field.halves_number != 0)
            field.halves_number += first_number;
        if (header.find(field.code))
            source::fail(extra.source->where, "the header has the field " + shown(field.code) + " twice");
        header.fields.push_back(field);
    }
    header.record.insert(header.record.end(), extra.record.begin(), extra.record.end());
    header.record_size += extra.record_size;
    for (Cell cell : extra.cells) {
        if (cell.kind == CellKind::Field)
            cell.field += first_number;
        if (!cell.points)
            cell.line += line;
        header.cells.push_back(cell);
        header.width = std::max(header.width, cell.column + cell.width);
    }
    header.foreign_uses.insert(header.foreign_uses.end(), extra.foreign_uses.begin(), extra.foreign_uses.end());
}

} // namespace

CellBand standard_header(const LayoutSource& layout, const BandSource& band, const CellBand* detail, int columns,
                         const CellBand* extra) {
    CellBand header;
    header.source = &band;
    const source::Location& where = band.where;
    const auto add_cell = [&](Cell cell) {
        header.width = std::max(header.width, cell.column + cell.width);
        header.cells.push_back(std::move(cell));
    };
    const auto text = [&](int line, int column, int width, const std::string& text, std::uint32_t alignment) {
        Cell cell{.where = where, .kind = CellKind::Text, .line = line, .column = column, .width = width};
        cell.text = text;
        cell.format = alignment;
        add_cell(cell);
        return header.cells.size() - 1;
    };
    const auto field = [&](int line, int column, int number, FieldFormat format) {
        Cell cell{.where = where, .kind = CellKind::Field, .line = line, .column = column};
        cell.width = static_cast<int>(format.width());
        cell.field = number;
        cell.format = format.word();
        add_cell(cell);
    };
    const auto special = [&](int line, int column, ItemKind kind, FieldFormat format) {
        Cell cell{.where = where, .kind = CellKind::Special, .line = line, .column = column};
        cell.special = kind;
        cell.width = static_cast<int>(format.width());
        cell.format = format.word();
        add_cell(cell);
    };

    // The company: its archive's name and its own, which the print fills from the company record.
    const int archive = add_record_field(
        header, {.code = "ARCH"_cc, .type = Type::Text, .size = 10, .format = FieldFormat(10)}, "archive", where);
    const int company = add_record_field(
        header, {.code = "UTRS"_cc, .type = Type::Text, .size = 40, .format = FieldFormat(40)}, "company", where);
    field(0, 0, archive, FieldFormat(10));
    field(0, 11, company, FieldFormat(40));
    special(0, columns - 21, ItemKind::PrintDate, recgen::default_format(Type::Date, 2));
    text(0, columns - 10, 4, "Pag.", 0);
    special(0, columns - 5, ItemKind::PageNumber, FieldFormat(5, FormatFlag::AlignRight));

    int line = 1;
    const std::size_t title = text(line++, 0, columns, layout.title, align_centre);
    header.cells[title].bold = true;

    if (band.subtitle) {
        const std::vector<SubtitlePiece> pieces = read_subtitle(*band.subtitle, where);
        int length = 0;
        for (const SubtitlePiece& piece : pieces)
            length += piece.field ? static_cast<int>(piece.type->format.width()) : text_width(piece.text);
        int column = std::max(0, (columns - length) / 2);
        for (const SubtitlePiece& piece : pieces) {
            if (!piece.field) {
                const std::size_t first = piece.text.find_first_not_of(' ');
                if (first != std::string::npos) {
                    const std::size_t last = piece.text.find_last_not_of(' ');
                    text(line, column + static_cast<int>(first), static_cast<int>(last - first + 1),
                         piece.text.substr(first, last - first + 1), 0);
                }
                column += text_width(piece.text);
                continue;
            }
            CellField added{.code = *piece.field,
                            .type = piece.type->type,
                            .size = piece.type->size,
                            .format = piece.type->format,
                            .list = piece.type->list};
            const int number = add_record_field(header, added, piece.member, where);
            field(line, column, number, piece.type->format);
            column += static_cast<int>(piece.type->format.width());
        }
        ++line;
    }
    if (extra) {
        append_lines(header, *extra, line);
        line += extra->lines;
    }

    if (detail &&
        std::ranges::any_of(detail->columns, [](const auto& column) { return !column.second.title.empty(); })) {
        for (const auto& [code, place] : detail->columns)
            if (!place.title.empty())
                text(line, place.column, place.width, place.title.substr(0, static_cast<std::size_t>(place.width)),
                     place.format & alignment_bits);
        ++line;
    }
    header.cells.push_back({.where = where, .kind = CellKind::Rule, .line = line});
    header.lines = line + 1;
    header.width = std::max(header.width, text_width(layout.title));
    return header;
}

} // namespace rescomp
