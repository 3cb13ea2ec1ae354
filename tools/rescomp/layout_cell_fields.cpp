// A band's fields: the field that a word names, its cells and their formats, the totals over it, and the sketches
// that place fields by picture.
#include "tools/rescomp/cell_reader.h"
#include "tools/rescomp/window_record.h"

#include <algorithm>

namespace rescomp {

namespace {

/// Takes the element number off a field's code written `CODE[3]` (or with the other brackets given).
std::optional<int> take_element(std::string& word, char open, char close, const source::Location& where) {
    // For `IMPO[3]` the bracket is at 4 and the size is 7, so one character, `3`, is read as the
    // number and `word` is left as `IMPO`.
    const std::size_t bracket = word.find(open);
    // Without both brackets the word is left as it is, and the caller takes the result to mean the
    // field as a whole.
    if (bracket == std::string::npos || !word.ends_with(close))
        return std::nullopt;
    const auto element =
        static_cast<int>(source::to_number(word.substr(bracket + 1, word.size() - bracket - 2), where, {1, 999}));
    word = word.substr(0, bracket);
    return element;
}

/// How a program names a field's value: a pair by its half in the print's currency.
std::string program_operand(const CellField& field) {
    // The result stands on either side of an assignment: variable_field assigns to it and add_sum
    // reads from it.
    return field.halves != FourCharCode::None ? quoted_code(field.halves) + "[E]" : quoted_code(field.code);
}

} // namespace

using recgen::Type;

// Finds the field in the band, or adds it at its first mention. The result refers into
// `band_.fields`, a vector, so adding another field may invalidate it; read_field and
// add_sketch_field therefore keep a copy.
const CellField& CellReader::field_for(const std::string& word, const Attributes& a, const source::Location& where) {
    const FourCharCode code = source::to_code(word, where);
    // A field is described once, at its first mention. Later mentions print the same record
    // member, so a second type could only contradict the first.
    if (const CellField* known = band_.find(code)) {
        if (a.type)
            source::fail(where, "the band has the field " + word + " already; print it again without a type");
        return *known;
    }
    const recgen::Field* declared = source_.record ? source_.record->find(code) : nullptr;
    // A word such as `P1` means the engine's variable only when the band's record declares no such
    // field and the line gives no type; either of these makes it an ordinary field.
    if (const std::optional<std::string> variable = printed_variable(word); variable && !declared && !a.type)
        return variable_field(*variable, a, where);
    CellField field{.code = code};
    std::string member = name_from_code(code);
    // A type on the line wins over the record's declaration, which then gives only the title and
    // the member's name; the count starts again from 1.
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
    // What the line itself says comes last, so that it overrides the count and title taken from
    // the record.
    if (a.count)
        field.count = *a.count;
    if (a.title)
        field.title = *a.title;
    add_record_field(band_, field, a.member.value_or(member), where);
    return band_.fields.back();
}

// A variable prints through a field of the band: the field is added here, along with an expression
// cell that copies the variable into it. read_field and add_sketch_field push the printing cell
// afterwards, so the copy stands before it in the band's cells.
const CellField& CellReader::variable_field(const std::string& variable, const Attributes& a,
                                            const source::Location& where) {
    const ColumnPlace* under = column_under(a);
    // Only the detail's fields are searched. While the detail itself is being read this stays
    // null, and a total in it becomes a plain amount.
    const CellField* under_field = a.under && detail_ ? detail_->find(*a.under) : nullptr;
    CellField field{.code = code_from_text(variable), .title = a.title.value_or("")};
    if (variable[0] == 'S') {
        field.type = Type::Text;
        // The width given on the line comes first, then that of the column above, then 40. The
        // size in the record follows the same choice.
        field.size = a.width.value_or(under ? under->width : 40);
        field.format = FieldFormat(field.size);
    } else if (variable == "RC") {
        field.type = Type::Integer;
        field.size = 4;
        field.format = FieldFormat(9, FormatFlag::AlignRight);
    } else {
        // A total under a pair's column must be a pair too, with 16 bytes for its two amounts
        // instead of 8.
        const bool pair = under_field && recgen::is_pair(under_field->type);
        field.type = pair ? Type::AmountPair : Type::Amount;
        field.size = pair ? 16 : 8;
        // Taking the column's format gives the total the same look as the values it adds up.
        field.format = under ? FieldFormat::from_word(under->format) : recgen::default_format(Type::Amount, 8);
    }
    add_record_field(band_, field, a.member.value_or(name_from_code(field.code)), where);
    const CellField& added = band_.fields.back();
    // For `G0` on a plain amount the program is the field's quoted code followed by ` = __G0`; a
    // pair has only its `[E]` half assigned.
    add_expression(where, shown(added.code),
                   compile_band_program(program_operand(added) + " = __" + variable, band_, where));
    return added;
}

void CellReader::add_field_extras(Cell& cell, const CellField& field) {
    if (field.list != FourCharCode::None) {
        cell.extra.extras |= FieldExtra::TextList;
        cell.extra.text_list = field.list;
    }
    if (recgen::is_pair(field.type))
        cell.extra.extras |= FieldExtra::AmountPair;
}

// A whole format word from the line replaces everything but the width, so `decimals`, `zero` and
// the alignment count only without it.
std::uint32_t CellReader::field_format(const CellField& field, const Attributes& a, int width) {
    FieldFormat format = field.format;
    if (a.format)
        return FieldFormat::from_word(*a.format).with_width(width).word();
    // The preset flags are cleared before the decimals are set, so that no preset of the field's
    // default format stays beside them.
    if (a.decimals)
        format = format.without(FormatFlag::AnyPreset).with_decimals(*a.decimals);
    if (a.zero)
        format = format.with(FormatFlag::ShowZero);
    // The old alignment is masked out first; adding the new bits to it would mix two alignments.
    if (a.alignment)
        format = FieldFormat::from_word((format.word() & ~alignment_bits) | *a.alignment);
    return format.with_width(width).word();
}

// Resolves the field, queues its totals, then makes one cell for each element to print. The totals
// come first because a hidden field still has to be added up.
void CellReader::read_field(source::LineReader& line) {
    std::string word = line.word("a field's code");
    const std::optional<int> element = take_element(word, '[', ']', line.where());
    const Attributes a = read_attributes(line);
    const CellField field = field_for(word, a, line.where());
    // Elements count from 1: with a count of 3, `[3]` is the last one accepted and `[4]` is
    // refused.
    if (element && *element > field.count)
        line.fail(word + " has " + std::to_string(field.count) + " elements, not " + std::to_string(*element));
    for (const Attributes::Sum& sum : a.sums)
        add_sum(line.where(), field, element, sum);
    // A hidden field keeps its place in the band's record and its totals, but gets no cell and
    // takes no columns.
    if (a.hidden)
        return;
    // The link's key is stored in the upper 16 bits of the format word further down, so a field
    // whose own format uses those bits can't carry a link.
    if (a.link && field.format.word() >> 16 != 0)
        line.fail("a link goes on a code or a number, not on " + word);
    // With a count of 3 and no element named, the loop runs from 1 to 3 and makes three cells. A
    // single field runs once with index 0, which adds no step.
    const int first = element.value_or(field.count > 1 ? 1 : 0);
    const int last = element.value_or(field.count > 1 ? field.count : 0);
    for (int index = first; index <= last; ++index) {
        Cell cell{.where = line.where(), .kind = CellKind::Field};
        cell.field = field.number;
        if (index > 0)
            cell.steps.push_back(index);
        style(cell, a);
        int width = static_cast<int>(field.format.width());
        const ColumnPlace* under = column_under(a);
        if (under && !a.width)
            width = under->width;
        width = a.width.value_or(width);
        cell.format = field_format(field, a, width);
        add_field_extras(cell, field);
        if (a.link) {
            cell.flags |= ItemFlag::HotSpot;
            cell.extra.extras |= FieldExtra::Link;
            cell.extra.link = {*a.link, a.key};
            cell.format = (cell.format & 0xFFFF) | static_cast<std::uint32_t>(a.key) << 16;
        }
        // A column is as wide as its heading, so that a band made like the detail lines up with it.
        const bool flows = !a.mm && !a.under;
        // Only cells that flow along the line are widened for their heading; one placed by `under`
        // or `mm` keeps the width it was given.
        const std::string& title = a.title ? *a.title : field.title;
        const int title_width = flows ? text_width(title) : 0;
        place(cell, a, width);
        if (title_width > cell.width) {
            // A number stays at the right of the wider column.
            const int extra = title_width - cell.width;
            // `place` has just claimed this cell's columns, so the last entry of `taken_` is its
            // own. With a title of 8 characters over a width of 5, the claim and the next free
            // column both move 3 to the right.
            taken_.back().end += extra;
            column_ += extra;
            if (cell.format & alignment_bits)
                cell.column += extra;
            band_.width = std::max(band_.width, column_);
        }
        // Only the detail band records columns. Start and width come from the claimed range, not
        // from the cell, so what stands under a widened column gets its full width and a
        // right-aligned total ends where the values do.
        if (flows && detail_ == nullptr)
            band_.columns.emplace_back(field.code, ColumnPlace{.line = line_,
                                                               .column = taken_.back().first,
                                                               .width = taken_.back().end - taken_.back().first,
                                                               .format = cell.format,
                                                               .title = title,
                                                               .field = field.number});
        push(cell);
    }
}

// Compiles the addition now but only queues it; read() decides where among the band's cells it
// runs.
void CellReader::add_sum(const source::Location& where, const CellField& field, std::optional<int> element,
                         const Attributes::Sum& sum) {
    if (!is_numeric_type(field.type))
        source::fail(where, shown(field.code) + " is not a number to add up");
    std::string operand = program_operand(field);
    if (element)
        operand += "[" + std::to_string(*element) + "]";
    // The condition is a factor: where it gives 0, the value adds nothing to the total.
    if (sum.condition)
        operand = "(" + *sum.condition + ") * " + operand;
    std::string program;
    const std::string digit = sum.variable.substr(1);
    // `G1` produces two additions, to `__G1` and to `__P1`, while `P1` produces only the one to
    // `__P1`.
    if (sum.variable[0] == 'G')
        program = "__G" + digit + " = __G" + digit + " + " + operand + "; ";
    program += "__P" + digit + " = __P" + digit + " + " + operand;
    // Both codes are kept because a program may assign a pair by its own code or by that of its
    // halves, and read() must recognise either.
    sums_.push_back(
        {where, "__" + sum.variable, compile_band_program(program, band_, where), {field.code, field.halves}});
}

// A character's position in the picture is its column. In `Total [IMPO  ]` the text stands at
// column 0 and the field at column 6 with a width of 8, its brackets included.
void CellReader::read_sketch(const std::vector<source::Node>& lines) {
    start_new_line_if_used();
    for (const source::Node& node : lines) {
        source::LineReader line(node);
        const std::string picture = line.text("a line of the picture, in quotes");
        line.finish();
        std::size_t position = 0;
        while (position < picture.size()) {
            const std::size_t open = picture.find('[', position);
            // When no bracket follows, `open` is npos and the length becomes huge, which substr
            // cuts to the rest of the line; that last text is added before the loop ends.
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
        // Each picture line takes up a line of the band, even a blank one, so the band's height
        // follows the drawing.
        ++line_;
        start_line();
        last_line_ = std::max(last_line_, line_ - 1);
    }
}

// Blanks around the piece only position it: `  Net  ` starting at 4 becomes `Net` at column 6,
// three wide. Blanks between words stay in the text.
void CellReader::add_sketch_text(const source::Location& where, const std::string& piece, int at) {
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

void CellReader::add_sketch_field(const source::Location& where, const std::string& inside, int at, int width) {
    const std::vector<std::string> words = source::split(inside, ' ');
    if (words.empty() || words.front().empty())
        source::fail(where, "a field of the picture begins with its code: [CODE   ]");
    std::string word = words.front();
    // Elements are written `CODE(2)` here, since square brackets already mark the field's edges.
    const std::optional<int> element = take_element(word, '(', ')', where);
    // A picture has no room for attributes, so a new field must come from the band's record or be
    // a printed variable; a typed one has to be added by an earlier line.
    const CellField field = field_for(word, {}, where);
    Cell cell{.where = where, .kind = CellKind::Field};
    cell.field = field.number;
    if (element)
        cell.steps.push_back(*element);
    cell.column = at;
    cell.width = width;
    cell.format = field.format.with_width(width).word();
    add_field_extras(cell, field);
    claim_cells(cell);
    push(cell);
}

} // namespace rescomp
