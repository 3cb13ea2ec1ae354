// A view onto a content that may be larger than it, with scroll bars and, if wanted, rulers and guide lines.
//
// The frame, the view, the bars and the rulers are in the coordinates of the window, or of the grid around this one.
// A point of the content shows at that point - scroll + the view's corner. Every call finds the window's port and
// origin by itself, so it may be made from inside the content too.
#pragma once

#include "framework/runtime/tasks/ticks.h"
#include "framework/ui/graphics/origin.h"
#include "framework/ui/windows/simple_controls.h"

enum class GridFlags : std::uint32_t {
    None = 0,
    VerticalBar = 0x1,
    HorizontalBar = 0x2,
    LeftRuler = 0x4,
    TopRuler = 0x8,
    LeftMarker = 0x100, ///< markers and guides follow the mouse
    TopMarker = 0x200,
    Clicks = 0x400,
    DoubleClicks = 0x800, ///< a single click is then reported late, by LSGridIdle
    DragScroll = 0x1000,
    ClickPending = 0x4000,
    AutoVerticalBar = 0x8000, ///< only while the content does not fit
    AutoHorizontalBar = 0x10000,
    HorizontalGuide = 0x20000,
    VerticalGuide = 0x40000,
};
FLAG_ENUM(GridFlags);

enum class GridMessage : std::uint32_t {
    Content = 0x1,
    TopRuler = 0x2,
    LeftRuler = 0x4,
    Frame = 0x8,
    Scrolled = 0x10, ///< nothing to draw: scroll bars that lie in the content are to follow it
    TrackingStarts = 0x20,
    TopMarker = 0x40,
    LeftMarker = 0x80,
    AfterTopRuler = 0x4000,
    AfterLeftRuler = 0x8000,
    RulerCorner = 0x10000,
    BarCorner = 0x80000,
    VerticalGuide = 0x100000,
    HorizontalGuide = 0x200000,
};
FLAG_ENUM(GridMessage);

enum class Axis { Vertical, Horizontal };

struct GridScrollBar {
    /// Null where the grid has no such bar.
    std::unique_ptr<ScrollBar> control;
    int line_step = 0;
    int page_step = 0;
    std::function<void()> after_step;
};

struct GridBarSettings {
    int line_step = 10;
    int page_step = 50;
    /// Shortens the bar at its start; if negative, at its end.
    int inset = 0;
};

/// A marker or a guide: a coordinate of the content, or none.
struct GridMark {
    std::optional<int> shown;
    std::optional<int> pending;
};

struct ScrollGrid;
using GridProc = std::function<void(ScrollGrid& grid, GridMessage message, const Rect& rect)>;

inline constexpr int grid_ruler_size = 20;

/// Read it freely; change it through the LS calls. It must not move between LSGridCreate and LSGridDispose.
struct ScrollGrid {
    WindowId window = WindowId::None;
    GridFlags flags = GridFlags::None;
    GridProc procedure;
    int first_control = 0;
    GridScrollBar vertical_bar;
    GridScrollBar horizontal_bar;
    GridBarSettings vertical_settings;
    GridBarSettings horizontal_settings;
    bool bars_hidden = false;

    Point scroll;
    Rect content;
    Rect frame;
    Rect view;
    // Each is empty where the grid has none.
    Rect vertical_bar_rect;
    Rect horizontal_bar_rect;
    Rect top_ruler;
    Rect left_ruler;
    Rect ruler_corner;
    Rect bar_corner;

    /// See place_grid.
    Point window_offset;
    std::optional<Rect> window_clip;

    GridMark top_marker;
    GridMark left_marker;
    GridMark vertical_guide;
    GridMark horizontal_guide;
    /// 0 after a double click.
    Ticks last_click = 0;
};

// One bar.

void LSCreateScrollBar(GridScrollBar& bar, WindowId parent, const Rect& rect, Axis axis, int line_step, int page_step,
                       const ScrollRange& range, std::function<void()> after_step, int control);
void LSRecreateScrollBar(GridScrollBar& bar, const Rect& rect);
inline void LSDisposeScrollBar(GridScrollBar& bar) { bar.control.reset(); }
/// Ignores an event of any other control.
void LSScrollBarMessage(GridScrollBar& bar, ControlEvent& event);

// Life and layout.

/// The vertical bar gets the first control number, the horizontal one the next.
void LSGridCreate(ScrollGrid& grid, WindowId parent, GridFlags flags, const Rect& frame, const Rect& content,
                  const GridBarSettings& horizontal, const GridBarSettings& vertical, GridProc procedure,
                  int first_control);
void LSGridDispose(ScrollGrid& grid);
/// The scroll position is pulled back as far as the new sizes require, and the steps are those of the settings again.
void LSGridRelayout(ScrollGrid& grid, std::optional<Rect> frame, std::optional<Rect> content);
/// Only computes the rectangles, and which automatic bars are needed.
void LSGridLayout(ScrollGrid& grid, std::optional<Rect> frame, std::optional<Rect> content);
/// For a grid inside another: what turns its coordinates into the window's, and what can be seen of the window.
void place_grid(ScrollGrid& grid, Point window_offset, std::optional<Rect> window_clip);

/// A step of 0 or less stays as it is.
void LSGridSetSteps(ScrollGrid& grid, Axis axis, int line_step, int page_step);
void LSGridSetBarRanges(ScrollGrid& grid);
void LSGridHideBars(ScrollGrid& grid);
void LSGridShowBars(ScrollGrid& grid);
void LSGridUpdateBars(const ScrollGrid& grid);
void LSGridBarMessage(ScrollGrid& grid, ControlEvent& event);

// Scrolling. What the view showed moves along; what comes into view is painted at the window's next update.

struct GridScroll {
    Point position;
    /// Negative where the content is smaller than the view.
    Point maximum;
};
GridScroll LSGridGetScroll(const ScrollGrid& grid);
ScrollRange LSGridAxisScroll(const ScrollGrid& grid, Axis axis);

enum class GridAxes { None = 0, X = 1, Y = 2, Both = 3 };
FLAG_ENUM(GridAxes);

/// As a coordinate to scroll to or by: that axis stays.
inline constexpr int keep_scroll = -32768;

/// Gives the axes that were stopped at an end.
GridAxes LSGridScrollTo(ScrollGrid& grid, GridAxes relative, int x, int y);
/// Only along an axis that has a bar.
void LSGridScrollBy(ScrollGrid& grid, int dx, int dy);
void LSGridSyncFromBars(ScrollGrid& grid);
/// Neither stops at the ends nor moves the bars.
void LSGridScrollContent(ScrollGrid& grid, int x, int y);
/// Brings a rectangle of the content into view; of one that is too large, the top left.
void LSGridShowRect(ScrollGrid& grid, const Rect& rect);

// Coordinates.

inline Point LSGridPointToWindow(const ScrollGrid& grid, Point point) {
    return point + grid.view.top_left() - grid.scroll;
}
inline Point LSGridPointToContent(const ScrollGrid& grid, Point point) {
    return point - grid.view.top_left() + grid.scroll;
}
inline Rect LSGridRectToWindow(const ScrollGrid& grid, const Rect& rect) {
    return rect.moved(LSGridPointToWindow(grid, {}));
}
inline Rect LSGridRectToContent(const ScrollGrid& grid, const Rect& rect) {
    return rect.moved(LSGridPointToContent(grid, {}));
}
inline bool LSGridInContent(const ScrollGrid& grid, Point point) { return grid.content.contains(point); }
void LSShiftPortOrigin(Port& port, int dx, int dy);

// Drawing. Areas are in the coordinates of the frame, and never reach beyond the port's present clip.

/// Gives the current port the coordinates of the content, clipped to the view and to `area`.
void LSGridEnter(const ScrollGrid& grid, OriginSave& save, const std::optional<Region>& area = {}, bool erase = false);
inline void LSGridLeave(const ScrollGrid&, const OriginSave& save) { GXPopOrigin(save); }
/// The same for good, whatever the clip was: for after a scroll from inside the content.
void LSGridApplyContext(const ScrollGrid& grid);

/// Draws in the content while it lives.
class [[nodiscard]] GridScope : PortScope, PortStateScope {
public:
    explicit GridScope(const ScrollGrid& grid, const std::optional<Region>& area = {}, bool erase = false);
};

/// Has the procedure draw the content, the rulers and the corners. No area: all of the frame.
void LSGridDraw(ScrollGrid& grid, const std::optional<Region>& area = {}, bool erase = false);
/// For a procedure to draw rulers, their frames, markers and guides with.
void LSGridDrawStandard(ScrollGrid& grid, GridMessage messages, const Rect& rect);

// The mouse.

enum class GridClick { Outside = 0, Inside = 1, Dragged = 2, Single = 4, Double = 8 };
FLAG_ENUM(GridClick);

GridClick LSGridClick(ScrollGrid& grid, Point where, Modifiers modifiers);
/// Moves the markers and the guides, and reports a click that no second one has followed.
GridClick LSGridIdle(ScrollGrid& grid, const ShellEvent& event);
void LSGridTrackMouse(ScrollGrid& grid, bool announce);
/// Shows the hand until the button is up. The content does not move.
void LSGridDragScroll(const ScrollGrid& grid);
