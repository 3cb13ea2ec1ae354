// The window "Stampa a Video": its buttons, its page view and its placement.
#include "app/print/preview_window.h"

#include "app/archives/archive_windows.h"
#include "app/archives/layout_windows.h"
#include "app/print/numeric_input.h"
#include "app/print/preview_state.h"
#include "app/print/print_state.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/item_kind.h"
#include "framework/ui/graphics/colors.h"
#include "framework/ui/graphics/origin.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/cursors.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/windows.h"
#include "resources/print/preview.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// The number that add_preview_procedures registers this window's procedure under.
constexpr int preview_slot = 49;
constexpr FourCharCode page_view = "PMVW"_cc;
constexpr FourCharCode preview_window_code = "PAGE"_cc;

namespace button {
constexpr int previous = 1;
constexpr int next = 2;
} // namespace button

// The state kept in each preview dialog. It shares ownership of the PreviewState, and is null when
// the window was laid out with nothing handed over.
struct PreviewHandle {
    std::shared_ptr<PreviewState> shown;
};

/// What `open_preview_window` hands to the window it opens, which takes it when it is laid out.
DialogHandOver<std::shared_ptr<PreviewState>>& hand_over() {
    static DialogHandOver<std::shared_ptr<PreviewState>> channel;
    return channel;
}

PreviewState* preview_of(DialogObject& dialog) { return dialog.state<PreviewHandle>().shown.get(); }

// Page 1 of 3 enables just the next button, page 3 of 3 just the previous one, and page 2 both.
void prn_preview_update_buttons(PreviewState& shown) {
    const int page = preview_current_page(*shown.spool);
    std::uint32_t mask = 0;
    if (page > 1)
        mask |= mask_of(button::previous);
    // Page 0 means that there is no current page; without this test 0 would be below the count and
    // enable the next button.
    if (page != 0 && page < preview_page_count(*shown.spool))
        mask |= mask_of(button::next);
    Item(*shown.dialog, "xbut"_cc).enable_only(mask);
}

void prn_preview_show_page_number(PreviewState& shown) {
    Item(*shown.dialog, "PAGS"_cc)
        .set(TXFormat("%d/%d", preview_current_page(*shown.spool), preview_page_count(*shown.spool)));
}

// With `relative`, `page` is a step such as -1 or 1, otherwise a page number. A move that fails
// refreshes nothing.
void go_to(PreviewState& shown, bool relative, int page) {
    if (preview_go_to(*shown.spool, relative, page).succeeded())
        prn_preview_refresh(shown);
}

/// The page number window's answer: a number outside the file beeps and goes to its first or last page.
ErrorCode prn_preview_goto_page(PreviewState& shown, std::int32_t page) {
    const int count = preview_page_count(*shown.spool);
    if (page < 0 || page > count) {
        SHBeep();
        page = page < 0 ? 1 : count;
    }
    // Zero moves nothing. It is either an answer of 0, which passes the range test without a beep,
    // or an empty file, where an answer of 4 beeps and is cut to a count of 0.
    if (page != 0)
        go_to(shown, false, page);
    return ok;
}

ItemResult draw_page(PreviewState& shown, const DialogItem& item) {
    const Rect body = item.rect;
    // The white goes down before the test, so a view with no page to draw comes out blank.
    GXFillRect(body, GXGetColor(ColorNumber::White));
    if (preview_page_count(*shown.spool) == 0 || !preview_is_open(*shown.spool))
        return {};
    // The page's corner at the corner of the view, and nothing drawn outside the view.
    const OriginScope page_origin(Point{-body.left, -body.top}, {}, body,
                                  OriginFlags::Nested | OriginFlags::NestedRectInOldCoordinates |
                                      OriginFlags::NestedRelativeOrigin);
    preview_draw_page(*shown.spool, body);
    return {};
}

// The spool is asked in page coordinates: with the view's corner at (10, 20), a pointer at (110,
// 70) asks for (100, 50).
std::optional<PreviewLink> link_at(PreviewState& shown, const DialogItem& item, Point where) {
    if (!item.rect.contains(where) || preview_current_page(*shown.spool) == 0)
        return std::nullopt;
    return preview_link_at(*shown.spool, where - item.rect.top_left());
}

ItemResult click_page(PreviewState& shown, const DialogItem& item, const Operation& operation) {
    const ShellEvent& event = operation.b.get<const ShellEvent>();
    if (has(event.modifiers, Modifiers::Control))
        return {.handled = true};
    const std::optional<PreviewLink> link = link_at(shown, item, event.where);
    if (!link || link->archive == FourCharCode::None)
        return {.handled = true};
    (void)GXSetCursor(Cursor::Arrow);
    (void)open_archive_record_by_key(link->archive, link->key, bytes_of(link->value));
    return {.handled = true};
}

// Picks out the page view by its code and gives an empty result for other items. Once the preview
// is marked closed, nothing here touches the spool.
ItemResult prn_page_view_proc(DialogObject& dialog, DialogItem& item, const Operation& operation) {
    PreviewState* shown = preview_of(dialog);
    if (!shown || shown->closed || item.def.code != page_view)
        return {};
    switch (operation.code) {
        case WUpdate:
        case WRedraw: return draw_page(*shown, item);
        case WClick: return click_page(*shown, item, operation);
        case WIdle: {
            const ShellEvent& event = operation.b.get<const ShellEvent>();
            if (item.rect.contains(event.where))
                (void)GXSetCursor(link_at(*shown, item, event.where) ? Cursor::Finger : Cursor::Arrow);
            return {};
        }
        case WHide: WMItemInvalHide(item); return {};
        case WShow: WMItemInvalShow(item); return {};
        default: return {};
    }
}

void set_up(const DialogEvent& event, PreviewState& shown) {
    shown.dialog = event.dialog.shared_from_this();
    shown.window = event.window;
    // The running print is named after its report, the window keeping "Stampa a Video" for one without a name; a
    // saved file by the title it was printed with.
    const std::string& title = shown.live ? print_state().default_name : preview_title(*shown.spool);
    if (!title.empty())
        WMSetTitle(event.window, title.substr(0, 64));
    if (const std::optional<std::int32_t> total = preview_gauge_total(shown)) {
        Item(event.dialog, "INDI"_cc).show();
        Item(event.dialog, "INDI"_cc).set(*total);
    }
}

bool is_close_key(const DialogEvent& event) {
    const std::int32_t key = event.b.integer();
    const char character = key_character(key);
    // The character is made unsigned because tolower is undefined for negative values other than
    // EOF. Control closes the window with either w or W.
    return character == '\x1b' ||
           (std::tolower(static_cast<unsigned char>(character)) == 'w' && has(key_modifiers(key), Modifiers::Control));
}

ErrorCode prn_preview_proc(const DialogEvent& event) {
    // Layout comes before the null test because it is what fills the handle. With nothing waiting
    // in the channel the handle is null, and later events return at that test.
    if (event.operation == WLayout) {
        event.dialog.state<PreviewHandle>().shown = hand_over().take().value_or(nullptr);
        WMSetUserItemProc(event.dialog, prn_page_view_proc);
        return ok;
    }
    PreviewState* shown = preview_of(event.dialog);
    if (!shown)
        return ok;
    switch (event.operation) {
        case WCreate: set_up(event, *shown); return ok;
        case WKey:
            if (is_close_key(event))
                event.dialog.request_close();
            return ok;
        case WClose:
        case WDispose: preview_end(*shown); return ok;
        default: break;
    }
    // Closing events were dealt with above, so a closed preview still gets them, while its buttons
    // do nothing.
    if (shown->closed)
        return ok;
    if (event.pressed("xbut"_cc, button::previous))
        go_to(*shown, true, -1);
    else if (event.pressed("xbut"_cc, button::next))
        go_to(*shown, true, 1);
    else if (event.pressed("gopa"_cc, 1))
        open_numeric_input([weak = std::weak_ptr(event.dialog.state<PreviewHandle>().shown)](std::int32_t page) {
            // The page number window may outlive the preview. Its weak pointer neither keeps the
            // state alive nor reaches it after it is freed, and a late answer is dropped.
            const std::shared_ptr<PreviewState> shown = weak.lock();
            return shown && !shown->closed ? prn_preview_goto_page(*shown, page) : ok;
        });
    else if (event.pressed("btan"_cc, 1))
        preview_cancel_print(*shown);
    else if (event.pressed("btpr"_cc, 1))
        preview_print(*shown);
    return ok;
}

} // namespace

bool open_preview_window(const std::shared_ptr<PreviewState>& shown, const std::optional<Rect>& page) {
    // The state must be in the channel before the window is laid out: WLayout takes it, and
    // WCreate sets `shown->dialog`, which is tested as soon as this call returns.
    const int member = hand_over().hand(shown, [&] { return prn_place_preview_window(members::prev, page); });
    if (member <= 0 || !shown->dialog || shown->dialog->closed)
        return false;
    shown->member = member;
    Item(*shown->dialog, "xbut"_cc).enable_only(0);
    return true;
}

bool preview_is_showing(const PreviewState& shown) { return !shown.closed && shown.dialog && !shown.dialog->closed; }

void prn_preview_refresh(PreviewState& shown) {
    if (!preview_is_showing(shown))
        return;
    prn_preview_show_position(shown);
    WMItemOp(*shown.dialog, "VIEW"_cc, WRedraw, 1);
}

// Brings the buttons and the page number up to date without redrawing the page, which
// prn_preview_refresh adds.
void prn_preview_show_position(PreviewState& shown) {
    if (!preview_is_showing(shown))
        return;
    prn_preview_update_buttons(shown);
    prn_preview_show_page_number(shown);
}

void fit_preview_to_page(PreviewState& shown) {
    if (!preview_is_showing(shown))
        return;
    const Size page = preview_page_size(*shown.spool);
    // At least 1 by 1, so a page size of 0 by 0 still gives a rectangle that is not empty.
    const Size size{std::max(page.width, 1), std::max(page.height, 1)};
    // Placed by hand at its size, or the next layout of the window, as it is resized, would give the page view back
    // the portrait size it was defined with and cut a landscape page at its right.
    if (const std::optional<ItemRects> rects = WMGetItemRects(*shown.dialog, page_view))
        WMSetItemRects(*shown.dialog, page_view, Rect::at(rects->resolved.top_left(), size),
                       Rect::at(rects->relative.top_left(), size));
    WMItemOp(*shown.dialog, "VIEW"_cc, WSetContentSize, {}, size);
}

// Swaps the controls of a running print for those of a finished one: the gauge and "btan", which
// cancels, give way to "btpr", which prints.
void show_preview_ready(PreviewState& shown) {
    if (!preview_is_showing(shown))
        return;
    Item(*shown.dialog, "INDI"_cc).hide();
    Item(*shown.dialog, "btan"_cc).hide();
    Item(*shown.dialog, "btpr"_cc).show();
    prn_preview_refresh(shown);
}

void set_preview_gauge(PreviewState& shown, std::int32_t value, std::int32_t maximum) {
    if (!preview_is_showing(shown))
        return;
    Item(*shown.dialog, "INDI"_cc).set(maximum);
    Item(*shown.dialog, "INDI"_cc).select(value);
}

// Gives the first match, or null. A member with no window holds WindowId::None, so a search for
// None is refused before it could match one. The dialog's code is checked before its state is read
// as a PreviewHandle, which another kind of dialog would not hold.
PreviewState* find_preview(WindowId window) {
    PreviewState* found = nullptr;
    SHForEachMember([&](int, Member& member) {
        if (!found && window != WindowId::None && member.window == window && member.dialog &&
            member.dialog->code() == preview_window_code)
            found = preview_of(*member.dialog);
    });
    return found;
}

// On a desk of 1000 by 700, 992 by 645 is available. A page of 600 by 500 wants 664 by 590 with
// its frame, so the window gets that size, its left at (992 - 664) / 2 + 4 = 168. A page 600 high
// would want 690 and is held to 645.
Rect preview_window_rect(const Rect& desk, const std::optional<Rect>& page) {
    // The 55 leaves 45 above the window and 10 below it; the 8 leaves 4 at each side.
    const int available_height = desk.height() - 55;
    const int available_width = desk.width() - 8;
    int left = 4;
    int width = available_width;
    int height = available_height;
    if (page) {
        const int wanted_height = page->height() + preview_frame_height;
        const int wanted_width = page->width() + preview_frame_width;
        if (wanted_width < available_width) {
            width = wanted_width;
            left = (available_width - wanted_width) / 2 + 4;
        }
        if (wanted_height < available_height)
            height = wanted_height;
    }
    return Rect::at({desk.left + left, desk.top + 45}, {width, height});
}

int prn_place_preview_window(int member, const std::optional<Rect>& page) {
    const Member* model = SHMemberEntry(member);
    if (!model)
        return -1;
    int opened = member;
    // A second preview, of another print or file, opens beside the first.
    if (model->window != WindowId::None) {
        // The new member is modelled on the one in use, with the low byte of its code cleared:
        // 0x41424344 becomes 0x41424300. It alone is marked Temporary, and its number is what the
        // caller gets back.
        const ErrorCode added = SHMemberAddLike(member, main_member, FourCharCode{code_value(model->code) & ~0xFFu});
        if (added.failed())
            return -1;
        opened = added.value();
        SHMemberEntry(opened)->flags |= MemberFlags::Temporary;
    }
    if (open_layout_window_at(opened, windows::preview, preview_window_rect(WMGetDeskRect(), page)) < 0)
        return -1;
    return opened;
}

// The numeric input window is registered here too, because the "gopa" button opens it.
void add_preview_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(preview_slot, "prn_preview_proc", prn_preview_proc);
    add_numeric_input_procedures(procedures);
}
