// A band laid out in character cells: what each line holds from which column, before the page's geometry turns the
// cells into points and characters.
#pragma once

#include "tools/rescomp/layouts.h"

#include <cmath>
#include <limits>

namespace rescomp {

inline constexpr double points_per_mm = 72.0 / 25.4;
inline std::int32_t points_from_mm(double mm) { return static_cast<std::int32_t>(std::lround(mm * points_per_mm)); }
/// The right or bottom edge of an item placed by millimetres whose size follows from its characters.
inline constexpr std::int32_t width_from_characters = std::numeric_limits<std::int32_t>::min();

bool is_numeric_type(recgen::Type type);
/// `G0`, `__G0`, `P9`, `RC`, `S2`: a variable of the print engine that a band prints, without its underscores.
std::optional<std::string> printed_variable(const std::string& word);
/// The columns that a text takes: one for each of its bytes.
inline int text_width(const std::string& text) { return static_cast<int>(text.size()); }
/// A code as a program names it: `` `IMPO` ``.
std::string quoted_code(FourCharCode code);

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

/// Reads what stands on a line after its first words, and finishes the line.
Attributes read_attributes(source::LineReader& line);

/// A field of the band's record and how it prints by default.
struct CellField {
    int number = 0; ///< in the band's table, from 1
    FourCharCode code = FourCharCode::None;
    recgen::Type type = recgen::Type::Text;
    int size = 0;
    int count = 1;
    FieldFormat format;
    std::string title;
    FourCharCode list = FourCharCode::None;
    /// A pair is also described as two amounts under this code, so that programs and the image reach one half.
    FourCharCode halves = FourCharCode::None;
    int halves_number = 0;
};

enum class CellKind { Field, Text, Special, Rule, Box, Line, Picture, Barcode, Expression, Spacing };

struct Cell {
    source::Location where;
    CellKind kind = CellKind::Text;
    int line = 0;
    int column = 0;
    int width = 0; ///< in characters; 0 on a rule: the whole page
    /// Placed by millimetres, in points within the band.
    std::optional<StoredRect> points;
    std::uint32_t format = 0;
    ItemFlag flags = ItemFlag::None;
    int font_size = 0;
    bool bold = false;
    // A field:
    int field = 0;
    std::vector<FieldKey> steps;
    BandFieldItem extra;
    // A text, a special value, a picture:
    std::string text;
    ItemKind special = ItemKind::FixedText;
    std::uint32_t picture = 0;
    // An expression, or a spacing marker:
    std::string name;
    ByteVector program;
    int spacing = 0;
};

/// Where a column of the detail band prints, for the headings and for what is written `under` it.
struct ColumnPlace {
    int line = 0; ///< of the detail band
    int column = 0;
    int width = 0;
    std::uint32_t format = 0;
    std::string title;
    int field = 0;
};

struct CellBand {
    const BandSource* source = nullptr;
    std::vector<CellField> fields;
    /// The band's table in its order: the fields, and after each pair its halves.
    std::vector<FormField> entries;
    std::vector<BandRecordField> record;
    int record_size = 0;
    std::vector<Cell> cells;
    std::vector<std::pair<FourCharCode, ColumnPlace>> columns;
    int lines = 1;
    int width = 0; ///< the columns it needs
    /// Programs that name fields of other bands, checked when all bands are read.
    struct Use {
        source::Location where;
        FourCharCode band;
        FieldKey field;
        std::optional<FieldKey> element; ///< The step after the field, if any.
    };
    std::vector<Use> foreign_uses;

    const ColumnPlace* column(FourCharCode code) const;
    const CellField* find(FourCharCode code) const;
    /// Whether the band's table has an entry of that code: a field, or the halves of a pair.
    bool has_entry(FourCharCode code) const;
};

/// Refuses an element of a pair other than its two halves, `PAIR[1]` and `PAIR[2]`.
void check_pair_element(const CellBand& band, const CellBand::Use& use);

/// Reads the lines of a band into cells. `detail` gives the columns that `under` names; null for the detail itself.
CellBand read_cells(const LayoutSource& layout, const BandSource& band, const CellBand* detail,
                    Compilation& compilation, std::vector<std::pair<std::int32_t, ByteVector>>& pictures);

/// The page header that a list gets without asking: archive, company, date and page, title, subtitle, headings, rule.
/// `extra` holds lines of the band's own, which come below the subtitle.
CellBand standard_header(const LayoutSource& layout, const BandSource& band, const CellBand* detail, int columns,
                         const CellBand* extra);

/// The columns that a standard header's subtitle takes.
int subtitle_width(const BandSource& band);

/// Adds a field to the band's record; its number from 1.
int add_record_field(CellBand& band, CellField field, const std::string& member, const source::Location& where);

/// A field's type, size and format from the type words (`text 40`, `amount`, `date`...); none when the next word is
/// not one.
std::optional<recgen::Field> read_type_words(source::LineReader& line);

/// A program of the expression language, with every name it uses checked against the band. `assigned` gets the
/// codes of the band's own fields that it assigns.
ByteVector compile_band_program(const std::string& windows_1252, CellBand& band, const source::Location& where,
                                std::vector<FourCharCode>* assigned = nullptr);

} // namespace rescomp
