#include "framework/ui/forms/drop_down.h"

#include "framework/runtime/text_tools.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/fonts.h"
#include "framework/ui/graphics/port.h"
#include "framework/ui/graphics/shapes.h"

#include <algorithm>

namespace {

constexpr int least_height = 50;
constexpr int most_height = 100;
constexpr FontSpec list_font{.number = FontNumber::Monaco};

} // namespace

void draw_drop_down_button(const Rect& rect, bool pressed) {
    draw_control(ControlShape::PushButton, rect, pressed ? ControlState::Pressed : ControlState::Normal);
    const Point middle = rect.center();
    const Color arrow = system_color(SystemColor::Text);
    // A downward arrow of 9 × 5 pixels.
    for (int line = 0; line < 5; ++line)
        GXDrawLine({middle.x - 4 + line, middle.y - 2 + line}, {middle.x + 4 - line, middle.y - 2 + line}, arrow);
}

DropDownList::~DropDownList() { close(); }

int find_list_entry(const std::vector<std::string>& entries, std::string_view text) {
    if (text.empty())
        return 0;
    const std::string wanted = TXToUpper(text);
    const auto found =
        std::ranges::find_if(entries, [&](const std::string& entry) { return TXToUpper(entry).starts_with(wanted); });
    return found == entries.end() ? -1 : static_cast<int>(found - entries.begin()) + 1;
}

void DropDownList::open(FormView& owner, int field, const Rect& rect) {
    close();
    just_dismissed = false;
    view = &owner;
    alive = owner.weak_from_this();
    index = field;
    entries = owner.list_entries(field);
    if (entries.empty())
        return;

    DialogObject* dialog = owner.dialog();
    const WindowId host = dialog ? dialog->window : WMGetActiveWindow();
    const Rect field_rect = dialog ? WMItemRectToWindow(*dialog, owner.owner_code(), rect) : rect;
    const int row_height = [] {
        const FontScope font(list_font);
        return default_row_height();
    }();
    const int shown = std::min<int>(static_cast<int>(entries.size()), drop_down_rows);
    const int height = std::clamp((row_height + 1) * shown + 2, least_height, most_height);
    placed = place_by(field_rect, host, height);
    window = WMNewPopUpWindow(host, placed, "list"_cc,
                              [this](WindowId, const WindowData&, WindowEvent event, Arg, Arg second) {
                                  return window_event(event, second);
                              });
    make_list(row_height, shown);
    if (const int found = find_list_entry(entries, owner.open_text()); found > 0) {
        LSSelectRow(*list, found);
        LSScrollToRow(*list, found);
    }
    LSActivate(*list, true);
    {
        const PortScope port(window);
        LSRedraw(*list);
    }
}

Rect DropDownList::place_by(const Rect& field, WindowId host, int height) {
    const Rect desk = WMGetDeskRect(DeskFlags::ClientOnly);
    const Rect client = WMGetClientRectInParent(host);
    const Rect desk_in_client = desk.moved({-client.left, -client.top});
    Rect rect{field.left, field.bottom + 1, field.right, field.bottom + 1 + height};
    if (rect.bottom > desk_in_client.bottom)
        rect = {field.left, field.top - 1 - height, field.right, field.top - 1};
    rect.left = std::max(rect.left, desk_in_client.left);
    rect.right = std::min(rect.right, desk_in_client.right);
    return rect;
}

int DropDownList::window_event(WindowEvent event, Arg second) {
    if (!list)
        return 0;
    switch (event) {
        case WindowEvent::Update: LSRedraw(*list); break;
        case WindowEvent::MouseDown: {
            // A click takes the entry; a double click also closes the list and moves on.
            const ListClick click = LSClick(*list, second.get<const ShellEvent>().where);
            if (click == ListClick::DoubleClick)
                choose(true);
            else if (click == ListClick::Selected)
                take();
            break;
        }
        case WindowEvent::Wheel: LSWheel(*list, second.integer()); break;
        case WindowEvent::Command: LSScrollMessage(*list, second.get<ControlEvent>()); break;
        case WindowEvent::Dismiss:
            just_dismissed = true;
            close();
            break;
        default: break;
    }
    return 0;
}

void DropDownList::make_list(int row_height, int shown) {
    const Rect inside{0, 0, placed.width(), placed.height()};
    list = LSNew(
        window, inside, row_height, 0, shown, static_cast<int>(entries.size()), 0,
        ListFlags::VerticalBar | ListFlags::NarrowBars,
        [this](ListCall& call) {
            if (call.selector == ListSelector::Row && call.row >= 1 && call.row <= std::ssize(entries))
                call.text = entries[call.row - 1];
            return ListAnswer::DrawText;
        },
        list_font, 0);
}

void DropDownList::close() {
    list.reset();
    if (const WindowId closing = std::exchange(window, WindowId::None); closing != WindowId::None)
        WMDisposeWindow(closing);
}

void DropDownList::take() {
    const std::shared_ptr<FormView> owner = alive.lock();
    if (owner && list && LSGetSelection(*list) > 0)
        owner->take_drop_down_choice(index, LSGetSelection(*list), false);
}

void DropDownList::choose(bool move_on) {
    const int chosen = list ? LSGetSelection(*list) : 0;
    const int field = index;
    const std::shared_ptr<FormView> owner = alive.lock();
    close();
    if (owner && chosen > 0)
        owner->take_drop_down_choice(field, chosen, move_on);
}

bool DropDownList::key(char character) {
    if (!is_open())
        return false;
    switch (character) {
        case key_up:
        case key_down: {
            const PortScope port(window);
            LSKey(*list, key_value(character));
            return true;
        }
        case key_return:
        case key_tab: choose(true); return true;
        case key_escape: close(); return true;
        default: return false;
    }
}
