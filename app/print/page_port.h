// The drawing port of a printed page, current while a band is drawn on it, and the drivers that draw their pages so.
#pragma once

#include "app/print/print_job.h"
#include "framework/ui/graphics/fonts.h"
#include "framework/ui/graphics/port.h"

#include <memory>

/// Band after band, the print manager draws with the GX calls on whichever port is current: between enter() and
/// leave() that is this page's, with font sizes in points.
class PagePort {
public:
    explicit PagePort(Surface& surface) : port_(surface) {}
    ~PagePort() { leave(); }
    PagePort(const PagePort&) = delete;
    PagePort& operator=(const PagePort&) = delete;

    void enter() {
        if (entered_)
            return;
        GXSavePort(saved_);
        GXSetPortDC(WindowId::None, &port_);
        scaling_ = GXSetPointScaling(true);
        entered_ = true;
    }
    void leave() {
        if (!entered_)
            return;
        GXSetPointScaling(scaling_);
        GXRestorePort(saved_);
        entered_ = false;
    }

private:
    Port port_;
    PortSaveRecord saved_;
    bool scaling_ = false;
    bool entered_ = false;
};

/// A driver whose pages are drawn on a surface, one after the other: it begins each page after the first on the
/// surface and makes the page's port current around each band, except on the pages left out of the range.
class PageDriver : public OutputDriver {
public:
    ErrorCode start_page(PrintContext& job) override {
        if (job.has(JobFlag::PageSkipped) || !port_)
            return ok;
        if (pages_ > 0)
            TRY(next_page());
        ++pages_;
        return ok;
    }
    ErrorCode begin_band(PrintContext& job, PrintBand&, Placement) override {
        if (port_ && !job.has(JobFlag::PageSkipped))
            port_->enter();
        return ok;
    }
    ErrorCode end_band(PrintContext&, PrintBand&, Placement) override {
        if (port_)
            port_->leave();
        return ok;
    }

protected:
    /// The pages go on this surface from now on; its first page is open already.
    void draw_on(Surface& surface) {
        port_ = std::make_unique<PagePort>(surface);
        pages_ = 0;
    }
    /// Nothing more is drawn: the surface may go. The driver that owns the surface calls it before the surface goes,
    /// in its destructor too.
    void stop_drawing() { port_.reset(); }
    /// The pages begun on the surface.
    int pages() const { return pages_; }

private:
    /// Begins another page on the surface.
    virtual ErrorCode next_page() = 0;

    std::unique_ptr<PagePort> port_;
    int pages_ = 0;
};
