// Opening a window from its creation data at the place where the user left it, and the other small window helpers.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/window_id.h"
#include "framework/ui/dialogs/item_ops.h"

#include <optional>
#include <utility>

/// Moved to the left given, or centred across the desk when it is narrower; the same downwards with the top.
Rect center_window_rect(Rect rect, const Rect& desk, int top, int left);

/// Where a window goes: where it was saved, when its corner is still on the desk below its top band; else centred,
/// 80 points down.
Rect place_layout_window(const Rect& natural, const std::optional<Rect>& saved, const Rect& desk);

/// Brings an open window forward, or opens it from its creation data at its place. -1 when it is open now; 0 when it
/// has no creation data.
int open_layout_window(int member, int window_number);
/// At the rectangle given; -1 when it has no creation data.
int open_layout_window_at(int member, int window_number, const Rect& rect);
void close_member_window(int member);

/// What the call that opens a dialog hands to it: held only during that call, until the dialog's first event takes it
/// into the dialog's own state. A dialog that is open already takes it at the event that brings it forward.
template <class Value>
class DialogHandOver {
public:
    /// `open` opens the window, or brings it forward; what no event took is dropped when it returns.
    template <class Open>
    auto hand(Value value, Open open) {
        pending_ = std::move(value);
        auto opened = open();
        pending_.reset();
        return opened;
    }
    /// At each of the dialog's events: what it has just been handed, into `kept`.
    void take(std::optional<Value>& kept) {
        if (!pending_)
            return;
        kept = std::move(*pending_);
        pending_.reset();
    }
    /// At the one event where the dialog takes what it is handed (its layout): that value, or none.
    std::optional<Value> take() { return std::exchange(pending_, std::nullopt); }

private:
    std::optional<Value> pending_;
};

class DialogObject;
/// The pop-up item offers the entries of that pop-up menu from now on; its chosen entry stays.
void set_item_popup_menu(ItemRef item, int menu, DialogObject& dialog);

/// The form of the item shows slots of colour entry 11 in medium grey and those of entry 5 in white.
void set_form_colors(WindowId window, DialogObject& dialog, ItemRef item);
