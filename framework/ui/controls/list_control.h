// A scrolling list of one-line rows, with a header and one selected row. It has no window of its own: its owner gives
// it the events, and rectangles and points are in the logical coordinates of the window's port. Rows count from 1.
#pragma once

#include "framework/runtime/arg.h"
#include "framework/runtime/grow_buffer.h"
#include "framework/ui/graphics/font_spec.h"
#include "framework/ui/windows/simple_controls.h"

enum class ListFlags : std::uint32_t {
    None = 0,
    VerticalBar = 0x0001,
    HorizontalBar = 0x0002,
    NoFrame = 0x0004,
    Header = 0x0008,
    Disabled = 0x0040,
    Inset1 = 0x0200, ///< the insets add up, and leave room for a frame that the row procedure draws
    Inset2 = 0x0400,
    Inset4 = 0x0800,
    NarrowBars = 0x1000,
    LeftEdge = 0x2000,      ///< one more pixel at the left, which the row procedure draws
    OwnHighlight = 0x4000,  ///< the row procedure shows the selection
    KeepSelection = 0x8000, ///< a click with Shift does not deselect
    NoHighlight = 0x10000,
};
FLAG_ENUM(ListFlags);

enum class ListSelector {
    Row = 1,
    Header = 0,
    BeginRows = -1,
    EndRows = -2,
    HeaderBand = -4, ///< above the vertical bar
    Corner = -6,     ///< between the two bars
    Frame = -7,
    LeftEdge = -8,
    Highlight = -9,
    Unhighlight = -10,
    HeaderClick = -16,
    HeaderHitTest = -17,
    RowsHitTest = -19,
    OutsideHitTest = -20,
};

/// A hit test may answer with any number.
enum class ListAnswer { DrawText = 0, Done = -3, RedrawList = -18, RedrawRow = -21 };

struct ListControl;

/// For a Row or the Header, the background is painted, the colours are set and the pen is on the baseline.
struct ListCall {
    ListControl& list;
    ListSelector selector;
    /// With `where`, in the coordinates of the content: the horizontal scrolling is already allowed for.
    Rect rect;
    int row = 0;
    Point where;
    /// Set it also when drawing the row oneself: it is what LSGetRowText gives.
    std::string text;
};

using ListRowProc = std::function<ListAnswer(ListCall& call)>;
/// Draws one row of a buffer.
using BufferRowProc = std::function<void(int row, ByteView bytes, const Rect& rect)>;

/// With no kind of text, the rows are drawn by a BufferRowProc.
enum class RowBufferFlags : std::uint32_t {
    None = 0,
    FixedTexts = 1u << 28,
    CountedTexts = 1u << 29,
    TerminatedTexts = 1u << 30,
    Owned = 1u << 31, ///< the list takes the contents away from the buffer
};
FLAG_ENUM(RowBufferFlags);

/// Read it freely; change it through the LS calls.
struct ListControl {
    WindowId window = WindowId::None;
    ListFlags flags = ListFlags::None;
    FontSpec font;
    ListRowProc procedure;

    Rect outer_rect;
    Rect inner_rect;
    Rect header_rect;
    Rect rows_rect;
    int header_height = 0;
    int row_height = 0;
    int visible_rows = 0; ///< whole ones
    std::unique_ptr<ScrollBar> vertical_bar;
    std::unique_ptr<ScrollBar> horizontal_bar;

    int row_count = 0;
    int first_row = 1;
    int selected_row = 0;
    int content_width = 0;
    int horizontal_offset = 0;
    bool active = true;
    bool focused = false;

    GrowBuffer* buffer = nullptr;
    GrowBuffer own_buffer;
    int buffer_row_size = 0;
    RowBufferFlags buffer_flags = RowBufferFlags::None;
    BufferRowProc buffer_procedure;
    bool reads_buffer = false;

    /// For whoever owns the list.
    Arg owner;
    Arg user_value;
    Arg user_value2;
    std::int16_t user_word = 0;

    /// Expires with the list, which its row procedure may dispose of on a click.
    std::shared_ptr<void> lifetime;
};

/// 0 for a height or for `visible_rows` takes them from the font and the rectangle. The frame and the bars lie inside
/// the rectangle. Draws nothing yet.
std::unique_ptr<ListControl> LSNew(WindowId window, const Rect& rect, int row_height, int header_height,
                                   int visible_rows, int row_count, int content_width, ListFlags flags,
                                   ListRowProc procedure, const FontSpec& font, int control);
inline void LSDispose(std::unique_ptr<ListControl>& list) { list.reset(); }
/// What LSNew takes for 0, in the current font.
int default_row_height();

void LSResize(ListControl& list, const Rect& rect);
void LSSetRowCount(ListControl& list, int count);
/// Returns the previous width.
int LSSetContentWidth(ListControl& list, int width);

/// No buffer: an empty one of the list's own, `list.buffer`. Both return the row count, or ER_RANGE when the buffer
/// does not hold whole rows; it is then not read.
ErrorCode LSSetRowBuffer(ListControl& list, GrowBuffer* buffer, int row_size, BufferRowProc procedure,
                         RowBufferFlags flags);
ErrorCode LSRecount(ListControl& list);

/// Scrolls it into view. A row that the list does not have selects none. Returns the selection.
int LSSelectRow(ListControl& list, int row);
void LSScrollToRow(ListControl& list, int row);
inline int LSGetSelection(const ListControl& list) { return list.selected_row; }
inline bool LSIsSelected(const ListControl& list, int row) { return row != 0 && row == list.selected_row; }
std::string LSGetRowText(ListControl& list, int row);

enum class ListClick { NothingSelected = -1, Ignored = 0, Selected = 1, DoubleClick = 3 };

/// Takes Shift and the double click from the event being handled.
ListClick LSClick(ListControl& list, Point where);
/// The up and down arrows. True when the selection moved.
bool LSKey(ListControl& list, std::int32_t key);
/// Home, End and the page keys. True when the selection moved.
bool LSKey(ListControl& list, EditKey key);
/// Scrolls by one line. With 0 steps it only tells where the list is: -1 at the top, 1 at the bottom, 0 between.
int LSWheel(ListControl& list, int steps);
/// False when the event is not from one of the list's bars.
bool LSScrollMessage(ListControl& list, ControlEvent& event);
/// The selection shows, and the bars work, only while the list is active.
void LSActivate(ListControl& list, bool active);
/// Whether its frame shows that it has the keyboard.
void set_list_focus(ListControl& list, bool focused);
/// For a list that is hidden, or lies in a scrolling area: `clip` is what can be seen of the window.
void place_list_bars(ListControl& list, bool visible, std::optional<Rect> clip);

void LSRedraw(ListControl& list);
/// 0: all rows.
void LSRedrawRow(ListControl& list, int row);
void LSInvalidate(const ListControl& list);

/// 0 where there is none.
int LSRowAt(const ListControl& list, Point where);
/// The row procedure's answer.
ListAnswer LSHitTest(ListControl& list, Point where);
/// Where a row is, or would be if the list were long enough to show it.
Rect list_row_rect(const ListControl& list, int row);

enum class ListArea { Outer, Header, Rows, RowsAndHeader };
Rect LSGetRect(const ListControl& list, ListArea area);
/// Empty when the selected row is not in view.
Rect LSGetSelectionScreenRect(const ListControl& list);

/// None for a bar that the list does not have.
struct ListScrollPositions {
    std::optional<int> horizontal; ///< pixels
    std::optional<int> vertical;   ///< the first row in view
};
ListScrollPositions LSScrollPositions(const ListControl& list);

inline void LSSetOwner(ListControl& list, Arg owner) { list.owner = owner; }
inline void LSSetUserValue(ListControl& list, Arg value) { list.user_value = value; }
inline void LSSetUserValue2(ListControl& list, Arg value) { list.user_value2 = value; }
inline void LSSetUserWord(ListControl& list, std::int16_t word) { list.user_word = word; }
