#include "framework/ui/dialogs/pop_up_box.h"

#include "framework/runtime/app_resources.h"
#include "framework/ui/dialogs/engine.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/shapes.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view separator = "-";

bool has_entry(const PopUpBox& box, int entry) { return entry >= 1 && entry <= std::ssize(box.entries); }

bool can_be_chosen(const PopUpMenuEntry& entry) { return entry.enabled && entry.text != separator; }

int widest_entry(const PopUpBox& box) {
    int width = pop_up_box_size({}).width;
    for (const PopUpMenuEntry& entry : box.entries)
        width = std::max(width, pop_up_box_size(entry.text).width);
    return width;
}

std::string fitted(std::string_view text, int box_width) {
    constexpr std::string_view ellipsis = "...";
    std::string shown(text);
    while (!text.empty() && pop_up_box_size(shown).width > box_width) {
        text.remove_suffix(1);
        shown = std::string(text) + std::string(ellipsis);
    }
    return shown;
}

} // namespace

std::string_view PopUpBox::text() const {
    return has_entry(*this, current) ? std::string_view(entries[current - 1].text) : std::string_view();
}

Rect PopUpBox::box_rect() const { return {rect.left + item_label_width(label), rect.top, rect.right, rect.bottom}; }

std::vector<PopUpMenuEntry> pop_up_entries(std::span<const std::string_view> texts) {
    std::vector<PopUpMenuEntry> entries;
    for (const std::string_view text : texts)
        entries.push_back({std::string(text)});
    return entries;
}

std::vector<PopUpMenuEntry> pop_up_entries(int menu) {
    const PopUpMenuDef* def = RFGetAppResource<PopUpMenuDef>(menu);
    return def ? pop_up_entries(def->entries) : std::vector<PopUpMenuEntry>();
}

PopUpBox WMNewPopUpBox(WindowId window, const Rect& rect, PopUpFlags flags, std::string_view label,
                       std::vector<PopUpMenuEntry> entries, int initial_entry) {
    return {
        window, rect, flags, std::string(label), std::move(entries), initial_entry, has(flags, PopUpFlags::Visible)};
}

Size WMMeasurePopUpBox(const PopUpBox& box) {
    const int width = has(box.flags, PopUpFlags::ArrowOnly) ? pop_up_box_size({}).width : widest_entry(box);
    return {item_label_width(box.label) + width, field_height()};
}

void WMDrawPopUpBox(const PopUpBox& box) {
    if (!box.visible)
        return;
    const Rect rect = box.box_rect();
    if (!box.label.empty())
        draw_item_label(box.label, {box.rect.left, rect.top, rect.left, rect.bottom}, !box.enabled);

    ControlState state = ControlState::Normal;
    set_bits(state, ControlState::Disabled, !box.enabled);
    set_bits(state, ControlState::Focused, box.focused);
    set_bits(state, ControlState::Pressed, box.open);
    draw_pop_up_box(rect, has(box.flags, PopUpFlags::ArrowOnly) ? "" : fitted(box.text(), rect.width()), state);
}

void WMSetPopUpChoice(PopUpBox& box, int entry) {
    box.current = entry;
    WMDrawPopUpBox(box);
}

bool WMSetPopUpVisible(PopUpBox& box, bool visible) { return std::exchange(box.visible, visible); }

void WMEnablePopUpEntry(PopUpBox& box, int entry, bool enable, bool draw) {
    if (entry == 0)
        box.enabled = enable;
    else if (has_entry(box, entry))
        box.entries[entry - 1].enabled = enable;
    if (draw)
        WMDrawPopUpBox(box);
}

void WMMovePopUpBox(PopUpBox& box, const Rect& rect, MovePopUpFlags flags) {
    if (has(flags, MovePopUpFlags::InvalidateOld))
        dialogs::invalidate(box.rect);
    box.rect = rect;
    if (has(flags, MovePopUpFlags::DrawNow))
        WMDrawPopUpBox(box);
    else
        dialogs::invalidate(rect);
}

int WMTrackPopUpBox(PopUpBox& box, Point where) { return box.rect.contains(where) ? WMOpenPopUpBox(box) : 0; }

int WMOpenPopUpBox(PopUpBox& box) {
    if (!box.visible || !box.enabled || box.entries.empty())
        return 0;
    std::vector<PopUpMenuEntry> entries = box.entries;
    if (has(box.flags, PopUpFlags::CheckMark) && has_entry(box, box.current))
        entries[box.current - 1].checked = true;
    const Rect rect = current_port().to_surface(box.box_rect());
    const int left = has(box.flags, PopUpFlags::RightAligned) ? rect.right - widest_entry(box) : rect.left;

    box.open = true;
    WMDrawPopUpBox(box);
    const int choice = MNTrackPopUpMenu(box.window, {left, rect.bottom}, entries, box.current, rect.width());
    box.open = false;
    WMDrawPopUpBox(box);
    return WMPopUpChoose(box, choice);
}

int WMStepPopUpBox(PopUpBox& box, int direction) {
    if (!box.enabled)
        return 0;
    int entry = has_entry(box, box.current) ? box.current + direction : 1;
    while (has_entry(box, entry) && !can_be_chosen(box.entries[entry - 1]))
        entry += direction;
    return WMPopUpChoose(box, entry);
}

int WMPopUpChoose(PopUpBox& box, int entry) {
    if (!has_entry(box, entry) || (entry == box.current && !has(box.flags, PopUpFlags::Repeats)))
        return 0;
    WMSetPopUpChoice(box, entry);
    return entry;
}
