// The kinds that need little: frames, static texts, hot areas and items that the application draws.
#include "framework/ui/dialogs/engine.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/rectangles.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/graphics/text.h"
#include "framework/ui/shell/event_loop.h"

#include <algorithm>

namespace {

/// All that shows of it is its decoration.
class PassiveItem : public ItemKind {
public:
    using ItemKind::ItemKind;
    ItemResult operate(const Operation&) override { return {}; }
    ItemReading read() const override { return {.text = std::string(item_.def.frame.title)}; }
};

/// Stands in for a built-in kind whose slot is empty.
class EmptyBox : public ItemKind {
public:
    using ItemKind::ItemKind;

    ItemSize measure() override {
        return item_.first_child != 0 ? item_.content_size : ItemSize{{columns_width(20), 2 * field_height()}};
    }

    ItemResult operate(const Operation& operation) override {
        if (operation.is_painting())
            draw_control(ControlShape::GroupFrame, item_.body());
        return {};
    }
};

class UserItem : public ItemKind {
public:
    using ItemKind::ItemKind;

    ItemSize measure() override {
        const Placement& placement = item_.def.placement;
        const int least = 2 * field_height();
        return {{least, least}, {placement.grows_across ? least : 0, placement.grows_down ? least : 0}};
    }

    ItemResult operate(const Operation& operation) override {
        const UserItemProc procedure = dialog_.user_item_proc;
        return procedure ? procedure(dialog_, item_, operation) : ItemResult{};
    }
};

class StaticText : public ItemKind {
public:
    using ItemKind::ItemKind;

    ItemSize measure() override {
        const int width = def_.columns != 0 ? columns_width(def_.columns) : own_width();
        const int lines = is_one_line() ? 1 : std::max<int>(def_.lines, std::ssize(wrap_text(text(), width)));
        return {{width, lines * GXGetFontMetrics().line_height + (lines > 1 ? label_drop() : 0)}};
    }

    ItemResult operate(const Operation& operation) override {
        switch (operation.code) {
            case WSet: set(operation); break;
            case WHilite: dimmed_ = !operation.b; break;
            case WUpdate:
            case WRedraw: break;
            default: return {};
        }
        if (is_showing())
            draw();
        return {};
    }

    bool draws_disabled_look() const override { return true; }
    ItemReading read() const override { return {.text = std::string(text()), .value = !dimmed_}; }

    std::vector<std::string> layout_faults() const override {
        const Rect body = item_.body();
        const int lines = std::ssize(wrap_text(text(), body.width()));
        if (lines * GXGetFontMetrics().line_height > body.height())
            return {"its text is cut"};
        return {};
    }

private:
    static constexpr int widest_line = 64;
    static constexpr int unknown_text_columns = 12;

    bool is_variable() const { return item_.def.data.size != 0; }
    bool is_one_line() const { return is_variable() && def_.lines == 1; }
    std::string_view text() const { return is_variable() ? terminated_text(data_bytes()) : def_.text; }

    int own_width() const {
        if (is_variable())
            return columns_width(std::min(item_.def.data.size - 1, unknown_text_columns));
        int width = 0;
        for (const std::string_view line : wrap_text(def_.text, columns_width(widest_line)))
            width = std::max(width, GXTextWidth(line));
        return width;
    }

    /// Brings the first of several lines level with the label.
    int label_drop() const {
        return item_.def.label.empty() ? 0 : (field_height() - GXGetFontMetrics().text_height()) / 2;
    }

    void set(const Operation& operation) {
        if (operation.b == -1)
            return;
        const std::string_view kept = operation.sync ? text() : std::string_view();
        store_terminated_text(data_bytes(), std::string(kept) + std::string(operation.b.text()));
    }

    void draw() const {
        if (dimmed_ || item_.is_disabled())
            GXSetTextColor(system_color(SystemColor::DisabledText));
        else if (def_.color != ColorNumber::None)
            GXSetTextColor(GXGetColor(def_.color));

        TextBoxFlags flags = def_.alignment == Alignment::Right    ? TextBoxFlags::Right
                             : def_.alignment == Alignment::Center ? TextBoxFlags::Center
                                                                   : TextBoxFlags::Left;
        Rect rect = item_.body();
        if (rect.height() < 2 * GXGetFontMetrics().line_height)
            flags |= TextBoxFlags::OneLine | TextBoxFlags::Middle;
        else
            rect.top += label_drop();
        GXDrawTextBox(text(), rect, flags);
    }

    const StaticTextDef& def_ = properties<StaticTextDef>();
    bool dimmed_ = false;
};

/// A button ignores Shift; a hot area only on a letter, so that Shift+Tab is not Tab.
Shortcut key_of_area(std::int32_t key) {
    const Shortcut shortcut = dialogs::shortcut_of_key(key);
    const bool letter = (shortcut & 0xFF) >= 'A' && (shortcut & 0xFF) <= 'Z';
    return has(key_modifiers(key), Modifiers::Shift) && !letter ? shortcut | shortcut_shift : shortcut;
}

class HotAreas : public ItemKind {
public:
    using ItemKind::ItemKind;

    ItemResult operate(const Operation& operation) override {
        switch (operation.code) {
            case WClick:
                return choose_first(
                    [&](const HotArea& area) { return holds(area, operation.b.get<const ShellEvent>().where); });
            case WKey:
            case WAutoKey: {
                const Shortcut key = key_of_area(operation.b.integer());
                return choose_first(
                    [key](const HotArea& area) { return key != 0 && (area.key == key || area.second_key == key); });
            }
            case WIdle: repeat(); return {};
            default: return {};
        }
    }

    ItemReading read() const override { return {.value = chosen_}; }

private:
    bool holds(const HotArea& area, Point point) const {
        return item_.rect.contains(point) && GXResolveRect(area.rect, item_.rect).contains(point);
    }

    ItemResult choose_first(const std::function<bool(const HotArea&)>& matches) {
        const auto area = std::ranges::find_if(areas_, matches);
        if (area == areas_.end())
            return {};
        chosen_ = static_cast<int>(area - areas_.begin()) + 1;
        held_ = area->repeats;
        act();
        return {.handled = true};
    }

    void repeat() {
        held_ = held_ && WMStillDown();
        if (held_ && holds(areas_[chosen_ - 1], GXGetMouse()))
            act();
    }

    void act() { run_action({WTextChanged, 0, chosen_}, chosen_); }

    std::span<const HotArea> areas_ = properties<HotAreasDef>().areas;
    int chosen_ = 0;
    bool held_ = false;
};

} // namespace

namespace dialogs {

std::unique_ptr<ItemKind> make_passive_item(DialogObject& dialog, DialogItem& item) {
    return make_item_kind<PassiveItem>(dialog, item);
}

std::unique_ptr<ItemKind> make_empty_box(DialogObject& dialog, DialogItem& item) {
    return make_item_kind<EmptyBox>(dialog, item);
}

std::unique_ptr<ItemKind> make_user_item(DialogObject& dialog, DialogItem& item) {
    return make_item_kind<UserItem>(dialog, item);
}

std::unique_ptr<ItemKind> make_static_text(DialogObject& dialog, DialogItem& item) {
    return make_item_kind<StaticText>(dialog, item);
}

std::unique_ptr<ItemKind> make_hot_areas(DialogObject& dialog, DialogItem& item) {
    return make_item_kind<HotAreas>(dialog, item);
}

Shortcut shortcut_of_key(std::int32_t key) {
    const char character = key_character(key);
    Shortcut shortcut =
        static_cast<std::uint8_t>(character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character);
    const Modifiers modifiers = key_modifiers(key);
    if (has(modifiers, Modifiers::Command))
        shortcut |= shortcut_command;
    if (has(modifiers, Modifiers::Alt))
        shortcut |= shortcut_alt;
    if (has(modifiers, Modifiers::Control))
        shortcut |= shortcut_control;
    return shortcut;
}

} // namespace dialogs
