// The line of each kind of item that is not a container.
#include "framework/ui/dialogs/data_record.h"
#include "framework/ui/graphics/rectangles.h"
#include "tools/rescomp/window_items.h"

#include <algorithm>
#include <map>

namespace rescomp {

namespace {

// Numbers run up to the largest signed 16-bit value; zero is not accepted.
constexpr source::Range resource_numbers{1, 32767};
constexpr source::Range extents{1, 1000};
constexpr source::Range text_sizes{1, 32767};
constexpr std::size_t most_buttons = 32;
constexpr int default_text_size = 256;
/// A text or a field of more characters is not made wider than this.
constexpr int widest_columns = 48;

// Spells a template type for the generated program: `Text` and 20 give `Text<20>`.
std::string sized(std::string_view type, int size) { return std::string(type) + "<" + std::to_string(size) + ">"; }

// `properties` is called later as a generator. This form has its text ready and ignores the
// arguments, so it suits items that need neither the record nor an array.
void set_properties(WindowItem& item, ItemKindNumber kind, std::string cpp) {
    item.kind = kind;
    item.properties = [cpp = std::move(cpp)](auto&&...) { return cpp; };
}

/// For properties with one array: `make` gets its name.
void set_properties(WindowItem& item, ItemKindNumber kind, std::string element_type, std::vector<std::string> elements,
                    std::function<std::string(const std::string& array)> make) {
    item.kind = kind;
    // The captures are copies because the lambda outlives the reader that made it. The array is
    // added to the program only when the generator runs, as the prefix for its name is not known
    // before.
    item.properties = [=](const WindowRecord&, source::CppFile& program, const std::string& prefix) {
        return make(add_array(program, element_type, prefix + "_parts", elements));
    };
}

// Notes the resource number with its line in the window's `references` and hands the number back,
// so a call can stand inside the expression that uses it.
int refer(const ItemLine& source, std::string_view what, int number) {
    source.window.references.push_back({std::string(what) + " " + std::to_string(number), source.line.where()});
    return number;
}

// The C++ type of a value and its size in bytes. A size of 0 means that there is no value, which
// is what `{}` stands for in the calls below.
struct DataType {
    std::string name;
    int size = 0;
};

/// Reads the code, which every item with a value has, and gives the value its place unless the line says `nodata`.
void read_code_and_value(const ItemLine& source, const DataType& plain, const DataType& with_masks = {}) {
    auto& [line, item, window] = source;
    item.code = line.code("the item's code");
    // `masks` is looked for only if the item has a second type to offer. Push buttons have an
    // empty plain type, so they get a value only with `masks`.
    const DataType& type = with_masks.size != 0 && line.flag("masks") ? with_masks : plain;
    if (type.size != 0 && !line.flag("nodata"))
        item.value = window.record.add_for_item(line, item.code, type.name, type.size);
}

// Call this after `read_code_and_value`, since it tests whether the item has been given a value.
// An initial value of 0 counts as given, because the test is for presence.
std::optional<int> read_initial_value(const ItemLine& source) {
    const std::optional<int> value = source.line.number_option("value", {0, std::numeric_limits<int>::max()});
    if (value && source.item.value)
        source.line.fail("value= needs nodata: the procedure fills the data record");
    return value;
}

/// Decoration only: `draw` lines may stand below it.
void finish_with_drawing(const ItemLine& source) {
    for (const source::Node& node : source.line.finish_block()) {
        source::LineReader line(node);
        if (!line.accept("draw"))
            line.fail("only draw lines may stand under this item");
        // Each drawing step gets the child's own line but the parent's item and window, so its
        // step is added to the parent and errors point at the child.
        read_draw_step({line, source.item, source.window});
    }
}

/// `esc`, `enter`, `X`, `ctrl+X`, `alt+X`.
Shortcut to_shortcut(std::string_view word, const source::Location& where) {
    constexpr char escape = 27;
    // The prefix is cut off and the rest is read by the same function, so prefixes can be
    // combined: `ctrl+alt+x` gives both modifier bits and `X`.
    if (word.starts_with("ctrl+"))
        return shortcut_command | to_shortcut(word.substr(word.find('+') + 1), where);
    if (word.starts_with("alt+"))
        return shortcut_alt | to_shortcut(word.substr(word.find('+') + 1), where);
    if (word == "esc" || word == "enter")
        return word == "esc" ? escape : '\r';
    // `esc` and `enter` are dealt with above, so a word of several characters that gets here has
    // no meaning.
    if (word.size() > 1)
        source::fail(where, "unknown shortcut " + std::string(word));
    // No word gives 0, which is how buttons and areas without a shortcut come through. Letters
    // become upper case; the cast is needed because `toupper` is undefined for negative `char`
    // values.
    return word.empty() ? 0 : static_cast<Shortcut>(std::toupper(static_cast<unsigned char>(word.front())));
}

// Texts and decoration.

void read_text(const ItemLine& source) {
    auto& [line, item, window] = source;
    std::optional<int> columns = line.number_option("columns", extents);
    item.code = optional_code(line).value_or(FourCharCode::None);
    const std::optional<std::string> text = line.optional_text();
    if (!text) {
        // Without a fixed text the item shows a value from the data record, and that value needs a
        // code to be named by. With a text the code may be left out.
        if (item.code == FourCharCode::None)
            line.fail("expected a code or a text");
        const int size = line.number_option("size", text_sizes).value_or(default_text_size);
        item.value = window.record.add_for_item(line, item.code, sized("TerminatedText", size), size);
        // One character is kept for the terminator, so `size=20` gives 19 columns. The default
        // size of 256 is above the limit and leaves the columns unset, as does any size over 48.
        if (!columns && size <= widest_columns)
            columns = size - 1;
    }
    const std::optional<int> color = line.number_option("color", {0, 15});
    set_properties(item, ItemKindNumber::StaticText,
                   Initializer()
                       .text("text", text.value_or(""))
                       .add("alignment", cpp_alignment(item.placement.alignment))
                       .add("color", color ? "ColorNumber{" + std::to_string(*color) + "}" : "")
                       .number("columns", columns)
                       .number("lines", line.number_option("lines", extents))
                       .cpp("StaticTextDef"));
    finish_with_drawing(source);
}

void read_image(const ItemLine& source) {
    source.item.code = source.line.code("the item's code");
    // The picture becomes the first drawing step, so steps from `draw` lines below come after it
    // in the list.
    const int picture = refer(source, "picture", source.line.number("the picture's number", resource_numbers));
    source.item.drawing.push_back("{DrawStep::Shape::Picture, " + std::to_string(picture) + "}");
    finish_with_drawing(source);
}

void read_separator(const ItemLine& source) {
    source.item.code = optional_code(source.line).value_or(FourCharCode::None);
    // Only the height is replaced; a width given in the placement stays.
    source.item.placement.size.height = 1;
    source.item.drawing.push_back("{DrawStep::Shape::Line, 1, " + cpp_rect({.bottom = at_near_edge}) + "}");
    source.line.finish();
}

void read_space(const ItemLine& source) {
    source.item.kind = ItemKindNumber::Null;
    source.item.flags |= ItemFlags::Transparent;
    // Only a space without a size of its own grows; `|=` keeps growth that was already asked for.
    source.item.placement.grows_across |= source.item.placement.size == Size{};
    source.line.finish();
}

// Buttons.

/// `picture=1103,1110..1111`: for each button in turn its picture, or its first and last.
void add_pictures(const ItemLine& source, std::vector<Initializer>& buttons) {
    const std::optional<std::string> option = source.line.option("picture");
    const std::vector<std::string> pictures = option ? source::split(*option) : std::vector<std::string>();
    if (pictures.size() > buttons.size())
        source.line.fail("there are more pictures than buttons");
    const auto picture = [&](const std::string& word) {
        return refer(source, "picture",
                     static_cast<int>(source::to_number(word, source.line.where(), resource_numbers)));
    };
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Splitting at dots leaves the first number in front and the last at the back.
        // `1110..1111` sets both members, while `1103` alone sets `first_picture` only.
        const std::vector<std::string> range = source::split(pictures[i], '.');
        buttons[i].number("first_picture", picture(range.front()));
        if (range.size() > 1)
            buttons[i].number("last_picture", picture(range.back()));
    }
}

void read_captions(source::LineReader& line, std::vector<Initializer>& buttons) {
    // Stops at the first token that is not a text, so one line can carry several captions. The
    // shortcut is the suffix attached to the caption's token.
    while (line.peek() && line.peek()->is_text()) {
        const source::Token& caption = line.token("a caption");
        buttons.push_back(
            Initializer().text("caption", caption.value).number("shortcut", to_shortcut(caption.suffix, line.where())));
    }
}

// Push, check and radio buttons share this reader, and `push` selects what differs: the type of
// the value, the default direction and whether `nested` is looked for.
template <ButtonType type>
void read_buttons(const ItemLine& source) {
    auto& [line, item, window] = source;
    constexpr bool push = type == ButtonType::Push;
    read_code_and_value(source, push ? DataType{} : DataType{"UInt32", sizeof(UInt32)},
                        {"ButtonsData", sizeof(ButtonsData)});
    // Push buttons stand in a row unless the line says `column`; check and radio buttons stand in
    // a column unless it says `row`.
    const bool in_a_row = push ? !line.flag("column") : line.flag("row");
    const bool spread = line.flag("spread");
    const bool nested = !push && line.flag("nested");
    const std::optional<int> columns = line.number_option("columns", {1, most_buttons});
    const std::optional<int> slot = line.number_option("slot", {1, 31});
    const std::optional<int> value = read_initial_value(source);

    std::vector<Initializer> buttons;
    read_captions(line, buttons);
    add_pictures(source, buttons);
    // Captions may continue on lines below, and these are added behind those of the heading. The
    // number of buttons is therefore checked only after the block.
    for (const source::Node& node : line.finish_block()) {
        source::LineReader below(node);
        if (const source::Token* first = below.peek(); first && first->is_word())
            below.fail("only more captions may stand under buttons, not " + first->spelling());
        read_captions(below, buttons);
        below.finish();
    }
    if (buttons.empty() || buttons.size() > most_buttons)
        line.fail("a group has from 1 to 32 buttons");

    std::vector<std::string> elements;
    for (const Initializer& button : buttons)
        elements.push_back(button.cpp());
    // An explicit `columns=` wins. Otherwise a row of five buttons gets 5 columns, and a column
    // gets 1.
    const int column_count = columns.value_or(in_a_row ? buttons.size() : 1);
    set_properties(item, ItemKindNumber::Buttons, "ButtonDef", elements, [=](const std::string& array) {
        return Initializer()
            .add("type", "ButtonType{" + std::to_string(to_underlying(type)) + "}")
            .add("buttons", array)
            .number("columns", column_count)
            .flag("spread", spread)
            .flag("nested", nested)
            .number("custom_slot", slot)
            .number("initial_value", value)
            .cpp("ButtonGroupDef");
    });
    item.is_push_buttons = push;
    item.placement.grows_across |= spread;
    item.flags |= ItemFlags::TabStop;
}

// Edit fields.

struct EditField {
    Initializer before_data;
    int value = 0;
    std::vector<std::string> flags;
};

/// `["Label"] LENGTH ...`, after the code.
EditField read_field(source::LineReader& line, FourCharCode code, WindowRecord& record) {
    // The word on the line and the member of the generated definition that it sets. Several words
    // differ from their member, so both are listed.
    constexpr std::pair<std::string_view, std::string_view> flag_members[] = {{"digits", "digits_only"},
                                                                              {"upper", "upper_case"},
                                                                              {"password", "password"},
                                                                              {"mark", "mark"},
                                                                              {"return_tab", "return_is_tab"},
                                                                              {"readonly", "read_only"},
                                                                              {"hatched", "hatched"},
                                                                              {"dimmed", "dimmed"},
                                                                              {"hidden", "hidden"}};
    EditField field;
    for (const auto& [word, member] : flag_members)
        if (line.flag(word))
            field.flags.emplace_back(member);
    const std::string label = line.optional_text().value_or("");
    const int length = line.number("the greatest length of its text", text_sizes);

    std::string storage = "Terminated";
    // A terminated text needs one character beyond its greatest length: length 10 gives
    // `TerminatedText<11>`. Counted text keeps this extra place, while padded text takes exactly
    // 10.
    DataType type{"TerminatedText", length + 1};
    if (line.flag("padded")) {
        storage = "Padded";
        type = {"Text", length};
    } else if (line.flag("counted")) {
        storage = "Counted";
        type.name = "CountedText";
    }
    // `size=` changes the storage and not the limit on typing: length 20 with `size=32` is stored
    // as `TerminatedText<32>` and still has a `max_length` of 20.
    type.size = line.number_option("size", text_sizes).value_or(type.size);
    type.name = sized(type.name, type.size);
    if (const std::optional<int> bytes = line.number_option("integer", {1, 8})) {
        // The range lets through 1 to 8, and the power of two test leaves the four widths that
        // integer types have.
        if (!std::has_single_bit(static_cast<unsigned>(*bytes)))
            line.fail("integer= is 1, 2, 4 or 8");
        storage = "Integer";
        // Replaces the text type and its size altogether: `integer=2` stores
        // `Stored<std::int16_t>` in 2 bytes, whatever length the text may have.
        type = {"Stored<std::int" + std::to_string(8 * *bytes) + "_t>", *bytes};
    }

    field.value = record.add_for_item(line, code, type.name, type.size);
    field.before_data.add("code", source::cpp_code(code))
        .text("label", label)
        .number("max_length", length)
        .number("columns", line.number_option("columns", extents).value_or(std::min(length, widest_columns)))
        .number("lines", line.number_option("lines", extents))
        .add("storage", "TextStorage::" + storage);
    line.finish();
    return field;
}

void read_edit(const ItemLine& source) {
    auto& [line, item, window] = source;
    item.code = line.code("the item's code");
    std::vector<EditField> fields;
    // Anything after the item's code makes this a single field that shares that code. A bare code
    // means that `field` lines below describe the fields, each with its own code.
    if (line.peek()) {
        fields.push_back(read_field(line, item.code, window.record));
    } else {
        for (const source::Node& node : line.finish_block()) {
            source::LineReader below(node);
            if (!below.accept("field"))
                below.fail("only field lines may stand under an edit item");
            const FourCharCode code = below.code("the field's code");
            fields.push_back(read_field(below, code, window.record));
        }
    }
    if (fields.empty())
        line.fail("expected the greatest length of its text, or field lines");

    item.kind = ItemKindNumber::EditText;
    item.flags |= ItemFlags::TabStop;
    // The item has one value of its own, so with several fields it takes the first; the others are
    // reached through their entries in `fields`.
    item.value = fields.front().value;
    // `fields` is copied because the generator runs after this function has returned. The
    // initializer is copied on each run too, so generating does not change the stored field.
    item.properties = [fields](const WindowRecord& record, source::CppFile& program, const std::string& prefix) {
        std::vector<std::string> elements;
        for (const EditField& field : fields) {
            Initializer initializer = field.before_data;
            // The place is asked of the record passed to the generator, not of the one being
            // filled while reading.
            initializer.add("data", record.place_of(field.value));
            for (const std::string& flag : field.flags)
                initializer.flag(flag, true);
            elements.push_back(initializer.cpp());
        }
        return "EditTextDef{" + add_array(program, "EditFieldDef", prefix + "_parts", elements) + "}";
    };
}

// The other controls.

void read_pop_up(const ItemLine& source) {
    auto& [line, item, window] = source;
    read_code_and_value(source, {"std::uint8_t", 1}, {"PopUpData", sizeof(PopUpData)});
    PopUpFlags flags = PopUpFlags::None;
    set_bits(flags, PopUpFlags::Repeats, line.flag("repeats"));
    set_bits(flags, PopUpFlags::ArrowOnly, line.flag("arrow"));
    // `ArrowOnly` has to be set before this line, which tests it. Right alignment alone does not
    // set the flag; it takes `arrow` as well.
    set_bits(flags, PopUpFlags::RightAligned,
             has(flags, PopUpFlags::ArrowOnly) && item.placement.alignment == Alignment::Right);
    const bool toggles = line.flag("toggles");
    // The check mark is the default, and `toggles` removes it.
    set_bits(flags, PopUpFlags::CheckMark, !toggles);
    const std::optional<int> menu = line.number_option("entries", resource_numbers);
    if (menu)
        refer(source, "entries", *menu);
    const std::optional<int> columns = line.number_option("columns", extents);
    const std::optional<int> value = read_initial_value(source);

    // The text must be present even if it is empty, as the entries follow it. An empty one leaves
    // `item.label` as it was.
    if (const std::string label = line.text("its label, which may be empty"); !label.empty())
        item.label = label;
    set_properties(item, ItemKindNumber::PopUp, "std::string_view", read_entries(line), [=](const std::string& array) {
        return Initializer()
            .add("entries", array)
            .number("menu", menu)
            .add("flags", "PopUpFlags{" + source::cpp_hex(to_underlying(flags)) + "}")
            .flag("toggles", toggles)
            .number("columns", columns)
            .number("initial_entry", value)
            .cpp("PopUpDef");
    });
    item.flags |= ItemFlags::TabStop;
}

void read_list(const ItemLine& source) {
    auto& [line, item, window] = source;
    // There is no second type here, so `masks` is not looked for; `nodata` still works.
    read_code_and_value(source, {"ListData", sizeof(ListData)});
    const std::optional<std::uint32_t> list_flags = line.bits_option("flags");
    set_properties(item, ItemKindNumber::List,
                   Initializer()
                       .number("rows", line.number_option("rows", extents))
                       .number("columns", line.number_option("columns", extents))
                       .number("row_height", line.number_option("row_height", extents))
                       .flag("header", line.flag("header"))
                       .flag("horizontal_bar", line.flag("sideways"))
                       .number("content_width", line.number_option("content_width", text_sizes))
                       .add("list_flags", list_flags ? source::cpp_hex(*list_flags) : "")
                       .cpp("ListDef"));
    item.flags |= ItemFlags::TabStop | ItemFlags::EarlyShow;
    line.finish();
}

void read_scroll_bar(const ItemLine& source) {
    auto& [line, item, window] = source;
    read_code_and_value(source, {"Int32", sizeof(Int32)}, {"ScrollBarData", sizeof(ScrollBarData)});
    const std::optional<int> minimum = line.number_option("min");
    const std::optional<int> position = read_initial_value(source);
    set_properties(item, ItemKindNumber::ScrollBar,
                   Initializer()
                       .add("vertical", line.flag("horizontal") ? "false" : "")
                       .number("minimum", minimum)
                       .number("maximum", line.number_option("max"))
                       .number("position", position ? position : minimum)
                       .cpp("ScrollBarDef"));
    // A bar with a label stands for a value of its own; any other follows the caret of what it scrolls.
    if (!item.label.empty())
        item.flags |= ItemFlags::TabStop | ItemFlags::FocusFrame;
    line.finish();
}

void read_gauge(const ItemLine& source) {
    // The empty type means that only the code is read and the data record gets no entry.
    read_code_and_value(source, {});
    set_properties(source.item, ItemKindNumber::Gauge,
                   Initializer().number("columns", source.line.number_option("columns", extents)).cpp("GaugeDef"));
    source.line.finish();
}

void read_form(const ItemLine& source) {
    auto& [line, item, window] = source;
    read_code_and_value(source, {});
    set_properties(item, ItemKindNumber::Form,
                   Initializer()
                       .number("form", line.number("the form's number", resource_numbers))
                       .flag("preset", line.flag("preset"))
                       .flag("scrolls", line.flag("scrolls"))
                       .cpp("FormItemDef"));
    item.flags |= ItemFlags::TabStop;
    line.finish();
}

void read_hot_areas(const ItemLine& source) {
    read_code_and_value(source, {});
    std::vector<std::string> areas;
    for (const source::Node& node : source.line.finish_block()) {
        source::LineReader line(node);
        if (!line.accept("area"))
            line.fail("only area lines may stand under hot areas");
        areas.push_back(Initializer()
                            .add("rect", cpp_rect(to_rect(line.word("its rectangle"), line.where())))
                            .flag("repeats", line.flag("repeats"))
                            .number("key", to_shortcut(line.option("key").value_or(""), line.where()))
                            .number("second_key", to_shortcut(line.option("or").value_or(""), line.where()))
                            .cpp());
        line.finish();
    }
    set_properties(source.item, ItemKindNumber::HotAreas, "HotArea", areas,
                   [](const std::string& array) { return "HotAreasDef{" + array + "}"; });
    source.item.flags |= ItemFlags::Transparent;
}

void read_user_item(const ItemLine& source) {
    read_code_and_value(source, {});
    // The null kind is left out of the range, and 255 is the highest number accepted. Without
    // `kind=` the item gets the general `User` kind.
    const source::Range registered_kinds{to_underlying(ItemKindNumber::Null) + 1, 255};
    source.item.kind = ItemKindNumber{
        source.line.number_option("kind", registered_kinds).value_or(to_underlying(ItemKindNumber::User))};
    finish_with_drawing(source);
}

} // namespace

// Returns null for a keyword that is not in the table, so the caller has to test the result before
// calling it. The table is built once, on the first call.
ItemReader find_item_reader(std::string_view keyword) {
    static const std::map<std::string_view, ItemReader> readers = {
        {"text", read_text},
        {"image", read_image},
        {"separator", read_separator},
        {"space", read_space},
        {"buttons", read_buttons<ButtonType::Push>},
        {"check", read_buttons<ButtonType::Check>},
        {"radio", read_buttons<ButtonType::Radio>},
        {"edit", read_edit},
        {"popup", read_pop_up},
        {"list", read_list},
        {"scrollbar", read_scroll_bar},
        {"gauge", read_gauge},
        {"form", read_form},
        {"hot", read_hot_areas},
        {"user", read_user_item},
    };
    const auto reader = readers.find(keyword);
    return reader == readers.end() ? nullptr : reader->second;
}

void read_draw_step(const ItemLine& source) {
    static const std::map<std::string, std::string> shapes = {
        {"bevel", "Bevel"}, {"box", "Box"}, {"line", "Line"}, {"picture", "Picture"}};
    source::LineReader& line = source.line;
    const std::string shape = line.word("bevel, box, line or picture");
    if (!shapes.contains(shape))
        line.fail("unknown keyword " + shape);
    // The number in a step depends on its shape: for a picture it is the required resource number,
    // for the others a width that defaults to 1.
    const int number = shape == "picture"
                           ? refer(source, "picture", line.number("the picture's number", resource_numbers))
                           : line.number_option("width", extents).value_or(1);
    const Rect rect = to_rect(line.option("at").value_or("0,0,0,0"), line.where());
    line.finish();
    // The step is stored as C++ text: a box with `width=2` starts with `{DrawStep::Shape::Box, 2,
    // ` and its rectangle follows. `at` cannot throw here, since the shape was checked above.
    source.item.drawing.push_back("{DrawStep::Shape::" + shapes.at(shape) + ", " + std::to_string(number) + ", " +
                                  cpp_rect(rect) + "}");
}

} // namespace rescomp
