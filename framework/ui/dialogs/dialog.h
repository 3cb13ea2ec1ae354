// Opening and closing dialogs, and everything that is asked of their items. A dialog knows its window.
#pragma once

#include "framework/ui/dialogs/dialog_object.h"
#include "framework/ui/windows/window_events.h"

struct WindowData;

/// The one way to an item, or to `all_items` in order until one has handled it. A code or number that names no item
/// does nothing, so that one procedure can serve several windows. `Item` (item.h) has a name for each common use.
ItemResult WMItemOp(DialogObject& dialog, ItemRef item, ItemOp operation, Arg a = {}, Arg b = {});
/// No dialog: nothing happens.
ItemResult WMItemOp(DialogObject* dialog, ItemRef item, ItemOp operation, Arg a = {}, Arg b = {});

// Opening and closing.

enum class NewDialogFlags { None = 0, ClearData = 1, CopyData = 2, Uncreated = 0x8000 };
FLAG_ENUM(NewDialogFlags);

/// Attaches the items to a window and gives the window the size that they need. `data` is worked on in place and must
/// outlive the dialog; if it is empty, or with CopyData, the dialog has a record of its own.
std::shared_ptr<DialogObject> WMNewDialog(const WindowDef& definition, WindowId window, ByteSpan data,
                                          NewDialogFlags flags, UserItemProc user_item_proc, DialogProc procedure,
                                          Arg user_value = {});
/// For a dialog made with Uncreated: WLayout, then WCreate.
void WMCreateDialogItems(DialogObject& dialog);
/// Closes the items and the window, without asking.
void WMCloseDialog(DialogObject& dialog);

/// The client area that a window of this definition has by default.
Size WMMeasureWindowDef(const WindowDef& definition);
/// Measures the items again and lays them out, after one has come to need another size; the window follows.
void WMRefitDialog(DialogObject& dialog);

/// What WMNewDialog makes the window's procedure do with an event. The answer refuses a Close.
int WMDialogWindowEvent(DialogObject& dialog, const WindowData& data, WindowEvent event, Arg a, Arg b);

// Procedures.

/// With no item.
std::int32_t WMCallDialogProc(DialogObject& dialog, ItemOp operation, Arg a = {}, Arg b = {});
inline void WMSetUserItemProc(DialogObject& dialog, UserItemProc procedure) {
    dialog.user_item_proc = std::move(procedure);
}
/// These two give what they replace.
UserItemProc WMSetDefaultUserItemProc(UserItemProc procedure);
OperationFilter WMSetOperationFilter(DialogObject& dialog, OperationFilter filter);

/// Hears every event of every dialog window first, and may change its arguments. A failure keeps it from later hooks.
using DialogHook = ErrorCode (*)(WindowId window, const WindowData& data, WindowEvent event, Arg& a, Arg& b);
void WMAddDialogHook(DialogHook hook);
ErrorCode WMRemoveDialogHook(DialogHook hook);

// The state of the whole dialog.

/// Has every item hand over what is being typed. Positive when a form refuses its input.
std::int32_t WMGetSelection(DialogObject& dialog, ItemSelection* selection = nullptr);
/// Applies one block of a control list; a list that does not exist does nothing.
void WMApplyControlList(DialogObject& dialog, int list, int block);

/// Gives the previous marks.
Modified WMSetModified(DialogObject& dialog, Modified marks);
inline Modified WMGetModified(const DialogObject& dialog) { return dialog.modified; }

/// A modal caller stores -1 and dispatches events until the dialog procedure has stored 0 or more.
inline void WMSetDialogResult(DialogObject& dialog, std::int32_t result) { dialog.result = result; }
inline std::int32_t WMGetDialogResult(const DialogObject& dialog) { return dialog.result; }

enum class SuspensionChange { Resume = -1, Read = 0, Suspend = 1, Reset = 0x8000 };
/// These three give the previous count.
int WMChangeDrawSuspension(DialogObject& dialog, SuspensionChange change);
int WMSuspendDrawing(DialogObject& dialog);
int WMResumeDrawing(DialogObject& dialog);
void WMInvalDialog(DialogObject& dialog, bool redraw = false);

/// Draws nothing while it lives, and has the window repainted afterwards.
class [[nodiscard]] DrawingSuspension {
public:
    explicit DrawingSuspension(DialogObject& dialog);
    ~DrawingSuspension();
    DrawingSuspension(const DrawingSuspension&) = delete;
    DrawingSuspension& operator=(const DrawingSuspension&) = delete;

private:
    std::shared_ptr<DialogObject> dialog_;
};

// The focus.

/// Fails when the current item refuses to give up the focus, or the new one to take it. `no_item` only removes it.
ErrorCode WMSetFocusItem(DialogObject& dialog, ItemRef item, Arg field = 1);
/// Makes an item current without asking either of the two.
void WMSelectItem(DialogObject& dialog, ItemRef item, Arg value = {});

struct CurrentItem {
    DialogItem* item = nullptr;
    std::int32_t selection_length = -1;
    FourCharCode selection_type = FourCharCode::None;
};
CurrentItem WMGetCurrentItem(DialogObject& dialog);

// Single items. Those that give a number give the item's, or 0 when there is no such item.

int WMFindItem(DialogObject& dialog, ItemRef item);
/// The parent's number.
int WMGetItemParent(DialogObject& dialog, ItemRef item);
inline DialogItem* WMGetItemRecord(DialogObject& dialog, ItemRef item) { return dialog.find(item); }

struct ItemRects {
    Rect resolved;
    Rect relative;
};
std::optional<ItemRects> WMGetItemRects(DialogObject& dialog, ItemRef item);
/// A relative rectangle takes the item out of the automatic layout.
int WMSetItemRects(DialogObject& dialog, ItemRef item, std::optional<Rect> resolved, std::optional<Rect> relative);
/// Out of the automatic layout a hidden item takes no room; back in, it is placed among the others again. Either
/// shows at the next WMRefitDialog.
int WMSetItemLaidOut(DialogObject& dialog, ItemRef item, bool laid_out);

enum class SizeItemFlags { None = 0, AddWidth = 1, AddHeight = 2 };
FLAG_ENUM(SizeItemFlags);
inline constexpr int keep_extent = -1;
int WMSizeItem(DialogObject& dialog, ItemRef item, int width, int height, SizeItemFlags flags = SizeItemFlags::None);

/// Copy to and from the data record, `offset` bytes after the start of the item's value, as far as the record goes.
int WMPutItemData(DialogObject& dialog, ItemRef item, int offset, ByteView bytes);
int WMGetItemData(DialogObject& dialog, ItemRef item, int offset, ByteSpan bytes);
/// What a text, a field or a pop-up shows.
std::string WMGetItemText(DialogObject& dialog, ItemRef item);

/// Replaces the first picture of the item's decoration. False when it has none.
bool WMSetItemPicture(DialogObject& dialog, ItemRef item, int picture);

/// Scrolls the areas around an item until that rectangle of it is in view.
void WMRevealItemRect(DialogObject& dialog, ItemRef item, const Rect& rect);
/// From the item's coordinates to the window's.
Rect WMItemRectToWindow(DialogObject& dialog, ItemRef item, const Rect& rect);

// Hit tests, in the window's coordinates.

struct ItemHit {
    int item = 0;
    Rect rect;
};
/// The innermost visible item at the point, among `first_item`, its later siblings and their descendants.
ItemHit WMFindItemAt(DialogObject& dialog, ItemRef first_item, Point point);
ItemHit WMItemHit(DialogObject& dialog, ItemRef item, Point point);

enum class HitChange { None = 0, Inside = 0x01, Entered = 0x02, Left = 0x04, Outside = 0x08, Changed = 0x10 };
FLAG_ENUM(HitChange);
/// Follows the pointer from item to item, in the dialog's hit_item and hit_rect.
HitChange WMTrackHitItem(DialogObject& dialog, Point point);
