// Places the items: sizes are gathered from the leaves up, and room is shared out from the window down.
#include "framework/ui/dialogs/engine.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/fonts.h"
#include "framework/ui/windows/windows.h"

#include <algorithm>

namespace dialogs {

namespace {

constexpr int window_margin = 16;
constexpr int column_gap = 12;
constexpr int wide_column_gap = 20;
constexpr int section_gap = 12;
constexpr int footer_gap = 18;
/// An item up to this much taller than a field still counts as one line.
constexpr int line_slack = 6;

using Items = std::vector<DialogItem*>;

Items laid_out(DialogObject& dialog, int first) {
    Items items = chain(dialog, first);
    std::erase_if(items, [](const DialogItem* item) { return item->placed_by_hand; });
    return items;
}

bool is_framed(const DialogItem& item) { return item.def.frame.border; }
bool is_block(const DialogItem& item) {
    using enum ItemKindNumber;
    const ItemKindNumber kind = item.def.kind;
    return item.first_child != 0 || is_framed(item) || kind == List || kind == Form || kind == User;
}

/// Stands a little apart from its neighbours.
bool is_section(const DialogItem& item) {
    return is_framed(item) || (is_block(item) && item.size.natural.height > 2 * field_height());
}

/// Takes the whole width of its column.
bool fills_width(const DialogItem& item) {
    const Placement& placement = item.def.placement;
    if (placement.grows_across)
        return true;
    if (placement.size.width != 0)
        return false;
    const auto* text = std::get_if<StaticTextDef>(&item.def.properties);
    const auto& drawing = item.def.frame.drawing;
    const bool is_separator = !drawing.empty() && drawing.front().shape == DrawStep::Shape::Line;
    return is_block(item) || is_separator || item.def.kind == ItemKindNumber::Gauge || (text && text->columns == 0);
}

/// A plain row has no label of its own: that of its first item stands in line with those of the row's neighbours.
DialogItem* label_heir(DialogObject& dialog, const DialogItem& item) {
    const ItemDef& def = item.def;
    const bool plain_row = def.kind == ItemKindNumber::Frame && def.placement.arrangement == Arrangement::Row &&
                           !is_framed(item) && def.label.empty();
    DialogItem* first = plain_row ? dialog.find(item.first_child) : nullptr;
    return first && !first->placed_by_hand ? first : nullptr;
}

DialogItem& label_owner(DialogObject& dialog, DialogItem& item) {
    DialogItem* heir = label_heir(dialog, item);
    return heir ? label_owner(dialog, *heir) : item;
}

int label_width(DialogObject& dialog, DialogItem& item) { return label_owner(dialog, item).label_width; }

int gap_between(const DialogItem& before, const DialogItem& after, Arrangement arrangement) {
    if (arrangement == Arrangement::Row) {
        const bool buttons = before.def.kind == ItemKindNumber::Buttons && after.def.kind == ItemKindNumber::Buttons;
        const auto* group = std::get_if<ButtonGroupDef>(&after.def.properties);
        if (buttons && group->type == ButtonType::Push)
            return item_row_gap;
        return after.size.label_width != 0 || group ? wide_column_gap : column_gap;
    }
    if (after.def.placement.is_footer)
        return footer_gap;
    return is_section(before) || is_section(after) ? section_gap : item_row_gap;
}

// Measuring.

Size larger(Size a, Size b) { return {std::max(a.width, b.width), std::max(a.height, b.height)}; }
Size grown(Size size, int width, int height) { return {size.width + width, size.height + height}; }

/// Gives the labelled items of a column one label width, and its pop-ups one width.
void align_column(DialogObject& dialog, const Items& items) {
    int widest_label = 0;
    int widest_pop_up = 0;
    const auto is_aligned_pop_up = [](const DialogItem* item) {
        return item->def.kind == ItemKindNumber::PopUp && item->label_width != 0 && item->def.placement.size.width == 0;
    };
    for (DialogItem* item : items) {
        widest_label = std::max(widest_label, label_width(dialog, *item));
        if (is_aligned_pop_up(item))
            widest_pop_up = std::max(widest_pop_up, item->size.natural.width);
    }
    for (DialogItem* item : items) {
        if (DialogItem& owner = label_owner(dialog, *item); owner.label_width != 0)
            owner.label_width = widest_label;
        if (is_aligned_pop_up(item))
            item->size.natural.width = item->size.minimum.width = widest_pop_up;
    }
}

Size joined(Size so_far, Size next, int gap, Arrangement arrangement) {
    Size size = larger(so_far, next);
    if (arrangement == Arrangement::Row)
        size.width = so_far.width + gap + next.width;
    if (arrangement == Arrangement::Column)
        size.height = so_far.height + gap + next.height;
    return size;
}

void measure_item(DialogObject& dialog, DialogItem& item);

/// Measures a chain, and gives what those of its items need that are not placed by hand.
ItemSize measure_chain(DialogObject& dialog, int first, Arrangement arrangement) {
    for (DialogItem* item : chain(dialog, first))
        measure_item(dialog, *item);
    const Items items = laid_out(dialog, first);
    if (arrangement != Arrangement::Row)
        align_column(dialog, items);

    ItemSize total;
    const DialogItem* previous = nullptr;
    for (DialogItem* item : items) {
        const int gap = previous ? gap_between(*previous, *item, arrangement) : 0;
        const int label = label_width(dialog, *item);
        total.natural = joined(total.natural, grown(item->size.natural, label, 0), gap, arrangement);
        total.minimum = joined(total.minimum, grown(item->size.minimum, label, 0), gap, arrangement);
        previous = item;
    }
    return total;
}

void make_room_for_hand_placed(DialogObject& dialog, int first, ItemSize& size) {
    for (const DialogItem* item : chain(dialog, first)) {
        if (!item->placed_by_hand)
            continue;
        const Size extent{item->relative.right, item->relative.bottom};
        size.natural = larger(size.natural, extent);
        size.minimum = larger(size.minimum, extent);
    }
}

/// The size of the body, with what the definition says in place of what the kind says.
ItemSize body_size(DialogItem& item) {
    ItemSize size = item.kind->measure();
    const Size given = item.def.placement.size;
    const auto settle = [](int& natural, int& minimum, int wish) {
        natural = wish != 0 ? wish : natural;
        minimum = minimum != 0 ? std::min(minimum, natural) : natural;
    };
    settle(size.natural.width, size.minimum.width, given.width);
    settle(size.natural.height, size.minimum.height, given.height);
    return size;
}

void measure_item(DialogObject& dialog, DialogItem& item) {
    item.content_size = measure_chain(dialog, item.first_child, item.def.placement.arrangement);
    make_room_for_hand_placed(dialog, item.first_child, item.content_size);

    const ItemScope scope(item);
    ItemSize size = body_size(item);
    const Insets insets = frame_insets(item.def);
    DialogItem* heir = label_heir(dialog, item);
    const int heirs_label = heir ? label_width(dialog, *heir) : 0;
    for (Size* extent : {&size.natural, &size.minimum}) {
        *extent = grown(*extent, insets.left + insets.right - heirs_label, insets.top + insets.bottom);
        *extent = larger(*extent, decoration_size(item));
    }
    size.label_width = std::max(size.label_width, item_label_width(item.def.label));
    item.size = size;
    item.label_width = size.label_width;
}

// Sharing out.

/// An item's place along a row or a column.
struct Span {
    int length = 0;
    int minimum = 0;
    bool grows = false;
};

/// Spare room goes in equal parts to those that grow; a lack is taken from each as far as it can shrink. Gives what is
/// left over.
int share(std::vector<Span>& spans, int room) {
    int growers = 0;
    int give = 0;
    for (const Span& span : spans) {
        room -= span.length;
        growers += span.grows;
        give += span.length - span.minimum;
    }
    for (Span& span : spans) {
        int change = 0;
        if (room > 0 && span.grows)
            change = room / growers--;
        if (const int own_give = span.length - span.minimum; room < 0 && own_give > 0) {
            change = std::max(-own_give, room * own_give / give);
            give -= own_give;
        }
        span.length += change;
        room -= change;
    }
    return std::max(room, 0);
}

int total_gap(const Items& items, Arrangement arrangement) {
    int total = 0;
    for (std::size_t i = 1; i < items.size(); ++i)
        total += gap_between(*items[i - 1], *items[i], arrangement);
    return total;
}

int offset_for(Alignment alignment, int spare) {
    return alignment == Alignment::Left ? 0 : std::max(0, alignment == Alignment::Center ? spare / 2 : spare);
}

/// `slot` is as wide as the column, and as high as the item.
Rect across_column(DialogObject& dialog, DialogItem& item, const Rect& slot) {
    const int label = label_width(dialog, item);
    const int wanted = fills_width(item) ? slot.width() : std::min(slot.width(), label + item.size.natural.width);
    const int width = std::max(wanted, label + item.size.minimum.width);
    const int left = slot.left + offset_for(item.def.placement.alignment, slot.width() - width);
    return {left, slot.top, left + width, slot.bottom};
}

/// In a row or on a page of that height.
int height_in(const DialogItem& item, int room) {
    const auto* bar = std::get_if<ScrollBarDef>(&item.def.properties);
    const Placement& placement = item.def.placement;
    const bool fills =
        placement.grows_down || (placement.size.height == 0 && (is_block(item) || (bar && bar->vertical)));
    return std::max(fills ? room : std::min(room, item.size.natural.height), item.size.minimum.height);
}

void arrange_column(DialogObject& dialog, const Items& items, const Rect& area) {
    std::vector<Span> spans;
    for (const DialogItem* item : items)
        spans.push_back({item->size.natural.height, item->size.minimum.height, item->def.placement.grows_down});
    const int spare = share(spans, area.height() - total_gap(items, Arrangement::Column));

    int top = area.top;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            top += gap_between(*items[i - 1], *items[i], Arrangement::Column);
        if (items[i]->def.placement.is_footer)
            top += spare;
        items[i]->relative = across_column(dialog, *items[i], {area.left, top, area.right, top + spans[i].length});
        top += spans[i].length;
    }
}

void arrange_row(DialogObject& dialog, const Items& items, const Rect& area, Alignment alignment) {
    const bool any_grows = std::ranges::any_of(items, [](auto* item) { return item->def.placement.grows_across; });
    std::vector<Span> spans;
    int line_height = 0;
    for (DialogItem* item : items) {
        const int label = label_width(dialog, *item);
        // Frames side by side reach from edge to edge.
        const bool grows = any_grows ? item->def.placement.grows_across : is_framed(*item) && fills_width(*item);
        spans.push_back({label + item->size.natural.width, label + item->size.minimum.width, grows});
        const int height = item->size.natural.height;
        line_height = std::max(line_height, height <= field_height() + line_slack ? height : field_height());
    }
    const int spare = share(spans, area.width() - total_gap(items, Arrangement::Row));

    int left = area.left + offset_for(alignment, spare);
    for (std::size_t i = 0; i < items.size(); ++i) {
        DialogItem& item = *items[i];
        if (i > 0)
            left += gap_between(*items[i - 1], item, Arrangement::Row);
        const int height = height_in(item, area.height());
        const int top = area.top + std::max(0, std::min(line_height, area.height()) - height) / 2;
        item.relative = Rect::at({left, top}, {spans[i].length, height});
        left += spans[i].length;
    }
}

void arrange_pages(DialogObject& dialog, const Items& items, const Rect& area) {
    for (DialogItem* item : items) {
        const int height = height_in(*item, area.height());
        item->relative = across_column(dialog, *item, {area.left, area.top, area.right, area.top + height});
    }
}

// The window.

constexpr ItemDef window_scroller{.kind = ItemKindNumber::ScrollArea,
                                  .placement = {.grows_across = true, .grows_down = true},
                                  .properties = ScrollAreaDef{}};

/// Moves all top-level items but the footer into a scrolling area.
void wrap_in_scroller(DialogObject& dialog) {
    Items wrapped = chain(dialog, dialog.first_item);
    const int footer = !wrapped.empty() && wrapped.back()->def.placement.is_footer ? wrapped.back()->number : 0;
    if (footer != 0)
        wrapped.pop_back();
    if (wrapped.empty() || &wrapped.front()->def == &window_scroller)
        return;

    DialogItem& scroller = dialog.items.emplace_back(window_scroller, static_cast<int>(dialog.items.size()) + 1);
    scroller.first_child = dialog.first_item;
    scroller.next = footer;
    for (DialogItem* item : wrapped)
        item->parent = scroller.number;
    wrapped.back()->next = 0;
    dialog.first_item = scroller.number;
    scroller.kind = make_kind(dialog, scroller);
}

void size_window(DialogObject& dialog, Size size) {
    const Rect client = WMGetClientRectInParent(dialog.window);
    if (client.size() != size)
        WMMoveWindow(dialog.window, client.left, client.top, size.width, size.height);
}

} // namespace

void measure_dialog(DialogObject& dialog) {
    const FontScope font(system_font);
    ItemSize size = measure_chain(dialog, dialog.first_item, Arrangement::Column);
    size.natural = grown(size.natural, 2 * window_margin, 2 * window_margin);
    size.minimum = grown(size.minimum, 2 * window_margin, 2 * window_margin);
    make_room_for_hand_placed(dialog, dialog.first_item, size);
    dialog.size = size;
}

void arrange_top_level(DialogObject& dialog, const Rect& client) {
    const FontScope font(system_font);
    arrange_column(dialog, laid_out(dialog, dialog.first_item), client.inset(window_margin, window_margin));
}

void arrange_children(DialogObject& dialog, const DialogItem& container, const Rect& content) {
    const Items items = laid_out(dialog, container.first_child);
    const Rect area = Rect::at({}, content.size());
    switch (container.def.placement.arrangement) {
        case Arrangement::Column: return arrange_column(dialog, items, area);
        case Arrangement::Row: return arrange_row(dialog, items, area, container.def.placement.alignment);
        case Arrangement::Pages: return arrange_pages(dialog, items, area);
    }
}

void fit_window(DialogObject& dialog) {
    const Size present = WMGetClientRect(dialog.window).size();
    const bool was_chosen =
        has(WMGetWindowFlags(dialog.window), WindowFlags::Resizable) && present != dialog.size.natural;
    measure_dialog(dialog);
    if (dialog.items.empty())
        return;
    size_window(dialog, was_chosen ? larger(present, dialog.size.minimum) : dialog.size.natural);

    const Size granted = WMGetClientRect(dialog.window).size();
    if (larger(granted, dialog.size.minimum) != granted && !dialog.is_created()) {
        wrap_in_scroller(dialog);
        measure_dialog(dialog);
        size_window(dialog, dialog.size.natural);
    }
    WMSetMinimumSize(dialog.window, dialog.size.minimum);
}

} // namespace dialogs
