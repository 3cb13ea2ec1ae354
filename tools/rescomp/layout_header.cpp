// The page header that a list gets without asking for it.
#include "tools/rescomp/layout_cells.h"
#include "tools/rescomp/window_record.h"

#include <algorithm>
#include <set>

namespace rescomp {

namespace {

using recgen::Type;

// Either plain text, with `field` and `type` empty, or a field, with `text` empty and the other
// three set. Readers test `field` alone and then rely on `type` being there.
struct SubtitlePiece {
    std::string text;
    std::optional<FourCharCode> field;
    std::optional<recgen::Field> type;
    std::string member;
};

/// `Dal {DADA:date} al {ADAT:date}`
std::vector<SubtitlePiece> read_subtitle(const std::string& subtitle, const source::Location& where) {
    // `Dal {DADA:date}` gives two pieces: the text `Dal ` with its blank, and the field DADA.
    std::vector<SubtitlePiece> pieces;
    std::size_t position = 0;
    while (position < subtitle.size()) {
        const std::size_t open = subtitle.find('{', position);
        // Two fields side by side leave no empty text between them. When no brace follows, `open`
        // is npos and `substr` takes the rest of the subtitle.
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
        // The words after the colon are made into a line of their own, so that `read_type_words`
        // reads them as it reads any other type. `{NOME:text 20 as=name}` becomes the words `text`
        // and `20` and the option `as`.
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
        // Read after the type, whose own words come first. Without `as=` the member is named after
        // the code.
        const std::string member = line.option("as").value_or(name_from_code(code));
        line.finish();
        pieces.push_back({"", code, type, member});
        position = close + 1;
    }
    return pieces;
}

/// The columns that the pieces take, each field as wide as its format.
int pieces_width(const std::vector<SubtitlePiece>& pieces) {
    int length = 0;
    for (const SubtitlePiece& piece : pieces)
        length += piece.field ? static_cast<int>(piece.type->format.width()) : text_width(piece.text);
    return length;
}

} // namespace

// Reads the subtitle afresh without making any cells, so a faulty one already fails here. A band
// without a subtitle takes no columns.
int subtitle_width(const BandSource& band) {
    return band.subtitle ? pieces_width(read_subtitle(*band.subtitle, band.where)) : 0;
}

namespace {

/// Appends the lines of `extra` below the first `line` lines of `header`, its fields after the header's.
void append_lines(CellBand& header, const CellBand& extra, int line) {
    // Both are taken before anything is added, because they are what every number and offset of
    // `extra` moves by. With 2 entries and 50 bytes in the header, field 1 of `extra` becomes 3
    // and its offset 0 becomes 50.
    const int first_number = static_cast<int>(header.entries.size());
    const int first_offset = header.record_size;
    // All entries come over in their order, those of pair halves too; otherwise one shift would
    // not fit all the field numbers.
    for (FormField entry : extra.entries) {
        entry.offset = static_cast<std::uint16_t>(entry.offset + first_offset);
        header.entries.push_back(entry);
    }
    for (CellField field : extra.fields) {
        field.number += first_number;
        // Zero means that the field has no halves and has to stay zero.
        if (field.halves_number != 0)
            field.halves_number += first_number;
        // By now the header holds ARCH, UTRS and the fields of the subtitle, so a band that names
        // one of these again is refused.
        if (header.find(field.code))
            source::fail(extra.source->where, "the header has the field " + shown(field.code) + " twice");
        header.fields.push_back(field);
    }
    header.record.insert(header.record.end(), extra.record.begin(), extra.record.end());
    header.record_size += extra.record_size;
    for (Cell cell : extra.cells) {
        if (cell.kind == CellKind::Field)
            cell.field += first_number;
        // A cell marked `points` keeps its line as it is; the others move down below the lines
        // already there.
        if (!cell.points)
            cell.line += line;
        header.cells.push_back(cell);
        header.width = std::max(header.width, cell.column + cell.width);
    }
    header.foreign_uses.insert(header.foreign_uses.end(), extra.foreign_uses.begin(), extra.foreign_uses.end());
}

/// The cells of a header as it is made, each in its line and column.
class HeaderCells {
public:
    // Keeps references to both, so the header and the location must outlive this object.
    HeaderCells(CellBand& header, const source::Location& where) : header_(header), where_(where) {}

    /// The cell's index.
    std::size_t text(int line, int column, int width, const std::string& text, std::uint32_t alignment) {
        Cell cell{.where = where_, .kind = CellKind::Text, .line = line, .column = column, .width = width};
        cell.text = text;
        cell.format = alignment;
        add(cell);
        // An index still leads to the cell after more cells are added, when a reference might not.
        // `standard_header` needs it to make the title bold.
        return header_.cells.size() - 1;
    }
    void field(int line, int column, int number, FieldFormat format) {
        Cell cell{.where = where_, .kind = CellKind::Field, .line = line, .column = column};
        // The cell is as wide as its format prints, which is also how far `add_subtitle` moves on
        // after a field.
        cell.width = static_cast<int>(format.width());
        cell.field = number;
        cell.format = format.word();
        add(cell);
    }
    void special(int line, int column, ItemKind kind, FieldFormat format) {
        Cell cell{.where = where_, .kind = CellKind::Special, .line = line, .column = column};
        cell.special = kind;
        cell.width = static_cast<int>(format.width());
        cell.format = format.word();
        add(cell);
    }

    CellBand& header() { return header_; }
    const source::Location& where() const { return where_; }

private:
    void add(Cell cell) {
        // The header's width is the end of its rightmost cell: a cell of 40 at column 11 makes it
        // at least 51.
        header_.width = std::max(header_.width, cell.column + cell.width);
        header_.cells.push_back(std::move(cell));
    }

    CellBand& header_;
    const source::Location& where_;
};

/// The first line: the company, its archive's name and its own, which the print fills from the company record, then
/// the date and the page.
void add_company_line(HeaderCells& cells, int columns) {
    // Both fields join the record even when the page is too narrow to show them, so the record
    // begins the same at any width: the archive at offset 0, the company at 10.
    const int archive =
        add_record_field(cells.header(), {.code = "ARCH"_cc, .type = Type::Text, .size = 10, .format = FieldFormat(10)},
                         "archive", cells.where());
    const int company =
        add_record_field(cells.header(), {.code = "UTRS"_cc, .type = Type::Text, .size = 40, .format = FieldFormat(40)},
                         "company", cells.where());
    // On a narrow page the company's name gives way to the date, and the date to the archive's name.
    const int date_column = columns - 21;
    // At 80 columns the date starts at 59 and the company keeps its 40. At 50 the date starts at
    // 29 and the company gets 17, from 11 to 27, with a blank before the date. At 33 nothing is
    // left for it.
    const int company_width = std::min(40, date_column - 12);
    cells.field(0, 0, archive, FieldFormat(10));
    if (company_width > 0)
        cells.field(0, 11, company, FieldFormat(static_cast<std::size_t>(company_width)));
    // Below 32 columns the date would start next to or inside the archive's name, which takes
    // columns 0 to 9, and is left out.
    if (date_column >= 11)
        cells.special(0, date_column, ItemKind::PrintDate, recgen::default_format(Type::Date, 2));
    cells.text(0, columns - 10, 4, "Pag.", 0);
    // Five columns ending at the page's last one: 75 to 79 of 80, after the word at 70 to 73.
    cells.special(0, columns - 5, ItemKind::PageNumber, FieldFormat(5, FormatFlag::AlignRight));
}

/// The subtitle, centred: its texts and the fields it names.
void add_subtitle(HeaderCells& cells, const std::string& subtitle, int columns, int line) {
    const std::vector<SubtitlePiece> pieces = read_subtitle(subtitle, cells.where());
    // A subtitle of 24 on 80 columns starts at 28. One wider than the page starts at 0 instead of
    // a negative column.
    int column = std::max(0, (columns - pieces_width(pieces)) / 2);
    for (const SubtitlePiece& piece : pieces) {
        if (!piece.field) {
            // Blanks at the ends of a text are left out of its cell but still counted below, so
            // `Dal ` makes a cell of 3 and the next field starts 4 columns on. A text of blanks
            // alone makes no cell.
            const std::size_t first = piece.text.find_first_not_of(' ');
            if (first != std::string::npos) {
                const std::size_t last = piece.text.find_last_not_of(' ');
                cells.text(line, column + static_cast<int>(first), static_cast<int>(last - first + 1),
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
        // A field that the subtitle names twice fails here, since a band's record takes a code
        // once.
        const int number = add_record_field(cells.header(), added, piece.member, cells.where());
        cells.field(line, column, number, piece.type->format);
        column += static_cast<int>(piece.type->format.width());
    }
}

/// The headings, a line of them for each line of the detail band that has titled columns: the line after them.
int add_headings(HeaderCells& cells, const CellBand& detail, int line) {
    std::set<int> lines;
    for (const auto& [code, place] : detail.columns)
        if (!place.title.empty())
            lines.insert(place.line);
    for (const int detail_line : lines) {
        // The title is cut to its column's width so that it cannot run into the next one. Of the
        // column's format only the alignment is used.
        for (const auto& [code, place] : detail.columns)
            if (!place.title.empty() && place.line == detail_line)
                cells.text(line, place.column, place.width,
                           place.title.substr(0, static_cast<std::size_t>(place.width)), place.format & alignment_bits);
        ++line;
    }
    return line;
}

} // namespace

// Builds the header from the top down, `line` being the next free line throughout. With a
// subtitle, no `extra` and one line of headings, the title is on 1, the subtitle on 2, the
// headings on 3 and the rule on 4, which makes 5 lines. `detail` and `extra` may be null; `band`
// must outlive the result, which points to it.
CellBand standard_header(const LayoutSource& layout, const BandSource& band, const CellBand* detail, int columns,
                         const CellBand* extra) {
    CellBand header;
    header.source = &band;
    HeaderCells cells(header, band.where);
    add_company_line(cells, columns);

    int line = 1;
    const std::size_t title = cells.text(line++, 0, columns, layout.title, align_centre);
    header.cells[title].bold = true;
    if (band.subtitle)
        add_subtitle(cells, *band.subtitle, columns, line++);
    if (extra) {
        // Placed first and counted after, as the band's lines start at the current one. Its fields
        // follow those of the subtitle in the record.
        append_lines(header, *extra, line);
        line += extra->lines;
    }
    if (detail)
        line = add_headings(cells, *detail, line);
    header.cells.push_back({.where = band.where, .kind = CellKind::Rule, .line = line});
    header.lines = line + 1;
    // The title's cell is as wide as the page, so this matters only for a title longer than that:
    // the width then shows that it does not fit.
    header.width = std::max(header.width, text_width(layout.title));
    return header;
}

} // namespace rescomp
