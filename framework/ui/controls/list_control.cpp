#include "framework/ui/controls/list_control.h"

#include "framework/ui/controls/list_drawing.h"
#include "framework/ui/graphics/origin.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/update.h"

#include <utility>

using namespace list_control;

namespace {

constexpr int lines_per_page = 10;

int highest_first_row(const ListControl& list) { return std::max(list.row_count - list.visible_rows, 0) + 1; }

int highest_offset(const ListControl& list) { return std::max(list.content_width - list.rows_rect.width(), 0); }

int within(std::int64_t value, int lowest, int highest) {
    return static_cast<int>(std::clamp<std::int64_t>(value, lowest, highest));
}

void update_bar(ScrollBar* bar, const ScrollRange& range, int page, bool active) {
    if (!bar)
        return;
    bar->set_range(range.minimum, range.maximum);
    bar->set_page(page);
    bar->set_position(range.position);
    bar->set_enabled(active && range.maximum > range.minimum);
}

/// Pulls the view back inside the content, and has the bars show it.
void update_view(ListControl& list) {
    list.first_row = within(list.first_row, 1, highest_first_row(list));
    list.horizontal_offset = within(list.horizontal_offset, 0, highest_offset(list));
    update_bar(list.vertical_bar.get(), {list.first_row, 1, highest_first_row(list)}, list.visible_rows, list.active);
    update_bar(list.horizontal_bar.get(), {list.horizontal_offset, 0, highest_offset(list)}, list.rows_rect.width(),
               list.active);
}

/// Bars know nothing of the port's origin, so they are placed again whenever it may have moved.
void place_bars(const ListControl& list) {
    const auto place = [](ScrollBar* bar, const Rect& logical) {
        if (const Rect rect = current_port().to_surface(logical); bar && bar->rect() != rect)
            bar->set_rect(rect);
    };
    const Rect& rows = list.rows_rect;
    place(list.vertical_bar.get(), {rows.right, rows.top, list.inner_rect.right, rows.bottom});
    place(list.horizontal_bar.get(), {rows.left, rows.bottom, rows.right, list.inner_rect.bottom});
}

void lay_out(ListControl& list, const Rect& rect, int visible_rows) {
    const auto pixels_for = [&](ListFlags flag, int pixels) { return has(list.flags, flag) ? pixels : 0; };
    const int margin = (has(list.flags, ListFlags::NoFrame) ? 0 : 1) + pixels_for(ListFlags::Inset1, 1) +
                       pixels_for(ListFlags::Inset2, 2) + pixels_for(ListFlags::Inset4, 4);
    list.outer_rect = rect;
    list.inner_rect = rect.inset(margin, margin);
    list.inner_rect.left += pixels_for(ListFlags::LeftEdge, 1);

    const int bar = control_metrics::scroll_bar_thickness - pixels_for(ListFlags::NarrowBars, 1);
    Rect& rows = list.rows_rect = list.inner_rect;
    rows.right -= pixels_for(ListFlags::VerticalBar, bar);
    rows.bottom -= pixels_for(ListFlags::HorizontalBar, bar);
    if (has(list.flags, ListFlags::Header)) {
        list.header_rect = {rows.left, rows.top, rows.right, rows.top + list.header_height};
        rows.top = list.header_rect.bottom;
    }
    list.visible_rows = visible_rows > 0 ? visible_rows : std::max(rows.height() / list.row_height, 1);
    place_bars(list);
    update_view(list);
}

/// True when the view moved, and was drawn again.
bool scroll_to(ListControl& list, std::int64_t first_row, std::int64_t offset) {
    const int new_first = within(first_row, 1, highest_first_row(list));
    const int new_offset = within(offset, 0, highest_offset(list));
    if (new_first == list.first_row && new_offset == list.horizontal_offset)
        return false;
    const ListPort port(list);
    const bool header_moves = std::exchange(list.horizontal_offset, new_offset) != new_offset;
    list.first_row = new_first;
    update_view(list);
    draw_content(list, header_moves ? list.outer_rect : list.rows_rect);
    return true;
}

bool scroll_into_view(ListControl& list, int row) {
    const int first = std::clamp(list.first_row, row - list.visible_rows + 1, row);
    return scroll_to(list, first, list.horizontal_offset);
}

bool move_selection(ListControl& list, std::int64_t row) {
    const int previous = list.selected_row;
    return list.row_count > 0 && LSSelectRow(list, within(row, 1, list.row_count)) != previous;
}

std::int64_t position_after(const ControlEvent& event, std::int64_t position, int line) {
    switch (event.action) {
        case ControlAction::LineUp: return position - line;
        case ControlAction::LineDown: return position + line;
        case ControlAction::PageUp: return position - lines_per_page * line;
        case ControlAction::PageDown: return position + lines_per_page * line;
        default: return event.position;
    }
}

ListAnswer ask_about_point(ListControl& list, ListSelector selector, const Rect& area, Point where) {
    const ListPort port(list);
    return ask(list, selector, content_rect(list, area), where + Point{list.horizontal_offset, 0});
}

} // namespace

std::unique_ptr<ListControl> LSNew(WindowId window, const Rect& rect, int row_height, int header_height,
                                   int visible_rows, int row_count, int content_width, ListFlags flags,
                                   ListRowProc procedure, const FontSpec& font, int control) {
    auto list = std::make_unique<ListControl>();
    list->window = window;
    list->flags = flags;
    list->font = font;
    list->procedure = std::move(procedure);
    list->row_count = std::max(row_count, 0);
    list->content_width = content_width;
    list->lifetime = std::make_shared<bool>();

    const ListPort port(*list);
    // What the request left open is settled now, so that the rows look alike whoever has them drawn.
    list->font = GXGetFontDesc();
    list->row_height = row_height > 0 ? row_height : default_row_height();
    list->header_height = header_height > 0 ? header_height : list->row_height;
    if (has(flags, ListFlags::VerticalBar))
        list->vertical_bar = std::make_unique<ScrollBar>(window, true, Rect{}, control);
    if (has(flags, ListFlags::HorizontalBar))
        list->horizontal_bar = std::make_unique<ScrollBar>(window, false, Rect{}, control);
    lay_out(*list, rect, visible_rows);
    for (ScrollBar* bar : {list->vertical_bar.get(), list->horizontal_bar.get()})
        if (bar)
            bar->set_visible(true);
    return list;
}

int default_row_height() { return GXGetFontMetrics().line_height + 1; }

void LSResize(ListControl& list, const Rect& rect) {
    const ListPort port(list);
    LSInvalidate(list);
    lay_out(list, rect, 0);
    LSInvalidate(list);
}

void LSSetRowCount(ListControl& list, int count) {
    list.row_count = std::max(count, 0);
    if (list.selected_row > list.row_count)
        list.selected_row = 0;
    update_view(list);
    LSInvalidate(list);
}

int LSSetContentWidth(ListControl& list, int width) {
    const int previous = std::exchange(list.content_width, width);
    if (width != previous) {
        update_view(list);
        LSRedraw(list);
    }
    return previous;
}

ErrorCode LSSetRowBuffer(ListControl& list, GrowBuffer* buffer, int row_size, BufferRowProc procedure,
                         RowBufferFlags flags) {
    using enum RowBufferFlags;
    if (row_size < 0 || has(flags, ~(FixedTexts | CountedTexts | TerminatedTexts | Owned)))
        return ER_PARAM;
    if (buffer != &list.own_buffer)
        list.own_buffer = buffer && has(flags, Owned) ? std::exchange(*buffer, {}) : GrowBuffer(0);
    list.buffer = buffer && !has(flags, Owned) ? buffer : &list.own_buffer;
    list.buffer_row_size = row_size;
    list.buffer_flags = flags;
    list.buffer_procedure = std::move(procedure);
    return LSRecount(list);
}

ErrorCode LSRecount(ListControl& list) {
    if (!list.buffer)
        return list.row_count;
    const int row_size = list.buffer_row_size;
    list.reads_buffer = row_size == 0 || list.buffer->size() % row_size == 0;
    if (!list.reads_buffer)
        return ER_RANGE;
    LSSetRowCount(list, row_size == 0 ? list.row_count : list.buffer->size() / row_size);
    return list.row_count;
}

int LSSelectRow(ListControl& list, int row) {
    if (row < 1 || row > list.row_count)
        row = 0;
    const ListPort port(list);
    const int previous = list.selected_row;
    if (row != previous)
        remove_highlight(list);
    list.selected_row = row;

    const bool all_drawn = row != 0 && scroll_into_view(list, row);
    if (!all_drawn && row != previous)
        for (const int changed : {previous, row})
            if (changed != 0)
                LSRedrawRow(list, changed);
    return row;
}

void LSScrollToRow(ListControl& list, int row) {
    if (row >= 1)
        scroll_into_view(list, row);
}

std::string LSGetRowText(ListControl& list, int row) {
    if (row < 1 || row > list.row_count)
        return {};
    if (const std::optional<std::string_view> text = buffer_text(list, row))
        return std::string(*text);

    const ListPort port(list);
    const OriginScope unseen(OriginFrom::Present, {}, {}, OriginFlags::NestedHidden);
    ListCall call{list, ListSelector::Row, content_rect(list, list_row_rect(list, list.first_row)), row};
    ask(call);
    return call.text;
}

ListClick LSClick(ListControl& list, Point where) {
    if (has(list.flags, ListFlags::Disabled))
        return ListClick::Ignored;
    if (list.header_rect.contains(where)) {
        const std::weak_ptr<void> lifetime = list.lifetime;
        const ListAnswer answer = ask_about_point(list, ListSelector::HeaderClick, list.header_rect, where);
        if (answer == ListAnswer::RedrawList && !lifetime.expired())
            LSRedraw(list);
        return ListClick::Ignored;
    }
    if (!list.rows_rect.contains(where))
        return ListClick::Ignored;

    const ShellEvent event = current_event();
    const int row = LSRowAt(list, where);
    const bool again = LSIsSelected(list, row);
    const bool deselects =
        again && has(event.modifiers, Modifiers::Shift) && !has(list.flags, ListFlags::KeepSelection);
    if (LSSelectRow(list, deselects ? 0 : row) == 0)
        return ListClick::NothingSelected;
    return again && event.double_click ? ListClick::DoubleClick : ListClick::Selected;
}

bool LSKey(ListControl& list, std::int32_t key) {
    if (key == key_value(key_down))
        return move_selection(list, std::int64_t{list.selected_row} + 1);
    return key == key_value(key_up) && move_selection(list, list.selected_row - 1);
}

bool LSKey(ListControl& list, EditKey key) {
    switch (key) {
        case EditKey::Home: return move_selection(list, 1);
        case EditKey::End: return move_selection(list, list.row_count);
        case EditKey::PageUp: return move_selection(list, list.selected_row - list.visible_rows);
        case EditKey::PageDown: return move_selection(list, std::int64_t{list.selected_row} + list.visible_rows);
        default: return false;
    }
}

int LSWheel(ListControl& list, int steps) {
    if (steps != 0) {
        scroll_to(list, std::int64_t{list.first_row} + (steps < 0 ? -1 : 1), list.horizontal_offset);
        return 0;
    }
    if (list.first_row == 1)
        return -1;
    return list.first_row == highest_first_row(list) ? 1 : 0;
}

bool LSScrollMessage(ListControl& list, ControlEvent& event) {
    const ScrollBar* const bar = event.scroll_bar;
    if (!bar || (bar != list.vertical_bar.get() && bar != list.horizontal_bar.get()))
        return false;
    const ListPort port(list);
    if (bar->is_vertical())
        scroll_to(list, position_after(event, list.first_row, 1), list.horizontal_offset);
    else
        scroll_to(list, list.first_row,
                  position_after(event, list.horizontal_offset, GXGetFontMetrics().widest_character));
    event.handled = true;
    return true;
}

void LSActivate(ListControl& list, bool active) {
    if (active == list.active)
        return;
    const ListPort port(list);
    remove_highlight(list);
    list.active = active;
    update_view(list);
    if (list.selected_row != 0)
        LSRedrawRow(list, list.selected_row);
    draw_frame(list);
}

void set_list_focus(ListControl& list, bool focused) {
    const ListPort port(list);
    list.focused = focused;
    draw_frame(list);
}

void place_list_bars(ListControl& list, bool visible, std::optional<Rect> clip) {
    const ListPort port(list);
    for (ScrollBar* bar : {list.vertical_bar.get(), list.horizontal_bar.get()}) {
        if (bar) {
            bar->set_visible(visible);
            bar->set_clip(clip);
        }
    }
    place_bars(list);
}

void LSRedraw(ListControl& list) {
    const ListPort port(list);
    place_bars(list);
    draw_all(list);
    for (const ScrollBar* bar : {list.vertical_bar.get(), list.horizontal_bar.get()})
        if (bar)
            bar->draw();
}

void LSRedrawRow(ListControl& list, int row) {
    const ListPort port(list);
    draw_content(list, row == 0 ? list.outer_rect : list_row_rect(list, row).intersected(list.rows_rect));
}

void LSInvalidate(const ListControl& list) {
    WMInvalRect(list.window, list.outer_rect, InvalFlags::Invalidate | InvalFlags::Logical);
}

int LSRowAt(const ListControl& list, Point where) {
    if (!list.rows_rect.contains(where))
        return 0;
    const int line = (where.y - list.rows_rect.top) / list.row_height;
    return line <= list.row_count - list.first_row ? list.first_row + line : 0;
}

ListAnswer LSHitTest(ListControl& list, Point where) {
    if (list.header_rect.contains(where))
        return ask_about_point(list, ListSelector::HeaderHitTest, list.header_rect, where);
    const bool in_rows = list.rows_rect.contains(where);
    return ask_about_point(list, in_rows ? ListSelector::RowsHitTest : ListSelector::OutsideHitTest, list.rows_rect,
                           where);
}

Rect list_row_rect(const ListControl& list, int row) {
    const std::int64_t distance = (std::int64_t{row} - list.first_row) * list.row_height;
    const int top = within(list.rows_rect.top + distance, wide_rect.top, wide_rect.bottom);
    return {list.rows_rect.left, top, list.rows_rect.right, top + list.row_height};
}

Rect LSGetRect(const ListControl& list, ListArea area) {
    switch (area) {
        case ListArea::Outer: break;
        case ListArea::Header: return list.header_rect;
        case ListArea::Rows: return list.rows_rect;
        case ListArea::RowsAndHeader: return list.rows_rect.united(list.header_rect);
    }
    return list.outer_rect;
}

Rect LSGetSelectionScreenRect(const ListControl& list) {
    const Rect shown = list_row_rect(list, list.selected_row).intersected(list.rows_rect);
    const PortScope port(list.window);
    return shown.is_empty() ? Rect{} : GXRectToScreen(current_port().to_surface(shown));
}

ListScrollPositions LSScrollPositions(const ListControl& list) {
    return {list.horizontal_bar ? std::optional(list.horizontal_offset) : std::nullopt,
            list.vertical_bar ? std::optional(list.first_row) : std::nullopt};
}
