// From cells to the stored layout: the page's geometry gives each cell its rectangle in points, and the same cells
// give the character image, so that a text file shows what the page shows.
#include "tools/rescomp/dictionary.h"
#include "tools/rescomp/layout_cells.h"

#include <algorithm>
#include <cmath>

namespace rescomp {

namespace {

/// The printable part of an A4 page, in points.
constexpr int printable_width = 585;
constexpr int printable_height = 830;
// The most that geometry_for gives a band; a single cell may still ask for a larger font of its
// own.
constexpr int largest_font = 10;
// Below this size the layout is refused instead of being shrunk further.
constexpr int smallest_font = 5;
/// The advance of Liberation Mono, in ems.
constexpr double mono_advance = 0.6;
/// "courier" in the font table, drawn in Liberation Mono.
constexpr std::int16_t mono_font = 3;
constexpr std::uint8_t carriage_return = 13;

struct Geometry {
    int columns = 80;
    int font_size = largest_font;
    double column_width = largest_font * mono_advance;
    int line_height = 12;
    int page_width = printable_width;
    int page_height = printable_height;

    /// An item's left edge, and with `right` its right one: rounded outwards, so that no character is cut.
    std::int32_t x(int column, bool right = false) const {
        // The tolerance of 0.001 absorbs the error of binary fractions. In font 7 a column is 4.2
        // points, so column 5 lies at 21; a product a hair off that must not become 20 on the left
        // or 22 on the right. Column 3, at 12.6, gives 12 as a left edge and 13 as a right one.
        const double points = column * column_width;
        return static_cast<std::int32_t>(right ? std::ceil(points - 0.001) : std::floor(points + 0.001));
    }
    std::int32_t y(int line) const { return line * line_height; }
    // The way back from points to the grid rounds to the nearest column: with 6 points to a
    // column, 20 points is column 3.
    int column_at(std::int32_t x) const { return static_cast<int>(std::lround(x / column_width)); }
    int line_at(std::int32_t y) const { return static_cast<int>(std::lround(static_cast<double>(y) / line_height)); }
};

// Chooses the columns first and then the largest font in which they fit the page's width. Portrait
// with 132 columns gives 585 / 79.2 = 7.39, so font 7 with lines of 8 points; landscape gives 830
// / 79.2 = 10.48, so font 10. In portrait 195 columns is the limit, where the font reaches 5.
Geometry geometry_for(const LayoutSource& layout, int needed) {
    Geometry geometry;
    geometry.page_width = layout.landscape ? printable_height : printable_width;
    geometry.page_height = layout.landscape ? printable_width : printable_height;
    // A number of columns given in the layout wins even when the bands need more; check_width then
    // reports the cell that goes beyond it. Without one, the default is a minimum that wider bands
    // raise.
    geometry.columns = layout.columns.value_or(std::max(needed, layout.landscape ? 132 : 80));
    const double fitting = geometry.page_width / (geometry.columns * mono_advance);
    geometry.font_size = std::min(largest_font, static_cast<int>(std::floor(fitting)));
    if (geometry.font_size < smallest_font)
        source::fail(layout.where, std::to_string(geometry.columns) + " columns do not fit the width of the page" +
                                       (layout.landscape ? "" : "; try landscape"));
    geometry.column_width = geometry.font_size * mono_advance;
    geometry.line_height = static_cast<int>(std::lround(geometry.font_size * 1.2));
    return geometry;
}

/// `ROPN` gives `Ropn`, `ROR+` gives `RorPlus`.
std::string struct_name(const BandSource& band) {
    // A name given in the source comes before the one derived from the code.
    if (!band.name.empty())
        return source::to_name(band.name, band.where);
    std::string name;
    for (const unsigned char character : shown(band.code)) {
        if (character == '+')
            name += "Plus";
        else if (character == '-')
            name += "Minus";
        else if (std::isalnum(character))
            name += static_cast<char>(name.empty() ? std::toupper(character) : std::tolower(character));
        else if (character != ' ')
            source::fail(band.where, "the band " + shown(band.code) + " needs a name for its struct: name=");
    }
    // An identifier cannot be empty or begin with a digit: `12AB` becomes `Band12ab`.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())))
        name = "Band" + name;
    return name;
}

// Writes the lowest `size` bytes of the value, the highest of them first: 0x0102 in two bytes is
// 01 02. Higher bytes are dropped, so the value must fit the size.
void append_big_endian(ByteVector& bytes, std::uint32_t value, int size) {
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void append_characters(ByteVector& image, std::string_view text) {
    for (const char character : text) {
        const auto byte = static_cast<std::uint8_t>(character);
        if (byte == 0)
            continue;
        // The escape byte opens a command in the image, so one that belongs to the text is doubled
        // to stand for itself. Zero bytes were left out above.
        if (byte == image_escape)
            image.push_back(image_escape);
        image.push_back(byte);
    }
}

// A repeat command takes four bytes, so up to three characters are written as they are. A negative
// count writes nothing.
void append_blanks(ByteVector& image, int count, char blank = ' ') {
    if (count <= 3) {
        image.insert(image.end(), static_cast<std::size_t>(std::max(count, 0)), static_cast<std::uint8_t>(blank));
        return;
    }
    while (count > 0) {
        // The count has one byte in the command, so a longer run is split: 300 becomes 255 and 45.
        const int run = std::min(count, 255);
        image.insert(image.end(), {image_escape, to_underlying(ImageCommand::Repeat), static_cast<std::uint8_t>(run),
                                   static_cast<std::uint8_t>(blank)});
        count -= run;
    }
}

/// A text as it fills its width, aligned as its format says.
std::string aligned(const std::string& text, int width, std::uint32_t format) {
    // A text longer than its width loses its end; a shorter one is filled up with blanks. `Total`
    // in a width of 10 gets five blanks before it when right-aligned, and two before and three
    // after when centred.
    const std::string cut = text.substr(0, static_cast<std::size_t>(std::max(width, 0)));
    const int room = width - static_cast<int>(cut.size());
    // Centre is compared over all the alignment bits before the right bit is tested alone, so a
    // centre value that shares this bit is not taken for right.
    const int before = (format & alignment_bits) == align_centre ? room / 2 : (format & align_right) ? room : 0;
    return std::string(static_cast<std::size_t>(before), ' ') + cut +
           std::string(static_cast<std::size_t>(room - before), ' ');
}

// Makes one band from its cells, as items in points and as a character image. It keeps references,
// so the cells and the geometry must outlive it. `make` is the entry, and its order matters: the
// checks and the height come first, then the number of lines, which both the items and the image
// depend on.
class BandMaker {
public:
    BandMaker(const CellBand& cells, const Geometry& geometry) : cells_(cells), geometry_(geometry) {}

    BandBuilder make(bool is_page_header) {
        const BandSource& source = *cells_.source;
        check_width();
        const std::int32_t height = band_height();
        if (height > geometry_.page_height)
            source::fail(source.where, "the band " + shown(source.code) + " is taller than the page");
        // The height is rounded up to whole lines, so 30 points in lines of 12 take three. The
        // band has at least the lines of its cells.
        lines_ = std::max(cells_.lines, (height + geometry_.line_height - 1) / geometry_.line_height);
        BandFlag flags = BandFlag::None;
        if (source.bold)
            flags |= BandFlag::Bold;
        if (source.data)
            flags |= BandFlag::DataLine;
        // A height of at least one point keeps the rectangle of an empty band from collapsing.
        StoredRect rect{0, 0, 0, std::max(height, 1)};
        int line = 0;
        // A footer is measured upwards from the bottom, hence the negative numbers: 24 points in
        // lines of 12 give a top of -24 and line -2.
        if (source.role == BandRole::Footer) {
            rect = {0, -std::max(height, 1), 0, 0};
            line = -lines_;
            flags |= BandFlag::ByLines;
        } else if (source.at_line || source.at_mm) {
            // A place given as a line comes before one in millimetres.
            const std::int32_t top = source.at_line ? geometry_.y(*source.at_line) : points_from_mm(*source.at_mm);
            rect = {0, top, 0, top + std::max(height, 1)};
            // A character grid counts its lines from 1: the band that stands 20 lines below the top is on line 21.
            line = source.at_line.value_or(geometry_.line_at(top)) + 1;
            flags |= BandFlag::ByLines;
            if (top + height > geometry_.page_height)
                source::fail(source.where, "the band " + shown(source.code) + " ends below the page");
        } else if (!is_page_header) {
            // A band without a place of its own floats. The page header does not: it keeps the
            // rectangle that starts at 0.
            flags |= BandFlag::Floating;
        }
        BandBuilder band(source.code, flags, rect, line, lines_);
        band.style({.font = mono_font, .size = static_cast<std::int16_t>(geometry_.font_size)});
        // The entries carry the offsets that were settled when the cells were read; the items
        // below refer to them by id.
        for (const FormField& entry : cells_.entries)
            band.field_at(entry.id, entry.type, entry.size, entry.offset, entry.count);
        for (const Cell& cell : cells_.cells)
            add_item(band, cell);
        band.image(image());
        return band;
    }

private:
    // Cells placed in points are held against the page's right and bottom edges, the others
    // against the number of columns. A cell at column 76 with a width of 6 reaches 82 and fails on
    // 80 columns; one that ends exactly at 80 fits.
    void check_width() const {
        for (const Cell& cell : cells_.cells) {
            if (cell.points) {
                const StoredRect rect = rect_of(cell);
                if (rect.right > geometry_.page_width || rect.bottom > geometry_.page_height)
                    source::fail(cell.where, "this lies outside the page of the band " + shown(cells_.source->code));
            } else if (cell.column + cell.width > geometry_.columns) {
                source::fail(cell.where,
                             "the band " + shown(cells_.source->code) + " is wider than the page: it reaches column " +
                                 std::to_string(cell.column + cell.width) + " of " + std::to_string(geometry_.columns));
            }
        }
    }

    // The lines of the cells give the least height, and cells placed in points or set in a larger
    // font may raise it. One line in font 16 within a band of font 10 needs 19 points instead of
    // 12, and the band then takes two lines. A height given in millimetres can raise the result
    // but not lower it.
    std::int32_t band_height() const {
        std::int32_t height = geometry_.y(cells_.lines);
        for (const Cell& cell : cells_.cells)
            if (cell.points || is_larger(cell))
                height = std::max<std::int32_t>(height, rect_of(cell).bottom);
        if (cells_.source->height_mm)
            height = std::max(height, points_from_mm(*cells_.source->height_mm));
        return height;
    }

    /// A text or a value in a font larger than the band's, whose characters need more room than the band's columns.
    bool is_larger(const Cell& cell) const {
        return (cell.kind == CellKind::Text || cell.kind == CellKind::Field || cell.kind == CellKind::Special) &&
               cell.font_size > geometry_.font_size;
    }

    /// The room of `width` characters from `left`, and of a line from `top`, in the cell's own font.
    std::int32_t right_of(const Cell& cell, std::int32_t left, int width) const {
        if (!is_larger(cell))
            return left + geometry_.x(width, true);
        // Ten characters in font 16 take 96 points, where ten columns of a font 10 band have 60.
        return left + static_cast<std::int32_t>(std::ceil(width * cell.font_size * mono_advance - 0.001));
    }
    std::int32_t bottom_of(const Cell& cell, std::int32_t top) const {
        return top +
               (is_larger(cell) ? static_cast<std::int32_t>(std::lround(cell.font_size * 1.2)) : geometry_.line_height);
    }

    // The single source of a cell's rectangle, for the checks, the height and the items alike. It
    // must stay callable before `lines_` is set, as check_width and band_height use it then.
    StoredRect rect_of(const Cell& cell) const {
        if (cell.points) {
            StoredRect rect = *cell.points;
            // width_from_characters marks an edge that the source left open. The right and the
            // bottom edge are tested separately, so one may be given and the other follow from the
            // font.
            if (rect.right == width_from_characters)
                rect.right = right_of(cell, rect.left, cell.width);
            if (rect.bottom == width_from_characters)
                rect.bottom = bottom_of(cell, rect.top);
            return rect;
        }
        if (cell.kind == CellKind::Rule) {
            const std::int32_t middle = geometry_.y(cell.line) + geometry_.line_height / 2;
            const int end = cell.width > 0 ? cell.column + cell.width : geometry_.columns;
            return {geometry_.x(cell.column), middle, geometry_.x(end, true), middle};
        }
        const std::int32_t left = geometry_.x(cell.column);
        const std::int32_t top = geometry_.y(cell.line);
        // A wrapped text goes on over the band's lines below its own.
        const std::int32_t bottom =
            std::max(geometry_.y(cell.line + 1), has(cell.flags, ItemFlag::Wrap) ? geometry_.y(lines_) : 0);
        // A larger font may need more than the line's height, and a wrapped text may reach further
        // still, so the lower of the two bottoms counts.
        if (is_larger(cell))
            return {left, top, right_of(cell, left, cell.width), std::max(bottom_of(cell, top), bottom)};
        return {left, top, geometry_.x(cell.column + cell.width, true), bottom};
    }

    ItemHead head_of(const Cell& cell, std::int32_t kind) const {
        ItemHead head{};
        head.kind = kind;
        head.flags = cell.flags;
        head.rect = rect_of(cell);
        head.format = cell.format;
        // Only a cell that differs from its band carries a style. That style names a font and a
        // size as well, so a cell that is merely bold takes the band's size.
        if (cell.font_size != 0 || cell.bold) {
            head.flags = head.flags | ItemFlag::OwnStyle;
            head.style.font = mono_font;
            head.style.size = static_cast<std::uint8_t>(cell.font_size != 0 ? cell.font_size : geometry_.font_size);
            head.style.style = cell.bold ? TextStyleFlag::Bold : TextStyleFlag::None;
        }
        return head;
    }

    void add_item(BandBuilder& band, const Cell& cell) const {
        switch (cell.kind) {
            case CellKind::Field: {
                // The cell is read-only here; the steps, and a style of its own, are added to a
                // copy of its extra data.
                BandFieldItem extra = cell.extra;
                extra.further_steps = cell.steps;
                const ItemHead head = head_of(cell, 0);
                if (has(head.flags, ItemFlag::OwnStyle))
                    extra.style = head.style;
                // Field numbers count from 1, and the entries are stored from 0: field 1 is
                // entries[0].
                band.field_item(head.rect, cells_.entries[static_cast<std::size_t>(cell.field - 1)].id.get(),
                                cell.format, head.flags, extra);
                break;
            }
            case CellKind::Text: {
                ItemHead head = head_of(cell, to_underlying(ItemKind::FixedText));
                // For a fixed text the low byte of the format holds the text's length, at most
                // 255, and the other bits stay as the cell has them.
                head.format =
                    (cell.format & ~0xFFu) | static_cast<std::uint32_t>(std::min<std::size_t>(cell.text.size(), 255));
                band.item(head, bytes_of(std::string_view(cell.text)));
                break;
            }
            case CellKind::Special: band.item(head_of(cell, to_underlying(cell.special))); break;
            case CellKind::Rule:
            case CellKind::Line: band.shape(ItemKind::Line, rect_of(cell)); break;
            case CellKind::Box: band.shape(ItemKind::Box, rect_of(cell)); break;
            case CellKind::Picture:
            case CellKind::Barcode: band.picture(rect_of(cell), cell.picture, cell.flags); break;
            case CellKind::Expression: band.expression(cell.name, cell.program); break;
            case CellKind::Spacing: band.spacing_marker(cell.spacing); break;
        }
    }

    /// The cell's line and column on a character grid; none for what the grid does not print.
    std::optional<std::pair<int, int>> grid_place(const Cell& cell) const {
        switch (cell.kind) {
            case CellKind::Field:
            case CellKind::Text:
            case CellKind::Special:
            case CellKind::Rule: break;
            default: return std::nullopt;
        }
        if (!cell.points)
            return std::pair{cell.line, cell.column};
        return std::pair{geometry_.line_at(cell.points->top), geometry_.column_at(cell.points->left)};
    }

    int grid_width(const Cell& cell) const {
        if (cell.kind == CellKind::Rule && cell.width == 0)
            return geometry_.columns - cell.column;
        // A box of 50 points becomes eight columns of 6. A very narrow one still keeps one column,
        // so that it does not vanish from the text.
        if (cell.points && cell.points->right != width_from_characters)
            return std::max(1, geometry_.column_at(cell.points->right - cell.points->left));
        return cell.width;
    }

    void append_cell(ByteVector& image, const Cell& cell, int width) const {
        // In a bold band the whole image is bold already, and turning it off after one item would end it.
        const bool bold = cell.bold && !cells_.source->bold;
        if (bold)
            image.insert(image.end(),
                         {image_escape, to_underlying(ImageCommand::Style), to_underlying(PrintStyle::BoldOn)});
        append_content(image, cell, width);
        if (bold)
            image.insert(image.end(),
                         {image_escape, to_underlying(ImageCommand::Style), to_underlying(PrintStyle::BoldOff)});
    }

    void append_content(ByteVector& image, const Cell& cell, int width) const {
        switch (cell.kind) {
            case CellKind::Text: append_characters(image, aligned(cell.text, width, cell.format)); break;
            case CellKind::Rule: append_blanks(image, width, '-'); break;
            case CellKind::Special: {
                // Page number, date and time use the same command as a field, with reserved ids in
                // the place of the field's number.
                const std::uint16_t id = cell.special == ItemKind::PageNumber  ? image_page_number
                                         : cell.special == ItemKind::PrintDate ? image_print_date
                                                                               : image_print_time;
                image.insert(image.end(), {image_escape, to_underlying(ImageCommand::Field)});
                append(image, UInt32(FieldFormat::from_word(cell.format).with_width(width).word()));
                append_big_endian(image, id, 2);
                break;
            }
            // grid_place lets four kinds through and the other three are handled above, so what
            // arrives here is a field.
            default: append_field(image, cell, width); break;
        }
    }

    // Writes the command that prints a field, in a short form for a field as a whole and a nested
    // form for an element within one. The width in the format is the one on the grid, which may
    // have been cut at the page's edge.
    void append_field(ByteVector& image, const Cell& cell, int width) const {
        const std::uint32_t format = FieldFormat::from_word(cell.format & 0xFFFF'FFFF).with_width(width).word();
        const auto field = std::ranges::find(cells_.fields, cell.field, &CellField::number);
        std::vector<std::uint32_t> path;
        if (field != cells_.fields.end() && field->halves != FourCharCode::None && !cell.steps.empty()) {
            // An element of a pair: the half of the print's currency. The pair itself prints as its item shows it,
            // that half at that currency's decimals.
            path = {static_cast<std::uint32_t>(field->halves_number), FieldKey(IndexVariable::E).value()};
        } else if (!cell.steps.empty()) {
            // The path starts with the field's number and goes on with one key for each step into
            // it.
            path.push_back(static_cast<std::uint32_t>(cell.field));
            for (const FieldKey step : cell.steps)
                path.push_back(step.value());
        }
        // The upper half of a link's format is its key, not a format.
        const std::uint32_t word = has(cell.extra.extras, FieldExtra::Link) ? format & 0xFFFF : format;
        if (path.empty()) {
            image.insert(image.end(), {image_escape, to_underlying(ImageCommand::Field)});
            append(image, UInt32(word));
            append_big_endian(image, static_cast<std::uint32_t>(cell.field), 2);
            return;
        }
        // The number of steps comes before the steps themselves, four bytes each: a field reached
        // through two steps has a count of 3 and 12 bytes after it.
        image.insert(image.end(), {image_escape, to_underlying(ImageCommand::NestedField)});
        append(image, UInt32(word));
        image.push_back(static_cast<std::uint8_t>(path.size()));
        for (const std::uint32_t step : path)
            append_big_endian(image, step, 4);
    }

    // Writes the programs and then the grid line by line. It needs `lines_`, so it must run after
    // `make` has set it.
    ByteVector image() const {
        ByteVector image;
        // The programs run first, in their order, as the items run them before the fields they set are drawn.
        for (const Cell& cell : cells_.cells) {
            if (cell.kind != CellKind::Expression)
                continue;
            image.insert(image.end(), {image_escape, to_underlying(ImageCommand::Expression)});
            // The first length exceeds the second by four, the size of the two lengths together: a
            // program of 10 bytes gives 14 and 10. The program follows unchanged, without the
            // doubling of escape bytes that a text gets.
            append_big_endian(image, static_cast<std::uint32_t>(cell.program.size() + 4), 2);
            append_big_endian(image, static_cast<std::uint32_t>(cell.program.size()), 2);
            image.insert(image.end(), cell.program.begin(), cell.program.end());
        }
        struct Placed {
            int line;
            int column;
            const Cell* cell;
        };
        std::vector<Placed> placed;
        // Cells whose nearest line falls below the band's last one are left out of the image,
        // though they keep their item on the page.
        for (const Cell& cell : cells_.cells)
            if (const auto place = grid_place(cell); place && place->first < lines_)
                placed.push_back({place->first, place->second, &cell});
        // The sort is stable, so of two cells at the same place the one earlier in the source
        // comes first and is the one printed.
        std::ranges::stable_sort(placed, [](const Placed& a, const Placed& b) {
            return std::tie(a.line, a.column) < std::tie(b.line, b.column);
        });
        auto next = placed.begin();
        // A line without cells still gets its carriage return, which keeps the image at `lines_`
        // lines. `next` goes through the sorted cells once, over all the lines.
        for (int line = 0; line < lines_; ++line) {
            int column = 0;
            for (; next != placed.end() && next->line == line; ++next) {
                // Two things that meet on the grid: the later one gives way.
                if (next->column < column)
                    continue;
                append_blanks(image, next->column - column);
                // A cell is cut at the layout's last column: at column 76 of 80, a width of 10
                // becomes 4.
                const int width = std::min(grid_width(*next->cell), geometry_.columns - next->column);
                append_cell(image, *next->cell, width);
                column = next->column + width;
            }
            image.push_back(carriage_return);
        }
        return image;
    }

    const CellBand& cells_;
    const Geometry& geometry_;
    // Zero until `make` has the height. While check_width and band_height run, a wrapped text
    // therefore counts with its own line and not with the lines below.
    int lines_ = 0;
};

// `ROPN` gives `PN`.
std::string last_two(FourCharCode code) { return code_to_text(code).substr(2, 2); }

// Checks the references from one band to fields of another. It needs the complete list of bands,
// since a reference may name one that comes later in the source or a standard header.
void check_foreign_uses(const std::vector<CellBand>& bands) {
    for (const CellBand& band : bands)
        for (const CellBand::Use& use : band.foreign_uses) {
            if (use.band == FourCharCode::None)
                continue;
            const auto other =
                std::ranges::find_if(bands, [&](const CellBand& b) { return b.source->code == use.band; });
            if (other == bands.end())
                source::fail(use.where, "the layout has no band " + shown(use.band));
            // A code can be looked up among the other band's entries; other keys go straight on to
            // the check for pairs.
            if (use.field.is_code() && !other->has_entry(use.field.code()))
                source::fail(use.where, "unknown field " + shown(use.field.code()) + " in the band " + shown(use.band));
            check_pair_element(*other, use);
        }
}

/// The detail band: the one marked so, or else the first plain band. The header's headings and what stands `under` a
/// column come from it.
const BandSource* find_detail(const LayoutSource& layout) {
    const BandSource* detail = nullptr;
    // All the bands are searched for the mark before the fallback starts, so a marked band wins
    // over a plain one that stands before it.
    for (const BandSource& band : layout.bands) {
        if (band.detail && detail)
            source::fail_clash(band.where, "a layout has one detail band", detail->where);
        if (band.detail)
            detail = &band;
    }
    for (const BandSource& band : layout.bands)
        if (!detail && band.role == BandRole::Band)
            detail = &band;
    // Null when the layout has neither a marked nor a plain band; callers test for it.
    return detail;
}

/// A layout's bands read into cells, before the page's geometry is known.
struct ReadBands {
    // Points into the layout's own bands, like the pointers in `standards`, so the LayoutSource
    // must outlive this.
    const BandSource* detail = nullptr;
    /// The detail's cells, read first, stay the first.
    std::vector<CellBand> bands;
    /// The standard headers, made once the columns are known, with the lines of their own in `extras`.
    std::vector<const BandSource*> standards;
    std::map<const BandSource*, CellBand> extras;
    /// The header that the compiler adds to a list.
    std::deque<BandSource> made;

    // The front is the detail only because read_bands reads it before the others. Anything added
    // to `bands` must go behind it.
    const CellBand* detail_cells() const { return detail ? &bands.front() : nullptr; }
};

ReadBands read_bands(const LayoutSource& layout, Compilation& compilation, BuiltLayout& built) {
    ReadBands read{.detail = find_detail(layout)};
    // Room for every band of the source and for the header that may be added, so that later
    // additions do not move the detail's cells while others refer to them.
    read.bands.reserve(layout.bands.size() + 1);
    // The detail comes first wherever it stands in the source, because the other bands are read
    // with its cells at hand.
    if (read.detail)
        read.bands.push_back(read_cells(layout, *read.detail, nullptr, compilation, built.pictures));
    for (const BandSource& band : layout.bands) {
        if (&band == read.detail)
            continue;
        if (band.standard) {
            read.standards.push_back(&band);
            // The lines of a standard header's own are read now, although the header is made
            // later, because their width counts towards the columns.
            if (!band.body.empty())
                read.extras.emplace(&band, read_cells(layout, band, read.detail_cells(), compilation, built.pictures));
            continue;
        }
        read.bands.push_back(read_cells(layout, band, read.detail_cells(), compilation, built.pictures));
    }

    // A spare header does not count as the page's, so a list with only spare ones still gets the
    // standard header.
    const bool has_page_header = std::ranges::any_of(
        layout.bands, [](const BandSource& band) { return band.role == BandRole::Header && !band.spare; });
    // A list gets the standard header without asking; a form placed by hand has only what it says.
    if (!has_page_header && !layout.without_header && !layout.fixed) {
        // The code is formed from the layout's: `ROPN` gets the header `HDPN`. The deque owns this
        // source, and its address goes into `standards`.
        read.made.push_back({.where = layout.where,
                             .code = code_from_text("HD" + last_two(layout.code)),
                             .role = BandRole::Header,
                             .standard = true});
        read.standards.insert(read.standards.begin(), &read.made.back());
    }
    return read;
}

/// The columns that the widest of the bands, the title and the subtitles need.
int needed_columns(const LayoutSource& layout, const ReadBands& read) {
    // The result is a lower bound: geometry_for raises it to its default or replaces it with the
    // layout's own number.
    int needed = static_cast<int>(layout.title.size());
    for (const CellBand& band : read.bands)
        needed = std::max(needed, band.width);
    for (const BandSource* standard : read.standards)
        needed = std::max(needed, subtitle_width(*standard));
    for (const auto& [source, extra] : read.extras)
        needed = std::max(needed, extra.width);
    return needed;
}

/// The bands in the order of the source, with the header that the compiler made first.
std::vector<const CellBand*> in_source_order(const LayoutSource& layout, const ReadBands& read) {
    std::vector<const CellBand*> ordered;
    // Bands are matched by address and not by code, so two with the same code both come through
    // and add_bands can report the clash. The pointers in the result hold as long as `read.bands`
    // is not changed.
    const auto add = [&](const BandSource& source) {
        for (const CellBand& band : read.bands)
            if (band.source == &source)
                ordered.push_back(&band);
    };
    for (const BandSource& made : read.made)
        add(made);
    for (const BandSource& source : layout.bands)
        add(source);
    return ordered;
}

/// Adds the bands to the layout, each code and struct once, and one page header and footer.
void add_bands(const LayoutSource& layout, const std::vector<const CellBand*>& ordered, const Geometry& geometry,
               BuiltLayout& built) {
    std::set<FourCharCode> codes;
    std::set<std::string> names;
    std::set<BandRole> page_bands;
    LayoutBuilder& builder = built.builder;
    for (const CellBand* band : ordered) {
        const BandSource& source = *band->source;
        // insert tells whether the code is new, so the test and the entry are one step; the struct
        // names below work the same way.
        if (!codes.insert(source.code).second)
            source::fail(source.where,
                         "the layout " + shown(layout.code) + " has the band " + shown(source.code) + " twice");
        const bool page_header = source.role == BandRole::Header && !source.spare;
        const bool page_footer = source.role == BandRole::Footer && !source.spare;
        // The insertion stands behind `&&`, so a spare or a plain band does not take the place of
        // the page's header or footer.
        if ((page_header && !page_bands.insert(BandRole::Header).second) ||
            (page_footer && !page_bands.insert(BandRole::Footer).second))
            source::fail(source.where, "a layout has one page " + std::string(page_header ? "header" : "footer") +
                                           "; the others are `spare`");
        if (page_header)
            builder.page_header(source.code);
        if (page_footer)
            builder.page_footer(source.code);
        builder.add(BandMaker(*band, geometry).make(page_header));
        const std::string name = struct_name(source);
        // Different codes can give the same name, because struct_name drops blanks and ignores
        // case.
        if (!names.insert(name).second)
            source::fail(source.where, "two bands of the layout would have the struct " + name + "; give name=");
        built.bands.push_back({name, band->record, band->record_size});
    }
}

/// The page's body and how a character printer fits the layout's columns.
void set_page(const LayoutSource& layout, const Geometry& geometry, LayoutBuilder& builder) {
    LayoutFlag flags = layout.landscape ? LayoutFlag::Landscape : LayoutFlag::None;
    if (layout.body_mm) {
        // The top is measured from the page's upper edge and the bottom, as a negative number,
        // from the lower one.
        builder.rect({0, points_from_mm(layout.body_mm->first), 0, -points_from_mm(layout.body_mm->second)});
    } else {
        // Without a body of its own, a form placed by hand takes the whole printable area, and a
        // list the room between the page's header and footer.
        flags |= layout.fixed ? LayoutFlag::WholePrintable : LayoutFlag::BodyBetweenPageBands;
    }
    // A character printer narrower than the layout prints it in its condensed styles.
    if (geometry.columns > 132)
        flags |= LayoutFlag::MoreCondensed;
    else if (geometry.columns > 80)
        flags |= LayoutFlag::Condensed;
    builder.flags(flags);
    builder.form_length(layout.form_length);
}

} // namespace

// Builds one layout in an order that the data dictates: the cells are read first because they
// decide the columns, the columns give the geometry, and the standard headers are made for that
// number of columns. The references between bands are checked next, and the bands go into the
// builder last, in the order of the source.
BuiltLayout build_layout(const LayoutSource& layout, Compilation& compilation) {
    BuiltLayout built{.where = layout.where,
                      .builder = LayoutBuilder(layout.code, static_cast<std::uint32_t>(layout.version), layout.title),
                      .name = layout.name};
    ReadBands read = read_bands(layout, compilation, built);
    const Geometry geometry = geometry_for(layout, needed_columns(layout, read));
    for (const BandSource* standard : read.standards) {
        // A standard header without lines of its own has no entry here and is made with a null
        // pointer.
        const auto extra = read.extras.find(standard);
        read.bands.push_back(standard_header(layout, *standard, read.detail_cells(), geometry.columns,
                                             extra == read.extras.end() ? nullptr : &extra->second));
    }
    check_foreign_uses(read.bands);
    add_bands(layout, in_source_order(layout, read), geometry, built);
    // The detail is optional; a layout without one does not name any in the builder.
    if (read.detail)
        built.builder.detail(read.detail->code);
    set_page(layout, geometry, built.builder);
    return built;
}

} // namespace rescomp
