// A window's items as the resource compiler links them into the program: their structure, but not their places.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/ui/dialogs/item_ops.h"
#include "framework/ui/graphics/colors.h"
#include "framework/ui/graphics/font_spec.h"

#include <optional>
#include <span>
#include <variant>

/// Any other number is drawn by the dialog's user-item procedure, unless a kind was registered for it.
enum class ItemKindNumber : std::int32_t {
    User = -1,
    Frame,
    StaticText,
    Buttons,
    EditText,
    PopUp,
    List,
    HotAreas,
    Form,
    ScrollBar,
    Gauge,
    ScrollArea,
    Null,
};

enum class ItemFlags : std::uint16_t {
    None = 0,
    Created = 0x0002,
    FocusFrame = 0x0008, ///< the dialog draws a ring around it while it is current
    IgnoresKeys = 0x0010,
    IgnoresClicks = 0x0020,
    Transparent = 0x0080,
    NeverModifies = 0x0200, ///< a choice does not mark the dialog modified
    EarlyShow = 0x0800,     ///< WShow reaches its kind even while it is not created
    SkipCreation = 0x1000,  ///< once
    TabStop = 0x2000,
    Disabled = 0x4000,
    Hidden = 0x8000,
};
FLAG_ENUM(ItemFlags);

inline constexpr ColorNumber parent_color{-2};

enum class Alignment : std::uint8_t { Left, Center, Right };
enum class Arrangement : std::uint8_t { Column, Row, Pages };

/// What an item asks of the layout.
struct Placement {
    Arrangement arrangement = Arrangement::Column; ///< of its children
    Alignment alignment = Alignment::Left;         ///< within a column
    /// It takes a share of what a larger window has to spare. A container grows when a child does.
    bool grows_across = false;
    bool grows_down = false;
    /// The row of buttons that ends a window: it stays at the bottom.
    bool is_footer = false;
    /// The size of the body in pixels, in place of its natural one; 0 where none is given.
    Size size;
    /// Takes it out of the layout: resolved against its parent with GXResolveRect.
    std::optional<Rect> rect;
};

/// One step of an item's decoration.
struct DrawStep {
    enum class Shape : std::uint8_t { Bevel, Box, Line, Picture, Icon };

    Shape shape = Shape::Bevel;
    int number = 0; ///< of the picture or icon, or the width of the pen
    Rect rect;      ///< resolved against the item
};

struct FrameDef {
    bool border = false;
    std::string_view title;
    std::span<const DrawStep> drawing;
};

/// What a choice does.
struct ItemAction {
    enum class Kind : std::int8_t { None = 0, Close = 1, ControlList = 2, Notify = -16 };

    Kind kind = Kind::Notify;
    int control_list = 0;
};

/// Bytes of the data record; none when the size is 0.
struct DataPlace {
    int offset = 0;
    int size = 0;
};

/// A character, letters in capitals, plus any of these; 0 for none.
using Shortcut = std::uint16_t;
inline constexpr Shortcut shortcut_command = 0x100;
inline constexpr Shortcut shortcut_alt = 0x200;
inline constexpr Shortcut shortcut_control = 0x400;
/// Only a hot area tells it apart, and not on a letter.
inline constexpr Shortcut shortcut_shift = 0x800;

/// Shows the text in its data place if it has one, else its own.
struct StaticTextDef {
    std::string_view text;
    Alignment alignment = Alignment::Left;
    ColorNumber color = ColorNumber::None;
    int columns = 0; ///< its width in characters; 0: that of the text
    int lines = 1;   ///< at least so many; a longer text wraps
};

enum class ButtonType : std::uint8_t { Push, Check, Radio };

struct ButtonDef {
    std::string_view caption;
    Shortcut shortcut = 0;
    int first_picture = 0; ///< 0: it shows its caption
    int last_picture = 0;
};

struct ButtonGroupDef {
    ButtonType type = ButtonType::Push;
    std::span<const ButtonDef> buttons;
    int columns = 1;     ///< the buttons fill one column after the other
    bool spread = false; ///< equal gaps from edge to edge
    bool nested = false; ///< in one column, the buttons after the first are its options, indented beneath it
    int custom_slot = 0; ///< see GXSetCustomProc
    std::uint32_t initial_value = 0;
};

enum class TextStorage : std::uint8_t { Padded = 0, Terminated = 1, Counted = 2, Integer = 4 };

struct EditFieldDef {
    FourCharCode code = FourCharCode::None;
    std::string_view label; ///< the kind draws it, in DialogItem::label_rect
    int max_length = 0;
    int columns = 0; ///< its width in characters
    int lines = 1;
    TextStorage storage = TextStorage::Terminated;
    DataPlace data;
    bool digits_only = false;
    bool upper_case = false;
    bool password = false;
    bool mark = false;
    bool return_is_tab = false;
    bool read_only = false;
    bool hatched = false;
    bool dimmed = false;
    bool hidden = false;
};

/// The fields stand one below the other.
struct EditTextDef {
    std::span<const EditFieldDef> fields;
};

enum class PopUpFlags : std::uint16_t {
    None = 0,
    CheckMark = 0x0004, ///< on the chosen entry, in the menu
    ArrowOnly = 0x0020,
    RightAligned = 0x0040, ///< the menu of an ArrowOnly box
    Repeats = 0x0100,      ///< choosing the current entry again counts as a choice
    Visible = 0x0400,
};
FLAG_ENUM(PopUpFlags);

struct PopUpDef {
    std::span<const std::string_view> entries;
    int menu = 0; ///< the number of a PopUpMenuDef, in place of the entries
    PopUpFlags flags = PopUpFlags::None;
    bool toggles = false; ///< each choice turns the entry's check mark on or off
    int columns = 0;      ///< its least width in characters
    int initial_entry = 0;
};

struct ListDef {
    int rows = 8;       ///< in view at its natural size
    int columns = 40;   ///< its natural width in characters
    int row_height = 0; ///< 0: from the font
    bool header = false;
    bool horizontal_bar = false;
    int content_width = 0;
    std::uint32_t list_flags = 0; ///< further flags of the list control
};

struct HotArea {
    Rect rect; ///< resolved against the item
    bool repeats = false;
    Shortcut key = 0;
    Shortcut second_key = 0;
};

struct HotAreasDef {
    std::span<const HotArea> areas;
};

struct FormItemDef {
    int form = 0;
    bool preset = false;  ///< at creation
    bool scrolls = false; ///< gets a scroll area of its own when it is taller than the item
};

struct ScrollBarDef {
    bool vertical = true;
    int minimum = 1;
    int maximum = 100;
    int position = 1;
};

struct GaugeDef {
    int columns = 40;
};

struct ScrollAreaDef {
    Size content;            ///< 0 where the children decide
    bool fixed_bars = false; ///< both always show
};

using ItemProperties = std::variant<std::monostate, StaticTextDef, ButtonGroupDef, EditTextDef, PopUpDef, ListDef,
                                    HotAreasDef, FormItemDef, ScrollBarDef, GaugeDef, ScrollAreaDef>;

struct ItemDef {
    FourCharCode code = FourCharCode::None;
    ItemKindNumber kind = ItemKindNumber::Frame;
    int parent = 0; ///< an item number; 0 at the top level
    ItemFlags flags = ItemFlags::None;
    std::string_view label; ///< at its left, in line with those of its neighbours
    ColorNumber background = parent_color;
    FontSpec font; ///< what differs from the system's
    Placement placement;
    FrameDef frame;
    ItemAction action;
    DataPlace data;
    ItemProperties properties;
};

enum class DialogFlags : std::uint16_t {
    None = 0,
    FocusFirst = 0x01, ///< the first tab stop gets the focus at creation
    Created = 0x02,
    QuietEditCommands = 0x40, ///< the dialog procedure does not hear WCut and its like
};
FLAG_ENUM(DialogFlags);

struct WindowDef {
    static constexpr FourCharCode resource_type = "WMDE"_cc;

    FourCharCode code = FourCharCode::None;
    DialogFlags flags = DialogFlags::None;
    int data_size = 0;
    /// Numbered from 1, each container before its children. This is the order of tabs and of keys.
    std::span<const ItemDef> items;
};

/// Entries that several pop-ups share, or that a pop-up is given while the program runs.
struct PopUpMenuDef {
    static constexpr FourCharCode resource_type = "POPM"_cc;

    std::span<const std::string_view> entries;
};

struct ControlStep {
    int block = 0;
    ItemOp operation = WShow;
    std::uint32_t argument = 0;
    FourCharCode item = FourCharCode::None;
};

/// What to show, hide or enable for each value of an option.
struct ControlListDef {
    static constexpr FourCharCode resource_type = "WMCL"_cc;

    /// Without numbers, block 0 means all of them and any other the first.
    bool numbered = true;
    std::span<const ControlStep> steps;
};

const WindowDef* WMGetWindowDef(int number);
