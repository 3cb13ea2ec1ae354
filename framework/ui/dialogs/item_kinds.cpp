// The table of item kinds.
#include "framework/ui/dialogs/engine.h"
#include "framework/ui/dialogs/pop_up_item.h"

#include <map>

namespace {

std::map<ItemKindNumber, ItemKindFactory> kinds;

} // namespace

void WMInitItemKinds() {
    using enum ItemKindNumber;
    dialogs::forget_dialog_hooks();
    kinds = {
        {Frame, dialogs::make_passive_item},   {StaticText, dialogs::make_static_text},
        {Buttons, dialogs::make_button_group}, {EditText, dialogs::make_edit_text_item},
        {PopUp, make_item_kind<PopUpItem>},    {List, dialogs::make_list_item},
        {HotAreas, dialogs::make_hot_areas},   {ScrollBar, dialogs::make_scroll_bar_item},
        {Gauge, dialogs::make_gauge_item},     {ScrollArea, dialogs::make_scroll_area},
        {Form, dialogs::make_form_item},       {Null, dialogs::make_passive_item},
    };
}

void WMFreeItemKinds() { kinds.clear(); }

ItemKindNumber WMRegisterItemKind(ItemKindFactory factory, std::optional<ItemKindNumber> slot) {
    int free_slot = to_underlying(ItemKindNumber::Null) + 1;
    while (kinds.contains(ItemKindNumber{free_slot}))
        ++free_slot;
    const ItemKindNumber number = slot.value_or(ItemKindNumber{free_slot});
    kinds[number] = factory;
    return number;
}

std::unique_ptr<ItemKind> dialogs::make_kind(DialogObject& dialog, DialogItem& item) {
    const ItemKindNumber number = item.def.kind;
    if (const auto kind = kinds.find(number); kind != kinds.end())
        return kind->second(dialog, item);
    const bool built_in = number >= ItemKindNumber::Frame && number <= ItemKindNumber::Null;
    return built_in ? make_empty_box(dialog, item) : make_user_item(dialog, item);
}
