// A band's lines read into cells: the lines, texts, special values, rules, shapes and pictures, each placed in
// its columns.
#include "framework/runtime/windows_1252.h"
#include "tools/rescomp/cell_reader.h"
#include "tools/rescomp/data_blocks.h"

#include <algorithm>
#include <iterator>

namespace rescomp {

namespace {

// The furthest that a single `line` may move down.
constexpr int most_lines = 200;
// Ids made from file names run from 20000 to 29999, inside the range 1 to 32767 that `id=`
// accepts.
constexpr int first_picture_id = 20000;
constexpr int picture_ids = 10000;

/// A picture named by its file gets an id from the name, the same in every layout; two names that meet are refused
/// by the dictionary, and one of them needs `id=`.
int picture_id(const std::string& file) {
    // This is the 32-bit FNV-1a hash, and it relies on unsigned wrap-around. Reading the name as
    // unsigned char keeps bytes above 127 from being sign-extended, so the id doesn't depend on
    // the platform's char.
    std::uint32_t hash = 2166136261u;
    for (const unsigned char character : file)
        hash = (hash ^ character) * 16777619u;
    return first_picture_id + static_cast<int>(hash % picture_ids);
}

} // namespace

using recgen::Type;

// Reads the body in order, then merges the queued totals into the cells, and only then adds the
// rule below, so that the cell positions noted while reading still hold during the merge. It moves
// the band out at the end, so a reader serves for one band.
CellBand CellReader::read() {
    if (source_.rule_above)
        add_rule(source_.where, 0);
    for (const source::Node* node : source_.body)
        read_line(*node);
    // The totals add the band's values before anything prints, so that a total printed in the same band counts
    // its own line; a value that the band's own program works out is added once the last line that assigns it has run.
    std::vector<std::vector<Cell>> after(band_.cells.size() + 1);
    // `after[n]` holds the totals that go before cell n. Place 0 runs ahead of everything; a total
    // whose field is assigned by a `compute` at cell 4 gets place 5. The search doesn't stop at
    // the first match, so the last assigning `compute` decides.
    for (PendingSum& sum : sums_) {
        std::size_t place = 0;
        for (const Computed& computed : computed_)
            if (std::ranges::any_of(sum.fields, [&](FourCharCode code) {
                    // A plain field has no halves, and its None must not match anything in the
                    // list of assigned codes.
                    return code != FourCharCode::None &&
                           std::ranges::find(computed.fields, code) != computed.fields.end();
                }))
                place = computed.cell + 1;
        after[place].push_back({.where = sum.where,
                                .kind = CellKind::Expression,
                                .name = sum.variable,
                                .program = std::move(sum.program)});
    }
    std::vector<Cell> cells;
    // The loop goes one past the last cell to pick up totals that depend on a `compute` at the
    // very end of the band.
    for (std::size_t index = 0; index <= band_.cells.size(); ++index) {
        std::ranges::move(after[index], std::back_inserter(cells));
        if (index < band_.cells.size())
            cells.push_back(std::move(band_.cells[index]));
    }
    band_.cells = std::move(cells);
    if (source_.rule_below)
        add_rule(source_.where, used_lines());
    band_.lines = used_lines();
    // `lines=` can add empty lines below the contents but can't cut any off.
    if (source_.lines) {
        if (*source_.lines < band_.lines)
            source::fail(source_.where, "the band " + shown(source_.code) + " needs " + std::to_string(band_.lines) +
                                            " lines, not lines=" + std::to_string(*source_.lines));
        band_.lines = *source_.lines;
    }
    return std::move(band_);
}

// Keeps an empty line from being skipped: what needs a line to itself uses the current one if
// nothing stands on it yet.
void CellReader::start_new_line_if_used() {
    if (!line_is_empty())
        ++line_;
    start_line();
}

// `first_on_line_` lets the first item start at column 0, without the gap that separates later
// ones.
void CellReader::start_line() {
    column_ = 0;
    first_on_line_ = true;
}

// Quoted text and the known keywords are tried first, and any other word is taken as a field's
// code.
void CellReader::read_line(const source::Node& node) {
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
        start_line();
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
        // The index is taken before add_expression pushes the cell, so it is that of the `compute`
        // itself; read() puts dependent totals right after it.
        Computed computed{.cell = band_.cells.size()};
        add_expression(node.where, "compute", compile_band_program(program, band_, node.where, &computed.fields));
        computed_.push_back(std::move(computed));
    } else if (keyword == "spacing") {
        line.word("spacing");
        Cell cell{.where = node.where, .kind = CellKind::Spacing};
        cell.spacing = line.number("the points between characters", {0, 1000});
        line.finish();
        // The marker goes straight into the list, since its place among the cells is what matters;
        // it takes no line or column.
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

// The detail band has no detail above it, so there `under` looks among the columns it has recorded
// so far. Null may mean no `under` or an unknown column; place() tells them apart and reports the
// second.
const ColumnPlace* CellReader::column_under(const Attributes& a) const {
    return a.under ? (detail_ ? *detail_ : band_).column(*a.under) : nullptr;
}

// Settles the position by the first that is given: millimetres, `under`, a column, or else the
// next free place on the line.
void CellReader::place(Cell& cell, const Attributes& a, int natural_width) {
    cell.width = a.width.value_or(natural_width);
    if (a.mm) {
        const std::array<double, 4>& mm = *a.mm;
        // The stored rectangle has edges, not sizes, so width and height are added to x and y
        // before rounding. `mm=10,5,50` gives left 28, top 14 and right 170, with the bottom left
        // to follow from the characters.
        cell.points = StoredRect{points_from_mm(mm[0]), points_from_mm(mm[1]),
                                 a.mm_given >= 3 ? points_from_mm(mm[0] + mm[2]) : width_from_characters,
                                 a.mm_given >= 4 ? points_from_mm(mm[1] + mm[3]) : width_from_characters};
        // Items in millimetres lie outside the character grid: they claim no columns, aren't
        // checked for overlap and don't move the next item.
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
        // With the default gap of 1, an item after one that ends before column 10 starts at column
        // 11.
        cell.column = first_on_line_ ? column_ : column_ + a.gap;
    }
    claim_cells(cell);
}

// Ranges include their start but not their end: five characters at column 3 take 3 to 7, and
// another item may start at 8. A width of 0 counts as 1 here, so that such an item can still
// clash.
void CellReader::claim_cells(const Cell& cell) {
    for (const auto& [line, first, end, where] : taken_)
        if (line == line_ && cell.column < end && first < cell.column + std::max(cell.width, 1))
            source::fail_clash(cell.where,
                               "this overlaps another item on line " + std::to_string(line_ + 1) + " of the band " +
                                   shown(source_.code),
                               where);
    taken_.push_back({line_, cell.column, cell.column + std::max(cell.width, 1), cell.where});
    mark_line();
    // An item set further left by `at` or `under` doesn't pull the next free column back.
    column_ = std::max(column_, cell.column + cell.width);
    first_on_line_ = false;
}

void CellReader::mark_line() {
    last_line_ = std::max(last_line_, line_);
    band_.width = std::max(band_.width, column_);
}

void CellReader::style(Cell& cell, const Attributes& a) {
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

void CellReader::push(Cell cell) {
    cell.line = cell.points ? 0 : line_;
    band_.width = std::max(band_.width, cell.points ? 0 : cell.column + cell.width);
    band_.cells.push_back(std::move(cell));
}

void CellReader::read_text(source::LineReader& line) {
    Cell cell{.where = line.where(), .kind = CellKind::Text};
    cell.text = line.text("the text");
    if (cell.text.size() > FieldFormat::max_width)
        line.fail("a fixed text has at most 255 characters");
    const Attributes a = read_attributes(line);
    if (a.type || a.hidden || !a.sums.empty() || a.link)
        line.fail("a fixed text has no type, total or link");
    const ColumnPlace* under = column_under(a);
    // Without an alignment of its own, a text under a column takes that of the column, so a
    // heading over numbers lines up with them.
    cell.format = a.alignment.value_or(under ? under->format & alignment_bits : 0);
    style(cell, a);
    place(cell, a, text_width(cell.text));
    push(cell);
}

void CellReader::read_special(source::LineReader& line, const std::string& keyword) {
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
    // The width is set after placing, because `width=` or the column above may have changed it
    // from the format's own.
    cell.format = format.with_width(cell.width).word();
    push(cell);
}

void CellReader::add_rule(const source::Location& where, int at_line) {
    Cell cell{.where = where, .kind = CellKind::Rule};
    line_ = at_line;
    cell.column = 0;
    cell.width = 0;
    cell.line = line_;
    band_.cells.push_back(cell);
    mark_line();
    ++line_;
    start_line();
}

void CellReader::read_shape(source::LineReader& line, const std::string& keyword) {
    line.word(keyword);
    const Attributes a = read_attributes(line);
    Cell cell{.where = line.where()};
    if (keyword == "rule" && !a.mm) {
        start_new_line_if_used();
        // With a column or width given, the rule covers only part of the line, so it is placed
        // like any other item; otherwise it runs across the page. Both kinds end their line.
        if (a.under || a.at_column || a.width) {
            cell.kind = CellKind::Rule;
            place(cell, a, a.width.value_or(0));
            push(cell);
            ++line_;
            start_line();
        } else {
            add_rule(line.where(), line_);
        }
        return;
    }
    if (!a.mm)
        line.fail("a " + keyword + " is placed in millimetres: mm=x,y,width,height");
    // A line has one length, so three values are enough; a box needs both width and height.
    const int wanted = keyword == "box" ? 4 : 3;
    if (a.mm_given < wanted)
        line.fail(keyword == "box" ? "a box has mm=x,y,width,height" : "a " + keyword + " has mm=x,y,length");
    Attributes placed = a;
    // `mm=10,5,40` becomes 10,5,0,40. The length has to be copied to the height before the width
    // is cleared.
    if (keyword == "vline") {
        // The length given is its height.
        (*placed.mm)[3] = (*placed.mm)[2];
        (*placed.mm)[2] = 0;
        placed.mm_given = 4;
    } else if (keyword != "box") {
        (*placed.mm)[3] = 0;
        // The height of 0 counts as given; otherwise place() would leave the bottom edge to be
        // worked out from characters that a line doesn't have.
        placed.mm_given = 4;
    }
    cell.kind = keyword == "box" ? CellKind::Box : CellKind::Line;
    place(cell, placed, 0);
    push(cell);
}

void CellReader::read_picture(source::LineReader& line, const std::string& keyword) {
    line.word(keyword);
    Cell cell{.where = line.where(), .kind = keyword == "barcode" ? CellKind::Barcode : CellKind::Picture};
    if (keyword == "picture") {
        // A number refers to a picture by its id alone and adds no data. A file name also reads
        // the BMP and adds its block to `pictures_` under the id chosen here.
        if (const std::optional<int> id = line.optional_number({1, 32767})) {
            cell.picture = static_cast<std::uint32_t>(*id);
        } else {
            const std::string file = line.text("a picture's number or its BMP file");
            cell.picture = static_cast<std::uint32_t>(line.number_option("id", {1, 32767}).value_or(picture_id(file)));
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
        // A barcode has no picture, so this member carries its `id=` instead, or 0 without one.
        cell.picture = static_cast<std::uint32_t>(a.id.value_or(0));
    }
    place(cell, a, 0);
    push(cell);
}

// Expressions bypass push() because they take no line or columns; their position in the list sets
// when they run relative to the other cells.
void CellReader::add_expression(const source::Location& where, const std::string& name, ByteVector program) {
    Cell cell{.where = where, .kind = CellKind::Expression};
    cell.name = name;
    cell.program = std::move(program);
    band_.cells.push_back(std::move(cell));
}

CellBand read_cells(const LayoutSource& layout, const BandSource& band, const CellBand* detail,
                    Compilation& compilation, std::vector<std::pair<std::int32_t, ByteVector>>& pictures) {
    // Names are checked only after the whole band is read, so that a program may use a field that
    // first appears on a later line.
    CellBand cells = CellReader(layout, band, detail, compilation, pictures).read();
    // A program names fields of this band, or of another one by `BAND:FIELD`.
    for (const CellBand::Use& use : cells.foreign_uses) {
        if (use.band != FourCharCode::None)
            continue;
        // has_entry also accepts the code of a pair's halves, which isn't a field of its own but
        // is what generated programs use.
        if (use.field.is_code() && !cells.find(use.field.code()) && !cells.has_entry(use.field.code()))
            source::fail(use.where, "unknown field " + shown(use.field.code()) + " in the band " + shown(band.code));
        check_pair_element(cells, use);
    }
    return cells;
}

} // namespace rescomp
