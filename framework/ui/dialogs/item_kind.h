// What a kind of dialog item provides, and what it may ask of its dialog. Each item has a kind object of its own.
#pragma once

#include "framework/ui/dialogs/dialog_object.h"

/// A button, an entry, a field or a row in view.
struct ItemPart {
    int number = 0; ///< from 1
    std::string caption;
    std::string text; ///< of a field
    Rect rect;        ///< in the item's coordinates; empty for an entry
    bool enabled = true;
    bool checked = false;
    bool focused = false; ///< the button that Space presses while its group has the focus
};

/// What an item shows, for tests and tools.
struct ItemReading {
    std::string text;
    std::int64_t value = 0;   ///< a mask, an entry, the selected row, a position
    std::int64_t maximum = 0; ///< of a range; the number of rows
    std::vector<ItemPart> parts;
};

/// Made with the dialog, before WLayout, and destroyed with it. Every call comes in the window's port, with the item's
/// font and background selected; what the kind changes of the port is put back.
///
/// Telling the dialog procedure anything may close the dialog: the kind then has had its WClose, but is still alive.
class ItemKind {
public:
    ItemKind(DialogObject& dialog, DialogItem& item) : dialog_(dialog), item_(item) {}
    virtual ~ItemKind() = default;
    ItemKind(const ItemKind&) = delete;
    ItemKind& operator=(const ItemKind&) = delete;

    /// The size of its body. Also asked of a dialog that has no window. A container finds what its children need in
    /// `item_.content_size`, which is also the default.
    virtual ItemSize measure() { return item_.content_size; }

    /// Hidden, disabled and uncreated items have been filtered out, and frame and label are drawn. A container gets
    /// only the WWinCommand of its own controls here, and all else through around_children.
    virtual ItemResult operate(const Operation& operation) = 0;

    /// Otherwise the dialog greys it out while it is disabled.
    virtual bool draws_disabled_look() const { return false; }

    /// True for a tab stop that has no caret. The dialog then answers the focus query and handles Tab for it, and while
    /// it is current offers it every other key first, through focused_key.
    virtual bool is_simple_tab_stop() const { return false; }
    virtual ItemResult focused_key(const Operation&) { return {}; }
    /// While it is current: a menu shortcut (WKey) that it may take before the menu does, when it has a use for it.
    virtual ItemResult shortcut_key(const Operation&) { return {}; }
    /// It has become the current item, or has ceased to be.
    virtual void focus_changed() {}
    /// A tab stop made of several controls: Tab or Shift+Tab moves among them before it leaves the item. True when
    /// the focus moved inside it.
    virtual bool tab_inside(bool /*forward*/) { return false; }
    /// It has become the current item by Tab (on its first control) or by Shift+Tab (on its last), after
    /// focus_changed.
    virtual void entered_by_tab(bool /*forward*/) {}
    /// What is scrolled into view when it has the focus.
    virtual Rect focus_rect() const { return item_.rect; }
    /// Scroll bars belong to the window, not to the item: a container around it has scrolled, or was hidden or shown.
    /// Unlike the other calls, this one comes in any port.
    virtual void place_controls() {}

    virtual ItemReading read() const { return {}; }
    /// For the layout check: what is cut or overlaps inside it.
    virtual std::vector<std::string> layout_faults() const { return {}; }

    // A container that scrolls overrides the rest.

    /// Every operation on a container, WLayout and WResize with its new rectangle already set.
    virtual ItemResult around_children(const Operation& operation) { return pass_to_children(operation); }
    /// Runs `work` in the coordinates and the clip of its content, for an operation addressed to a descendant. The port
    /// is in the coordinates of the container itself, which may lie in another one.
    virtual void in_content(const std::function<void()>& work) { work(); }
    /// Where its children are laid out, in their coordinates.
    virtual Rect content_rect() const { return item_.body(); }
    /// The part of its body through which the content is seen.
    virtual Rect view_rect() const { return item_.body(); }
    /// What turns the coordinates of its children into its own.
    virtual Point content_offset() const { return {}; }
    /// Brings a rectangle of its content into view. Called like in_content.
    virtual void reveal(const Rect&) {}

protected:
    template <class Properties>
    const Properties& properties() const {
        return std::get<Properties>(item_.def.properties);
    }

    /// Empty when the place is none.
    ByteSpan data_bytes(DataPlace place) const { return dialog_.data_record.subspan(place.offset, place.size); }
    ByteSpan data_bytes() const { return data_bytes(item_.def.data); }
    /// Its value in the data record; null when it keeps none there, or less than a T.
    template <PlainBytes T>
    T* data_as() const {
        const ByteSpan bytes = data_bytes();
        return bytes.size() >= sizeof(T) ? reinterpret_cast<T*>(bytes.data()) : nullptr;
    }

    /// Created and visible, in a dialog whose drawing is not suspended.
    bool is_showing() const;
    bool is_current() const { return dialog_.current_item == item_.number; }
    /// Unless the item has ItemFlags::NeverModifies.
    void mark_modified(Modified what);

    /// Tells the dialog procedure something about this item.
    ErrorCode tell(ItemOp operation, Arg a = {}, Arg b = {});
    /// The action of a choice: applies that block of its control list, asks to close with `close_request`, or tells the
    /// dialog procedure the notice.
    void run_action(const Operation& notice, int block, int close_request = 1);

    /// The first of `count` control numbers whose events reach this item as WWinCommand. The same on every call.
    int control_numbers(int count);
    /// From the item's coordinates to the window's.
    Rect to_window(const Rect& rect) const;
    /// What the scrolling areas around it let be seen, in the window's coordinates; none outside any.
    std::optional<Rect> view_clip() const;

    /// For WLayout and WResize, lays the children out in content_rect() first.
    ItemResult pass_to_children(const Operation& operation);

    DialogObject& dialog_;
    DialogItem& item_;
};

/// Draws a label as the dialog draws those of its items: in a row as high as a field, at the top of `rect`.
void draw_item_label(std::string_view label, const Rect& rect, bool dimmed);
/// With the gap to its item.
int item_label_width(std::string_view label);
/// Of so many average characters in the port's font.
int columns_width(int columns);
/// Between two items, one below the other.
inline constexpr int item_row_gap = 8;

/// For WHide and WShow: invalidate the item and set or clear its hidden flag.
void WMItemInvalHide(DialogItem& item);
void WMItemInvalShow(DialogItem& item);

using ItemKindFactory = std::unique_ptr<ItemKind> (*)(DialogObject& dialog, DialogItem& item);

template <class Kind>
std::unique_ptr<ItemKind> make_item_kind(DialogObject& dialog, DialogItem& item) {
    return std::make_unique<Kind>(dialog, item);
}

/// Registers the built-in kinds, and forgets the dialog hooks and the default user-item procedure.
void WMInitItemKinds();
void WMFreeItemKinds();
/// With no slot, in the first empty one after the built-in kinds: the slots up to Null stay theirs even while empty,
/// so that the embedded form can take 7 whenever it is registered. Gives the slot.
ItemKindNumber WMRegisterItemKind(ItemKindFactory factory, std::optional<ItemKindNumber> slot = {});
