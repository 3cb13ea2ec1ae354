// The look of controls, in the system's colours. Code above the platform draws them with ui/graphics/control_look.h.
#pragma once

#include "framework/platform/graphics/surface.h"
#include "framework/runtime/flags.h"

enum class SystemColor {
    Window,
    Text,
    DisabledText,
    Field, ///< behind the text of an edit field or a list
    AlternateRow,
    Selection,
    SelectedText,
    InactiveSelection, ///< in a control without the focus; its text keeps its colour
    Border,
    Separator, ///< lighter than a border: group frames, lines between columns
};

Color system_color(SystemColor color);

enum class ControlState {
    Normal = 0,
    Pressed = 1,
    Default = 2,
    Disabled = 4,
    Focused = 8,
    Checked = 0x10,
    ReadOnly = 0x20,
};
FLAG_ENUM(ControlState);

/// Shapes only: their texts are drawn over them.
enum class ControlShape {
    PushButton,
    CheckBox,    ///< the square alone, in the middle of the rectangle
    RadioButton, ///< the circle alone
    EditFrame,   ///< with the field's background
    PopUpBox,    ///< with its arrow
    DropArrow,   ///< the arrow alone
    GroupFrame,
    ListHeader, ///< the heading of one column
    Tick,
    FocusRing,
    SizeGrip,
};

namespace control_metrics {
inline constexpr int indicator_size = 16; ///< of a check box or a radio button
inline constexpr int indicator_gap = 6;   ///< from it to its text
inline constexpr int edit_frame_width = 2;
inline constexpr int drop_arrow_width = 20;
inline constexpr int scroll_bar_thickness = 16;
} // namespace control_metrics

void paint_control(Surface& surface, const Clip& clip, ControlShape shape, const Rect& rect, ControlState state);

/// `filled` is the width of the part that is done.
void paint_progress_bar(Surface& surface, const Clip& clip, const Rect& rect, int filled);

enum class ScrollPart { None, LineBack, LineForward, PageBack, PageForward, Thumb };

/// Where the parts of a scroll bar lie.
struct ScrollBarLayout {
    Rect rect;
    bool vertical = true;
    int position = 0;
    int minimum = 0;
    int maximum = 0; ///< the highest position
    int page = 0;    ///< how much is in view, in the unit of positions; sizes the thumb

    /// A bar with nothing to scroll has only its arrows.
    Rect part_rect(ScrollPart part) const;
    ScrollPart part_at(Point point) const;
    /// The position at which the thumb's top-left corner is at this point.
    int position_for_thumb(Point corner) const;
};

void paint_scroll_bar(Surface& surface, const Clip& clip, const ScrollBarLayout& bar, bool enabled,
                      ScrollPart pressed = ScrollPart::None);
