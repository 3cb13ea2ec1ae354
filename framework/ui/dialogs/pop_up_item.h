// The dialog item that chooses one entry of a pop-up box.
#pragma once

#include "framework/ui/dialogs/item_kind.h"
#include "framework/ui/dialogs/pop_up_box.h"

// Both replace a pop-up's entries, from WLayout on. Its value stays, and the window makes room if it must.
void WMSetPopUpEntries(DialogObject& dialog, ItemRef item, std::span<const std::string> texts);
/// By the number of a PopUpMenuDef.
void WMSetPopUpMenu(DialogObject& dialog, ItemRef item, int menu);

class PopUpItem : public ItemKind {
public:
    PopUpItem(DialogObject& dialog, DialogItem& item);

    void set_entries(std::vector<PopUpMenuEntry> entries);

    ItemSize measure() override;
    ItemResult operate(const Operation& operation) override;
    bool draws_disabled_look() const override { return true; }
    bool is_simple_tab_stop() const override { return true; }
    ItemResult focused_key(const Operation& key) override;
    void focus_changed() override;
    ItemReading read() const override;

private:
    /// The box, brought in line with the item.
    PopUpBox& box();
    void create();
    void set_entry(int entry);
    void set_enabled_entries(std::uint32_t mask);
    void set_checked_entries(std::uint32_t mask);
    ItemResult chosen(int entry);

    const PopUpDef& def_;
    PopUpBox box_;
    bool box_enabled_ = true;
    std::uint32_t checked_ = 0;
};
