/*
 * Draws controls by joining the platform's painting of shapes with captions drawn as port text.
 * Callers give logical rectangles; draw_control and the two bar functions convert them to surface
 * coordinates and pass the port's clip along, while the caption helpers stay in logical
 * coordinates. The shape goes first and the caption over it, without erasing. The size functions
 * use the same margins as the drawing, so a change to one side has to be made on the other too.
 */
#include "framework/ui/graphics/control_look.h"

#include "framework/ui/graphics/origin.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/graphics/text.h"

namespace {

using namespace control_metrics;

constexpr int narrowest_button = 80;
constexpr int button_margin = 12;
constexpr int text_margin = 6;
/// Between a caption and the focus ring around it.
constexpr int ring_margin = 3;

// A shape that is missing here keeps the pixels under it, which lets a focus ring or group frame
// go over finished content.
bool erases_first(ControlShape shape) {
    using enum ControlShape;
    return shape == PushButton || shape == CheckBox || shape == RadioButton || shape == EditFrame || shape == PopUpBox;
}

Color caption_color(ControlState state) {
    return has(state, ControlState::Disabled) ? system_color(SystemColor::DisabledText) : GXGetTextColor();
}

// The caller's text colour is put back afterwards, so captions leave no trace in the port. NoErase
// keeps the shape that was just painted behind the text.
void draw_caption(std::string_view caption, const Rect& rect, TextBoxFlags alignment, Color color) {
    const Color previous = GXSetTextColor(color);
    GXDrawTextBox(caption, rect, alignment | TextBoxFlags::OneLine | TextBoxFlags::Middle | TextBoxFlags::NoErase);
    GXSetTextColor(previous);
}

void draw_indicator(ControlShape shape, const Rect& rect, std::string_view caption, ControlState state) {
    GXEraseRect(rect);
    draw_control(shape, {rect.left, rect.top, rect.left + indicator_size, rect.bottom}, state);
    const int left = rect.left + indicator_size + indicator_gap;
    draw_caption(caption, {left - 1, rect.top, rect.right, rect.bottom}, TextBoxFlags::Left, caption_color(state));

    if (has(state, ControlState::Focused) && !caption.empty()) {
        const Size size = text_size(caption);
        // The ring follows the text and not the whole control: the negative inset widens the
        // text's rectangle by 3 at the sides and 2 above and below, and the intersection keeps it
        // inside the control.
        const Rect text = Rect::at({left, rect.top + (rect.height() - size.height) / 2}, size);
        draw_control(ControlShape::FocusRing, text.inset(-ring_margin, -2).intersected(rect));
    }
}

} // namespace

void draw_control(ControlShape shape, const Rect& rect, ControlState state) {
    if (erases_first(shape))
        GXEraseRect(rect);
    Port& port = current_port();
    paint_control(port.surface(), port.state.clip, shape, port.to_surface(rect), state);
}

void draw_push_button(const Rect& rect, std::string_view caption, ControlState state) {
    draw_control(ControlShape::PushButton, rect, state);
    // A default button that is disabled takes the disabled text colour, not the one for text on a
    // selection.
    const bool on_accent = has(state, ControlState::Default) && !has(state, ControlState::Disabled);
    draw_caption(caption, rect.inset(2, 0), TextBoxFlags::Center,
                 on_accent ? system_color(SystemColor::SelectedText) : caption_color(state));
}

void draw_check_box(const Rect& rect, std::string_view caption, ControlState state) {
    draw_indicator(ControlShape::CheckBox, rect, caption, state);
}

void draw_radio_button(const Rect& rect, std::string_view caption, ControlState state) {
    draw_indicator(ControlShape::RadioButton, rect, caption, state);
}

void draw_pop_up_box(const Rect& rect, std::string_view text, ControlState state) {
    draw_control(ControlShape::PopUpBox, rect, state);
    draw_caption(text, {rect.left + text_margin, rect.top, rect.right - drop_arrow_width, rect.bottom},
                 TextBoxFlags::Left, caption_color(state));
}

void draw_group_frame(const Rect& rect, std::string_view title, ControlState state) {
    const Size size = title.empty() ? Size{} : text_size(title);
    const Rect gap = Rect::at({rect.left + text_margin, rect.top}, {size.width + 2 * ring_margin + 1, size.height});
    // The top line runs through the middle of the title: with a title 16 high, the frame starts 8
    // below the rectangle's top. Without a title the height is 0 and the frame fills the
    // rectangle.
    const Rect frame{rect.left, rect.top + size.height / 2, rect.right, rect.bottom};
    {
        // The frame is drawn with the title's gap cut out of the region, so its top line stops on
        // both sides of the text. The inner block ends this scope before the gap is erased and the
        // title drawn, since both fall in the part cut out here.
        const OriginScope around_title(OriginFrom::Present, Region(rect).subtracted(gap), {},
                                       OriginFlags::Nested | OriginFlags::NestedRegionInOldCoordinates);
        draw_control(ControlShape::GroupFrame, frame, state);
    }
    GXEraseRect(gap);
    draw_caption(title, gap.inset(ring_margin, 0), TextBoxFlags::Left, caption_color(state));
}

void draw_progress_bar(const Rect& rect, int filled_width) {
    GXEraseRect(rect);
    Port& port = current_port();
    paint_progress_bar(port.surface(), port.state.clip, port.to_surface(rect), filled_width);
}

void draw_scroll_bar(const ScrollBarLayout& bar, bool enabled, ScrollPart pressed) {
    Port& port = current_port();
    // The layout is copied because the caller's stays in logical coordinates; the rectangle is the
    // one field converted.
    ScrollBarLayout placed = bar;
    placed.rect = port.to_surface(bar.rect);
    paint_scroll_bar(port.surface(), port.state.clip, placed, enabled, pressed);
}

Color draw_selection(const Rect& rect, bool focused) {
    GXFillRect(rect, system_color(focused ? SystemColor::Selection : SystemColor::InactiveSelection));
    return focused ? system_color(SystemColor::SelectedText) : GXGetTextColor();
}

Size push_button_size(std::string_view caption) {
    // A caption 50 wide needs 74 with its margins and gets the minimum of 80; one 70 wide gets 94.
    return {std::max(narrowest_button, GXTextWidth(caption) + 2 * button_margin), field_height() + 4};
}

Size check_box_size(std::string_view caption) {
    const Size text = text_size(caption);
    // An empty caption adds neither gap nor ring margin, which matches draw_indicator: it draws no
    // focus ring then.
    const int width = indicator_size + (caption.empty() ? 0 : indicator_gap + text.width + ring_margin);
    return {width, std::max(indicator_size, text.height) + 4};
}

Size pop_up_box_size(std::string_view longest_text) {
    return {text_margin + GXTextWidth(longest_text) + ring_margin + drop_arrow_width, field_height()};
}

int field_height() { return GXGetFontMetrics().text_height() + 2 * (edit_frame_width + 2); }
