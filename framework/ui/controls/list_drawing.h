// What the two halves of the list control share. Not for its owners.
#pragma once

#include "framework/ui/controls/list_control.h"
#include "framework/ui/graphics/fonts.h"

namespace list_control {

/// The list's window and font, and a black pen.
class [[nodiscard]] ListPort {
public:
    explicit ListPort(const ListControl& list);

private:
    PortScope port_;
    PortStateScope state_;
};

/// Asks the row procedure, if there is one.
ListAnswer ask(ListCall& call);
ListAnswer ask(ListControl& list, ListSelector selector, const Rect& rect, Point where = {});

/// From the rows' buffer, if they are texts.
std::optional<std::string_view> buffer_text(const ListControl& list, int row);

/// As wide as the content, and not moved by the horizontal scrolling.
Rect content_rect(const ListControl& list, const Rect& band);

/// All but the bars.
void draw_all(ListControl& list);
void draw_frame(const ListControl& list);
/// The header and the rows, as far as they are in the area.
void draw_content(ListControl& list, const Rect& area);
/// Lets a row procedure that shows the selection itself take it away.
void remove_highlight(ListControl& list);

} // namespace list_control
