/*
 * Reads the lines of a layout into a flat list of items and writes that list as a C++ array.
 * TreeReader walks the lines depth first and appends each item before its children, so the tree
 * survives only as numbers: items count from 1, a parent's number is lower than its children's,
 * and 0 stands for no item. Flags run down from parent to child while reading, growth runs up once
 * an item is complete, and the footer is marked last. Writing needs the record to be placed in
 * between, because an item's data place is taken from the settled offsets.
 */
#include "tools/rescomp/window_items.h"

#include <algorithm>

namespace rescomp {

namespace {

constexpr source::Range coordinates{-32001, 32001};
constexpr source::Range color_numbers{-1, 15};
// Compared with the depth of the container's own line, where the top level is 0. Fifteen
// containers may thus lie inside one another, at depths 0 to 14, and a container at depth 15 fails
// while a plain item there is still accepted.
constexpr int deepest_nesting = 15;

constexpr std::pair<std::string_view, ItemFlags> flag_words[] = {
    {"hidden", ItemFlags::Hidden},          {"disabled", ItemFlags::Disabled},
    {"quiet", ItemFlags::NeverModifies},    {"nokeys", ItemFlags::IgnoresKeys},
    {"noclicks", ItemFlags::IgnoresClicks}, {"ring", ItemFlags::FocusFrame},
    {"deferred", ItemFlags::SkipCreation},  {"tab", ItemFlags::TabStop}};

// The count is checked after the parts are converted, so a malformed or out-of-range part is
// reported first. `400x300` with separator x and count 2 gives 400 and 300; `400` alone fails.
std::vector<int> to_numbers(const std::string& word, char separator, std::size_t count, const source::Location& where) {
    std::vector<int> numbers;
    for (const std::string& part : source::split(word, separator))
        numbers.push_back(static_cast<int>(source::to_number(part, where, coordinates)));
    if (numbers.size() != count)
        source::fail(where, "expected " + std::to_string(count) + " numbers with " + separator +
                                " between them, found " + word);
    return numbers;
}

void read_placement(source::LineReader& line, Placement& placement) {
    const bool grows = line.flag("grow");
    // The flag is asked for before `grows` is looked at, so `wide` is taken from the line even
    // beside `grow`. Turned round, the short circuit would leave it there.
    placement.grows_across = line.flag("wide") || grows;
    placement.grows_down = line.flag("tall") || grows;
    if (line.flag("center"))
        placement.alignment = Alignment::Center;
    // Comes after `center`, so `right` wins when a line has both.
    if (line.flag("right"))
        placement.alignment = Alignment::Right;
    placement.size = size_option(line, "pixels");
    if (const auto rect = line.option("at"))
        placement.rect = to_rect(*rect, line.where());
}

std::string read_font(source::LineReader& line) {
    FontStyle style = FontStyle::Plain;
    set_bits(style, FontStyle::Bold, line.flag("bold"));
    set_bits(style, FontStyle::Italic, line.flag("italic"));
    return Initializer()
        .add("number", line.flag("mono") ? "FontNumber::Monaco" : "")
        .add("style", style != FontStyle::Plain ? "FontStyle{" + std::to_string(to_underlying(style)) + "}" : "")
        .number("size", line.number_option("fontsize", {6, 96}))
        .cpp();
}

std::string read_action(source::LineReader& line, WindowItems& window) {
    // A `controls` option settles the action, and `action=` is then not looked at. The reference
    // uses the same wording as the claim made for a control list, since the two are compared as
    // text once everything has been read.
    if (const auto list = line.number_option("controls")) {
        window.references.push_back({"controls " + std::to_string(*list), line.where()});
        return "{ItemAction::Kind::ControlList, " + std::to_string(*list) + "}";
    }
    const std::string action = line.option("action").value_or("notify");
    // Notify is also what a missing `action=` means, and it is passed on as empty text.
    if (action == "notify")
        return {};
    if (action != "close" && action != "none")
        line.fail("action= is notify, close or none");
    return action == "close" ? "{ItemAction::Kind::Close}" : "{ItemAction::Kind::None}";
}

/// What any item may say.
WindowItem read_common(source::LineReader& line, WindowItems& window) {
    WindowItem item;
    for (const auto& [word, flag] : flag_words)
        set_bits(item.flags, flag, line.flag(word));
    // An explicit label wins, even an empty one. Otherwise `indent` gives a label of one blank.
    item.label = line.option("label").value_or(line.flag("indent") ? " " : "");
    item.title = line.option("title").value_or("");
    // A title brings its border with it, so `border` need not be written beside it.
    item.border = line.flag("border") || !item.title.empty();
    item.background = line.number_option("background", color_numbers);
    item.font = read_font(line);
    item.action = read_action(line, window);
    read_placement(line, item.placement);
    return item;
}

void read_container(const ItemLine& source, const std::string& keyword) {
    // The members of ItemLine are references, so the item and the line can be changed through a
    // const source.
    auto& [line, item, window] = source;
    if (keyword == "row" || line.flag("row"))
        item.placement.arrangement = Arrangement::Row;
    // Checked after the row, so `pages` wins when a line asks for both.
    if (keyword == "pages" || line.flag("pages"))
        item.placement.arrangement = Arrangement::Pages;

    if (keyword == "scroll") {
        item.kind = ItemKindNumber::ScrollArea;
        const std::string properties = Initializer()
                                           .add("content", cpp_size(size_option(line, "content")))
                                           .flag("fixed_bars", line.flag("bars"))
                                           .cpp("ScrollAreaDef");
        // Holds its own copy of the text, because it is called during writing, when the line is
        // gone. It needs no arrays and so ignores its arguments.
        item.properties = [properties](auto&&...) { return properties; };
    } else if (keyword != "group" && keyword != "row" && keyword != "column" && keyword != "pages") {
        // Unknown keywords end up here because find_item_reader gives null for them just as it
        // does for containers.
        line.fail("unknown keyword " + keyword);
    }
    // The code has to be read before the group's text, which follows it on the line. With no word
    // next, nothing is taken and the code stays None.
    item.code = optional_code(line).value_or(FourCharCode::None);
    if (keyword == "group") {
        item.border = true;
        item.title = line.optional_text().value_or("");
    }
}

class TreeReader {
public:
    WindowItems read(const std::vector<source::Node>& lines) {
        // The chain at the top level gives the last item without a parent, the one candidate for a
        // footer. The result is moved out afterwards, so a TreeReader serves for one read.
        mark_footer(read_chain(lines, 0, 0));
        return std::move(window_);
    }

private:
    // Takes a number from 1 upwards, never 0. The reference holds only until the next item is
    // appended, which may move the whole vector, so the callers ask again after reading children.
    WindowItem& item(int number) { return window_.items[number - 1]; }

    /// Gives the number of the last item.
    int read_chain(const std::vector<source::Node>& lines, int parent, int depth) {
        // Stays 0 when the block holds no items; `value` and `draw` lines do not count as items.
        int last = 0;
        for (const source::Node& node : lines) {
            source::LineReader line(node);
            if (line.accept("value"))
                window_.record.read_value(line);
            else if (parent != 0 && line.accept("draw"))
                read_draw_step({line, item(parent), window_});
            else
                last = read_item(line, parent, depth);
        }
        return last;
    }

    int read_item(source::LineReader& line, int parent, int depth) {
        const std::string keyword = line.word("the kind of item");
        window_.items.push_back(read_common(line, window_));
        const int number = static_cast<int>(window_.items.size());
        item(number).parent = parent;
        // One step is enough to reach all ancestors, since the parent took over its own parent's
        // flags in the same way. In a disabled group, a row gets Disabled from the group and a
        // button in the row gets it from the row.
        if (parent != 0)
            item(number).flags |= item(parent).flags & (ItemFlags::Hidden | ItemFlags::Disabled);

        // Taken now because the item's reader uses up the rest of the line, but applied only after
        // it, so that `notab` also overrides a tab stop set by that reader.
        const bool is_tab_stop = !line.flag("notab");
        if (const ItemReader reader = find_item_reader(keyword))
            reader({line, item(number), window_});
        else
            read_children(line, keyword, number, depth);
        if (!is_tab_stop)
            item(number).flags &= ~ItemFlags::TabStop;
        // Runs when the item's children are done, so their growth is already in its placement and
        // climbs one level per call up to the top.
        if (item(number).kind != ItemKindNumber::Null)
            pass_growth_up(item(number));
        return number;
    }

    void read_children(source::LineReader& line, const std::string& keyword, int number, int depth) {
        if (depth == deepest_nesting)
            line.fail("the containers are nested too deep");
        read_container({line, item(number), window_}, keyword);
        const int last_child = read_chain(line.finish_block(), number, depth + 1);

        WindowItem& container = item(number);
        container.last_child = last_child;
        // Only its children are disabled: a disabled container would keep WShow and WHide from them.
        container.flags &= ~ItemFlags::Disabled;
        // It is the presence of a background that counts, not its number: `background=0` keeps the
        // frame from being transparent. A group has a border and so never is.
        if (container.kind == ItemKindNumber::Frame && !container.border && !container.background)
            container.flags |= ItemFlags::Transparent;
    }

    // A scroll area stops the growth: what grows inside it does not make the area itself grow.
    void pass_growth_up(const WindowItem& child) {
        if (child.parent == 0 || item(child.parent).kind == ItemKindNumber::ScrollArea)
            return;
        Placement& placement = item(child.parent).placement;
        placement.grows_across |= child.placement.grows_across;
        placement.grows_down |= child.placement.grows_down;
    }

    // Follows the last child downwards through transparent containers that neither grow down nor
    // stack their children in a column. A row whose last child is a set of push buttons qualifies;
    // a bordered group around the same buttons does not. The test for 0 must come before the
    // recursive call, as item has nothing for 0.
    bool ends_with_buttons(const WindowItem& candidate) {
        const bool plain = has(candidate.flags, ItemFlags::Transparent) && !candidate.placement.grows_down &&
                           candidate.placement.arrangement != Arrangement::Column;
        return candidate.is_push_buttons ||
               (plain && candidate.last_child != 0 && ends_with_buttons(item(candidate.last_child)));
    }

    void mark_footer(int last) {
        if (last == 0 || !ends_with_buttons(item(last)))
            return;
        item(last).placement.is_footer = true;
        // Everything from `last` to the end is that item and its descendants, because children are
        // appended after their parent. With five items and the last top-level one being 3, items
        // 3, 4 and 5 are covered. Alignments other than Left are kept.
        for (int number = last; number <= std::ssize(window_.items); ++number)
            if (Alignment& alignment = item(number).placement.alignment; alignment == Alignment::Left)
                alignment = Alignment::Right;
    }

    WindowItems window_;
};

std::string cpp_placement(const Placement& placement) {
    const Arrangement arrangement = placement.arrangement;
    return Initializer()
        .add("arrangement", arrangement == Arrangement::Row     ? "Arrangement::Row"
                            : arrangement == Arrangement::Pages ? "Arrangement::Pages"
                                                                : "")
        .add("alignment", cpp_alignment(placement.alignment))
        .flag("grows_across", placement.grows_across)
        .flag("grows_down", placement.grows_down)
        .flag("is_footer", placement.is_footer)
        .add("size", cpp_size(placement.size))
        .add("rect", placement.rect ? cpp_rect(*placement.rect) : "")
        .cpp();
}

std::string write_item(const WindowItem& item, const WindowRecord& record, source::CppFile& program,
                       const std::string& prefix) {
    // Arrays go into the program before the text that names them, so the drawing is added here and
    // the properties add theirs while the item is being put together.
    const std::string drawing = add_array(program, "DrawStep", prefix + "_drawing", item.drawing);
    return Initializer()
        .add("code", source::cpp_code(item.code))
        .add("kind", "ItemKindNumber{" + std::to_string(to_underlying(item.kind)) + "}")
        .number("parent", item.parent)
        .add("flags", "ItemFlags{" + source::cpp_hex(to_underlying(item.flags)) + "}")
        .text("label", item.label)
        .add("background", item.background ? "ColorNumber{" + std::to_string(*item.background) + "}" : "")
        .add("font", item.font)
        .add("placement", cpp_placement(item.placement))
        .add("frame", Initializer().flag("border", item.border).text("title", item.title).add("drawing", drawing).cpp())
        .add("action", item.action)
        .add("data", item.value ? record.place_of(*item.value) : "")
        .add("properties", item.properties ? item.properties(record, program, prefix) : "")
        .cpp();
}

} // namespace

WindowItems read_window_items(const std::vector<source::Node>& lines) { return TreeReader().read(lines); }

std::string write_window_items(const WindowItems& window, source::CppFile& program, const std::string& prefix) {
    std::vector<std::string> items;
    for (const WindowItem& item : window.items)
        items.push_back(write_item(item, window.record, program, prefix + "_" + std::to_string(items.size() + 1)));
    return add_array(program, "ItemDef", prefix, items);
}

std::vector<std::string> read_entries(source::LineReader& line) {
    constexpr std::size_t most_entries = 255;
    std::vector<std::string> entries;
    while (const auto text = line.optional_text())
        entries.push_back(source::cpp_text(*text));
    for (const source::Node& node : line.finish_block()) {
        source::LineReader below(node);
        std::ranges::copy(read_entries(below), std::back_inserter(entries));
    }
    // Each level checks the total of its own lines and those below, so the outermost call covers
    // the whole list.
    if (entries.size() > most_entries)
        line.fail("a pop-up has at most 255 entries");
    return entries;
}

// Only looks ahead: a quoted text or the end of the line gives nothing and stays for the caller to
// read.
std::optional<FourCharCode> optional_code(source::LineReader& line) {
    return line.peek() && line.peek()->is_word() ? std::optional(line.code("the item's code")) : std::nullopt;
}

Rect to_rect(const std::string& word, const source::Location& where) {
    const std::vector<int> edges = to_numbers(word, ',', 4, where);
    return {edges[0], edges[1], edges[2], edges[3]};
}

Size size_option(source::LineReader& line, std::string_view key) {
    // An absent option goes through the same parser as `0x0`, so it cannot be told from zeros
    // written out, and cpp_size gives empty text for both.
    const std::vector<int> extents = to_numbers(line.option(key).value_or("0x0"), 'x', 2, line.where());
    return {extents[0], extents[1]};
}

std::string cpp_rect(const Rect& rect) {
    return Initializer()
        .number("left", rect.left)
        .number("top", rect.top)
        .number("right", rect.right)
        .number("bottom", rect.bottom)
        .cpp("Rect");
}

std::string cpp_size(Size size) {
    return size == Size{} ? "" : Initializer().number("width", size.width).number("height", size.height).cpp();
}

std::string cpp_alignment(Alignment alignment) {
    return alignment == Alignment::Center  ? "Alignment::Center"
           : alignment == Alignment::Right ? "Alignment::Right"
                                           : "";
}

} // namespace rescomp
