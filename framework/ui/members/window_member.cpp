// The class of members that own a window.
#include "framework/runtime/app_resources.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/members/members.h"

#include <algorithm>

namespace {

// Only the low 12 bits choose the message: 0x1023 is handled as 0x023, which is 35, Open.
constexpr std::uint32_t message_bits = 0xFFF;
constexpr Size window_without_items{480, 320};

/// A little above the middle, where the eye expects it.
Rect default_place(const WindowCreateData& record) {
    const WindowDef* definition = WMGetWindowDef(record.layout);
    const Size size = definition ? WMMeasureWindowDef(*definition) : window_without_items;
    const Rect desk = WMGetDeskRect();
    // On a desk of 1280 by 1024, a window of 480 by 320 goes to left 800 / 2 = 400 and top 704 * 2
    // / 5 = 281. The max with 0 keeps a window larger than the desk from getting a negative
    // offset.
    return Rect::at({std::max(0, desk.width() - size.width) / 2, std::max(0, desk.height() - size.height) * 2 / 5},
                    size);
}

// Puts the pending request to the member as a Close message. A refusal clears the request, so that
// the next one counts as new and is asked again.
int answer_close_request(int member, DialogObject& dialog, Arg a) {
    const std::int32_t refusal = SHMemberSend(member, MemberMessage::Close, a, dialog.close_request);
    if (refusal != 0)
        dialog.close_request = 0;
    return refusal;
}

int member_dialog_event(int member, DialogObject& dialog, const WindowData& data, WindowEvent event, Arg a, Arg b) {
    const bool from_close_box = event == WindowEvent::Close;
    // A request that stood before this event is already being answered further up, so it is not
    // sent again. The close box always counts as a new one.
    const bool was_pending = dialog.close_request != 0 && !from_close_box;
    if (const int refusal = WMDialogWindowEvent(dialog, data, event, from_close_box ? Arg(1) : a, b))
        return refusal;
    // Also when the window closed in the same event: what was changed in it, was changed.
    if (Member* entry = SHMemberEntry(member); entry && dialog.modified != Modified::None)
        entry->flags |= MemberFlags::Modified;
    // The dialog was closed while it handled the event, so there is nothing left to ask.
    if (dialog.closing)
        return 0;
    // The close box becomes a request like one made by the dialog itself, and takes the same way
    // through the member below.
    if (from_close_box)
        dialog.request_close(-1);
    return dialog.close_request != 0 && !was_pending ? answer_close_request(member, dialog, a) : 0;
}

// The order matters: the dialog starts without its items, the window gets its procedure, and only
// then are the items created, so that events during their creation already reach the member.
void attach_dialog(Member& member, const WindowDef& definition, const WindowCreateData& record) {
    const int number = member.number;
    const WindowId window = member.window;
    const auto dialog = WMNewDialog(definition, window, {}, NewDialogFlags::Uncreated, SHGetWindowFilterProc(),
                                    SHProcedureTable().window_proc(record.procedure), number);
    member.dialog = dialog;

    WindowData data = WMGetWindowData(window).value();
    data.owner_value = number;
    WMSetWindowInfo(window, data);
    WMSetWindowInfo(window,
                    WindowProc([number, dialog](WindowId, const WindowData& slots, WindowEvent event, Arg a, Arg b) {
                        // The procedure holds the member's number and looks the entry up for each
                        // event, since the member may be removed meanwhile. Its shared pointer
                        // keeps the dialog alive as long as the procedure itself.
                        return member_dialog_event(number, *dialog, slots, event, a, b);
                    }));

    WMCreateDialogItems(*dialog);
    // Answers a request that was made while the items were being created and is still open.
    if (dialog->close_request != 0 && !dialog->closing)
        answer_close_request(number, *dialog, {});
}

void open_member(int member, OpenFlags flags, Arg data) {
    WindowCreateData record;
    if (SHMemberOpenWindow(member, flags, data, record) != OpenResult::Opened)
        return;
    // Opened is given only for a member that has an entry, hence no test here.
    Member& entry = *SHMemberEntry(member);
    entry.flags |= MemberFlags::Open;
    // Without a definition the member has a bare window and no dialog, and close_member disposes
    // of that window directly.
    if (const WindowDef* definition = WMGetWindowDef(record.layout))
        attach_dialog(entry, *definition, record);
}

ErrorCode close_member(Member& member, Arg value) {
    // Copied now, because the entry is not to be relied on once the window has closed.
    const int number = member.number;
    const WindowId window = member.window;
    if (const std::shared_ptr<DialogObject> dialog = member.dialog) {
        // A Close that arrives while the dialog is already closing is agreed to, without closing
        // it twice.
        if (dialog->closing)
            return ok;
        // Any answer but 0 is a refusal: the window stays open and the caller gets the answer.
        if (const std::int32_t refusal = WMCallDialogProc(*dialog, WMayClose, {}, value))
            return refusal;
        WMCloseDialog(*dialog);
    } else if (window != WindowId::None) {
        WMDisposeWindow(window);
    }
    // Looking it up again also makes it forget the window.
    if (SHMemberTestFlags(number, MemberFlags::Temporary))
        TRY(SHMemberRemove(number));
    return ok;
}

} // namespace

ErrorCode SHWindowMemberProc(int member, MemberMessage message, Arg a, Arg b) {
    Member* entry = SHMemberEntry(member);
    if (!entry)
        return ER_NOT_FOUND;
    const WindowId window = entry->window;
    switch (MemberMessage{to_underlying(message) & message_bits}) {
        case MemberMessage::Open: open_member(member, a.as<OpenFlags>(), b); break;
        case MemberMessage::Close: return close_member(*entry, b);
        case MemberMessage::ToFront:
            if (window != WindowId::None)
                WMSelectWindow(window);
            break;
        case MemberMessage::Move:
            // The items hear of a new size through the window.
            if (const Rect& rect = b.get<const Rect>(); window != WindowId::None)
                WMMoveWindow(window, rect.left, rect.top, rect.width(), rect.height());
            break;
        default: break;
    }
    return ok;
}

OpenResult SHMemberOpenWindow(int member, OpenFlags flags, Arg data, WindowCreateData& record) {
    Member* entry = SHMemberEntry(member);
    if (!entry)
        return OpenResult::Failed;
    if (entry->window != WindowId::None) {
        WMSelectWindow(entry->window);
        return OpenResult::WasOpen;
    }

    const WindowCreateData* given = has(flags, OpenFlags::FromRecord)
                                        ? data.get_if<const WindowCreateData>()
                                        : RFGetAppResource<WindowCreateData>(data.integer());
    // Layout 0 is allowed and means a window without items. Any other layout must have a
    // definition, which is tested before a window is made.
    if (!given || (given->layout != 0 && !WMGetWindowDef(given->layout)))
        return OpenResult::Failed;
    // The default place is filled in on the caller's copy, so the stored resource keeps its empty
    // rectangle and the place is worked out afresh each time.
    record = *given;
    if (record.rect == Rect{})
        record.rect = default_place(record);

    std::optional<Color> background;
    if (record.background != ColorNumber::None)
        background = GXGetColor(record.background);
    entry->window = WMNewWindowEx(record.rect, record.title, record.flags, record.code, WMNullProc, {}, {},
                                  WindowId::None, background);
    // A dialog left from an earlier window must go, since close_member looks at the dialog before
    // the window.
    entry->dialog.reset();
    return entry->window != WindowId::None ? OpenResult::Opened : OpenResult::Failed;
}

std::optional<WindowCreateData> SHReadWindowCreationData(int window_number) {
    const WindowCreateData* stored = RFGetAppResource<WindowCreateData>(window_number);
    if (!stored)
        return std::nullopt;
    WindowCreateData record = *stored;
    if (record.rect == Rect{})
        record.rect = default_place(record);
    return record;
}
