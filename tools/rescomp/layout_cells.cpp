#include "tools/rescomp/layout_cells.h"

#include "framework/runtime/windows_1252.h"
#include "tools/rescomp/data_blocks.h"
#include "tools/rescomp/window_record.h"

#include <algorithm>
#include <cmath>

namespace rescomp {

namespace {

constexpr source::Range widths{1, static_cast<std::int64_t>(FieldFormat::max_width)};
constexpr int most_lines = 200;
constexpr int first_picture_id = 20000;
constexpr int picture_ids = 10000;

/// A picture named by its file gets an id from the name, the same in every layout; two names that meet are refused
/// by the dictionary, and one of them needs `id=`.
int picture_id(const std::string& file) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char character : file)
        hash = (hash ^ character) * 16777619u;
    return first_picture_id + static_cast<int>(hash % picture_ids);
}

using recgen::Type;

/// How a program names a field's value: a pair by its half in the print's currency.
std::string program_operand(const CellField& field) {
    return field.halves != FourCharCode::None ? quoted_code(field.halves) + "[E]" : quoted_code(field.code);
}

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
        // The totals add the band's values before anything prints, so that a total printed in the same band counts
        // its own line.
        std::vector<Cell> sums;
        for (PendingSum& sum : sums_)
            sums.push_back({.where = sum.where,
                            .kind = CellKind::Expression,
                            .name = sum.variable,
                            .program = std::move(sum.program)});
        band_.cells.insert(band_.cells.begin(), std::make_move_iterator(sums.begin()),
                           std::make_move_iterator(sums.end()));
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

    /// The column that a line written `under` stands under: of the detail band, or of this one when it is the detail.
    const ColumnPlace* column_under(const Attributes& a) const {
        return a.under ? (detail_ ? *detail_ : band_).column(*a.under) : nullptr;
    }

    /// Places a cell on the present line, or where its attributes say.
    void place(Cell& cell, const Attributes& a, int natural_width) {
        cell.width = a.width.value_or(natural_width);
        if (a.mm) {
            const std::array<double, 4>& mm = *a.mm;
            cell.points = StoredRect{points_from_mm(mm[0]), points_from_mm(mm[1]),
                                     a.mm_given >= 3 ? points_from_mm(mm[0] + mm[2]) : width_from_characters,
                                     a.mm_given >= 4 ? points_from_mm(mm[1] + mm[3]) : width_from_characters};
            return;
        }
        if (a.under) {
            const ColumnPlace* place = column_under(a);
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
        const ColumnPlace* under = column_under(a);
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
                    static_cast<std::uint32_t>(line.number_option("id", {1, 32767}).value_or(picture_id(file)));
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
        if (keyword == "barcode") {
            cell.flags |= ItemFlag::UserDrawn;
            cell.picture = static_cast<std::uint32_t>(a.id.value_or(0));
        }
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
        const ColumnPlace* under = column_under(a);
        const CellField* under_field = a.under && detail_ ? detail_->find(*a.under) : nullptr;
        CellField field{.code = code_from_text(variable), .title = a.title.value_or("")};
        if (variable[0] == 'S') {
            field.type = Type::Text;
            field.size = a.width.value_or(under ? under->width : 40);
            field.format = FieldFormat(field.size);
        } else if (variable == "RC") {
            field.type = Type::Integer;
            field.size = 4;
            field.format = FieldFormat(9, FormatFlag::AlignRight);
        } else {
            const bool pair = under_field && recgen::is_pair(under_field->type);
            field.type = pair ? Type::AmountPair : Type::Amount;
            field.size = pair ? 16 : 8;
            field.format = under ? FieldFormat::from_word(under->format) : recgen::default_format(Type::Amount, 8);
        }
        add_record_field(band_, field, a.member.value_or(name_from_code(field.code)), where);
        const CellField& added = band_.fields.back();
        add_expression(where, shown(added.code),
                       compile_band_program(program_operand(added) + " = __" + variable, band_, where));
        return added;
    }

    /// A field's cell shows the text of its list, and a pair's cell the half in the print's currency.
    static void add_field_extras(Cell& cell, const CellField& field) {
        if (field.list != FourCharCode::None) {
            cell.extra.extras |= FieldExtra::TextList;
            cell.extra.text_list = field.list;
        }
        if (recgen::is_pair(field.type))
            cell.extra.extras |= FieldExtra::AmountPair;
    }

    static std::uint32_t field_format(const CellField& field, const Attributes& a, int width) {
        FieldFormat format = field.format;
        if (a.format)
            return FieldFormat::from_word(*a.format).with_width(width).word();
        if (a.decimals)
            format = format.without(FormatFlag::AnyPreset).with_decimals(*a.decimals);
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
            const std::string& title = a.title ? *a.title : field.title;
            const int title_width = flows ? text_width(title) : 0;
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
                band_.columns.emplace_back(field.code, ColumnPlace{.line = line_,
                                                                   .column = taken_.back().first,
                                                                   .width = taken_.back().end - taken_.back().first,
                                                                   .format = cell.format,
                                                                   .title = title,
                                                                   .field = field.number});
            push(cell);
        }
    }

    void add_sum(const source::Location& where, const CellField& field, std::optional<int> element,
                 const Attributes::Sum& sum) {
        if (!is_numeric_type(field.type))
            source::fail(where, shown(field.code) + " is not a number to add up");
        std::string operand = program_operand(field);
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
        add_field_extras(cell, field);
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
            !cells.has_entry(use.field.code()))
            source::fail(use.where, "unknown field " + shown(use.field.code()) + " in the band " + shown(band.code));
    return cells;
}

} // namespace rescomp
