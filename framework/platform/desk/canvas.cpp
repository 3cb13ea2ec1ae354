/*
 * Keeps a surface as large as the widget, shows it, and turns the mouse into queued input. Drawing
 * on the surface grows a damage rectangle and schedules a repaint, which empties it again.
 */
#include "framework/platform/desk/canvas.h"

#include "framework/platform/desk/input_translation.h"
#include "framework/platform/graphics/qt_types.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

Canvas::Canvas(WindowId id, bool has_grip, QWidget* parent) : QWidget(parent), id_(id), has_grip_(has_grip) {
    setObjectName("canvas");
    setAttribute(Qt::WA_OpaquePaintEvent);
    // An area within the damage already has its repaint coming, so many small drawings ask for
    // only one.
    surface_->on_change([this](const Rect& area) {
        if (damage_.contains(area))
            return;
        damage_ = damage_.united(area);
        update(to_qt(damage_));
    });
}

Canvas::~Canvas() {
    // The surface is shared and may outlive the canvas, so the handler that captured this must go.
    surface_->on_change([](const Rect&) {});
}

void Canvas::place(const QRect& geometry) {
    setGeometry(geometry);
    fit_surface();
}

// The ratio starts at 0, so the first call does resize. Later ones post Resized only for a new
// size or density.
void Canvas::fit_surface() {
    if (surface_->size() == from_qt(size()) && pixel_ratio_ == devicePixelRatioF())
        return;
    pixel_ratio_ = devicePixelRatioF();
    surface_->resize(from_qt(size()), pixel_ratio_);
    post_input(EventKind::Resized, id_);
}

void Canvas::paintEvent(QPaintEvent*) {
    // The frame may have moved to a screen of another density.
    fit_surface();
    // If the old damage stayed, later changes inside it would never ask for a repaint.
    damage_ = {};
    QPainter(this).drawImage(0, 0, surface_->qt_image());
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint where = event->position().toPoint();
    // On a canvas of 300 x 200, the grip begins at 284, 184. A press there is left unaccepted, as
    // are the moves and release after it, so the parent gets the whole drag.
    pressed_ = !has_grip_ || where.x() < width() - grip_size || where.y() < height() - grip_size;
    event->setAccepted(pressed_);
    if (pressed_)
        post_input(EventKind::MouseDown, id_, event->type() == QEvent::MouseButtonDblClick ? 2 : 1, from_qt(where));
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    event->setAccepted(pressed_);
    if (pressed_)
        post_input(EventKind::MouseMove, id_, 0, from_qt(event->position().toPoint()));
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    event->setAccepted(pressed_);
    if (std::exchange(pressed_, false))
        post_input(EventKind::MouseUp, id_, 0, from_qt(event->position().toPoint()));
}

void Canvas::wheelEvent(QWheelEvent* event) {
    // Touch pads send fractions of a notch.
    wheel_remainder_ -= event->angleDelta().y();
    const int notches = wheel_remainder_ / QWheelEvent::DefaultDeltasPerStep;
    wheel_remainder_ %= QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        post_input(EventKind::Wheel, id_, notches, from_qt(event->position().toPoint()));
}

} // namespace platform
