/*
 * Draws a border, title bar and buttons around a canvas and turns the mouse on them into moves,
 * sizes and changes of state. A press records either a button or a drag; moves apply the drag, and
 * the release pushes the button if the pointer is still on it. Each new geometry goes through
 * place(), which also lays out the canvas. Closing is only posted as a request, and a window
 * blocked by a modal one reports the press but does not act on it.
 */
#include "framework/platform/desk/desk_window.h"

#include "framework/platform/desk/frame.h"
#include "framework/platform/desk/input_translation.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {
namespace {

constexpr int sizing_border = 4;
constexpr int title_padding = 6;
constexpr int title_indent = 10;
constexpr int button_width = 32;
constexpr int glyph_size = 9;
constexpr int minimized_width = 220;
constexpr QSize smallest_dragged_size(160, 80);
constexpr QColor close_highlight(196, 43, 28);

// Needs at least one edge: an empty set would come out as the vertical cursor.
Qt::CursorShape sizing_cursor(Qt::Edges edges) {
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    return edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

DeskWindow::DeskWindow(Desk& desk, WindowId id, const WindowStyle& style)
    : QWidget(&desk), desk_(desk), id_(id), style_(style), canvas_(new Canvas(id, style.resizable, this)) {
    setObjectName(QString("window %1").arg(to_underlying(id)));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Keeps presses from passing on to the desk, which would post a second BorderPress, without
    // this window's id.
    setAttribute(Qt::WA_NoMousePropagation);
    // Hovering needs moves while no button is held.
    setMouseTracking(true);
    canvas_->installEventFilter(this);
    // Qt shows a child together with its parent unless the child was hidden explicitly.
    hide();
}

// Follows the font: with a font height of 16, a title bar is 28 high, or 22 on a floating window.
int DeskWindow::title_height() const {
    if (!style_.title_bar)
        return 0;
    return fontMetrics().height() + (style_.kind == WindowKind::Floating ? title_padding : 2 * title_padding);
}

// The title bar takes in the top border rather than adding to it: a resizable window with a title
// of 28 has margins of 4, 28, 4 and 4.
QMargins DeskWindow::margins() const {
    const int border = style_.kind == WindowKind::PopUp ? 0 : style_.resizable ? sizing_border : 1;
    return {border, std::max(border, title_height()), border, border};
}

// The upper limit is applied first and 0 last, so a window too large for the desk keeps its
// top-left corner in view. On a desk 800 wide, a window of 300 at 600 moves to 500, and one of 900
// goes to 0.
QRect DeskWindow::inside_desk(QRect geometry) const {
    geometry.moveTo(std::max(0, std::min(geometry.left(), desk_.width() - geometry.width())),
                    std::max(0, std::min(geometry.top(), desk_.height() - geometry.height())));
    return geometry;
}

void DeskWindow::place(const QRect& geometry) {
    setGeometry(geometry);
    // A minimized window leaves its canvas at the old size, so the surface is not resized and no
    // Resized is posted.
    canvas_->setVisible(state_ != State::Minimized);
    if (state_ != State::Minimized)
        canvas_->place(rect().marginsRemoved(margins()));
    update();
}

// The client is in desk coordinates. It gets at least 1 x 1, but the window around it is cut to
// the desk, so the client may end up smaller than asked. A minimized or maximized window becomes
// normal.
void DeskWindow::place_client(const QRect& client) {
    QRect geometry = QRect(client.topLeft(), client.size().expandedTo({1, 1})).marginsAdded(margins());
    geometry.setSize(geometry.size().boundedTo(desk_.size()));
    state_ = State::Normal;
    place(inside_desk(geometry));
}

void DeskWindow::set_state(State state) {
    // Saved only when leaving Normal, so going from minimized to maximized does not overwrite the
    // geometry to come back to.
    if (state_ == State::Normal)
        normal_geometry_ = geometry();
    state_ = state;
    // Has to come before the windows are fitted, because fit_desk() starts from the present
    // geometry, which is still that of the minimized or maximized window.
    if (state == State::Normal)
        place(inside_desk(normal_geometry_));
    // Gives this window its place in the new state, and closes or opens a gap among the minimized
    // ones.
    desk_.fit_windows();
}

void DeskWindow::fit_desk() {
    switch (state_) {
        case State::Normal: return place(inside_desk(geometry()));
        case State::Maximized: return place(desk_.rect());
        case State::Minimized: {
            // Minimized windows fill rows from the bottom left upwards. A desk 1000 wide holds 4
            // in a row, so index 5 lands in the second row at left 220. A desk narrower than one
            // title still counts as 1, which avoids a division by zero.
            const int per_row = std::max(1, desk_.width() / minimized_width);
            const int index = desk_.minimized_before(*this);
            const int top = desk_.height() - (index / per_row + 1) * title_height();
            return place({index % per_row * minimized_width, top, minimized_width, title_height()});
        }
    }
}

// Size boxes appear only beside a close box. The order is that of the enumerators, from which
// button_rect() works out the places.
std::vector<DeskWindow::Button> DeskWindow::buttons() const {
    std::vector<Button> from_right;
    if (!style_.title_bar || !style_.close_box)
        return from_right;
    from_right.push_back(Button::Close);
    if (style_.size_boxes)
        from_right.insert(from_right.end(), {Button::Maximize, Button::Minimize});
    return from_right;
}

// Counted from the right edge: in a window 400 wide, Close starts at 367, Maximize at 335 and
// Minimize at 303.
QRect DeskWindow::button_rect(Button button) const {
    return {width() - 1 - (to_underlying(button) + 1) * button_width, 1, button_width, title_height() - 1};
}

std::optional<DeskWindow::Button> DeskWindow::button_at(QPoint where) const {
    for (const Button button : buttons())
        if (button_rect(button).contains(where))
            return button;
    return std::nullopt;
}

Qt::Edges DeskWindow::edges_at(QPoint where) const {
    if (!style_.resizable || state_ != State::Normal || button_at(where))
        return {};
    // Covers the border and the canvas's grip, whose presses arrive here: the last 20 pixels both
    // ways.
    constexpr int corner = sizing_border + Canvas::grip_size;
    if (where.x() >= width() - corner && where.y() >= height() - corner)
        return Qt::RightEdge | Qt::BottomEdge;
    Qt::Edges edges;
    edges.setFlag(Qt::LeftEdge, where.x() < sizing_border);
    edges.setFlag(Qt::TopEdge, where.y() < sizing_border);
    edges.setFlag(Qt::RightEdge, where.x() >= width() - sizing_border);
    edges.setFlag(Qt::BottomEdge, where.y() >= height() - sizing_border);
    return edges;
}

// Works from the geometry and pointer at the start of the drag, not from the last move. A pointer
// that has gone past a limit must therefore come back to it before the window follows again.
QRect DeskWindow::dragged_geometry(QPoint pointer) const {
    const QPoint by = pointer - drag_->start;
    QRect geometry = drag_->geometry;
    if (!drag_->edges) {
        // A window may leave the desk, but not so far that its title bar is out of reach.
        const int keep = smallest_dragged_size.width();
        geometry.translate(by);
        // On a desk 800 wide, a window of 300 may have its left edge from -140 to 640, so 160
        // pixels of it stay on the desk.
        geometry.moveTo(std::max(keep - width(), std::min(geometry.left(), desk_.width() - keep)),
                        std::max(0, std::min(geometry.top(), desk_.height() - title_height())));
        return geometry;
    }

    // Bounded by the size at the start, so a window that is already smaller than the minimum does
    // not jump when the drag begins.
    const QSize smallest =
        smallest_dragged_size.expandedTo(smallest_client_.grownBy(margins())).boundedTo(geometry.size());
    // The opposite edge stays put. With left 100, width 300 and a minimum of 160, the left edge
    // stops at 240. The 1 is there because QRect::right() is the last column inside.
    if (drag_->edges & Qt::LeftEdge)
        geometry.setLeft(std::min(geometry.left() + by.x(), geometry.right() + 1 - smallest.width()));
    if (drag_->edges & Qt::TopEdge)
        geometry.setTop(std::max(0, std::min(geometry.top() + by.y(), geometry.bottom() + 1 - smallest.height())));
    if (drag_->edges & Qt::RightEdge)
        geometry.setWidth(std::max(geometry.width() + by.x(), smallest.width()));
    if (drag_->edges & Qt::BottomEdge)
        geometry.setHeight(std::max(geometry.height() + by.y(), smallest.height()));
    return geometry;
}

// Leaving a state leads to Normal, so a window minimized while maximized does not come back
// maximized.
void DeskWindow::toggle(State state) { set_state(state_ == state ? State::Normal : state); }

void DeskWindow::push(Button button) {
    switch (button) {
        case Button::Close: return post_input(EventKind::CloseRequest, id_);
        case Button::Maximize: return toggle(State::Maximized);
        case Button::Minimize: return toggle(State::Minimized);
    }
}

void DeskWindow::paint_button(QPainter& painter, Button button, const QColor& ink) const {
    const QRect area = button_rect(button);
    const bool warns = hovered_ == button && button == Button::Close;
    if (hovered_ == button)
        painter.fillRect(area, warns ? close_highlight : QColor(ink.red(), ink.green(), ink.blue(), 40));

    // The half pixel puts thin lines on pixel centres, where antialiasing does not blur them.
    const QRectF glyph(area.center().x() - glyph_size / 2 + 0.5, area.center().y() - glyph_size / 2 + 0.5, glyph_size,
                       glyph_size);
    // For Close the value has no effect, as its branch is tested first.
    const bool restores = state_ == (button == Button::Maximize ? State::Maximized : State::Minimized);
    painter.setPen(warns ? Qt::white : ink);
    painter.setRenderHint(QPainter::Antialiasing);
    if (button == Button::Close) {
        painter.drawLine(glyph.topLeft(), glyph.bottomRight());
        painter.drawLine(glyph.topRight(), glyph.bottomLeft());
    } else if (restores) {
        // The front square is 7 x 7 at the bottom left; the line after it shows what is visible of
        // the one behind.
        painter.drawRect(glyph.adjusted(0, 2, -2, 0));
        painter.drawPolyline(
            QPolygonF({glyph.topLeft() + QPointF(2, 0), glyph.topRight(), glyph.bottomRight() - QPointF(0, 2)}));
    } else if (button == Button::Maximize) {
        painter.drawRect(glyph);
    } else {
        painter.drawLine(glyph.bottomLeft(), glyph.bottomRight());
    }
}

void DeskWindow::paintEvent(QPaintEvent*) {
    const bool active = desk_.active_window() == id_;
    // The colour group is named outright, because the look depends on the desk's active window and
    // not on Qt's idea of activation.
    const QColor window = palette().color(QPalette::Active, QPalette::Window);
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight).darker(120);
    const QColor ink = palette().color(QPalette::Active, active ? QPalette::HighlightedText : QPalette::WindowText);

    QPainter painter(this);
    painter.fillRect(rect(), active ? accent : palette().color(QPalette::Active, QPalette::Dark));
    painter.fillRect(rect().adjusted(1, 1, -1, -1), window);
    if (!style_.title_bar)
        return;

    const QRect bar(1, 1, width() - 2, title_height() - 1);
    // Leaves out the buttons, so a long title is shortened before it reaches them.
    const QRect text = bar.adjusted(title_indent, 0, -static_cast<int>(buttons().size()) * button_width, 0);
    painter.fillRect(bar, active ? accent : window.darker(108));
    painter.setPen(ink);
    painter.drawText(text, Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(windowTitle(), Qt::ElideRight, text.width()));
    for (const Button button : buttons())
        paint_button(painter, button, ink);
}

void DeskWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Posted for a blocked window too, before anything is decided here.
    post_input(EventKind::BorderPress, id_);
    if (desk_.is_blocked(*this))
        return;
    const QPoint where = event->position().toPoint();
    pressed_ = button_at(where);
    // Without edges the drag is a move. Minimized and maximized windows cannot be dragged.
    if (!pressed_ && state_ == State::Normal)
        drag_ = Drag{event->globalPosition().toPoint(), geometry(), edges_at(where)};
}

// On the title, a double click maximizes a normal window and makes any other normal. Elsewhere it
// counts as another press, so quick clicks on a button are not lost.
void DeskWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint where = event->position().toPoint();
    const bool on_title = where.y() < title_height() && !button_at(where);
    if (on_title && style_.size_boxes && !desk_.is_blocked(*this))
        set_state(state_ == State::Normal ? State::Maximized : State::Normal);
    else
        mousePressEvent(event);
}

void DeskWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint where = event->position().toPoint();
    if (drag_ && event->buttons().testFlag(Qt::LeftButton))
        place(dragged_geometry(event->globalPosition().toPoint()));
    else if (!desk_.is_blocked(*this))
        hover(button_at(where), edges_at(where));
}

void DeskWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    drag_.reset();
    // Cleared whatever happens next, so sliding off a button before the release cancels it.
    const std::optional<Button> pressed = std::exchange(pressed_, std::nullopt);
    if (pressed && pressed == button_at(event->position().toPoint()))
        push(*pressed);
}

// Ignored so that Qt does not hide the window; the request takes the same way as the close box.
void DeskWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    push(Button::Close);
}

// Qt sends a parent no Leave when the pointer enters its child, so the highlight and sizing cursor
// would remain. Returning false lets the canvas have the event as well.
bool DeskWindow::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Enter)
        hover(std::nullopt, {});
    return false;
}

void DeskWindow::leaveEvent(QEvent*) { hover(std::nullopt, {}); }

void DeskWindow::hover(std::optional<Button> button, Qt::Edges edges) {
    // Without a sizing edge, the window falls back to the cursor that set_cursor() gave the desk.
    if (std::exchange(hovered_, button) != button)
        update(0, 0, width(), title_height());
    if (edges)
        setCursor(sizing_cursor(edges));
    else
        unsetCursor();
}

} // namespace platform
