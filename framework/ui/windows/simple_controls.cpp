#include "framework/ui/windows/simple_controls.h"

#include "framework/platform/windows.h"
#include "framework/runtime/tasks/ticks.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/update.h"
#include "framework/ui/windows/window_list.h"

#include <utility>

namespace {

constexpr Ticks first_repeat_delay = 21;
constexpr Ticks repeat_delay = 3;
constexpr int flash_ticks = 6;
constexpr int outline_distance = 4;
constexpr int outline_thickness = 3;

ControlAction action_of(ScrollPart part) {
    switch (part) {
        case ScrollPart::LineBack: return ControlAction::LineUp;
        case ScrollPart::LineForward: return ControlAction::LineDown;
        case ScrollPart::PageBack: return ControlAction::PageUp;
        case ScrollPart::PageForward: return ControlAction::PageDown;
        default: return ControlAction::Thumb;
    }
}

/// Follows the mouse from a press on a scroll bar to the release. Any event that it sends may destroy the bar.
class ScrollTracker {
public:
    ScrollTracker(window_list::WindowPtr window, ScrollBar& bar) : window_(std::move(window)), bar_(&bar) {}

    void track(Point press) {
        const ScrollPart part = bar_->layout().part_at(press);
        if (part == ScrollPart::None)
            return;
        bar_->set_pressed(part);
        if (part == ScrollPart::Thumb)
            drag_thumb(press);
        else
            repeat(part);
        if (!bar_exists())
            return;
        bar_->set_pressed(ScrollPart::None);
        send(ControlAction::EndScroll, bar_->position());
    }

private:
    bool bar_exists() const { return std::ranges::count(window_->scroll_bars, bar_) != 0; }

    Point pointer() const {
        const window_list::PlainPort port(window_->id);
        return GXGetMouse();
    }

    void send(ControlAction action, std::int32_t position) {
        ControlEvent event{bar_->control(), action, position, bar_};
        window_list::deliver(window_->id, WindowEvent::Command, event.control, &event);
    }

    void drag_thumb(Point press) {
        const Point grip = press - bar_->layout().part_rect(ScrollPart::Thumb).top_left();
        Point last = press;
        for (bool down = true; down && bar_exists();) {
            down = WMTrackMouse();
            const Point where = pointer();
            if (bar_exists() && std::exchange(last, where) != where)
                send(ControlAction::Thumb, bar_->layout().position_for_thumb(where - grip));
        }
    }

    void repeat(ScrollPart part) {
        send(action_of(part), bar_->position());
        Ticks next = SHTickCount() + first_repeat_delay;
        while (bar_exists() && WMTrackMouse() && bar_exists()) {
            if (tick_reached(SHTickCount(), next) && bar_->layout().part_at(pointer()) == part) {
                send(action_of(part), bar_->position());
                next = SHTickCount() + repeat_delay;
            }
        }
    }

    window_list::WindowPtr window_;
    ScrollBar* bar_;
};

} // namespace

bool window_list::track_scroll_bar(WindowId id, Point where) {
    const WindowPtr window = find(id);
    if (!window)
        return false;
    const auto hit = std::ranges::find_if(window->scroll_bars,
                                          [where](const ScrollBar* bar) { return bar->shown_rect().contains(where); });
    if (hit == window->scroll_bars.end())
        return false;
    if ((*hit)->is_enabled())
        ScrollTracker(window, **hit).track(where);
    return true;
}

ScrollBar::ScrollBar(WindowId window, bool vertical, const Rect& rect, int control)
    : window_(window), vertical_(vertical), rect_(rect), control_(control) {
    if (const auto owner = window_list::find(window))
        owner->scroll_bars.push_back(this);
}

ScrollBar::~ScrollBar() {
    if (const auto owner = window_list::find(window_)) {
        std::erase(owner->scroll_bars, this);
        WMInvalRect(window_, shown_rect());
    }
}

std::int32_t ScrollBar::set_position(std::int64_t position) {
    const auto inside = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, range_.minimum, range_.maximum));
    if (std::exchange(range_.position, inside) != inside)
        draw();
    return inside;
}

void ScrollBar::set_range(std::int32_t minimum, std::int32_t maximum) {
    maximum = std::max(minimum, maximum);
    range_ = {std::clamp(range_.position, minimum, maximum), minimum, maximum};
    draw();
}

void ScrollBar::set_page(std::int32_t page) {
    if (std::exchange(page_, page) != page)
        draw();
}

void ScrollBar::set_rect(const Rect& rect) {
    const Rect before = shown_rect();
    if (std::exchange(rect_, rect) != rect)
        show_change(before);
}

void ScrollBar::set_clip(std::optional<Rect> clip) {
    const Rect before = shown_rect();
    if (std::exchange(clip_, clip) != clip)
        show_change(before);
}

void ScrollBar::set_visible(bool visible) {
    const Rect before = shown_rect();
    if (std::exchange(visible_, visible) != visible)
        show_change(before);
}

void ScrollBar::set_enabled(bool enabled) {
    if (std::exchange(enabled_, enabled) != enabled)
        draw();
}

void ScrollBar::set_pressed(ScrollPart part) {
    pressed_ = part;
    draw();
}

void ScrollBar::show_change(const Rect& before) const {
    if (WMWindowExists(window_))
        WMInvalRgn(window_, Region(before).subtracted(shown_rect()));
    draw();
}

Rect ScrollBar::shown_rect() const { return visible_ ? rect_.intersected(clip_.value_or(rect_)) : Rect{}; }

ScrollBarLayout ScrollBar::layout() const {
    return {rect_, vertical_, range_.position, range_.minimum, range_.maximum, page_};
}

void ScrollBar::draw() const {
    if (shown_rect().is_empty() || !WMWindowExists(window_))
        return;
    const window_list::PlainPort port(window_);
    current_port().state.clip = shown_rect();
    draw_scroll_bar(layout(), enabled_, pressed_);
}

std::unique_ptr<ScrollBar> WMNewScrollBar(WindowId parent, ControlFlags flags, const Rect& rect, bool visible,
                                          bool enabled, std::int32_t position, std::int32_t minimum,
                                          std::int32_t maximum, int control) {
    auto bar = std::make_unique<ScrollBar>(parent, has(flags, ControlFlags::Vertical), rect, control);
    bar->set_range(minimum, maximum);
    bar->set_position(position);
    bar->set_enabled(enabled);
    bar->set_visible(visible);
    return bar;
}

std::unique_ptr<ScrollBar> WMNewControl(WindowId parent, ControlFlags flags, const Rect& rect, bool visible,
                                        bool enabled, std::int32_t position, std::int32_t minimum, std::int32_t maximum,
                                        int control) {
    if (!has(flags, ControlFlags::ScrollBar))
        return nullptr;
    return WMNewScrollBar(parent, flags, rect, visible, enabled, position, minimum, maximum, control);
}

void WMDrawSizeBox(WindowId window) {
    const window_list::PlainPort port(window);
    const Point corner = current_port().surface().bounds().bottom_right();
    draw_control(ControlShape::SizeGrip, {corner.x - size_box_size, corner.y - size_box_size, corner.x, corner.y});
}

void WMOutlineControl(const Rect& control) {
    const Rect outer = control.inset(-outline_distance, -outline_distance);
    GXFillRgn(Region(outer).subtracted(outer.inset(outline_thickness, outline_thickness)),
              system_color(SystemColor::Text));
}

void WMFlashButton(const std::function<void(bool pushed)>& draw) {
    draw(true);
    platform::present_surfaces();
    SHWaitTicks(flash_ticks);
    draw(false);
}
