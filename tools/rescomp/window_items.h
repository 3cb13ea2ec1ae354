// Reads the lines under a `window` or a `layout`: the items, their arrangement and their data record.
#pragma once

#include "framework/ui/dialogs/window_def.h"
#include "tools/rescomp/initializer.h"
#include "tools/rescomp/window_record.h"

#include <functional>

namespace rescomp {

/// Something that must be declared somewhere, by the name under which it is claimed: "picture 1103".
struct Reference {
    std::string what;
    source::Location where;
};

struct WindowItem {
    /// Writes the arrays that the properties need, under names that begin with `prefix`, and gives them in C++.
    using PropertyWriter =
        std::function<std::string(const WindowRecord& record, source::CppFile& program, const std::string& prefix)>;

    FourCharCode code = FourCharCode::None;
    ItemKindNumber kind = ItemKindNumber::Frame;
    int parent = 0;
    int last_child = 0;
    ItemFlags flags = ItemFlags::None;
    std::string label;
    std::optional<int> background;
    std::string font;
    Placement placement;
    bool border = false;
    std::string title;
    std::vector<std::string> drawing;
    std::string action;
    std::optional<int> value; ///< in the data record
    bool is_push_buttons = false;
    PropertyWriter properties;
};

struct WindowItems {
    std::vector<WindowItem> items;
    WindowRecord record;
    std::vector<Reference> references;
};

WindowItems read_window_items(const std::vector<source::Node>& lines);

/// Gives the name of the array of ItemDef, or nothing for no items.
std::string write_window_items(const WindowItems& window, source::CppFile& program, const std::string& prefix);

/// The texts that are left on a line and on the lines below it, as C++.
std::vector<std::string> read_entries(source::LineReader& line);

// For the readers of the single kinds, in window_item_kinds.cpp.

/// One item's line, with the words that all kinds share already taken.
struct ItemLine {
    source::LineReader& line;
    WindowItem& item;
    WindowItems& window;
};

/// Takes all that is left of the line, and the lines below it.
using ItemReader = void (*)(const ItemLine& source);
/// Null for a container or an unknown keyword.
ItemReader find_item_reader(std::string_view keyword);

std::optional<FourCharCode> optional_code(source::LineReader& line);
/// `10,20,-10,0`
Rect to_rect(const std::string& word, const source::Location& where);
/// `400x300`; zeros when the option is absent.
Size size_option(source::LineReader& line, std::string_view key);
std::string cpp_rect(const Rect& rect);
std::string cpp_size(Size size);
/// Nothing for Left, the default.
std::string cpp_alignment(Alignment alignment);
/// The line `draw SHAPE ...`, after its keyword.
void read_draw_step(const ItemLine& source);

} // namespace rescomp
