// A window's items while it is open, with the data record and the procedures that serve them.
#pragma once

#include "framework/platform/window_id.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/data_record.h"
#include "framework/ui/dialogs/window_def.h"

#include <any>
#include <deque>
#include <functional>
#include <memory>

class DialogObject;
class ItemKind;
struct ScrollGrid;

/// What an item needs of the layout.
struct ItemSize {
    Size natural;
    /// How far it may shrink in a small window; 0 where it may not.
    Size minimum;
    /// Room at its left, for labels that the kind draws itself.
    int label_width = 0;
};

/// Rectangles are in the window's coordinates, or inside a scrolling area in those of its content.
struct DialogItem {
    DialogItem(const ItemDef& definition, int item_number);
    ~DialogItem();

    bool is_hidden() const { return has(flags, ItemFlags::Hidden); }
    bool is_disabled() const { return has(flags, ItemFlags::Disabled); }
    bool is_created() const { return has(flags, ItemFlags::Created); }

    /// Inside its frame and beside its label: where the kind draws.
    Rect body() const;
    /// Left of the body, and as high.
    Rect label_rect() const;

    const ItemDef& def;
    const int number;
    const FourCharCode code;
    ItemFlags flags;
    int parent = 0;
    int first_child = 0;
    int next = 0;

    Rect rect;
    /// Where it lies in its parent. The layout sets it, unless the item is placed by hand.
    Rect relative;
    bool placed_by_hand = false;
    int label_width = 0;
    /// Of the whole item with its frame, and of its children together. The widths leave out the label.
    ItemSize size;
    ItemSize content_size;

    ColorNumber background = ColorNumber::None;
    /// See WMSetItemPicture.
    int picture = 0;
    /// Called in place of the definition's action, with the arguments of WTextChanged.
    std::function<void(DialogItem& item, Arg a, Arg b)> action;
    std::unique_ptr<ItemKind> kind;
};

/// What a dialog procedure is told.
struct DialogEvent {
    /// The user chose a button or an entry of that item, clicked its row or left its field.
    bool changed(FourCharCode item_code) const { return operation == WTextChanged && code == item_code; }
    bool pressed(FourCharCode group, int button) const { return changed(group) && b == button; }

    WindowId window;
    DialogObject& dialog;
    DialogItem* item; ///< null when it concerns the whole dialog
    FourCharCode code;
    ItemOp operation;
    Arg a;
    Arg b;
};

/// Only WCloseRequest and WMayClose wait for an answer.
using DialogProc = std::function<ErrorCode(const DialogEvent& event)>;
using UserItemProc = std::function<ItemResult(DialogObject& dialog, DialogItem& item, const Operation& operation)>;
/// Sees every operation on all items first, and may change its arguments.
using OperationFilter = std::function<void(DialogObject& dialog, Operation& operation)>;

/// What the user has changed.
enum class Modified : std::int32_t { None = 0, Buttons = 0x01, Text = 0x02, PopUp = 0x04, Form = 0x10 };
FLAG_ENUM(Modified);

/// Lives while its window is open, an operation on it is under way or someone holds its shared pointer. Once closed it
/// ignores every operation.
class DialogObject : public std::enable_shared_from_this<DialogObject> {
public:
    DialogObject(const WindowDef& window_def, WindowId owner);
    ~DialogObject();

    FourCharCode code() const { return definition.code; }
    bool is_created() const { return has(flags, DialogFlags::Created); }
    bool is_drawing() const { return drawing_suspension <= 0; }

    /// The data record, as the struct generated for the window.
    template <PlainBytes Record>
    Record& data() const {
        static_assert(alignof(Record) == 1);
        if (sizeof(Record) > data_record.size())
            report_fatal("Reality Check: data record of another window");
        return *reinterpret_cast<Record*>(data_record.data());
    }

    /// Whatever else the procedure keeps while the window is open. It is made on first use; a dialog has one.
    template <class State>
    State& state() {
        if (!state_.has_value())
            state_ = std::make_shared<State>();
        const auto* held = std::any_cast<std::shared_ptr<State>>(&state_);
        if (!held)
            report_fatal("Reality Check: state of another window");
        return **held;
    }

    /// The window closes when the event being handled has returned.
    void request_close(int request = 1) { close_request = request; }

    /// Null when there is no such item.
    DialogItem* find(ItemRef item);
    /// The kind of an item, for its typed setters. Null when there is no such item or it is of another kind.
    template <class Kind>
    Kind* find_kind(ItemRef item) {
        const DialogItem* found = find(item);
        return found ? dynamic_cast<Kind*>(found->kind.get()) : nullptr;
    }

    const WindowDef& definition;
    const WindowId window;
    std::deque<DialogItem> items;
    int first_item = 0;

    ByteSpan data_record;
    ByteVector own_data;
    DialogProc procedure;
    UserItemProc user_item_proc;
    OperationFilter filter;
    /// Called before each item of a pass.
    std::function<void()> item_hook;
    /// Of a member's window, the member's number.
    Arg user_value;

    DialogFlags flags;
    Modified modified = Modified::None;
    int close_request = 0;
    bool closing = false;
    bool closed = false;
    /// Its window has lost the activation.
    bool inactive = false;
    std::int32_t result = 0;
    int drawing_suspension = 0;

    /// The item with the focus, or 0.
    int current_item = 0;
    /// An item that refuses to give up or to take the focus stores a failure here.
    ErrorCode focus_status;

    /// The item that owns each control number, from 1, and the control's number within it.
    struct ControlOwner {
        int item = 0;
        int sub_control = 0;
    };
    std::vector<ControlOwner> controls;

    /// Set by a scrolling area while an operation is inside it.
    ScrollGrid* current_grid = nullptr;
    Point drawing_origin;
    int container_depth = 0;

    int hit_item = -1;
    Rect hit_rect;

    /// The client area that suits the items, as last measured.
    ItemSize size;

private:
    std::any state_;
};
