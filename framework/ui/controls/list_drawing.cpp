/*
 * Paints a list into the current port, which a ListPort has given the list's window, font and pen.
 * draw_all goes from the inside out: the header and rows, then the parts around them, then the
 * frame. draw_content shifts the origin by the horizontal offset, so rows and header are drawn in
 * content coordinates, while surroundings and frame stay unshifted. A row's text comes from the
 * buffer when reads_buffer is set, and otherwise from the row procedure through ask.
 */
#include "framework/ui/controls/list_drawing.h"

#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/origin.h"
#include "framework/ui/graphics/regions.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/graphics/text.h"

namespace list_control {
namespace {

/// Shows the part of the content that is scrolled into an area.
class [[nodiscard]] ContentScope : OriginScope {
public:
    // Only the horizontal offset moves the origin, as vertical scrolling goes by whole rows
    // through first_row. The area is still given in the unshifted coordinates.
    ContentScope(const ListControl& list, const Rect& area)
        : OriginScope(Point{list.horizontal_offset, 0}, {}, area,
                      OriginFlags::Nested | OriginFlags::NestedRelativeOrigin |
                          OriginFlags::NestedRectInOldCoordinates) {}
};

/// Found afresh each time, since the buffer may have grown, moved or shrunk.
ByteView buffer_row(const ListControl& list, int row) {
    const ByteView bytes = list.buffer->bytes();
    const auto size = static_cast<std::size_t>(list.buffer_row_size);
    // With 20-byte rows, row 3 is bytes 40 to 59 and needs a buffer of at least 60. Rows outside
    // the buffer give an empty view.
    return row >= 1 && row * size <= bytes.size() ? bytes.subspan((row - 1) * size, size) : ByteView{};
}

bool shows_selected(const ListControl& list, int row) {
    return LSIsSelected(list, row) && list.active && !has(list.flags, ListFlags::NoHighlight);
}

Color text_color(const ListControl& list) {
    return system_color(has(list.flags, ListFlags::Disabled) ? SystemColor::DisabledText : SystemColor::Text);
}

/// Leaves the pen where the text of a row or of the header starts.
void move_to_baseline(const Rect& rect) {
    // Rows in a monospaced font are tables, whose owners draw the lines between the columns and bring their own margin.
    const int margin = GXCharWidth('i') == GXCharWidth('M') ? 1 : 6;
    const FontMetrics metrics = GXGetFontMetrics();
    // In a row 20 high, with text 12 high and an ascent of 10, the baseline lies 4 + 10 = 14 below
    // the top.
    GXMoveTo({rect.left + margin, rect.top + (rect.height() - metrics.text_height()) / 2 + metrics.ascent});
}

void draw_answer(ListCall call) {
    move_to_baseline(call.rect);
    if (ask(call) != ListAnswer::DrawText)
        return;
    // The procedure may have moved the pen while it was filling in the text.
    move_to_baseline(call.rect);
    GXDrawString(call.text);
}

void draw_row(ListControl& list, int row) {
    const PortStateScope state;
    const Rect rect = content_rect(list, list_row_rect(list, row));
    // With OwnHighlight the row is painted plain here, and the procedure is asked to mark it
    // later, by send_highlight.
    const bool selected = shows_selected(list, row) && !has(list.flags, ListFlags::OwnHighlight);
    const SystemColor plain = row % 2 == 0 ? SystemColor::AlternateRow : SystemColor::Field;
    GXSetBackColor(system_color(selected ? SystemColor::Selection : plain));
    GXSetTextColor(selected ? system_color(SystemColor::SelectedText) : text_color(list));
    GXEraseRect(rect);

    if (!list.reads_buffer)
        return draw_answer({list, ListSelector::Row, rect, row});
    move_to_baseline(rect);
    // For the text kinds a row beyond the buffer is an empty text, not nullopt, so the buffer
    // procedure gets only rows without a text kind, and only when all their bytes are there.
    if (const std::optional<std::string_view> text = buffer_text(list, row))
        GXDrawString(*text);
    else if (const ByteView bytes = buffer_row(list, row);
             list.buffer_procedure && std::ssize(bytes) == list.buffer_row_size)
        list.buffer_procedure(row, bytes, rect);
}

void send_highlight(ListControl& list, ListSelector selector) {
    const int row = list.selected_row;
    // The band is the part of the row inside the rows' area. Drawing is confined to it, though the
    // procedure is given the whole row's rectangle.
    const Rect band = list_row_rect(list, row).intersected(list.rows_rect);
    if (!has(list.flags, ListFlags::OwnHighlight) || !shows_selected(list, row) || band.is_empty())
        return;
    const ContentScope content(list, band);
    ListCall call{list, selector, content_rect(list, list_row_rect(list, row)), row};
    if (ask(call) == ListAnswer::RedrawRow)
        draw_row(list, row);
}

void draw_header(ListControl& list) {
    const PortStateScope state;
    const Rect rect = content_rect(list, list.header_rect);
    // Its right line lies outside, as no column ends there.
    draw_control(ControlShape::ListHeader, {rect.left, rect.top, rect.right + 1, rect.bottom});
    draw_answer({list, ListSelector::Header, rect});
}

void draw_rows(ListControl& list) {
    const Rect visible = drawable_bounds().intersected(content_rect(list, list.rows_rect));
    if (visible.is_empty())
        return;
    GXFillRect(visible, system_color(SystemColor::Field));
    // With rows 16 high from 30 and a visible part from 50 to 80, the lines are 20 / 16 = 1 to 49
    // / 16 = 3, counted from 0 at first_row. The bottom edge is exclusive, hence the 1 taken off.
    const int first = (visible.top - list.rows_rect.top) / list.row_height;
    const int last = (visible.bottom - 1 - list.rows_rect.top) / list.row_height;
    // An empty list has row_count 0 and first_row 1, so the limit is -1 and no row is drawn.
    for (int line = first; line <= std::min(last, list.row_count - list.first_row); ++line)
        draw_row(list, list.first_row + line);
}

/// What lies around the header and the rows.
void draw_surroundings(ListControl& list) {
    const Rect& inner = list.inner_rect;
    // No flag is tested: where the rows reach the inner edge, the band and the corner are simply
    // empty.
    if (const Rect band{list.rows_rect.right, inner.top, inner.right, list.rows_rect.top}; !band.is_empty()) {
        const ClipScope clip(band);
        draw_control(ControlShape::ListHeader, {band.left, band.top, band.right + 1, band.bottom});
        ask(list, ListSelector::HeaderBand, band);
    }
    if (const Rect corner{list.rows_rect.right, list.rows_rect.bottom, inner.right, inner.bottom}; !corner.is_empty()) {
        GXFillRect(corner, system_color(SystemColor::Window));
        ask(list, ListSelector::Corner, corner);
    }
    if (has(list.flags, ListFlags::Inset1 | ListFlags::Inset2 | ListFlags::Inset4))
        ask(list, ListSelector::Frame, list.outer_rect);
    if (has(list.flags, ListFlags::LeftEdge))
        ask(list, ListSelector::LeftEdge, {inner.left - 1, inner.top, inner.left, inner.bottom});
}

} // namespace

// The members are built before this body runs, so the state scope is in place before the font and
// pen change, and it ends before the port scope does.
ListPort::ListPort(const ListControl& list) : port_(list.window) {
    GXCreateFont(list.font);
    PenRecord pen;
    GXMakePen(pen, PenFlags::FromBlack, {});
}

ListAnswer ask(ListCall& call) {
    // A copy, since it may dispose of the list.
    const ListRowProc procedure = call.list.procedure;
    return procedure ? procedure(call) : ListAnswer::Done;
}

ListAnswer ask(ListControl& list, ListSelector selector, const Rect& rect, Point where) {
    ListCall call{list, selector, rect, 0, where};
    return ask(call);
}

std::optional<std::string_view> buffer_text(const ListControl& list, int row) {
    if (!list.reads_buffer)
        return std::nullopt;
    const std::string_view text = text_of(buffer_row(list, row));
    // Without a terminator, find gives npos and the whole row is the text.
    if (has(list.buffer_flags, RowBufferFlags::TerminatedTexts))
        return text.substr(0, text.find('\0'));
    // The first byte is the length, read as unsigned so that 200 does not turn negative. The bytes
    // 3, a, b, c, d give "abc", and a length beyond the row is cut to what is there.
    if (has(list.buffer_flags, RowBufferFlags::CountedTexts))
        return text.empty() ? text : text.substr(1, static_cast<std::uint8_t>(text.front()));
    return has(list.buffer_flags, RowBufferFlags::FixedTexts) ? std::optional(text) : std::nullopt;
}

Rect content_rect(const ListControl& list, const Rect& band) {
    // A band from 0 to 200 reaches 500 for content 500 wide, and stays at 200 for content 100
    // wide.
    return {band.left, band.top, std::max(band.right, band.left + list.content_width), band.bottom};
}

void draw_frame(const ListControl& list) {
    if (has(list.flags, ListFlags::NoFrame))
        return;
    const PenScope pen(system_color(list.focused && list.active ? SystemColor::Selection : SystemColor::Border));
    GXFrameRect(list.outer_rect);
}

void draw_content(ListControl& list, const Rect& area) {
    const Rect shown = area.intersected(LSGetRect(list, ListArea::RowsAndHeader));
    if (!shown.intersects(drawable_bounds()))
        return;
    const Rect rows = content_rect(list, list.rows_rect);
    {
        const ContentScope content(list, shown);
        ask(list, ListSelector::BeginRows, rows);
        if (shown.intersects(list.header_rect))
            draw_header(list);
        {
            // A last row that is only partly in view must not run out below the rows.
            const ClipScope clip(rows);
            draw_rows(list);
        }
        ask(list, ListSelector::EndRows, rows);
    }
    // The content scope has ended by now, because send_highlight opens one of its own.
    const ClipScope clip(shown);
    send_highlight(list, ListSelector::Highlight);
}

// Call it before the selection or the active state changes, since send_highlight acts only on a
// row that still counts as selected.
void remove_highlight(ListControl& list) { send_highlight(list, ListSelector::Unhighlight); }

void draw_all(ListControl& list) {
    const ClipScope clip(list.outer_rect);
    draw_content(list, list.outer_rect);
    draw_surroundings(list);
    draw_frame(list);
}

} // namespace list_control
