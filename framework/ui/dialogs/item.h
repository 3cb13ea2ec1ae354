// The everyday operations on an item, by name: `Item(dialog, "SORT"_cc).enable(sorted)`.
#pragma once

#include "framework/ui/dialogs/dialog.h"

/// Each call is one WMItemOp, so an item that the dialog lacks is harmless. A disabled item takes only set(), load(),
/// enable() and the messages of its kind.
class Item {
public:
    Item(DialogObject& dialog, ItemRef item) : dialog_(dialog), item_(item) {}

    ItemResult send(ItemOp operation, Arg a = {}, Arg b = {}) const {
        return WMItemOp(dialog_, item_, operation, a, b);
    }
    DialogObject& dialog() const { return dialog_; }
    bool exists() const { return dialog_.find(item_) != nullptr; }

    void show(bool visible = true) const { send(visible ? WShow : WHide); }
    void hide() const { send(WHide); }
    void enable(bool enabled = true) const { send(WEnable, {}, enabled); }
    void disable() const { enable(false); }
    void redraw() const { send(WRedraw, 1); }

    /// The text of a text, the mask of check boxes or radio buttons, the entry of a pop-up, the row count of a list,
    /// the maximum of a gauge or a scroll bar.
    void set(Arg value) const { send(WSet, {}, value); }
    /// Shows what the data record holds for buttons, a pop-up, a list or an edit item.
    void load() const { send(WSet | WSync); }
    /// The row of a list, the position of a gauge or a scroll bar.
    void select(int value) const { send(WSelect, {}, value); }

    /// Enables the buttons or entries of the mask, and disables the others.
    void enable_only(std::uint32_t mask) const { send(WHilite, {}, mask); }
    void enable_button(int button, bool enabled = true) const {
        send(enabled ? WButtonsEnable : WButtonsDisable, {}, mask_of(button));
    }
    void set_caption(int button, std::string_view caption) const { send(WButtonSetCaption, button, caption); }
    void set_picture(int picture) const { send(WSetMinimum, {}, picture); }

    /// Puts the caret in a field of a form or an edit item.
    void accept(Arg field = 1) const { send(WAccept, field, 1); }
    void end_accept() const { send(WEndaccept, 1, 0); }

private:
    DialogObject& dialog_;
    ItemRef item_;
};
