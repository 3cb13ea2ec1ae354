#include "framework/ui/dialogs/pop_up_item.h"

#include "framework/ui/dialogs/engine.h"

#include <algorithm>

namespace {

constexpr int narrowest_columns = 10;
constexpr int mask_entries = 32;

/// Entries beyond the mask follow its last bit.
bool in_mask(std::uint32_t mask, std::size_t index) {
    return (mask & mask_of(std::min<int>(index + 1, mask_entries))) != 0;
}

} // namespace

PopUpItem::PopUpItem(DialogObject& dialog, DialogItem& item)
    : ItemKind(dialog, item), def_(properties<PopUpDef>()),
      box_(WMNewPopUpBox(dialog.window, {}, def_.flags, {},
                         def_.menu != 0 ? pop_up_entries(def_.menu) : pop_up_entries(def_.entries),
                         def_.initial_entry)) {}

void PopUpItem::set_entries(std::vector<PopUpMenuEntry> entries) {
    box_.entries = std::move(entries);
    if (!item_.is_created())
        return;
    const dialogs::DialogScope scope(dialog_);
    const dialogs::ItemScope font(item_);
    if (measure().natural.width > item_.body().width())
        WMRefitDialog(dialog_);
    WMItemOp(dialog_, item_.number, WRedraw, 0);
}

ItemSize PopUpItem::measure() {
    Size size = WMMeasurePopUpBox(box_);
    if (!has(def_.flags, PopUpFlags::ArrowOnly))
        size.width = std::max(size.width, columns_width(def_.columns != 0 ? def_.columns : narrowest_columns));
    return {size};
}

ItemResult PopUpItem::operate(const Operation& operation) {
    const std::uint8_t* stored_entry = operation.sync ? data_as<std::uint8_t>() : nullptr;
    const PopUpData* stored = operation.sync ? data_as<PopUpData>() : nullptr;
    switch (operation.code) {
        case WCreate: create(); break;
        case WClose: box_.visible = false; break;
        case WUpdate:
        case WRedraw:
        case WActivate: WMDrawPopUpBox(box()); break;
        case WClick:
            if (item_.rect.contains(operation.b.get<const ShellEvent>().where))
                return chosen(WMOpenPopUpBox(box()));
            break;
        case WWinCommand: return chosen(WMPopUpChoose(box(), operation.b.get<const ControlEvent>().position));
        case WSelect:
        case WSet: set_entry(stored_entry ? *stored_entry : operation.b.as<std::uint8_t>()); break;
        case WHilite: set_enabled_entries(stored ? stored->enabled_entries.get() : operation.b.mask()); break;
        case ExtraSet: set_checked_entries(stored ? stored->checked_entries.get() : operation.b.mask()); break;
        case WEnable:
            if (operation.sync) {
                box_enabled_ = static_cast<bool>(operation.b);
                WMDrawPopUpBox(box());
            }
            break;
        case WGetText: operation.b.put(std::string(box_.text())); break;
        default: break;
    }
    return {};
}

ItemResult PopUpItem::focused_key(const Operation& key) {
    if (key.code == WEditKey || key_modifiers(key.b.integer()) != Modifiers::None)
        return {};
    switch (key_character(key.b.integer())) {
        case ' ': return chosen(WMOpenPopUpBox(box()));
        case key_left:
        case key_up: return chosen(def_.toggles ? WMOpenPopUpBox(box()) : WMStepPopUpBox(box(), -1));
        case key_right:
        case key_down: return chosen(def_.toggles ? WMOpenPopUpBox(box()) : WMStepPopUpBox(box(), 1));
        default: return {};
    }
}

void PopUpItem::focus_changed() { WMDrawPopUpBox(box()); }

ItemReading PopUpItem::read() const {
    ItemReading reading{.text = std::string(box_.text()), .value = box_.current, .maximum = std::ssize(box_.entries)};
    for (const PopUpMenuEntry& entry : box_.entries) {
        const int number = std::ssize(reading.parts) + 1;
        reading.parts.push_back(
            {number, entry.text, {}, {}, entry.enabled && box_enabled_, entry.checked || number == box_.current});
    }
    return reading;
}

PopUpBox& PopUpItem::box() {
    box_.rect = item_.body();
    box_.visible = is_showing();
    box_.focused = is_current() && !dialog_.inactive;
    const bool nothing_to_choose =
        !box_.entries.empty() && std::ranges::none_of(box_.entries, &PopUpMenuEntry::enabled);
    box_.enabled = box_enabled_ && !item_.is_disabled() && !nothing_to_choose;
    return box_;
}

void PopUpItem::create() {
    if (const std::uint8_t* entry = data_as<std::uint8_t>())
        box_.current = *entry;
    if (const PopUpData* stored = data_as<PopUpData>()) {
        box_enabled_ = stored->disabled == 0;
        set_enabled_entries(stored->enabled_entries);
        set_checked_entries(stored->checked_entries);
    }
}

void PopUpItem::set_entry(int entry) {
    if (std::uint8_t* stored = data_as<std::uint8_t>())
        *stored = static_cast<std::uint8_t>(entry);
    WMSetPopUpChoice(box(), entry);
}

void PopUpItem::set_enabled_entries(std::uint32_t mask) {
    if (PopUpData* stored = data_as<PopUpData>())
        stored->enabled_entries = mask;
    for (std::size_t index = 0; index < box_.entries.size(); ++index)
        box_.entries[index].enabled = in_mask(mask, index);
    WMDrawPopUpBox(box());
}

void PopUpItem::set_checked_entries(std::uint32_t mask) {
    checked_ = mask;
    if (PopUpData* stored = data_as<PopUpData>())
        stored->checked_entries = mask;
    for (std::size_t index = 0; index < box_.entries.size(); ++index)
        box_.entries[index].checked = (mask & mask_of(index + 1)) != 0;
}

ItemResult PopUpItem::chosen(int entry) {
    if (entry == 0 || dialog_.closing)
        return {.handled = true};
    set_entry(entry);
    if (def_.toggles) {
        set_checked_entries(checked_ ^ mask_of(entry));
        WMSetPopUpChoice(box(), 0);
    }
    run_action({WTextChanged, 0, entry}, entry);
    mark_modified(Modified::PopUp);
    return {.answer = entry, .handled = true};
}

void WMSetPopUpEntries(DialogObject& dialog, ItemRef item, std::span<const std::string> texts) {
    if (PopUpItem* pop_up = dialog.find_kind<PopUpItem>(item))
        pop_up->set_entries(pop_up_entries(std::vector<std::string_view>(texts.begin(), texts.end())));
}

void WMSetPopUpMenu(DialogObject& dialog, ItemRef item, int menu) {
    if (PopUpItem* pop_up = dialog.find_kind<PopUpItem>(item))
        pop_up->set_entries(pop_up_entries(menu));
}
