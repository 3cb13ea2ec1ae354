// A plain window on which a test puts one control, and whose events it hands to that control.
#pragma once

#include "framework/ui/graphics/port.h"
#include "tests/driver/driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

// Hands each window event to the virtual handle(). The constructor settles the driver while only
// this base part exists, so events arriving then meet the empty handle() and never an override
// whose control isn't built yet. TearDown() disposes of the window while the derived members are
// still alive.
class ControlWindow : public testing::Test {
protected:
    ControlWindow() {
        window = WMNewWindow({20, 40, 440, 340}, "Prova", NewWindowFlags::Visible, "TEST"_cc,
                             [this](WindowId, const WindowData&, WindowEvent event, Arg first, Arg second) {
                                 handle(event, first, second);
                                 return 0;
                             });
        driver.settle();
    }
    void TearDown() override { WMDisposeWindow(window); }

    virtual void handle(WindowEvent, Arg, Arg) {}

    void keep_screenshot(const std::string& name) const {
        write_file(build_path("screenshots/" + name + ".png"),
                   text_of(find_port(window)->surface().snapshot().to_png()));
    }

    Driver driver;
    WindowId window = WindowId::None;
};
