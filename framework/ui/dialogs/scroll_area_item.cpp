#include "framework/ui/dialogs/scroll_area_item.h"

#include "framework/ui/dialogs/engine.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/window_events.h"

#include <utility>

namespace {

/// A bar, and the gap between it and the items.
constexpr int bar_room = control_metrics::scroll_bar_thickness + item_row_gap;
constexpr Size smallest_view{160, 96};
constexpr int wheel_step = 10;

class ScrollArea : public ItemKind {
public:
    ScrollArea(DialogObject& dialog, DialogItem& item)
        : ItemKind(dialog, item), content_size_(properties<ScrollAreaDef>().content) {}

    ScrollGrid& grid() { return grid_; }

    ItemSize measure() override {
        const Size content = given_or(item_.content_size.natural);
        const Size natural{content.width + bar_room, content.height + (has_fixed_bars() ? bar_room : 0)};
        return {natural, smallest_view};
    }

    ItemResult operate(const Operation& operation) override {
        if (operation.code != WWinCommand)
            return around_children(operation);
        LSGridBarMessage(grid_, operation.b.get<ControlEvent>());
        return {.handled = true};
    }

    ItemResult around_children(const Operation& operation) override {
        switch (operation.code) {
            case WLayout: create(); break;
            case WResize: lay_out(); break;
            case WClose: LSGridDispose(grid_); break;
            case WUpdate:
            case WRedraw: draw(operation.code == WRedraw); return {};
            case WClick:
            case WIdle: return pass_mouse_event(operation);
            case WWheel: return wheel(operation);
            case WEditKey: {
                const ItemResult inside = pass_in_content(operation);
                return inside.handled ? inside : page_key(operation);
            }
            case WSetContentSize: content_size_ = operation.b.get<const Size>(); return around_children({WResize});
            case WSetVerticalSteps: return set_steps(Axis::Vertical, operation);
            case WSetHorizontalSteps: return set_steps(Axis::Horizontal, operation);
            case WScrollTo: {
                const Point target = operation.b.get<const Point>();
                return {to_underlying(LSGridScrollTo(grid_, operation.a.as<GridAxes>(), target.x, target.y))};
            }
            default: break;
        }
        return pass_in_content(operation);
    }

    void in_content(const std::function<void()>& work) override {
        place_grid(grid_, to_window({}).top_left(), view_clip());
        const GridScope content(grid_);
        ScrollGrid* const outer_grid = std::exchange(dialog_.current_grid, &grid_);
        const Point outer_origin = std::exchange(dialog_.drawing_origin, grid_.scroll);
        work();
        dialog_.current_grid = outer_grid;
        dialog_.drawing_origin = outer_origin;
    }

    Rect content_rect() const override { return grid_.content; }
    Rect view_rect() const override { return grid_.view; }
    Point content_offset() const override { return LSGridPointToWindow(grid_, {}); }
    void reveal(const Rect& rect) override { LSGridShowRect(grid_, rect); }

    void place_controls() override {
        grid_.bars_hidden = !dialogs::is_visible(dialog_, item_);
        place_grid(grid_, to_window({}).top_left(), view_clip());
    }

    ItemReading read() const override {
        const ScrollRange range = LSGridAxisScroll(grid_, Axis::Vertical);
        return {.value = range.position, .maximum = std::max(range.maximum, 0)};
    }

private:
    bool has_fixed_bars() const { return properties<ScrollAreaDef>().fixed_bars; }

    Size given_or(Size other) const {
        return {content_size_.width != 0 ? content_size_.width : other.width,
                content_size_.height != 0 ? content_size_.height : other.height};
    }

    /// Where no size is given, the items fill the view as long as they fit in it.
    Rect fitted_content() const {
        const Size frame = item_.body().size();
        const Size least = given_or(item_.content_size.minimum);
        const auto room = [](int length, bool beside_bar) { return length - (beside_bar ? bar_room : 0); };
        bool down = has_fixed_bars() || least.height > frame.height;
        const bool across = has_fixed_bars() || least.width > room(frame.width, down);
        down = down || least.height > room(frame.height, across);

        const Size view{room(frame.width, down), room(frame.height, across)};
        const Size natural = given_or(item_.content_size.natural);
        const Size filled = given_or(view);
        // The grid shows a bar only for a content that is larger than the whole frame.
        const auto beyond = [&](int length, int edge) {
            return has_fixed_bars() ? length : std::max(length, edge + 1);
        };
        return Rect::at({}, {least.width > view.width ? beyond(natural.width, frame.width) : filled.width,
                             least.height > view.height ? beyond(natural.height, frame.height) : filled.height});
    }

    void create() {
        const GridFlags bars = has_fixed_bars() ? GridFlags::VerticalBar | GridFlags::HorizontalBar
                                                : GridFlags::AutoVerticalBar | GridFlags::AutoHorizontalBar;
        const auto procedure = [this](ScrollGrid&, GridMessage message, const Rect&) {
            if (message == GridMessage::Content)
                pass_in_content({WUpdate});
            if (message == GridMessage::Scrolled)
                dialogs::place_controls(dialog_);
        };
        LSGridCreate(grid_, dialog_.window, bars, item_.body(), fitted_content(), {}, {}, procedure,
                     control_numbers(2));
        place_controls();
    }

    void lay_out() {
        place_controls();
        LSGridRelayout(grid_, item_.body(), fitted_content());
    }

    void draw(bool erase) {
        place_controls();
        LSGridDraw(grid_, {}, erase);
        LSGridUpdateBars(grid_);
    }

    ItemResult pass_in_content(const Operation& operation) {
        ItemResult result;
        in_content([&] { result = pass_to_children(operation); });
        return result;
    }

    ItemResult pass_mouse_event(const Operation& operation) {
        const ShellEvent* const event = operation.b.get_if<const ShellEvent>();
        if (!event)
            return pass_in_content(operation);
        if (operation.code == WClick && LSGridClick(grid_, event->where, event->modifiers) == GridClick::Outside)
            return {};
        ShellEvent in_content = *event;
        in_content.where = in_content.local_where = LSGridPointToContent(grid_, event->where);
        return pass_in_content({operation.code, operation.a, &in_content});
    }

    /// With nothing to scroll, the wheel is for the items.
    ItemResult wheel(const Operation& operation) {
        if (item_.is_hidden() || !grid_.frame.contains(GXGetMouse()))
            return {};
        if (LSGridGetScroll(grid_).maximum.y <= 0)
            return pass_in_content(operation);
        LSGridScrollBy(grid_, 0, wheel_step * operation.b.integer());
        return {.handled = true};
    }

    /// The page keys that no item took scroll by what the view shows, less a step that stays in sight, so that a
    /// page taller than the window can be read from the keyboard.
    ItemResult page_key(const Operation& operation) {
        const EditKey key = key_edit_key(operation.b.integer());
        if ((key != EditKey::PageUp && key != EditKey::PageDown) || !dialogs::is_visible(dialog_, item_) ||
            LSGridGetScroll(grid_).maximum.y <= 0)
            return {};
        const int page = std::max(grid_.view.height() - wheel_step, wheel_step);
        LSGridScrollBy(grid_, 0, key == EditKey::PageDown ? page : -page);
        return {.handled = true};
    }

    ItemResult set_steps(Axis axis, const Operation& operation) {
        LSGridSetSteps(grid_, axis, operation.a.integer(), operation.b.integer());
        return {};
    }

    ScrollGrid grid_;
    /// 0 where the items decide.
    Size content_size_;
};

} // namespace

std::unique_ptr<ItemKind> dialogs::make_scroll_area(DialogObject& dialog, DialogItem& item) {
    return std::make_unique<ScrollArea>(dialog, item);
}

ScrollGrid* WMGetItemGrid(DialogObject& dialog, ItemRef item) {
    ScrollArea* const area = dialog.find_kind<ScrollArea>(item);
    return area ? &area->grid() : nullptr;
}

Point WMGridShowRect(DialogObject& dialog, const Rect& rect) {
    ScrollGrid* const grid = dialog.current_grid;
    if (!grid)
        return {};
    const Point before = grid->scroll;
    LSGridShowRect(*grid, rect);
    const Point distance = grid->scroll - before;
    LSShiftPortOrigin(current_port(), distance.x, distance.y);
    dialog.drawing_origin = grid->scroll;
    return distance;
}
