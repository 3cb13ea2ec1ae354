/*
 * Lays out and paints the text of edit fields, whether open for typing or merely shown. Both ways
 * share the helpers that choose between one line and wrapped lines, mask passwords and find the
 * text area. Measuring depends on the current font, so the font has to be set before any layout.
 * For an open field, a view sets up the port, copies the text as shown, splits it into lines and
 * then converts between text positions and points; it has to be made anew once the text changes.
 */
#include "framework/ui/controls/edit_drawing.h"

#include "framework/runtime/text.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/origin.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/graphics/text.h"

namespace {

using enum EditAttributes;

constexpr Pattern hatch{0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77};

Rect frame_rect(const Rect& rect) { return rect.inset(-1, -1); }

/// What a frame, which is at its thickest with the focus, leaves of the rectangle.
Rect interior(const Rect& rect, bool framed) {
    // With a width of 2, a framed rectangle from 0 to 100 has its frame from -1 to 101 and its
    // interior from 1 to 99.
    const int width = control_metrics::edit_frame_width;
    return framed ? frame_rect(rect).inset(width, width) : rect;
}

// At a text height of 12 a field wraps from a height of 24 on. The answer changes with the font,
// and a password stays on one line at any height.
bool wraps(const Rect& rect, EditAttributes attributes) {
    return !has(attributes, Password) && rect.height() >= 2 * GXGetFontMetrics().text_height();
}

/// The whole lines of text in a field. The margins are narrow in the tight fields of a form.
Rect text_area(const Rect& rect, EditAttributes attributes) {
    const int line_height = GXGetFontMetrics().text_height();
    if (wraps(rect, attributes)) {
        // A height of 40 with lines of 12 holds 3 lines and leaves 4 pixels over; 2 of them go
        // above, and the area is 36 high.
        const int top = std::min(3, rect.height() % line_height / 2);
        return {rect.left + 4, rect.top + top, rect.right - 4,
                rect.top + top + rect.height() / line_height * line_height};
    }
    const int top = (rect.height() - line_height) / 2;
    // With lines of 12, a height of 20 leaves 4 above the text and gives side margins of 4; a
    // height of 16 leaves 2 and gives 2. The area reaches one pixel further right than the margin,
    // and the caret may stand there.
    const int side = top >= 3 ? 4 : 2;
    return {rect.left + side, rect.top + top, rect.right - side + 1, rect.top + top + line_height};
}

// Masks character for character, so that a position in the shown text is also one in the field's
// text.
std::string shown_text(std::string_view text, EditAttributes attributes) {
    return has(attributes, Password) ? std::string(text.size(), mask_character) : std::string(text);
}

// The lines are views into `text`, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text, const Rect& rect, EditAttributes attributes) {
    return wraps(rect, attributes) ? wrap_text(text, text_area(rect, attributes).width()) : std::vector{text};
}

bool shows_tick(std::string_view text, EditAttributes attributes) {
    return has(attributes, Mark) && text.starts_with(mark_character);
}

void draw_text_at(std::string_view text, Point corner) {
    GXMoveTo(corner);
    GXDrawString(text, TextAnchor::Top);
}

void draw_lines(std::string_view text, const Rect& rect, EditAttributes attributes) {
    if (shows_tick(text, attributes))
        return draw_control(ControlShape::Tick, rect);
    const Rect area = text_area(rect, attributes);
    Point corner = area.top_left();
    for (const std::string_view line : lines_of(text, rect, attributes)) {
        if (corner.y < area.bottom)
            draw_text_at(line, corner);
        corner.y += GXGetFontMetrics().text_height();
    }
}

// A locked field takes the window's colour even if the look gives one of its own.
Color background(const EditLook& look, bool locked) {
    return locked ? system_color(SystemColor::Window) : look.back_color.value_or(system_color(SystemColor::Field));
}

/// Leaves what is inside the frame alone.
void draw_frame(const Rect& rect, EditAttributes attributes, ControlState state) {
    if (has(attributes, NoFrame))
        return;
    // The focus wins over the grey look.
    if (has(attributes, GreyFrame) && !has(state, ControlState::Focused))
        state |= ControlState::Disabled;
    // The region is only the ring between the frame's outer edge and the interior, so drawing the
    // shape cannot paint over the text.
    const OriginScope band(OriginFrom::Present, Region(frame_rect(rect)).subtracted(interior(rect, true)), {},
                           OriginFlags::Nested | OriginFlags::NestedRegionInOldCoordinates);
    // Its rounded corners show the window, whatever the colours of the field.
    const PortStateScope colors;
    GXSetBackColor(current_port().background);
    draw_control(ControlShape::EditFrame, frame_rect(rect), state);
}

} // namespace

namespace edit_field {

// The port is switched before the look is applied and, as members are destroyed in reverse,
// switched back after the look is undone. `lines_` points into `shown_`, so neither may be
// replaced alone.
FieldView::FieldView(const EditField& field)
    : field_(field), port_(field.owner), look_(field.look), shown_(shown_text(field.text, field.attributes)) {
    // The font kept at opening takes the place of the look's. It must be current before the area
    // and the lines are measured below.
    if (field.font)
        GXSetFont(*field.font);
    area_ = text_area(field.control_rect, field.attributes);
    line_height_ = GXGetFontMetrics().text_height();
    lines_ = lines_of(shown_, field.control_rect, field.attributes);
}

// Works by the distance between pointers, which holds because each line is a view into `shown_`.
int FieldView::start_of(std::size_t line) const { return static_cast<int>(lines_[line].data() - shown_.data()); }

// If "hello world" wraps as "hello " and "world", place 6 is both the end of the first line and
// the start of the second. The caret is shown on the second there, so the first ends at 5.
int FieldView::end_of(std::size_t line) const {
    const int end = start_of(line) + static_cast<int>(lines_[line].size());
    const bool continued = line + 1 < lines_.size() && start_of(line + 1) == end;
    return continued ? end - 1 : end;
}

std::size_t FieldView::line_of(int position) const {
    std::size_t line = 0;
    while (line + 1 < lines_.size() && start_of(line + 1) <= position)
        ++line;
    return line;
}

// A position before the line gives 0 and one past it gives the full width. The selection relies on
// this for lines that it covers partly or not at all.
int FieldView::width_up_to(std::size_t line, int position) const {
    return GXTextWidth(lines_[line].substr(0, std::max(position - start_of(line), 0)));
}

Point FieldView::corner_of(std::size_t line) const {
    // The line is made signed because lines scrolled off the top get a negative offset.
    return {area_.left - field_.scroll.x, area_.top + (static_cast<int>(line) - field_.scroll.y) * line_height_};
}

int FieldView::position_at(Point where) const {
    std::size_t line = 0;
    while (line + 1 < lines_.size() && corner_of(line + 1).y <= where.y)
        ++line;
    const int x = where.x - corner_of(line).x;
    int position = start_of(line);
    // Goes on while the middle of the next character lies left of the point. With characters 6
    // wide and x = 10, the sums 6 and 18 are below 20 and 30 is not, so the answer is 2.
    while (position < end_of(line) && width_up_to(line, position) + width_up_to(line, position + 1) < 2 * x)
        ++position;
    return position;
}

int FieldView::line_start() const { return start_of(line_of(field_.caret)); }

int FieldView::line_end() const { return end_of(line_of(field_.caret)); }

Point FieldView::scroll_to_caret() const {
    const auto follow = [](int scroll, int caret, int last, int view) {
        // A view of 0 would put the inner lower bound above the upper one, which std::clamp does
        // not allow.
        view = std::max(view, 1);
        return std::clamp(std::clamp(scroll, caret - view + 1, caret), 0, std::max(last - view + 1, 0));
    };
    if (!wraps(field_.control_rect, field_.attributes))
        return {follow(field_.scroll.x, width_up_to(0, field_.caret), GXTextWidth(shown_), area_.width()), 0};
    return {0, follow(field_.scroll.y, static_cast<int>(line_of(field_.caret)), static_cast<int>(lines_.size()) - 1,
                      area_.height() / line_height_)};
}

void FieldView::draw_line(std::size_t line) const {
    const Point corner = corner_of(line);
    draw_text_at(lines_[line], corner);

    const EditSelection selection = EFGetSelection(field_);
    const Rect selected{corner.x + width_up_to(line, selection.start), corner.y,
                        corner.x + width_up_to(line, selection.end), corner.y + line_height_};
    // On a line outside the selection both widths are equal, so the rectangle is empty.
    if (field_.inactive || selected.is_empty())
        return;
    const PortStateScope state;
    const ClipScope clip(selected);
    // The line is drawn a second time, in the selection's text colour and clipped to the selected
    // part; the scope then brings the old colour back for the next line.
    GXSetTextColor(draw_selection(selected, field_.focused));
    draw_text_at(lines_[line], corner);
}

void FieldView::draw() const {
    const Rect inside = interior(field_.control_rect, !has(field_.attributes, NoFrame));
    if (!has(field_.attributes, OwnerFrame))
        EFDrawFrame(field_, field_.focused);
    GXFillRect(inside, background(field_.look, field_.read_only));

    // One pixel wider than the text area on either side, but never over the frame.
    const ClipScope clip(inside.intersected(area_.inset(-1, 0)));
    if (shows_tick(field_.text, field_.attributes))
        return draw_control(ControlShape::Tick, inside);
    for (std::size_t line = field_.scroll.y; line < lines_.size() && corner_of(line).y < area_.bottom; ++line)
        draw_line(line);

    // A selection takes the place of the caret. The caret comes after the text so that it lies on
    // top, and is held inside the area's right edge.
    if (field_.focused && field_.anchor == field_.caret) {
        const std::size_t line = line_of(field_.caret);
        const Point corner = corner_of(line);
        const int x = std::min(corner.x + width_up_to(line, field_.caret), area_.right - 1);
        GXFillRect(Rect::at({x, corner.y}, {1, line_height_}), GXGetTextColor());
    }
}

} // namespace edit_field

// The base class has saved the port's state before this body runs, which is what lets the
// destructor undo these settings.
EditLookScope::EditLookScope(const EditLook& look) {
    GXCreateFont(look.font);
    GXSetTextColor(look.text_color.value_or(system_color(SystemColor::Text)));
    GXSetBackColor(background(look, false));
}

void EFDrawFrame(const EditField& field, bool focused) {
    const PortScope port(field.owner);
    ControlState state = focused ? ControlState::Focused : ControlState::Normal;
    set_bits(state, ControlState::ReadOnly, field.read_only);
    draw_frame(field.control_rect, field.attributes, state);
}

void EFDrawText(const EditField& field, std::string_view text, bool frame) {
    const PortScope port(field.owner);
    EFDrawStatic(field.field_rect, field.attributes, text, frame, field.look);
}

void EFDrawStatic(const Rect& rect, EditAttributes attributes, std::string_view text, bool frame,
                  const EditLook& look) {
    const bool locked = has(attributes, Protected);
    if (frame)
        draw_frame(rect, attributes, locked ? ControlState::ReadOnly : ControlState::Normal);

    const EditLookScope drawing(look);
    // Depends on NoFrame and not on `frame`, so a call that draws no frame still leaves the place
    // of an existing one untouched.
    const Rect inside = interior(rect, !has(attributes, NoFrame));
    GXSetBackColor(background(look, locked));
    GXEraseRect(inside);
    // The pattern is painted in the text colour, which is therefore swapped and put back before
    // the text is drawn.
    if (locked && has(attributes, Hatched)) {
        const Color text_color = GXSetTextColor(system_color(SystemColor::Separator));
        GXPaintPattern(inside, hatch);
        GXSetTextColor(text_color);
    }

    {
        const ClipScope clip(inside);
        // Padding is removed before masking, or trailing blanks would show as mask characters. The
        // temporary string lives until the call returns, and so do the line views made from it.
        draw_lines(shown_text(without_padding(text), attributes), rect, attributes);
        if (locked && has(attributes, Dimmed))
            GXDimRect(inside);
    }
}
