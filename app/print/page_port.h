// The drawing port of a printed page, current while a band is drawn on it.
#pragma once

#include "framework/ui/graphics/fonts.h"
#include "framework/ui/graphics/port.h"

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
