// The words and options that the lines of a band may carry.
#include "tools/rescomp/layout_cells.h"

#include <algorithm>
#include <iterator>

namespace rescomp {

namespace {

// Turns the rest of a band's line into one Attributes value. read_attributes takes the
// `name=value` options first and then walks the remaining tokens: a text becomes the title, type
// words give the type, and other words go to read_word, which sets a switch or reads the operand
// that follows. Input that does not fit is reported with its place in the source.
std::array<double, 4> read_millimetres(const std::string& text, const source::Location& where, int& given) {
    const std::vector<std::string> parts = source::split(text);
    if (parts.size() < 2 || parts.size() > 4)
        source::fail(where, "mm= is x,y and may go on with width and height: mm=20,35,80");
    // -1 marks a width or height that was left out. Negative input is refused below, so the mark
    // cannot be mistaken for a given length: `20,35` gives {20, 35, -1, -1} and sets `given` to 2.
    std::array<double, 4> values{0, 0, -1, -1};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        char* end = nullptr;
        values[i] = std::strtod(parts[i].c_str(), &end);
        // strtod stops at the first character that it cannot use, so `20cm` leaves `end` on the c.
        // An empty part would pass that test as 0 and needs its own.
        if (parts[i].empty() || *end != '\0' || values[i] < 0 || values[i] > 1000)
            source::fail(where, parts[i] + " is not a length in millimetres");
    }
    given = static_cast<int>(parts.size());
    return values;
}

// Each letter adds its side, so `tl` gives the top and left borders; the order of the letters and
// a repeated one make no difference.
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

/// The words that switch something on.
constexpr std::pair<std::string_view, bool Attributes::*> switches[] = {
    {"hidden", &Attributes::hidden},  {"zero", &Attributes::zero},     {"bold", &Attributes::bold},
    {"wrap", &Attributes::wrap},      {"shrink", &Attributes::shrink}, {"spaced", &Attributes::spaced},
    {"stretch", &Attributes::stretch}};

/// The options written `name=value`.
void read_options(source::LineReader& line, Attributes& a) {
    // Columns count from 1 in the source and from 0 in the cells: `at=1` gives 0.
    if (const auto at = line.option("at")) {
        a.at_column = static_cast<int>(source::to_number(*at, line.where(), {1, 255})) - 1;
    }
    if (const auto mm = line.option("mm"))
        a.mm = read_millimetres(*mm, line.where(), a.mm_given);
    a.width = line.number_option("width", {0, 255});
    // `gap` and `key` fall back to 1, while the options without value_or stay empty, so that later
    // code can tell a missing one from a given one.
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
}

/// `sum G1 if "condition"`: a total that adds the field up.
Attributes::Sum read_sum(source::LineReader& line) {
    Attributes::Sum sum{line.word("the total, G0 to G9 or P0 to P9")};
    const std::optional<std::string> variable = printed_variable(sum.variable);
    // printed_variable also knows names that are not totals; those that begin with S, and RC, are
    // turned down here.
    if (!variable || (*variable)[0] == 'S' || *variable == "RC")
        line.fail(sum.variable + " is not a total: G0 to G9 or P0 to P9");
    sum.variable = *variable;
    if (line.accept("if"))
        sum.condition = line.text("the condition");
    return sum;
}

void read_word(source::LineReader& line, const std::string& word, Attributes& a) {
    if (const auto found = std::ranges::find(switches, word, &std::pair<std::string_view, bool Attributes::*>::first);
        found != std::end(switches)) {
        // The table holds pointers to members, so a new switch needs a row there and no branch
        // here.
        a.*(found->second) = true;
    } else if (word == "left" || word == "right" || word == "centre" || word == "center") {
        a.alignment = word == "left" ? 0 : word == "right" ? align_right : align_centre;
    } else if (word == "border") {
        // The words are read after the options, so a bare `border` replaces the sides that
        // `border=` chose.
        a.borders = ItemFlag::Borders;
    } else if (word == "under") {
        a.under = line.code("the field that it stands under");
    } else if (word == "link") {
        a.link = line.code("the archive that a click opens");
    } else if (word == "sum") {
        // `sum` may be repeated; the field is then added to several totals.
        a.sums.push_back(read_sum(line));
    } else {
        line.fail("unknown keyword " + word);
    }
}

} // namespace

Attributes read_attributes(source::LineReader& line) {
    Attributes a;
    read_options(line, a);
    while (const source::Token* next = line.peek()) {
        if (next->is_text()) {
            if (a.title)
                line.fail("unexpected " + next->spelling());
            a.title = line.text("a title");
            continue;
        }
        // Type words are tried before the general ones, as read_word fails on a word that it does
        // not know.
        if (const std::optional<recgen::Field> type = read_type_words(line)) {
            if (a.type)
                line.fail("a field has one type");
            a.type = type;
            continue;
        }
        read_word(line, line.word("a word"), a);
    }
    line.finish();
    return a;
}

} // namespace rescomp
