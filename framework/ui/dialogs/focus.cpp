// Which item has the focus, and how Tab moves it.
#include "framework/ui/dialogs/engine.h"

#include <algorithm>
#include <utility>

namespace dialogs {

namespace {

void show_focus_change(DialogObject& dialog, DialogItem* item) {
    if (!item || !item->is_created())
        return;
    at_item(dialog, *item, [&] {
        const ItemScope scope(*item);
        item->kind->focus_changed();
        if (has(item->flags, ItemFlags::FocusFrame))
            invalidate(item->rect);
    });
}

bool is_tab_stop(DialogObject& dialog, const DialogItem& item, TabStops stops) {
    return has(item.flags, ItemFlags::TabStop) && !item.is_disabled() && is_visible(dialog, item) &&
           (stops == TabStops::All || !item.kind->is_simple_tab_stop());
}

/// Once round, ending with `from` itself. With no `from`, from the first item or the last.
std::vector<DialogItem*> tab_order(DialogObject& dialog, const DialogItem* from, Direction direction) {
    std::vector<DialogItem*> order = tree_order(dialog);
    if (direction == Direction::Backward)
        std::ranges::reverse(order);
    if (from)
        std::ranges::rotate(order, std::ranges::find(order, from) + 1);
    return order;
}

void announce_focus(DialogObject& dialog, DialogItem& item) {
    // A form scrolls to its own caret.
    if (item.def.kind != ItemKindNumber::Form)
        WMRevealItemRect(dialog, item.number, item.kind->focus_rect());
    (void)tell(dialog, &item, WFocusGained, 1);
}

/// Buttons that are all disabled are no place to stop.
bool has_something_to_work(const DialogItem& item) {
    return item.def.kind != ItemKindNumber::Buttons || std::ranges::any_of(item.kind->read().parts, &ItemPart::enabled);
}

bool focus_first_willing(DialogObject& dialog, const std::vector<DialogItem*>& candidates, TabStops stops,
                         std::optional<Direction> by_tab = std::nullopt) {
    for (DialogItem* item : candidates) {
        if (!is_tab_stop(dialog, *item, stops) || !has_something_to_work(*item))
            continue;
        if (send_to_item(dialog, *item, {WSelect, 1, -1}).takes_focus) {
            if (by_tab && dialog.current_item == item->number)
                at_item(dialog, *item, [&] {
                    const ItemScope scope(*item);
                    item->kind->entered_by_tab(*by_tab == Direction::Forward);
                });
            announce_focus(dialog, *item);
            return true;
        }
    }
    return false;
}

bool has_default_button(const DialogItem& item) {
    if (item.def.kind != ItemKindNumber::Buttons)
        return false;
    const auto& def = std::get<ButtonGroupDef>(item.def.properties);
    return def.type == ButtonType::Push &&
           std::ranges::any_of(def.buttons, [](const ButtonDef& button) { return button.shortcut == key_return; });
}

bool tab_inside(DialogObject& dialog, DialogItem& item, Direction direction) {
    bool moved = false;
    at_item(dialog, item, [&] {
        const ItemScope scope(item);
        moved = item.kind->tab_inside(direction == Direction::Forward);
    });
    if (moved)
        WMRevealItemRect(dialog, item.number, item.kind->focus_rect());
    return moved;
}

std::optional<Direction> tab_direction(const Operation& key) {
    if (key.code == WEditKey || key_character(key.b.integer()) != key_tab)
        return std::nullopt;
    switch (key_modifiers(key.b.integer())) {
        case Modifiers::None: return Direction::Forward;
        case Modifiers::Shift: return Direction::Backward;
        default: return std::nullopt;
    }
}

} // namespace

void set_current_item(DialogObject& dialog, int item) {
    const int previous = std::exchange(dialog.current_item, item);
    if (previous == item || dialog.closing)
        return;
    show_focus_change(dialog, dialog.find(previous));
    show_focus_change(dialog, dialog.find(item));
}

void move_focus(DialogObject& dialog, DialogItem& from, Direction direction, TabStops stops, bool by_tab) {
    (void)tell(dialog, &from, WFocusLost, 1);
    if (DialogItem* current = dialog.find(dialog.current_item)) {
        send_to_item(dialog, *current, {WEndaccept, 1, 0});
        set_current_item(dialog, 0);
    }
    focus_first_willing(dialog, tab_order(dialog, &from, direction), stops,
                        by_tab ? std::optional(direction) : std::nullopt);
}

bool focus_default_buttons(DialogObject& dialog) {
    for (DialogItem* item : tree_order(dialog)) {
        if (!has_default_button(*item) || !is_tab_stop(dialog, *item, TabStops::All) || !has_something_to_work(*item))
            continue;
        if (dialog.current_item != item->number && WMSetFocusItem(dialog, item->number).failed())
            return true;
        return dialog.current_item == item->number;
    }
    return false;
}

void focus_first_item(DialogObject& dialog) {
    std::vector<DialogItem*> order = tree_order(dialog);
    for (DialogItem* item : order) {
        if (!is_tab_stop(dialog, *item, TabStops::WithCaret))
            continue;
        dialog.focus_status = ok;
        if (send_to_item(dialog, *item, {WAccept, 1, 1}).takes_focus)
            announce_focus(dialog, *item);
        if (dialog.current_item != 0 || dialog.focus_status.failed())
            return;
    }
    // With nothing to type into, the arrows are most useful in a list.
    std::ranges::stable_partition(order, [](const DialogItem* item) { return item->def.kind == ItemKindNumber::List; });
    focus_first_willing(dialog, order, TabStops::All);
}

ItemResult offer_key_to_focus(DialogObject& dialog, const Operation& key) {
    DialogItem* current = dialog.find(dialog.current_item);
    if (!current || !current->kind->is_simple_tab_stop() || !is_tab_stop(dialog, *current, TabStops::All))
        return {};
    if (const std::optional<Direction> direction = tab_direction(key)) {
        if (!tab_inside(dialog, *current, *direction))
            move_focus(dialog, *current, *direction, TabStops::All, true);
        return {.handled = true};
    }

    ItemResult result;
    at_item(dialog, *current, [&] {
        const ItemScope scope(*current);
        result = current->kind->focused_key(key);
    });
    if (result.handled && dialog.current_item == current->number)
        WMRevealItemRect(dialog, current->number, current->kind->focus_rect());
    return result;
}

ItemResult offer_shortcut_to_focus(DialogObject& dialog, const Operation& key) {
    DialogItem* current = dialog.find(dialog.current_item);
    if (dialog.closed || !current || !current->kind || !dialog.is_created())
        return {};
    ItemResult result;
    at_item(dialog, *current, [&] {
        const ItemScope scope(*current);
        result = current->kind->shortcut_key(key);
    });
    return result;
}

bool enter_with_tab(DialogObject& dialog, const Operation& key) {
    const std::optional<Direction> direction = tab_direction(key);
    if (!direction)
        return false;
    DialogItem* current = dialog.find(dialog.current_item);
    if (WMSetFocusItem(dialog, no_item).failed())
        return true;
    return focus_first_willing(dialog, tab_order(dialog, current, *direction), TabStops::All, direction);
}

} // namespace dialogs

using namespace dialogs;

ErrorCode WMSetFocusItem(DialogObject& dialog, ItemRef item, Arg field) {
    const DialogScope scope(dialog);
    DialogItem* wanted = dialog.find(item);
    DialogItem* current = dialog.find(dialog.current_item);
    if (wanted == current || (!wanted && !item.is_none()))
        return ok;

    if (current) {
        dialog.focus_status = ok;
        send_to_item(dialog, *current, {WEndaccept, 1, 0});
        TRY(dialog.focus_status);
        (void)tell(dialog, current, WFocusLost, wanted != nullptr);
        set_current_item(dialog, 0);
    }
    if (!wanted)
        return ok;

    set_current_item(dialog, wanted->number);
    dialog.focus_status = ok;
    send_to_item(dialog, *wanted, {WAccept, field, 1});
    if (const ErrorCode status = dialog.focus_status; status.failed()) {
        set_current_item(dialog, 0);
        return status;
    }
    (void)tell(dialog, wanted, WFocusGained, 1);
    return ok;
}

void WMSelectItem(DialogObject& dialog, ItemRef item, Arg value) {
    const DialogScope scope(dialog);
    DialogItem* wanted = dialog.find(item);
    DialogItem* current = dialog.find(dialog.current_item);
    // To a pop-up or a list, WSelect would mean another value.
    if (current && current != wanted && !current->kind->is_simple_tab_stop())
        send_to_item(dialog, *current, {WSelect, 1, 0});
    if (wanted)
        send_to_item(dialog, *wanted, {WSelect, 1, value.is_null() ? Arg(-1) : value});
    set_current_item(dialog, wanted ? wanted->number : 0);
}

CurrentItem WMGetCurrentItem(DialogObject& dialog) {
    CurrentItem current{.item = dialog.find(dialog.current_item)};
    if (current.item)
        send_to_item(dialog, *current.item, {WTextGetSelLen, &current.selection_length, &current.selection_type});
    return current;
}
