/*
 * Paints controls, progress bars and scroll bars in colours derived from the application's
 * palette. Each paint function opens a SurfacePainter, leaves at once if that tests false, and
 * otherwise hands it to a ControlPainter, whose box() and stroke() draw most of the shapes.
 * Colours come from system_color(), which mixes a few palette roles, so changing one blend there
 * can change several controls together.
 */
#include "framework/platform/graphics/style.h"

#include "framework/platform/graphics/surface_painter.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

constexpr double corner_radius = 3;

/// Windows draw much of their content in fixed dark colours, so a dark theme stops at their frames.
QPalette content_palette() {
    const QPalette system = QGuiApplication::palette();
    // Lightness runs from 0 to 255, so 128 splits light from dark.
    if (system.window().color().lightness() >= 128)
        return system;
    // Qt derives the rest of the palette from this grey. The system's highlight pair is carried
    // over together, so that selected text keeps its contrast.
    QPalette light(QColor(239, 239, 239));
    light.setColor(QPalette::Highlight, system.highlight().color());
    light.setColor(QPalette::HighlightedText, system.highlightedText().color());
    return light;
}

Color accent() { return system_color(SystemColor::Selection); }
Color field() { return system_color(SystemColor::Field); }
Color shaded(Color color, int percent) { return blend(color, system_color(SystemColor::Text), percent); }

/// Paints one control in one state.
class ControlPainter {
public:
    ControlPainter(QPainter& painter, const Rect& rect, ControlState state)
        : painter_(painter), rect_(rect), state_(state) {
        // list_header() and size_grip() switch this off again to fill whole pixels.
        painter_.setRenderHint(QPainter::Antialiasing);
    }

    void paint(ControlShape shape) {
        switch (shape) {
            case ControlShape::PushButton: return push_button();
            case ControlShape::CheckBox: return check_box();
            case ControlShape::RadioButton: return radio_button();
            case ControlShape::EditFrame: return edit_frame();
            case ControlShape::PopUpBox: return pop_up_box();
            case ControlShape::DropArrow: return chevron(rect_, {0, 1}, glyph_color());
            case ControlShape::GroupFrame: return box(rect_, {}, system_color(SystemColor::Separator));
            case ControlShape::ListHeader: return list_header();
            case ControlShape::Tick: return tick(rect_, glyph_color());
            case ControlShape::FocusRing: return box(rect_, {}, accent());
            case ControlShape::SizeGrip: return size_grip();
        }
    }

    void box(const Rect& rect, std::optional<Color> fill, Color border, int border_width = 1,
             double radius = corner_radius) {
        // A pen is centred on its outline, so pulling the outline in by half the pen's width keeps
        // the border inside the rectangle: at width 1 the left line covers exactly the first
        // column.
        const double half = border_width / 2.0;
        painter_.setPen(QPen(to_qt(border), border_width));
        // Without a fill the default brush paints nothing, which leaves the content inside a frame
        // intact.
        painter_.setBrush(fill ? QBrush(to_qt(*fill)) : QBrush());
        painter_.drawRoundedRect(QRectF(to_qt(rect)).adjusted(half, half, -half, -half), radius, radius);
    }

    void chevron(const Rect& rect, Point direction, Color color) {
        const QPointF middle = QRectF(to_qt(rect)).center();
        // For direction {0, 1}, ahead is (0, 1.75) and aside is (3.5, 0): the line spans 7 by 3.5
        // and points down. The size is fixed, whatever the rectangle.
        const QPointF ahead = QPointF(to_qt(direction)) * 1.75;
        const QPointF aside = ahead.transposed() * 2;
        stroke({middle - ahead - aside, middle + ahead, middle - ahead + aside}, color, 1.4);
    }

private:
    bool is(ControlState state) const { return has(state_, state); }
    bool is_enabled_and(ControlState state) const { return is(state) && !is(ControlState::Disabled); }

    Color glyph_color() const {
        return system_color(is(ControlState::Disabled) ? SystemColor::DisabledText : SystemColor::Text);
    }

    Color border_color() const {
        // Tested first, so that a disabled control shows no focus colour.
        if (is(ControlState::Disabled))
            return system_color(SystemColor::Separator);
        return is(ControlState::Focused) ? accent() : system_color(SystemColor::Border);
    }

    int border_width() const { return is_enabled_and(ControlState::Focused) ? 2 : 1; }

    Color face_color(Color normal) const {
        // A disabled control ignores both its normal colour and a press.
        if (is(ControlState::Disabled))
            return blend(system_color(SystemColor::Window), field(), 25);
        return is(ControlState::Pressed) ? shaded(normal, 14) : normal;
    }

    Color button_face() const { return face_color(blend(system_color(SystemColor::Window), field(), 80)); }

    void stroke(const QPolygonF& points, Color color, double width) {
        painter_.setPen(QPen(to_qt(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter_.drawPolyline(points);
    }

    void push_button() {
        if (!is_enabled_and(ControlState::Default))
            return box(rect_, button_face(), border_color(), border_width());
        const Color face = face_color(accent());
        box(rect_, face, shaded(face, 12));
        // An accent border would not show on an accent face, so focus is an inner line in the
        // colour of selected text.
        if (is(ControlState::Focused))
            box(rect_.inset(2, 2), {}, system_color(SystemColor::SelectedText), 1, corner_radius - 1);
    }

    void pop_up_box() {
        box(rect_, button_face(), border_color(), border_width());
        chevron({rect_.right - control_metrics::drop_arrow_width, rect_.top, rect_.right, rect_.bottom}, {0, 1},
                glyph_color());
    }

    void edit_frame() {
        const bool locked = is(ControlState::Disabled | ControlState::ReadOnly);
        box(rect_, locked ? system_color(SystemColor::Window) : field(), border_color(), border_width());
    }

    /// Returns where the square or circle lies.
    Rect indicator(bool round) {
        const int side = std::min({control_metrics::indicator_size, rect_.width(), rect_.height()});
        const Rect square = Rect::at(rect_.center() - Point{side / 2, side / 2}, {side, side});
        const double radius = round ? side / 2.0 : corner_radius;
        if (is(ControlState::Checked)) {
            // Fill and border are alike, so a checked indicator is one solid shape on which the
            // tick or dot stands out.
            const Color face = is(ControlState::Disabled) ? system_color(SystemColor::Border) : face_color(accent());
            box(square, face, face, 1, radius);
        } else {
            const Color border =
                is(ControlState::Disabled | ControlState::Focused) ? border_color() : shaded(border_color(), 20);
            box(square, face_color(field()), border, 1, radius);
        }
        return square;
    }

    void check_box() {
        const Rect square = indicator(false);
        if (is(ControlState::Checked))
            tick(square, system_color(SystemColor::SelectedText));
    }

    void radio_button() {
        const Rect circle = indicator(true);
        const Color dot = system_color(SystemColor::SelectedText);
        // A circle 16 across has a margin of 5 and so a dot of 6. The radius passed below is more
        // than the dot needs; Qt limits it to half the side.
        const int margin = circle.width() / 3;
        if (is(ControlState::Checked))
            box(circle.inset(margin, margin), dot, dot, 1, circle.width());
    }

    void tick(const Rect& rect, Color color) {
        const QPointF middle = QRectF(to_qt(rect)).center();
        // The points lie on a 16-unit grid. A side of 8 gives a unit of 0.5 and a tick 4 wide; a
        // large rectangle does not enlarge it beyond the indicator size.
        const double unit = std::min({control_metrics::indicator_size, rect.width(), rect.height()}) / 16.0;
        stroke({middle + QPointF(-4, 0.3) * unit, middle + QPointF(-1.2, 3) * unit, middle + QPointF(4, -3) * unit},
               color, 1.8);
    }

    void list_header() {
        const QColor line = to_qt(system_color(SystemColor::Separator));
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.fillRect(to_qt(rect_), to_qt(face_color(blend(system_color(SystemColor::Window), field(), 40))));
        painter_.fillRect(rect_.left, rect_.bottom - 1, rect_.width(), 1, line);
        painter_.fillRect(rect_.right - 1, rect_.top, 1, rect_.height(), line);
    }

    void size_grip() {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        // Column 1 gets three dots, column 2 two and column 3 one: a triangle in the lower right
        // corner, with 2-pixel dots every 4 pixels.
        for (int column = 1; column <= 3; ++column)
            for (int row = 1; row + column <= 4; ++row)
                painter_.fillRect(rect_.right - 4 * column, rect_.bottom - 4 * row, 2, 2, to_qt(border_color()));
    }

    QPainter& painter_;
    Rect rect_;
    ControlState state_;
};

// These shapes fill their rectangle, apart from rounded corners. The others leave some of what is
// behind them visible, so paint_control() does not call cover() for them.
bool has_background(ControlShape shape) {
    using enum ControlShape;
    return shape == PushButton || shape == EditFrame || shape == PopUpBox || shape == ListHeader;
}

} // namespace

Color system_color(SystemColor color) {
    // Read afresh on each call, so a changed palette shows at the next paint.
    const QPalette palette = content_palette();
    // The active group is used throughout, so colours do not depend on window focus; a caller has
    // to ask for InactiveSelection itself.
    const auto of = [&](QPalette::ColorRole role) { return from_qt(palette.color(QPalette::Active, role)); };
    // With a window of 240 and text of 0, 12 percent gives 212, 25 gives 180 and 42 gives 140.
    const auto window_toward_text = [&](int percent) {
        return blend(of(QPalette::Window), of(QPalette::Text), percent);
    };
    switch (color) {
        case SystemColor::Window: return of(QPalette::Window);
        case SystemColor::Text: return of(QPalette::Text);
        case SystemColor::DisabledText: return window_toward_text(42);
        case SystemColor::Field: return of(QPalette::Base);
        case SystemColor::AlternateRow: return blend(of(QPalette::Base), of(QPalette::Text), 3);
        case SystemColor::Selection: return of(QPalette::Highlight);
        case SystemColor::SelectedText: return of(QPalette::HighlightedText);
        case SystemColor::InactiveSelection: return blend(of(QPalette::Base), of(QPalette::Highlight), 25);
        case SystemColor::Border: return window_toward_text(25);
        case SystemColor::Separator: return window_toward_text(12);
    }
    return {};
}

void paint_control(Surface& surface, const Clip& clip, ControlShape shape, const Rect& rect, ControlState state) {
    SurfacePainter painter(surface, clip, rect);
    if (!painter)
        return;
    ControlPainter(*painter, rect, state).paint(shape);
    if (has_background(shape))
        painter.cover(rect);
}

// `filled` is a length in pixels from the left, not a percentage; values outside the bar are
// clamped.
void paint_progress_bar(Surface& surface, const Clip& clip, const Rect& rect, int filled) {
    SurfacePainter painter(surface, clip, rect);
    if (!painter)
        return;
    ControlPainter bar(*painter, rect, ControlState::Normal);
    bar.box(rect, field(), system_color(SystemColor::Border));
    // The whole bar is drawn again under a narrower clip, so its left corners stay round and a
    // partial fill ends in a straight cut. IntersectClip keeps any clip already in force.
    painter->setClipRect(rect.left, rect.top, std::clamp(filled, 0, rect.width()), rect.height(), Qt::IntersectClip);
    bar.box(rect, accent(), accent());
}

void paint_scroll_bar(Surface& surface, const Clip& clip, const ScrollBarLayout& bar, bool enabled,
                      ScrollPart pressed) {
    SurfacePainter painter(surface, clip, bar.rect);
    if (!painter)
        return;
    const Color track = blend(system_color(SystemColor::Window), field(), 45);
    painter->fillRect(to_qt(bar.rect), to_qt(track));
    painter.cover(bar.rect);
    ControlPainter parts(*painter, bar.rect, ControlState::Normal);

    const auto arrow = [&](ScrollPart part, int step, bool can_move) {
        // A pressed arrow takes the accent even at the end of the range; otherwise its shading
        // falls from 60 percent to 20 where it cannot move.
        const Color color = pressed == part ? accent() : shaded(track, enabled && can_move ? 60 : 20);
        parts.chevron(bar.part_rect(part), bar.vertical ? Point{0, step} : Point{step, 0}, color);
    };
    arrow(ScrollPart::LineBack, -1, bar.position > bar.minimum);
    arrow(ScrollPart::LineForward, 1, bar.position < bar.maximum);

    const Rect thumb = bar.part_rect(ScrollPart::Thumb);
    // A disabled bar shows no thumb, although part_rect() may still report one.
    if (enabled && !thumb.is_empty()) {
        const Color color = pressed == ScrollPart::Thumb ? accent() : shaded(track, 32);
        // Narrowed across the bar alone: along it the thumb keeps the full length that part_rect()
        // gives for hit testing.
        parts.box(bar.vertical ? thumb.inset(4, 0) : thumb.inset(0, 4), color, color, 1, 3.5);
    }
}
