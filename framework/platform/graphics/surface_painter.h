// One drawing on a surface with Qt's painter. Only for the sources of the platform.
#pragma once

#include "framework/platform/graphics/qt_types.h"
#include "framework/platform/graphics/surface.h"

#include <QPainter>

/// Sets the clip, and at its end tells the surface's observer.
class SurfacePainter {
public:
    /// `reach` holds everything that will be drawn.
    SurfacePainter(Surface& surface, const Clip& clip, const Rect& reach);
    ~SurfacePainter();

    /// False when nothing would show; there is then no painter.
    explicit operator bool() const { return painter_ != nullptr; }
    QPainter* operator->() const { return painter_; }
    QPainter& operator*() const { return *painter_; }

    const Rect& visible_area() const { return visible_; }
    void set_mode(RasterMode mode);
    /// Says that the area is painted over, so that the texts in it are no longer there.
    void cover(const Region& area);

private:
    Surface::State& surface_;
    const Clip& clip_;
    Rect visible_;
    std::optional<QPainter> image_painter_;
    QPainter* painter_ = nullptr;
};
