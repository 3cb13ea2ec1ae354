/*
 * Reads the definitions of windows, layouts, control lists, pop-up entries and pictures, and
 * writes their C++. Most output is written while reading, but definitions may refer to ones
 * further on, so windows, references and controlled items are kept until all nodes are read. Then
 * `resolve` checks that what they name exists, and `emit` writes the windows themselves, whose
 * flags can depend on a layout read later. `emit` relies on `resolve` having passed.
 */
#include "tools/rescomp/windows.h"

#include <algorithm>

namespace rescomp {

namespace {

constexpr source::Range resource_numbers{1, 32767};
constexpr std::size_t max_title_length = 63;

int claim_number(std::string_view what, source::LineReader& line, Compilation& compilation) {
    const int number = line.number("its number", resource_numbers);
    // The text claimed here, such as `controls 12`, is what references are later looked up by, so
    // both must be worded alike.
    compilation.claim(std::string(what) + " " + std::to_string(number), line.where());
    return number;
}

/// `stock_check` gives `StockCheckData`.
std::string record_name(const std::string& name) {
    std::string type;
    // Empty parts are skipped because `front` needs a character. They do occur: the name `auto_`,
    // made from a code that is a C++ keyword, ends in an underscore and gives `AutoData`.
    for (const std::string& word : source::split(name, '_'))
        if (!word.empty())
            type += static_cast<char>(std::toupper(word.front())) + word.substr(1);
    return type + "Data";
}

void read_entry_list(source::LineReader& line, Compilation& compilation) {
    const int number = claim_number("entries", line, compilation);
    source::CppFile& program = compilation.program(line.where());
    program.include("framework/ui/dialogs/window_def.h");
    // The array is added first, as the resource below refers to it by name.
    const std::string array =
        add_array(program, "std::string_view", "entries_" + std::to_string(number), read_entries(line));
    add_resource(program, number, "PopUpMenuDef{" + array + "}");
}

void read_picture(source::LineReader& line, Compilation& compilation) {
    const int number = claim_number("picture", line, compilation);
    const std::string name = line.text("the name of a PNG or BMP file");
    line.finish();
    const std::string file = compilation.read_data_file(name, line.where());
    // Goes by the first bytes of the content, not by the file's name. An empty file fails here
    // too, so the array below has at least two bytes.
    if (!file.starts_with("\x89PNG") && !file.starts_with("BM"))
        line.fail(name + " is neither PNG nor BMP");

    std::string bytes;
    // Unsigned, so that the first byte of a PNG is written as 137 and not as a negative number,
    // which would not fit the array's element type.
    for (const unsigned char byte : file)
        bytes += std::to_string(byte) + ",";
    source::CppFile& program = compilation.program(line.where());
    program.include("framework/ui/graphics/pictures.h");
    // The whole list of bytes is passed as a single element that already contains its commas.
    const std::string array = add_array(program, "std::uint8_t", "picture_" + std::to_string(number), {bytes});
    add_resource(program, number, "BitmapResource{{std::begin(" + array + "), std::end(" + array + ")}}");
}

std::vector<int> to_numbers(std::string_view list, const source::Location& where) {
    std::vector<int> numbers;
    // The range starts at 1, so 0 cannot be written in a list; read_controls relies on that for
    // its block numbers.
    for (const std::string& part : source::split(list))
        numbers.push_back(static_cast<int>(source::to_number(part, where, resource_numbers)));
    return numbers;
}

/// Each line, followed by those indented below it.
std::vector<source::Node> flattened(const std::vector<source::Node>& nodes) {
    std::vector<source::Node> lines;
    for (const source::Node& node : nodes) {
        // The copy leaves out the children, which follow as lines of their own. Indentation under
        // a control list thus has no meaning beyond the order of the lines.
        lines.push_back({node.where, node.tokens});
        std::ranges::copy(flattened(node.children), std::back_inserter(lines));
    }
    return lines;
}

/// The operation and the argument of a ControlStep.
std::string read_control_verb(source::LineReader& line) {
    // Verbs with a fixed argument; `enable` and `disable` are one operation with 1 or 0. `hilite`
    // and `set` take their argument from the line instead.
    static const std::map<std::string, std::string> verbs = {
        {"show", "WShow, 0"}, {"hide", "WHide, 0"}, {"enable", "WEnable, 1"}, {"disable", "WEnable, 0"}};
    const std::string verb = line.word("show, hide, enable, disable, hilite or set");
    if (verb == "hilite" || verb == "set")
        return (verb == "set" ? "WSet, " : "WHilite, ") + source::cpp_hex(line.number("the value", {0, 0xFFFFFFFF}));
    if (!verbs.contains(verb))
        line.fail("unknown keyword " + verb);
    return verbs.at(verb);
}

} // namespace

std::string claim_constant(std::string_view what, source::LineReader& line, FourCharCode code,
                           Compilation& compilation) {
    const std::string name = source::to_name(line.option("name").value_or(name_from_code(code)), line.where());
    // Windows and layouts both claim under `window`, though their constants lie in different
    // namespaces. The same name also becomes the name of the record's struct, where the two would
    // collide.
    compilation.claim("the " + std::string(what) + " name=" + name, line.where());
    return name;
}

void Windows::read(const source::Node& node, Compilation& compilation) {
    source::LineReader line(node);
    const std::string keyword = line.word("a keyword");
    if (keyword == "window") {
        read_window(line, compilation);
    } else if (keyword == "layout") {
        // Only read here and not claimed, since read_layout claims the layout's number for windows
        // and layouts alike.
        const int number = line.number("its number", resource_numbers);
        const FourCharCode code = line.code("its code");
        const std::string name = claim_constant("window", line, code, compilation);
        compilation.header(node.where)
            .add("namespace layouts { inline constexpr int " + name + " = " + std::to_string(number) + "; }");
        read_layout(line, number, code, name, compilation);
    } else if (keyword == "controls") {
        read_controls(line, compilation);
    } else if (keyword == "entries") {
        read_entry_list(line, compilation);
    } else {
        // Takes any keyword not named above, so the caller must pass only nodes of these five
        // kinds.
        read_picture(line, compilation);
    }
}

void Windows::read_window(source::LineReader& line, Compilation& compilation) {
    Window window{.where = line.where(), .number = claim_number("window", line, compilation)};
    const FourCharCode code = line.code("the window's code");
    // `class=` changes only the code written with the window. The constant's name and the layout
    // keep the code from the line.
    window.code = line.code_option("class").value_or(code);
    window.title = line.text("the window's title");
    if (window.title.size() > max_title_length)
        line.fail("the title is longer than 63 characters");
    if (const auto procedure = line.option("proc"))
        window.procedure = source::to_name(*procedure, line.where());
    window.background = line.number_option("background", {0, 15});

    const auto add_flag = [&](bool wanted, const std::string& flag) {
        if (wanted)
            window.flags.push_back("NewWindowFlags::" + flag);
    };
    // One of the two flags is always added, so the list that `emit` joins is never empty.
    add_flag(true, line.flag("hidden") ? "None" : "Visible");
    add_flag(!line.flag("noclose"), "SystemMenu");
    add_flag(line.flag("modal"), "Modal");
    add_flag(line.flag("floating"), "Floating");
    // Has three states: when neither word is given it stays unset, and `emit` decides by whether
    // the layout grows. `fixed` is read second and wins over `resizable`.
    if (line.flag("resizable"))
        window.resizable = true;
    if (line.flag("fixed"))
        window.resizable = false;

    const std::string name = claim_constant("window", line, code, compilation);
    compilation.header(line.where())
        .add("namespace windows { inline constexpr int " + name + " = " + std::to_string(window.number) + "; }");
    // The window then uses a layout defined elsewhere and has no item lines of its own; 0 means no
    // layout at all. Without the option, the items below belong to a layout with the window's own
    // number.
    if (const auto shared = line.number_option("layout", {0, resource_numbers.max})) {
        window.layout = *shared;
        line.finish();
    } else {
        window.layout = window.number;
        read_layout(line, window.number, code, name, compilation);
    }
    windows_.emplace(window.number, window);
}

void Windows::read_layout(source::LineReader& line, int number, FourCharCode code, const std::string& name,
                          Compilation& compilation) {
    compilation.claim("layout " + std::to_string(number), line.where());
    // The options have to be taken before finish_block, which ends the line and hands over the
    // lines below it.
    const bool takes_focus = line.flag("focus");
    const std::optional<int> size = line.number_option("size", {0, 65535});
    WindowItems window = read_window_items(line.finish_block());
    // Has to come after all items are read and before anything is written: the struct, the data
    // size and the items' data places all use the result.
    window.record.place(size, line.where());
    window.record.write_struct(record_name(name), compilation.header(line.where()));

    source::CppFile& program = compilation.program(line.where());
    program.include("framework/ui/dialogs/window_def.h");
    add_resource(program, number,
                 Initializer()
                     .add("code", source::cpp_code(code))
                     .add("flags", takes_focus ? "DialogFlags::FocusFirst" : "")
                     .number("data_size", window.record.size())
                     .add("items", write_window_items(window, program, "items_" + std::to_string(number)))
                     .cpp("WindowDef"));

    // What the later steps need to know of this layout, as the items themselves are gone when this
    // method returns.
    Layout& layout = layouts_[number];
    for (const WindowItem& item : window.items) {
        layout.codes.insert(item.code);
        // Top-level items are enough, because the reader has already passed growth up to them,
        // except out of scroll areas. Growth across alone does not count.
        layout.grows |= item.parent == 0 && item.placement.grows_down;
    }
    std::ranges::copy(window.references, std::back_inserter(references_));
}

void Windows::read_controls(source::LineReader& line, Compilation& compilation) {
    const int number = claim_number("controls", line, compilation);
    // Without `for`, the list is meant for the window with the same number as the list.
    const std::vector<int> windows =
        line.accept("for") ? to_numbers(line.word("a window's number"), line.where()) : std::vector{number};

    std::vector<std::string> steps;
    // Block 0 holds the steps before any label. A label such as `2:` replaces the blocks for its
    // own line and for all that follow, until the next label.
    std::vector<int> blocks{0};
    for (const source::Node& node : flattened(line.finish_block())) {
        source::LineReader step(node);
        if (node.keyword().ends_with(':')) {
            const std::string label = step.word("the block's number");
            blocks = to_numbers(std::string_view(label).substr(0, label.size() - 1), node.where);
        }
        const std::string verb = read_control_verb(step);
        // Runs at least once, so a verb without an item's code fails. Each code gives one step per
        // block: two codes under blocks 1 and 2 give four steps, the first code for both blocks
        // and then the second.
        do {
            const FourCharCode code = step.code("an item's code");
            controlled_items_.push_back({node.where, windows, code});
            for (const int block : blocks)
                steps.push_back("{" + source::join({std::to_string(block), verb, source::cpp_code(code)}) + "}");
        } while (step.peek());
        step.finish();
    }

    source::CppFile& program = compilation.program(line.where());
    program.include("framework/ui/dialogs/window_def.h");
    add_resource(program, number,
                 Initializer()
                     .add("numbered", blocks.front() == 0 ? "false" : "")
                     .add("steps", add_array(program, "ControlStep", "controls_" + std::to_string(number), steps))
                     .cpp("ControlListDef"));
}

const Windows::Layout& Windows::layout_of(int window, const source::Location& where) const {
    const auto found = windows_.find(window);
    // Goes through the window to the layout it shares. A number without a window is taken as a
    // layout's own number. A window with layout 0 fails below, as no layout has that number.
    const auto layout = layouts_.find(found != windows_.end() ? found->second.layout : window);
    if (layout == layouts_.end())
        source::fail(where, "there is no window " + std::to_string(window) + " with items");
    return layout->second;
}

// Needs all nodes to have been read, since a reference may point forward.
void Windows::resolve(Compilation& compilation) {
    for (const auto& [number, window] : windows_)
        if (window.layout != 0)
            references_.push_back({"layout " + std::to_string(window.layout), window.where});
    for (const Reference& reference : references_)
        if (!compilation.is_claimed(reference.what))
            source::fail(reference.where, "there is no " + reference.what);

    for (const ControlledItem& item : controlled_items_)
        if (std::ranges::count_if(
                item.windows, [&](int window) { return layout_of(window, item.where).codes.contains(item.code); }) == 0)
            source::fail(item.where,
                         "window " + std::to_string(item.windows.front()) + " has no item " + code_to_text(item.code));
}

void Windows::emit(Compilation& compilation) {
    for (auto& [number, window] : windows_) {
        // An explicit `resizable` or `fixed` decides; otherwise the layout's growth does. The
        // lookup is evaluated in either case, so 0 must be excluded first and the layout must
        // exist, which `resolve` has checked. The flag is appended to the stored window, so a
        // second run would add it twice.
        if (window.resizable.value_or(window.layout != 0 && layouts_.at(window.layout).grows))
            window.flags.push_back("NewWindowFlags::Resizable | NewWindowFlags::SizeBoxes");
        source::CppFile& program = compilation.program(window.where);
        program.include("framework/ui/members/member_defs.h");
        add_resource(
            program, number,
            Initializer()
                .add("code", source::cpp_code(window.code))
                .add("flags", source::join(window.flags, " | "))
                .number("layout", window.layout)
                .add("background", window.background ? "ColorNumber{" + std::to_string(*window.background) + "}" : "")
                .text("procedure", window.procedure)
                .text("title", window.title)
                .cpp("WindowCreateData"));
    }
}

} // namespace rescomp
