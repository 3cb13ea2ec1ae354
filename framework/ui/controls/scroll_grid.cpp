// The layout of a grid, its bars, its scrolling and its clicks.
#include "framework/ui/controls/scroll_grid.h"

#include "framework/platform/events.h"
#include "framework/ui/controls/scroll_bar_step.h"
#include "framework/ui/shell/cursors.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/update.h"

#include <utility>

namespace {

using enum GridFlags;

constexpr int bar_size = control_metrics::scroll_bar_thickness;
/// Between a rectangle that was scrolled into view and the view's edge.
constexpr int reveal_margin = 2;
constexpr Axis both_axes[] = {Axis::Vertical, Axis::Horizontal};

GridScrollBar& bar_of(ScrollGrid& grid, Axis axis) {
    return axis == Axis::Vertical ? grid.vertical_bar : grid.horizontal_bar;
}

void invalidate(const ScrollGrid& grid, const Rect& rect) {
    // From the grid's coordinates to the window's. Without a clip the rectangle is intersected
    // with itself, which changes nothing.
    const Rect in_window = rect.moved(grid.window_offset);
    WMInvalRect(grid.window, in_window.intersected(grid.window_clip.value_or(in_window)));
}

/// The view shows its content moved by that distance: what was on the screen moves along, and only what comes into
/// view waits to be painted, with the rulers that follow.
void move_view(const ScrollGrid& grid, Point by) {
    const Rect in_window = grid.view.moved(grid.window_offset);
    const Region seen = in_window.intersected(grid.window_clip.value_or(in_window));
    Port* const port = find_port(grid.window);
    // A hidden grid's place shows other items; a mark drawn in exclusive-or must be taken off where it was drawn.
    const bool marked =
        grid.top_marker.shown || grid.left_marker.shown || grid.vertical_guide.shown || grid.horizontal_guide.shown;
    // In these cases the pixels cannot be moved, so the whole frame is painted again, rulers
    // included.
    if (!port || grid.bars_hidden || marked || seen.is_empty()) {
        invalidate(grid, grid.frame);
        return;
    }
    // What was waiting to be painted moves along with the rest.
    const Region waiting = WMGetUpdateRgn(grid.window).intersected(seen);
    port->surface().scroll(seen, by);
    // In a view from 0 to 100 moved by -10, the old pixels cover up to 90, so 90 to 100 must be
    // painted. A part that was waiting at 50 to 60 now also waits at 40 to 50, because its stale
    // pixels went there.
    WMInvalRgn(grid.window, seen.subtracted(seen.moved(by)).united(waiting.moved(by).intersected(seen)));
    // The top ruler measures x and the left one y, so each is painted again only when its own axis
    // moved.
    if (by.x != 0)
        invalidate(grid, grid.top_ruler);
    if (by.y != 0)
        invalidate(grid, grid.left_ruler);
}

void lay_out_rulers(ScrollGrid& grid) {
    const Rect& frame = grid.frame;
    const Point inner = frame.top_left() + Point{grid_ruler_size, grid_ruler_size};
    // Cleared first, so that a ruler whose flag is off keeps no rectangle from an earlier layout.
    // The view must equal the frame on entry, as only the sides with a ruler are changed below.
    grid.top_ruler = grid.left_ruler = grid.ruler_corner = {};
    if (has(grid.flags, TopRuler)) {
        grid.top_ruler = {inner.x - 1, frame.top, frame.right + grid_ruler_size, inner.y};
        grid.view.top = inner.y;
    }
    if (has(grid.flags, LeftRuler)) {
        grid.left_ruler = {frame.left, inner.y - 1, inner.x, frame.bottom + grid_ruler_size};
        grid.view.left = inner.x;
    }
    if (has(grid.flags, TopRuler) && has(grid.flags, LeftRuler))
        grid.ruler_corner = {frame.left, frame.top, inner.x - 1, inner.y - 1};
}

void lay_out_bars(ScrollGrid& grid) {
    Rect& view = grid.view;
    // The automatic bars are chosen anew at each layout, both against the view as the rulers left
    // it, before a bar takes its room.
    if (has(grid.flags, AutoVerticalBar))
        set_bits(grid.flags, VerticalBar, grid.content.height() > view.height());
    if (has(grid.flags, AutoHorizontalBar))
        set_bits(grid.flags, HorizontalBar, grid.content.width() > view.width());
    view.right -= has(grid.flags, VerticalBar) ? bar_size : 0;
    view.bottom -= has(grid.flags, HorizontalBar) ? bar_size : 0;

    grid.vertical_bar_rect = grid.horizontal_bar_rect = grid.bar_corner = {};
    if (has(grid.flags, VerticalBar)) {
        // A positive inset shortens the bar at its start and a negative one at its end: a bar from
        // 0 to 200 becomes 20 to 200 with 20, and 0 to 180 with -20. The horizontal bar follows
        // the same rule.
        Rect& bar = grid.vertical_bar_rect = {view.right, view.top, grid.frame.right, view.bottom};
        (grid.vertical_settings.inset > 0 ? bar.top : bar.bottom) += grid.vertical_settings.inset;
    }
    if (has(grid.flags, HorizontalBar)) {
        Rect& bar = grid.horizontal_bar_rect = {view.left, view.bottom, view.right, grid.frame.bottom};
        (grid.horizontal_settings.inset > 0 ? bar.left : bar.right) += grid.horizontal_settings.inset;
    }
    if (has(grid.flags, VerticalBar) && has(grid.flags, HorizontalBar))
        grid.bar_corner = Rect::at(view.bottom_right(), {bar_size, bar_size});
}

/// Makes, moves or removes the bar, as the layout has it.
void place_bar(ScrollGrid& grid, Axis axis) {
    const bool vertical = axis == Axis::Vertical;
    GridScrollBar& bar = bar_of(grid, axis);
    if (!has(grid.flags, vertical ? VerticalBar : HorizontalBar))
        return LSDisposeScrollBar(bar);

    if (!bar.control) {
        const GridBarSettings& settings = vertical ? grid.vertical_settings : grid.horizontal_settings;
        // The callback holds the grid by reference, so the grid must stay at the same address for
        // as long as the bar exists.
        const auto follow = [&grid] { LSGridSyncFromBars(grid); };
        // Made with an empty rectangle and range: the rectangle is set at the end of this
        // function, the range by LSGridSetBarRanges. With first_control 10, the vertical bar is 10
        // and the horizontal one 11.
        LSCreateScrollBar(bar, grid.window, {}, axis, settings.line_step, settings.page_step, {}, follow,
                          grid.first_control + (vertical ? 0 : 1));
    }
    // These are set on each call, also for a bar that already exists, so callers need only change
    // the grid's fields and call place_bars.
    bar.control->set_visible(!grid.bars_hidden);
    bar.control->set_clip(grid.window_clip);
    LSRecreateScrollBar(bar, (vertical ? grid.vertical_bar_rect : grid.horizontal_bar_rect).moved(grid.window_offset));
}

void place_bars(ScrollGrid& grid) {
    for (const Axis axis : both_axes)
        place_bar(grid, axis);
}

/// How far to scroll along one axis, to see from `start` to `end` in a view from `first` to `last`.
int distance_to_show(int start, int end, int first, int last) {
    if (start >= first && end <= last)
        return 0;
    // For a view from 100 to 200 and a rectangle that starts at 50, this is -52: the view then
    // begins at 48, with the margin before the rectangle.
    const int to_start = start - first - reveal_margin;
    // In a view from 0 to 100, a rectangle from 120 to 140 scrolls by min(42, 120) = 42, just
    // enough to show its end. One from 150 to 400 scrolls by min(302, 150) = 150, so that its
    // start stays in view when it does not fit.
    return start < first ? to_start : std::min(end - last + reveal_margin, start - first);
}

bool is_double_click_time(const ScrollGrid& grid) {
    const auto limit = static_cast<Ticks>(platform::double_click_milliseconds() * ticks_per_second / 1000);
    // A last_click of 0 means that no first click is waiting for a second. At 60 ticks a second, a
    // limit of 500 milliseconds would be 30 ticks.
    return grid.last_click != 0 && !tick_reached(SHTickCount(), grid.last_click + limit);
}

} // namespace

void LSCreateScrollBar(GridScrollBar& bar, WindowId parent, const Rect& rect, Axis axis, int line_step, int page_step,
                       const ScrollRange& range, std::function<void()> after_step, int control) {
    const ControlFlags flags = axis == Axis::Vertical ? ControlFlags::Vertical : ControlFlags::None;
    bar = {WMNewScrollBar(parent, flags, rect, true, true, range.position, range.minimum, range.maximum, control),
           line_step, page_step, std::move(after_step)};
}

void LSRecreateScrollBar(GridScrollBar& bar, const Rect& rect) {
    if (bar.control)
        bar.control->set_rect(rect);
}

void LSScrollBarMessage(GridScrollBar& bar, ControlEvent& event) {
    // An event from another bar is left untouched, so LSGridBarMessage can offer each event to
    // both bars.
    if (!bar.control || event.scroll_bar != bar.control.get())
        return;
    // The bar moves before after_step runs, because a grid's after_step reads the new position
    // back from the bar.
    FMScrollBarStep(*bar.control, event.action, event.position, bar.line_step, bar.page_step);
    event.handled = true;
    if (bar.after_step)
        bar.after_step();
}

void LSGridCreate(ScrollGrid& grid, WindowId parent, GridFlags flags, const Rect& frame, const Rect& content,
                  const GridBarSettings& horizontal, const GridBarSettings& vertical, GridProc procedure,
                  int first_control) {
    // Fields that are not named here return to their defaults, so a grid that is created again
    // starts unscrolled and with no click pending.
    grid = {.window = parent,
            .flags = flags & ~ClickPending,
            .procedure = std::move(procedure),
            .first_control = first_control,
            .vertical_settings = vertical,
            .horizontal_settings = horizontal};
    LSGridRelayout(grid, frame, content);
}

void LSGridDispose(ScrollGrid& grid) {
    // Without flags neither bar is wanted, so place_bars disposes of both.
    grid.flags = None;
    place_bars(grid);
}

void LSGridLayout(ScrollGrid& grid, std::optional<Rect> frame, std::optional<Rect> content) {
    // The view starts as the whole frame, then the rulers and the bars cut their room from it. The
    // rulers go first, since the bars are laid along the edges they leave.
    grid.view = grid.frame = frame.value_or(grid.frame);
    grid.content = content.value_or(grid.content);
    lay_out_rulers(grid);
    lay_out_bars(grid);
}

void LSGridRelayout(ScrollGrid& grid, std::optional<Rect> frame, std::optional<Rect> content) {
    // Marked before and after the layout, as the old frame and the new one may cover different
    // places.
    invalidate(grid, grid.frame);
    LSGridLayout(grid, frame, content);
    invalidate(grid, grid.frame);
    place_bars(grid);
    // place_bar gives steps only to a bar it makes. One that was already there gets its steps from
    // the settings again here.
    LSGridSetSteps(grid, Axis::Vertical, grid.vertical_settings.line_step, grid.vertical_settings.page_step);
    LSGridSetSteps(grid, Axis::Horizontal, grid.horizontal_settings.line_step, grid.horizontal_settings.page_step);
    // A relative move by 0 keeps the position but holds it to the new limits: 80 becomes 50 when
    // the content now allows only 50. It also brings the bars' ranges up to date.
    LSGridScrollTo(grid, GridAxes::Both, 0, 0);
}

void place_grid(ScrollGrid& grid, Point window_offset, std::optional<Rect> window_clip) {
    grid.window_offset = window_offset;
    grid.window_clip = window_clip;
    place_bars(grid);
}

void LSGridSetSteps(ScrollGrid& grid, Axis axis, int line_step, int page_step) {
    GridScrollBar& bar = bar_of(grid, axis);
    // A step of 0 or less leaves the present one as it is.
    if (line_step > 0)
        bar.line_step = line_step;
    if (page_step > 0)
        bar.page_step = page_step;
}

void LSGridSetBarRanges(ScrollGrid& grid) {
    for (const Axis axis : both_axes) {
        ScrollBar* const bar = bar_of(grid, axis).control.get();
        if (!bar)
            continue;
        const ScrollRange range = LSGridAxisScroll(grid, axis);
        // The position can lie beyond the maximum, since LSGridScrollContent does not limit it,
        // and the range is widened to hold it. Content smaller than the view has a negative
        // maximum: with -40 and position 0 the range is 0 to 0, and the bar is disabled.
        bar->set_range(0, std::max(range.maximum, range.position));
        bar->set_page(axis == Axis::Vertical ? grid.view.height() : grid.view.width());
        bar->set_position(range.position);
        bar->set_enabled(bar->range().maximum > 0);
    }
}

void LSGridHideBars(ScrollGrid& grid) {
    // move_view reads this too: while it is set, scrolling invalidates the frame and moves no
    // pixels.
    grid.bars_hidden = true;
    place_bars(grid);
}

void LSGridShowBars(ScrollGrid& grid) {
    grid.bars_hidden = false;
    place_bars(grid);
    LSGridSetBarRanges(grid);
}

void LSGridUpdateBars(const ScrollGrid& grid) {
    for (const GridScrollBar* bar : {&grid.vertical_bar, &grid.horizontal_bar})
        if (bar->control)
            bar->control->draw();
}

void LSGridBarMessage(ScrollGrid& grid, ControlEvent& event) {
    for (const Axis axis : both_axes)
        LSScrollBarMessage(bar_of(grid, axis), event);
}

GridScroll LSGridGetScroll(const ScrollGrid& grid) {
    // The maximum is negative when the content is smaller than the view: 300 in a view of 400
    // gives -100. Callers have to allow for that.
    return {grid.scroll, {grid.content.width() - grid.view.width(), grid.content.height() - grid.view.height()}};
}

ScrollRange LSGridAxisScroll(const ScrollGrid& grid, Axis axis) {
    const auto [position, maximum] = LSGridGetScroll(grid);
    return axis == Axis::Vertical ? ScrollRange{position.y, 0, maximum.y} : ScrollRange{position.x, 0, maximum.x};
}

GridAxes LSGridScrollTo(ScrollGrid& grid, GridAxes relative, int x, int y) {
    GridAxes stopped = GridAxes::None;
    const auto target = [&](GridAxes axis, int wish, int position, int maximum) {
        if (wish == keep_scroll)
            return position;
        // In 64 bits, so that a large relative wish cannot overflow before it is limited.
        const std::int64_t wanted = std::int64_t{wish} + (has(relative, axis) ? position : 0);
        // At position 90 with a maximum of 100, a relative wish of 20 wants 110 and reaches 100,
        // and the axis is reported as stopped.
        const auto reached = static_cast<int>(std::clamp<std::int64_t>(wanted, 0, std::max(maximum, 0)));
        set_bits(stopped, axis, reached != wanted);
        return reached;
    };
    const auto [position, maximum] = LSGridGetScroll(grid);
    LSGridScrollContent(grid, target(GridAxes::X, x, position.x, maximum.x),
                        target(GridAxes::Y, y, position.y, maximum.y));
    // LSGridScrollContent leaves the bars alone, so they are matched to the new position here.
    LSGridSetBarRanges(grid);
    return stopped;
}

void LSGridScrollBy(ScrollGrid& grid, int dx, int dy) {
    // An axis without a bar is not scrolled.
    LSGridScrollTo(grid, GridAxes::Both, grid.horizontal_bar.control ? dx : keep_scroll,
                   grid.vertical_bar.control ? dy : keep_scroll);
}

void LSGridSyncFromBars(ScrollGrid& grid) {
    const auto position = [](const GridScrollBar& bar) { return bar.control ? bar.control->position() : keep_scroll; };
    // The bars have already moved, so only the content follows. LSGridScrollTo would set the bars
    // again.
    LSGridScrollContent(grid, position(grid.horizontal_bar), position(grid.vertical_bar));
}

void LSGridScrollContent(ScrollGrid& grid, int x, int y) {
    const Point target{x == keep_scroll ? grid.scroll.x : x, y == keep_scroll ? grid.scroll.y : y};
    // The new position is stored before the procedure is called, so the procedure finds it in the
    // grid.
    const Point before = std::exchange(grid.scroll, target);
    if (before == target)
        return;
    // Scrolling on from 0 to 10 moves the picture by -10, against the direction of the scroll.
    move_view(grid, before - target);
    if (grid.procedure)
        grid.procedure(grid, GridMessage::Scrolled, grid.view);
}

void LSGridShowRect(ScrollGrid& grid, const Rect& rect) {
    if (rect.is_empty())
        return;
    // The view is turned into content coordinates, in which the rectangle is given, so the
    // distances can serve as relative moves.
    const Rect seen = LSGridRectToContent(grid, grid.view);
    LSGridScrollTo(grid, GridAxes::Both, distance_to_show(rect.left, rect.right, seen.left, seen.right),
                   distance_to_show(rect.top, rect.bottom, seen.top, seen.bottom));
}

GridClick LSGridClick(ScrollGrid& grid, Point where, Modifiers modifiers) {
    if (!grid.view.contains(where))
        return GridClick::Outside;
    if (has(modifiers, Modifiers::Alt) && has(grid.flags, DragScroll)) {
        LSGridDragScroll(grid);
        return GridClick::Inside | GridClick::Dragged;
    }
    if (!has(grid.flags, DoubleClicks))
        return has(grid.flags, Clicks) ? GridClick::Inside | GridClick::Single : GridClick::Inside;

    // Worked out before last_click is overwritten below. A first click only sets ClickPending and
    // reports Inside; LSGridIdle reports it as Single if no second one comes in time.
    const bool is_second = is_double_click_time(grid);
    set_bits(grid.flags, ClickPending, !is_second);
    // After a double click the time goes back to 0, so a third quick click starts a new pair.
    grid.last_click = is_second ? 0 : SHTickCount();
    return is_second ? GridClick::Inside | GridClick::Double : GridClick::Inside;
}

GridClick LSGridIdle(ScrollGrid& grid, const ShellEvent& event) {
    LSGridTrackMouse(grid, false);
    if (!has(grid.flags, Clicks) || !has(grid.flags, ClickPending))
        return GridClick::Outside;

    GridClick click = GridClick::Inside;
    // The time for a second click has run out, so the pending click is used up and becomes a
    // single one, once.
    if (!is_double_click_time(grid)) {
        grid.flags &= ~ClickPending;
        grid.last_click = 0;
        click |= GridClick::Single;
    }
    // The pointer's place now decides, not where the click was: outside the view the answer is
    // Outside, even for a click that has just become single.
    return grid.view.contains(event.where) ? click : GridClick::Outside;
}

void LSGridDragScroll(const ScrollGrid&) {
    const CursorScope hand(Cursor::Grabber);
    while (WMTrackMouse()) {
    }
}
