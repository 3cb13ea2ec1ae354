/*
 * Works out where a window goes before its member is told to open it, then sends the open message
 * together with the creation data. A saved rectangle is used while it is still visible on the
 * desk; otherwise the natural rectangle is centred. The opening functions share one message and
 * differ in where the rectangle comes from and what they answer. The rest hands menus and colours
 * to the framework.
 */
#include "app/archives/layout_windows.h"

#include "app/shell/window_positions.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/pop_up_item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/graphics/colors.h"
#include "framework/ui/members/members.h"
#include "framework/ui/windows/windows.h"

namespace {

constexpr int default_top = 80;

/// The form colour entries that windows of record pages set, and the numbered colours they take: 20 lies past the
/// numbered colours, which shows white.
constexpr int grey_entry = 11;
constexpr int white_entry = 5;
constexpr auto grey_number = ColorNumber{11};
constexpr auto white_number = ColorNumber{20};

int open_with(int member, WindowCreateData record) {
    return SHMemberSend(member, MemberMessage::Open, OpenFlags::FromRecord, record);
}

} // namespace

// Zero means "not given" for `top` and `left`. A window 400 wide on a desk from 0 to 1000 gets
// left 300; one as wide as the desk or wider keeps its own left. The size stays the same.
Rect center_window_rect(Rect rect, const Rect& desk, int top, int left) {
    const Size size = rect.size();
    if (left != 0)
        rect.left = left;
    else if (size.width < desk.width())
        rect.left = desk.left + (desk.width() - size.width) / 2;
    if (top != 0)
        rect.top = top;
    else if (size.height < desk.height())
        rect.top = desk.top + (desk.height() - size.height) / 2;
    return Rect::at(rect.top_left(), size);
}

Rect place_layout_window(const Rect& natural, const std::optional<Rect>& saved, const Rect& desk) {
    if (saved && check_window_pos_visible(*saved, desk))
        return *saved;
    return center_window_rect(natural, desk, default_top, 0);
}

int open_layout_window(int member, int window_number) {
    // An open member gets the message without creation data, so no place is worked out for it.
    if (SHMemberTestFlags(member, MemberFlags::Open)) {
        SHMemberSend(member, MemberMessage::Open, OpenFlags::ByNumber);
        return -1;
    }
    std::optional<WindowCreateData> record = SHReadWindowCreationData(window_number);
    if (!record)
        return 0;
    record->rect = place_layout_window(record->rect, find_saved_window_rect(window_number), WMGetDeskRect());
    open_with(member, *record);
    return -1;
}

int open_layout_window_at(int member, int window_number, const Rect& rect) {
    std::optional<WindowCreateData> record = SHReadWindowCreationData(window_number);
    if (!record)
        return -1;
    record->rect = rect;
    // The member's own answer is passed on, while `open_layout_window` answers -1 whatever the
    // member said.
    return open_with(member, *record);
}

void close_member_window(int member) { SHMemberSend(member, MemberMessage::Close); }

void set_item_popup_menu(ItemRef item, int menu, DialogObject& dialog) { WMSetPopUpMenu(dialog, item, menu); }

void set_form_colors(WindowId /*window*/, DialogObject& dialog, ItemRef item) {
    FormView* view = WMGetFormView(dialog, item);
    if (!view)
        return;
    (void)FMSetColor(*view, grey_entry, GXGetColor(grey_number));
    (void)FMSetColor(*view, white_entry, GXGetColor(white_number));
}
