// The scroll bar, and the small marks that windows and buttons wear. All are drawn into their window's image.
#pragma once

#include "framework/platform/graphics/style.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/flags.h"
#include "framework/ui/windows/window_events.h"

#include <functional>
#include <memory>
#include <optional>

inline constexpr int size_box_size = 16;

enum class ControlFlags : std::uint32_t { None = 0, ScrollBar = 1, Vertical = 0x8000000 };
FLAG_ENUM(ControlFlags);

struct ScrollRange {
    std::int32_t position = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0; ///< the highest position
};

/// Its window draws it after every Update and gives it the clicks inside it; what the user does arrives as
/// WindowEvent::Command with a ControlEvent. Rectangles are in client coordinates, whatever the port's origin. It may
/// outlive its window, and be destroyed during its own event.
class ScrollBar {
public:
    ScrollBar(WindowId window, bool vertical, const Rect& rect, int control);
    ~ScrollBar();
    ScrollBar(const ScrollBar&) = delete;
    ScrollBar& operator=(const ScrollBar&) = delete;

    WindowId window() const { return window_; }
    int control() const { return control_; }
    bool is_vertical() const { return vertical_; }
    bool is_visible() const { return visible_; }
    bool is_enabled() const { return enabled_; }
    const Rect& rect() const { return rect_; }
    const ScrollRange& range() const { return range_; }
    std::int32_t position() const { return range_.position; }

    // Each of these shows its change.

    /// Kept inside the range; gives the position taken.
    std::int32_t set_position(std::int64_t position);
    void set_range(std::int32_t minimum, std::int32_t maximum);
    /// How many positions are in view, for the length of the thumb.
    void set_page(std::int32_t page);
    void set_rect(const Rect& rect);
    /// For a bar inside a scrolling area: only this much of it is drawn and can be clicked.
    void set_clip(std::optional<Rect> clip);
    void set_visible(bool visible);
    void set_enabled(bool enabled);

    void draw() const;

    /// What the clip leaves of it; empty while it is hidden.
    Rect shown_rect() const;
    ScrollBarLayout layout() const;
    void set_pressed(ScrollPart part);

private:
    void show_change(const Rect& before) const;

    WindowId window_;
    bool vertical_;
    Rect rect_;
    int control_;
    ScrollRange range_;
    std::int32_t page_ = 0;
    std::optional<Rect> clip_;
    ScrollPart pressed_ = ScrollPart::None;
    bool visible_ = false;
    bool enabled_ = true;
};

std::unique_ptr<ScrollBar> WMNewScrollBar(WindowId parent, ControlFlags flags, const Rect& rect, bool visible,
                                          bool enabled, std::int32_t position, std::int32_t minimum,
                                          std::int32_t maximum, int control);
/// None without ControlFlags::ScrollBar, the only kind there is.
std::unique_ptr<ScrollBar> WMNewControl(WindowId parent, ControlFlags flags, const Rect& rect, bool visible,
                                        bool enabled, std::int32_t position, std::int32_t minimum, std::int32_t maximum,
                                        int control);
inline ScrollRange WMGetScrollBar(const ScrollBar& bar) { return bar.range(); }

/// No window: that of the current port.
void WMDrawSizeBox(WindowId window = WindowId::None);
/// The heavy outline of a default button, in the current port.
void WMOutlineControl(const Rect& control);
/// Has a button drawn pushed, shows it for a tenth of a second, and has it drawn released. No event is handled.
void WMFlashButton(const std::function<void(bool pushed)>& draw);
