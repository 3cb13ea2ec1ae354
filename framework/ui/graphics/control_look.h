// Draws controls on the current port, in its logical coordinates and its font.
#pragma once

#include "framework/platform/graphics/style.h"

/// A shape with no text. Buttons, boxes and indicators first erase their rectangle, so any state can be drawn over
/// any other; frames, arrows, ticks and the focus ring are drawn over what is there.
void draw_control(ControlShape shape, const Rect& rect, ControlState state = ControlState::Normal);

void draw_push_button(const Rect& rect, std::string_view caption, ControlState state);
/// The indicator at the left, then the caption.
void draw_check_box(const Rect& rect, std::string_view caption, ControlState state);
void draw_radio_button(const Rect& rect, std::string_view caption, ControlState state);
void draw_pop_up_box(const Rect& rect, std::string_view text, ControlState state);
/// The title, if any, interrupts the top line. What is inside the frame is left alone.
void draw_group_frame(const Rect& rect, std::string_view title, ControlState state = ControlState::Normal);
void draw_progress_bar(const Rect& rect, int filled_width);
void draw_scroll_bar(const ScrollBarLayout& bar, bool enabled, ScrollPart pressed = ScrollPart::None);

/// Fills the rectangle as selected, and returns the colour for the text on it.
Color draw_selection(const Rect& rect, bool focused);

/// The sizes at which these controls show their whole text.
Size push_button_size(std::string_view caption);
Size check_box_size(std::string_view caption); ///< of a radio button too
Size pop_up_box_size(std::string_view longest_text);
/// Of a one-line edit field with its frame, and of a pop-up box.
int field_height();
