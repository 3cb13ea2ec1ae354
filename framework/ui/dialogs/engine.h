// What the files of the dialog package share. Nothing outside it includes this.
#pragma once

#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item_kind.h"
#include "framework/ui/graphics/origin.h"

namespace dialogs {

/// Keeps a dialog alive, and puts the port in its window's own coordinates however deep in scrolling areas the caller
/// is.
class [[nodiscard]] DialogScope {
public:
    explicit DialogScope(DialogObject& dialog);
    ~DialogScope();
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

private:
    std::shared_ptr<DialogObject> dialog_;
    PortScope port_;
    OriginScope origin_;
    ScrollGrid* grid_;
    Point drawing_origin_;
    int container_depth_;
};

/// Selects an item's font and colours while it lives.
class [[nodiscard]] ItemScope {
public:
    explicit ItemScope(const DialogItem& item);

private:
    PortStateScope state_;
};

/// For a control that draws every change at once: while this lives, it leaves no trace unless its item is showing.
class [[nodiscard]] DrawOnlyIf {
public:
    explicit DrawOnlyIf(bool showing) {
        if (!showing)
            unseen_.emplace(OriginFrom::Present, NewClipRegion{}, std::nullopt, OriginFlags::NestedHidden);
    }

private:
    std::optional<OriginScope> unseen_;
};

// The item tree: dialog_items.cpp.

/// The items of a chain, from `first` on.
std::vector<DialogItem*> chain(DialogObject& dialog, int first);
/// Each container before its children.
std::vector<DialogItem*> tree_order(DialogObject& dialog);
/// Neither it nor a container around it is hidden.
bool is_visible(DialogObject& dialog, const DialogItem& item);
std::optional<Rect> view_clip(DialogObject& dialog, const DialogItem& item);
/// Has every item move its scroll bars to where it now is.
void place_controls(DialogObject& dialog);

// Operations: item_op.cpp.

ItemResult pass_over_all(DialogObject& dialog, Operation operation);
ItemResult pass_over_chain(DialogObject& dialog, int first, const Operation& operation);
/// Runs `work` in the item's coordinates.
void at_item(DialogObject& dialog, const DialogItem& item, const std::function<void()>& work);
ItemResult send_to_item(DialogObject& dialog, DialogItem& item, const Operation& operation);
ErrorCode tell(DialogObject& dialog, DialogItem* item, ItemOp operation, Arg a = {}, Arg b = {});

// The focus: focus.cpp.

enum class Direction { Forward, Backward };
enum class TabStops { All, WithCaret };

void set_current_item(DialogObject& dialog, int item);
/// With `by_tab`, an item of several controls is entered at its first one, or going backward at its last.
void move_focus(DialogObject& dialog, DialogItem& from, Direction direction, TabStops stops, bool by_tab = false);
/// To the buttons that hold the default one, as Ctrl+Return asks from a form. False when the dialog has none to work.
bool focus_default_buttons(DialogObject& dialog);
void focus_first_item(DialogObject& dialog);
/// Lets a simple tab stop with the focus see a key before the items ahead of it do.
ItemResult offer_key_to_focus(DialogObject& dialog, const Operation& key);
/// A menu shortcut, to the current item alone.
ItemResult offer_shortcut_to_focus(DialogObject& dialog, const Operation& key);
/// For a Tab that no item took. False when the key is another, or there is no tab stop.
bool enter_with_tab(DialogObject& dialog, const Operation& key);

// The layout: layout.cpp.

/// Sets the sizes of the dialog and of all its items.
void measure_dialog(DialogObject& dialog);
/// Both set the relative rectangles of one level of items.
void arrange_top_level(DialogObject& dialog, const Rect& client);
void arrange_children(DialogObject& dialog, const DialogItem& container, const Rect& content);
/// Measures, and gives the window the size that follows.
void fit_window(DialogObject& dialog);

// Frames and labels: decoration.cpp.

struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// From the frame to the body.
Insets frame_insets(const ItemDef& def);
/// The least size of the frame, for its title and pictures.
Size decoration_size(const DialogItem& item);
void draw_background(DialogObject& dialog, const DialogItem& item);
void draw_decoration(DialogObject& dialog, const DialogItem& item);
void invalidate(const Rect& logical);

// The kinds: item_kinds.cpp and the file of each.

std::unique_ptr<ItemKind> make_kind(DialogObject& dialog, DialogItem& item);
std::unique_ptr<ItemKind> make_passive_item(DialogObject& dialog, DialogItem& item);
std::unique_ptr<ItemKind> make_empty_box(DialogObject& dialog, DialogItem& item);
std::unique_ptr<ItemKind> make_user_item(DialogObject& dialog, DialogItem& item);
std::unique_ptr<ItemKind> make_static_text(DialogObject& dialog, DialogItem& item);
std::unique_ptr<ItemKind> make_hot_areas(DialogObject& dialog, DialogItem& item);
std::unique_ptr<ItemKind> make_button_group(DialogObject& dialog, DialogItem& item);
std::unique_ptr<ItemKind> make_edit_text_item(DialogObject& dialog, DialogItem& item);
std::unique_ptr<ItemKind> make_list_item(DialogObject& dialog, DialogItem& item);
std::unique_ptr<ItemKind> make_scroll_bar_item(DialogObject& dialog, DialogItem& item);
std::unique_ptr<ItemKind> make_gauge_item(DialogObject& dialog, DialogItem& item);
std::unique_ptr<ItemKind> make_scroll_area(DialogObject& dialog, DialogItem& item);
std::unique_ptr<ItemKind> make_form_item(DialogObject& dialog, DialogItem& item);
void forget_dialog_hooks();

/// The shortcut that a key value stands for. Shift does not count.
Shortcut shortcut_of_key(std::int32_t key);

} // namespace dialogs
