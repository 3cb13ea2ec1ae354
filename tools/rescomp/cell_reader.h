// The reader of a band's lines into cells: lines, texts, shapes and pictures in layout_cells.cpp; fields, totals and
// sketches in layout_cell_fields.cpp.
#pragma once

#include "tools/rescomp/layout_cells.h"

namespace rescomp {

/// Reads one band's lines. Columns flow from left to right, each after the one before.
class CellReader {
public:
    CellReader(const LayoutSource& layout, const BandSource& source, const CellBand* detail, Compilation& compilation,
               std::vector<std::pair<std::int32_t, ByteVector>>& pictures)
        : layout_(layout), source_(source), detail_(detail), compilation_(compilation), pictures_(pictures) {
        band_.source = &source;
    }

    CellBand read();

private:
    struct PendingSum {
        source::Location where;
        std::string variable;
        ByteVector program;
        /// The field added up, and its halves for a pair.
        std::array<FourCharCode, 2> fields;
    };

    /// A `compute` line: its cell, and the band's fields that it assigns.
    struct Computed {
        std::size_t cell;
        std::vector<FourCharCode> fields;
    };

    int used_lines() const { return last_line_ + 1; }
    bool line_is_empty() const { return line_ > last_line_; }
    void start_new_line_if_used();
    /// The next item begins a line, at its first column.
    void start_line();
    void read_line(const source::Node& node);

    /// The column that a line written `under` stands under: of the detail band, or of this one when it is the detail.
    const ColumnPlace* column_under(const Attributes& a) const;

    /// Places a cell on the present line, or where its attributes say.
    void place(Cell& cell, const Attributes& a, int natural_width);
    void claim_cells(const Cell& cell);
    void mark_line();
    void style(Cell& cell, const Attributes& a);
    void push(Cell cell);
    void read_text(source::LineReader& line);
    void read_special(source::LineReader& line, const std::string& keyword);
    void add_rule(const source::Location& where, int at_line);
    void read_shape(source::LineReader& line, const std::string& keyword);
    void read_picture(source::LineReader& line, const std::string& keyword);
    void add_expression(const source::Location& where, const std::string& name, ByteVector program);

    // layout_cell_fields.cpp
    /// The field that a word names: one the band has, a variable it prints, one of its record or one typed here.
    const CellField& field_for(const std::string& word, const Attributes& a, const source::Location& where);

    /// A total or another variable printed in the band: a field of its own, set from the variable before it prints.
    const CellField& variable_field(const std::string& variable, const Attributes& a, const source::Location& where);

    /// A field's cell shows the text of its list, and a pair's cell the half in the print's currency.
    static void add_field_extras(Cell& cell, const CellField& field);
    static std::uint32_t field_format(const CellField& field, const Attributes& a, int width);
    void read_field(source::LineReader& line);
    void add_sum(const source::Location& where, const CellField& field, std::optional<int> element,
                 const Attributes::Sum& sum);

    /// A picture of the band: texts as they stand, and `[CODE    ]` where a field prints, as wide as its brackets.
    void read_sketch(const std::vector<source::Node>& lines);
    void add_sketch_text(const source::Location& where, const std::string& piece, int at);
    void add_sketch_field(const source::Location& where, const std::string& inside, int at, int width);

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
    std::vector<Computed> computed_;
    std::vector<Taken> taken_;
    int line_ = 0;
    int last_line_ = -1;
    int column_ = 0;
    bool first_on_line_ = true;
};

} // namespace rescomp
