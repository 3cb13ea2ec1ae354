// Finding items, by code or by place, and what can be read and set of any of them.
#include "framework/ui/dialogs/engine.h"

#include <algorithm>

using namespace dialogs;

namespace {

void add_in_tree_order(DialogObject& dialog, int first, std::vector<DialogItem*>& order) {
    for (DialogItem* item : chain(dialog, first)) {
        order.push_back(item);
        add_in_tree_order(dialog, item->first_child, order);
    }
}

int number_of(const DialogItem* item) { return item ? item->number : 0; }

/// From `offset` bytes into the item's value, at most `size` bytes.
ByteSpan item_data(DialogObject& dialog, const DialogItem* item, int offset, std::size_t size) {
    const std::int64_t start = item ? std::int64_t{item->def.data.offset} + offset : -1;
    if (start < 0 || start > std::ssize(dialog.data_record) || item->def.data.size == 0)
        return {};
    const ByteSpan rest = dialog.data_record.subspan(start);
    return rest.first(std::min(size, rest.size()));
}

} // namespace

namespace dialogs {

std::vector<DialogItem*> chain(DialogObject& dialog, int first) {
    std::vector<DialogItem*> items;
    for (DialogItem* item = dialog.find(first); item; item = dialog.find(item->next))
        items.push_back(item);
    return items;
}

std::vector<DialogItem*> tree_order(DialogObject& dialog) {
    std::vector<DialogItem*> order;
    add_in_tree_order(dialog, dialog.first_item, order);
    return order;
}

bool is_visible(DialogObject& dialog, const DialogItem& item) {
    const DialogItem* parent = dialog.find(item.parent);
    return !item.is_hidden() && (!parent || is_visible(dialog, *parent));
}

std::optional<Rect> view_clip(DialogObject& dialog, const DialogItem& item) {
    std::optional<Rect> clip;
    for (const DialogItem* around = dialog.find(item.parent); around; around = dialog.find(around->parent)) {
        if (around->def.kind != ItemKindNumber::ScrollArea)
            continue;
        const Rect view = WMItemRectToWindow(dialog, around->number, around->kind->view_rect());
        clip = clip ? clip->intersected(view) : view;
    }
    return clip;
}

void place_controls(DialogObject& dialog) {
    for (DialogItem* item : tree_order(dialog))
        item->kind->place_controls();
}

} // namespace dialogs

DialogItem::DialogItem(const ItemDef& definition, int item_number)
    : def(definition), number(item_number), code(def.code), flags(def.flags), parent(def.parent),
      relative(def.placement.rect.value_or(Rect{})), placed_by_hand(def.placement.rect.has_value()) {}

DialogItem::~DialogItem() = default;

DialogItem* DialogObject::find(ItemRef item) {
    if (item.is_number())
        return item.number() >= 1 && item.number() <= std::ssize(items) ? &items[item.number() - 1] : nullptr;
    const auto found = std::ranges::find(items, item.code(), &DialogItem::code);
    return found == items.end() ? nullptr : &*found;
}

int WMFindItem(DialogObject& dialog, ItemRef item) { return number_of(dialog.find(item)); }

int WMGetItemParent(DialogObject& dialog, ItemRef item) {
    const DialogItem* found = dialog.find(item);
    return found ? found->parent : 0;
}

std::optional<ItemRects> WMGetItemRects(DialogObject& dialog, ItemRef item) {
    const DialogItem* found = dialog.find(item);
    return found ? std::optional(ItemRects{found->rect, found->relative}) : std::nullopt;
}

int WMSetItemRects(DialogObject& dialog, ItemRef item, std::optional<Rect> resolved, std::optional<Rect> relative) {
    DialogItem* found = dialog.find(item);
    if (!found)
        return 0;
    found->rect = resolved.value_or(found->rect);
    found->relative = relative.value_or(found->relative);
    found->placed_by_hand |= relative.has_value();
    return found->number;
}

int WMSetItemLaidOut(DialogObject& dialog, ItemRef item, bool laid_out) {
    DialogItem* found = dialog.find(item);
    if (!found)
        return 0;
    if (!laid_out)
        found->relative = {};
    found->placed_by_hand = !laid_out;
    return found->number;
}

int WMSizeItem(DialogObject& dialog, ItemRef item, int width, int height, SizeItemFlags flags) {
    DialogItem* found = dialog.find(item);
    if (!found)
        return 0;
    const auto change = [](int near_edge, int& far_edge, int amount, bool add) {
        if (add)
            far_edge += amount;
        else if (amount != keep_extent)
            far_edge = near_edge + amount;
    };
    Rect& rect = found->rect;
    change(rect.left, rect.right, width, has(flags, SizeItemFlags::AddWidth));
    change(rect.top, rect.bottom, height, has(flags, SizeItemFlags::AddHeight));
    return found->number;
}

int WMPutItemData(DialogObject& dialog, ItemRef item, int offset, ByteView bytes) {
    const DialogItem* found = dialog.find(item);
    const ByteSpan room = item_data(dialog, found, offset, bytes.size());
    std::ranges::copy(bytes.first(room.size()), room.begin());
    return number_of(found);
}

int WMGetItemData(DialogObject& dialog, ItemRef item, int offset, ByteSpan bytes) {
    const DialogItem* found = dialog.find(item);
    std::ranges::copy(item_data(dialog, found, offset, bytes.size()), bytes.begin());
    return number_of(found);
}

std::string WMGetItemText(DialogObject& dialog, ItemRef item) {
    const DialogItem* found = dialog.find(item);
    return found ? found->kind->read().text : std::string();
}

void WMRevealItemRect(DialogObject& dialog, ItemRef item, const Rect& rect) {
    const DialogItem* found = dialog.find(item);
    const DialogItem* parent = found ? dialog.find(found->parent) : nullptr;
    if (!parent || dialog.closed)
        return;
    at_item(dialog, *parent, [&] {
        const ItemScope scope(*parent);
        parent->kind->reveal(rect);
    });
    WMRevealItemRect(dialog, parent->number, rect.moved(parent->kind->content_offset()));
}

Rect WMItemRectToWindow(DialogObject& dialog, ItemRef item, const Rect& rect) {
    Rect moved = rect;
    for (int around = WMGetItemParent(dialog, item); around != 0; around = WMGetItemParent(dialog, around))
        moved = moved.moved(dialog.find(around)->kind->content_offset());
    return moved;
}

ItemHit WMItemHit(DialogObject& dialog, ItemRef item, Point point) {
    const DialogItem* found = dialog.find(item);
    if (!found || !is_visible(dialog, *found))
        return {};
    const Rect rect = WMItemRectToWindow(dialog, item, found->rect);
    const bool inside = rect.contains(point) && view_clip(dialog, *found).value_or(rect).contains(point);
    return inside ? ItemHit{found->number, rect} : ItemHit{};
}

ItemHit WMFindItemAt(DialogObject& dialog, ItemRef first_item, Point point) {
    for (const DialogItem* item : chain(dialog, WMFindItem(dialog, first_item))) {
        const ItemHit hit = WMItemHit(dialog, item->number, point);
        if (hit.item == 0)
            continue;
        const ItemHit inner = WMFindItemAt(dialog, item->first_child, point);
        return inner.item != 0 ? inner : hit;
    }
    return {};
}

HitChange WMTrackHitItem(DialogObject& dialog, Point point) {
    const ItemHit hit = WMFindItemAt(dialog, dialog.first_item, point);
    HitChange change = hit.item != 0 ? HitChange::Inside : HitChange::Outside;
    if (hit.item != dialog.hit_item) {
        change |= HitChange::Changed;
        set_bits(change, HitChange::Entered, hit.item != 0);
        set_bits(change, HitChange::Left, dialog.hit_item > 0);
    }
    dialog.hit_item = hit.item;
    dialog.hit_rect = hit.rect;
    return change;
}
