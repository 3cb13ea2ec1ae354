// The life of a dialog, and the events of its window.
#include "framework/runtime/app_resources.h"
#include "framework/ui/dialogs/engine.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/update.h"
#include "framework/ui/windows/windows.h"

#include <algorithm>
#include <utility>

using namespace dialogs;

namespace {

/// Stands where an item's code would, in WCloseRequest.
constexpr FourCharCode close_box_code{0xFFFFFFFF};

UserItemProc default_user_item_proc;
std::vector<DialogHook> dialog_hooks;

void attach_data(DialogObject& dialog, ByteSpan data, NewDialogFlags flags) {
    const std::size_t size = dialog.own_data.size();
    if (!data.empty() && !has(flags, NewDialogFlags::CopyData)) {
        if (data.size() < size)
            report_fatal("Reality Check: data record too small for its window");
        dialog.data_record = data;
        dialog.own_data.clear();
    }
    if (has(flags, NewDialogFlags::ClearData))
        std::ranges::fill(dialog.data_record.first(size), 0);
    if (has(flags, NewDialogFlags::CopyData))
        std::ranges::copy(data.first(std::min(size, data.size())), dialog.data_record.begin());
}

/// The kinds are made once the whole tree and the data record are there.
void make_kinds(DialogObject& dialog) {
    for (DialogItem& item : dialog.items)
        item.kind = make_kind(dialog, item);
}

void call_hooks(WindowId window, const WindowData& data, WindowEvent event, Arg& a, Arg& b) {
    for (const DialogHook hook : std::vector(dialog_hooks))
        if (hook(window, data, event, a, b).failed())
            return;
}

int ask_to_close(DialogObject& dialog, Arg a, Arg b) {
    const int pending = dialog.close_request;
    if (!a)
        dialog.request_close(-1);
    // Nobody can refuse: the window closes, with a beep.
    if (!dialog.procedure)
        SHBeep();
    const ErrorCode answer =
        dialog.procedure ? dialog.procedure({dialog.window, dialog, nullptr, close_box_code, WCloseRequest, a, b}) : ok;
    if (answer != ok)
        dialog.close_request = pending;
    return answer.value();
}

void route_command(DialogObject& dialog, int control, Arg event) {
    if (control < 1 || control > std::ssize(dialog.controls))
        return;
    const auto [number, sub_control] = dialog.controls[control - 1];
    DialogItem& item = *dialog.find(number);
    const Operation command(WWinCommand, sub_control, event);
    if (item.first_child == 0) {
        send_to_item(dialog, item, command);
        return;
    }
    // The bars of a scrolling area are its own: its children do not hear of them.
    at_item(dialog, item, [&] {
        const ItemScope scope(item);
        item.kind->operate(command);
    });
}

void handle_event(DialogObject& dialog, WindowEvent event, Arg a, Arg b) {
    const auto same_operation = static_cast<ItemOp>(event);
    switch (event) {
        case WindowEvent::Update:
            // Not through WMItemOp, which would lift the clip.
            pass_over_all(dialog, {WUpdate, a, b});
            break;
        case WindowEvent::MouseDown:
        case WindowEvent::Key:
        case WindowEvent::EditKey:
        case WindowEvent::Activate:
        case WindowEvent::Null:
        case WindowEvent::Wheel:
        case WindowEvent::Undo:
        case WindowEvent::Cut:
        case WindowEvent::Copy:
        case WindowEvent::Paste:
        case WindowEvent::Clear:
        case WindowEvent::Duplicate: WMItemOp(dialog, all_items, same_operation, a, b); break;
        case WindowEvent::Resize:
            if (dialog.is_created())
                WMItemOp(dialog, all_items, WResize, a, b);
            break;
        case WindowEvent::Command: route_command(dialog, a.integer(), b); break;
        default:
            if (event == WindowEvent::Timer || event >= WindowEvent::FirstPrivate)
                WMCallDialogProc(dialog, same_operation, a, b);
    }
}

} // namespace

void dialogs::forget_dialog_hooks() {
    dialog_hooks.clear();
    default_user_item_proc = {};
}

const WindowDef* WMGetWindowDef(int number) { return RFGetAppResource<WindowDef>(number); }

DialogObject::DialogObject(const WindowDef& window_def, WindowId owner)
    : definition(window_def), window(owner), own_data(window_def.data_size), flags(window_def.flags) {
    data_record = own_data;
    std::vector<int> last_children(definition.items.size() + 1);
    for (const ItemDef& def : definition.items) {
        const DialogItem& item = items.emplace_back(def, static_cast<int>(items.size()) + 1);
        DialogItem* parent = find(def.parent);
        DialogItem* elder = find(std::exchange(last_children[def.parent], item.number));
        (elder ? elder->next : parent ? parent->first_child : first_item) = item.number;
    }
}

// A kind may look at its dialog as it goes.
DialogObject::~DialogObject() {
    closing = closed = true;
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        item->kind.reset();
}

std::shared_ptr<DialogObject> WMNewDialog(const WindowDef& definition, WindowId window, ByteSpan data,
                                          NewDialogFlags flags, UserItemProc user_item_proc, DialogProc procedure,
                                          Arg user_value) {
    auto dialog = std::make_shared<DialogObject>(definition, window);
    dialog->procedure = std::move(procedure);
    dialog->user_item_proc = user_item_proc ? std::move(user_item_proc) : default_user_item_proc;
    dialog->user_value = user_value;
    attach_data(*dialog, data, flags);
    make_kinds(*dialog);
    measure_dialog(*dialog);

    if (std::optional<WindowData> window_data = WMGetWindowData(window)) {
        window_data->user_value = dialog.get();
        WMSetWindowInfo(window, *window_data);
    }
    WMSetWindowInfo(window, WindowProc([dialog](WindowId, const WindowData& slots, WindowEvent event, Arg a, Arg b) {
                        return WMDialogWindowEvent(*dialog, slots, event, a, b);
                    }));
    if (!has(flags, NewDialogFlags::Uncreated))
        WMCreateDialogItems(*dialog);
    return dialog;
}

void WMCreateDialogItems(DialogObject& dialog) {
    const DialogScope scope(dialog);
    WMItemOp(dialog, all_items, WLayout);
    WMItemOp(dialog, all_items, WCreate);
    WMInvalRect(dialog.window);
}

void WMCloseDialog(DialogObject& dialog) {
    if (std::exchange(dialog.closing, true))
        return;
    const auto keep = dialog.shared_from_this();
    WMItemOp(dialog, all_items, WClose);
    WMItemOp(dialog, all_items, WDispose);
    dialog.closed = true;
    WMDisposeWindow(dialog.window);
}

Size WMMeasureWindowDef(const WindowDef& definition) {
    const auto dialog = std::make_shared<DialogObject>(definition, WindowId::None);
    make_kinds(*dialog);
    measure_dialog(*dialog);
    return dialog->size.natural;
}

void WMRefitDialog(DialogObject& dialog) {
    if (dialog.closing || !dialog.is_created())
        return;
    const DialogScope scope(dialog);
    fit_window(dialog);
    WMItemOp(dialog, all_items, WResize);
    WMInvalRect(dialog.window);
}

int WMDialogWindowEvent(DialogObject& dialog, const WindowData& data, WindowEvent event, Arg a, Arg b) {
    const auto keep = dialog.shared_from_this();
    if (event == WindowEvent::ShortcutKey)
        return offer_shortcut_to_focus(dialog, Operation(WKey, a, b)).handled ? 1 : 0;
    call_hooks(dialog.window, data, event, a, b);
    if (dialog.closed)
        return 0;

    const bool was_pending = dialog.close_request != 0 && event != WindowEvent::Close;
    if (event != WindowEvent::Close)
        handle_event(dialog, event, a, b);
    else if (const int refusal = ask_to_close(dialog, a, b))
        return refusal;

    // A member closes its own window.
    const bool wants_closing = event == WindowEvent::Close || (dialog.close_request != 0 && !was_pending);
    if (wants_closing && !data.owner_value)
        WMCloseDialog(dialog);
    return 0;
}

std::int32_t WMCallDialogProc(DialogObject& dialog, ItemOp operation, Arg a, Arg b) {
    return tell(dialog, nullptr, operation, a, b).value();
}

UserItemProc WMSetDefaultUserItemProc(UserItemProc procedure) {
    return std::exchange(default_user_item_proc, std::move(procedure));
}

OperationFilter WMSetOperationFilter(DialogObject& dialog, OperationFilter filter) {
    return std::exchange(dialog.filter, std::move(filter));
}

void WMAddDialogHook(DialogHook hook) { dialog_hooks.push_back(hook); }

ErrorCode WMRemoveDialogHook(DialogHook hook) { return std::erase(dialog_hooks, hook) != 0 ? ok : ER_NOT_FOUND; }

std::int32_t WMGetSelection(DialogObject& dialog, ItemSelection* selection) {
    const DialogScope scope(dialog);
    if (selection)
        *selection = {};
    std::int32_t answer = 0;
    if (!WMItemOp(dialog, all_items, WGet, &answer, selection).handled)
        WMCallDialogProc(dialog, WGet, &answer, selection);
    return answer;
}

void WMApplyControlList(DialogObject& dialog, int list, int block) {
    const ControlListDef* controls = RFGetAppResource<ControlListDef>(list);
    if (!controls)
        return;
    const DialogScope scope(dialog);
    for (const ControlStep& step : controls->steps)
        if (controls->numbered ? step.block == block : block == 0 || step.block == controls->steps.front().block)
            WMItemOp(dialog, step.item, step.operation, {}, step.argument);
}

Modified WMSetModified(DialogObject& dialog, Modified marks) { return std::exchange(dialog.modified, marks); }

int WMChangeDrawSuspension(DialogObject& dialog, SuspensionChange change) {
    const int count = change == SuspensionChange::Reset ? 0 : dialog.drawing_suspension + to_underlying(change);
    return std::exchange(dialog.drawing_suspension, std::max(count, 0));
}

int WMSuspendDrawing(DialogObject& dialog) { return WMChangeDrawSuspension(dialog, SuspensionChange::Suspend); }

int WMResumeDrawing(DialogObject& dialog) { return WMChangeDrawSuspension(dialog, SuspensionChange::Resume); }

void WMInvalDialog(DialogObject& dialog, bool redraw) {
    WMInvalRect(dialog.window);
    if (redraw)
        WMItemOp(dialog, all_items, WRedraw, 1);
}

DrawingSuspension::DrawingSuspension(DialogObject& dialog) : dialog_(dialog.shared_from_this()) {
    WMSuspendDrawing(dialog);
}

DrawingSuspension::~DrawingSuspension() {
    WMResumeDrawing(*dialog_);
    WMInvalDialog(*dialog_);
}
