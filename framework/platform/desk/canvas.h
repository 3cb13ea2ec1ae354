// The client area of a window: it shows a surface and posts what the mouse does on it.
#pragma once

#include "framework/platform/graphics/surface.h"
#include "framework/platform/window_id.h"

#include <QWidget>

namespace platform {

class Canvas : public QWidget {
public:
    /// With a grip, presses in the bottom-right corner go to the parent.
    Canvas(WindowId id, bool has_grip, QWidget* parent);
    ~Canvas() override;

    const std::shared_ptr<Surface>& surface() const { return surface_; }
    /// Qt tells a hidden widget of its size only when it is shown, which is too late for the surface.
    void place(const QRect& geometry);

    static constexpr int grip_size = 16;

private:
    void fit_surface();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    WindowId id_;
    bool has_grip_;
    std::shared_ptr<Surface> surface_ = std::make_shared<Surface>();
    double pixel_ratio_ = 0;
    Rect damage_;
    bool pressed_ = false;
    int wheel_remainder_ = 0;
};

} // namespace platform
