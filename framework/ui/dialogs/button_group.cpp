// A group of push buttons, check boxes or radio buttons.
#include "framework/ui/dialogs/engine.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/pictures.h"
#include "framework/ui/graphics/rectangles.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/graphics/toolbox.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/simple_controls.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

constexpr int push_button_gap = 8;
constexpr int indicator_column_gap = 16;
constexpr int picture_margin = 6;
/// With ItemAction::Kind::Close, the second button is the one that cancels.
constexpr int cancelling_button = 2;

struct Button {
    std::string caption;
    int first_picture = 0;
    int last_picture = 0;
    int picture = 0;
    Rect rect;
};

/// Buttons are numbered from 1.
class ButtonGroup : public ItemKind {
public:
    ButtonGroup(DialogObject& dialog, DialogItem& item) : ItemKind(dialog, item) {
        for (const ButtonDef& def : def_.buttons)
            buttons_.push_back({std::string(def.caption), def.first_picture, def.last_picture, def.first_picture});
    }

    ItemSize measure() override {
        const std::vector<int> widths = column_widths();
        const int width = std::reduce(widths.begin(), widths.end()) + (std::ssize(widths) - 1) * column_gap();
        return {{width, rows() * row_height() + (rows() - 1) * row_gap()}};
    }

    ItemResult operate(const Operation& operation) override {
        switch (operation.code) {
            case WLayout:
            case WResize: place_buttons(); break;
            case WCreate: create(); break;
            case WUpdate:
            case WRedraw:
            case WActivate: draw(); break;
            case WClick: return click(operation.b.get<const ShellEvent>().where);
            case WKey:
            case WAutoKey: return press_by_shortcut(dialogs::shortcut_of_key(operation.b.integer()));
            case WWinCommand:
                return operation.a.mask() < buttons_.size() ? choose(operation.a.integer() + 1) : ItemResult{};
            case WSet: set_value(operation.sync && stored_value() ? stored_value()->get() : operation.b.mask()); break;
            case WGet: store(); break;
            case WHilite: set_enabled(operation.sync && stored() ? stored()->enabled.get() : operation.b.mask()); break;
            case WButtonsEnable: set_enabled(enabled_ | operation.b.mask()); break;
            case WButtonsDisable: set_enabled(enabled_ & ~operation.b.mask()); break;
            case WButtonSetCaption: set_caption(operation.a.integer(), operation.b); break;
            case WPreset:
            case WSetMinimum:
            case WSetMaximum:
            case WSetValue: set_pictures(operation); break;
            default: break;
        }
        return {};
    }

    bool draws_disabled_look() const override { return true; }
    bool is_simple_tab_stop() const override { return true; }

    ItemResult focused_key(const Operation& key) override {
        if (key.code == WEditKey || key_modifiers(key.b.integer()) != Modifiers::None)
            return {};
        switch (key_character(key.b.integer())) {
            case ' ': return is_enabled(focused_) ? press(focused_) : ItemResult{.handled = true};
            case key_left:
            case key_up: return step_focus(-1);
            case key_right:
            case key_down: return step_focus(1);
            // Return goes from box to box, as from field to field, and from the last one to the default button.
            case key_return:
            case key_enter:
                return def_.type == ButtonType::Check && tab_inside(true) ? ItemResult{.handled = true} : ItemResult{};
            default: return {};
        }
    }

    void focus_changed() override {
        if (is_current())
            focused_ = likeliest_button();
        draw();
    }

    // Each push button and check box is a stop of its own, in the order shown; radio buttons are one choice.
    bool tab_inside(bool forward) override {
        if (def_.type == ButtonType::Radio)
            return false;
        const int step = forward ? 1 : -1;
        for (int number = focused_ + step; number >= 1 && number <= count(); number += step)
            if (is_enabled(number)) {
                focused_ = number;
                draw();
                return true;
            }
        return false;
    }

    void entered_by_tab(bool forward) override {
        if (def_.type == ButtonType::Radio)
            return;
        for (int step = 0; step < count(); ++step)
            if (const int number = forward ? step + 1 : count() - step; is_enabled(number)) {
                focused_ = number;
                draw();
                return;
            }
    }

    Rect focus_rect() const override { return buttons_[focused_ - 1].rect; }

    ItemReading read() const override {
        ItemReading reading{.text = buttons_.front().caption, .value = value_, .maximum = count()};
        for (int number = 1; number <= count(); ++number) {
            const Button& button = buttons_[number - 1];
            reading.parts.push_back({number,
                                     button.caption,
                                     {},
                                     button.rect,
                                     is_enabled(number),
                                     is_checked(number),
                                     is_current() && number == focused_});
            if (def_.type == ButtonType::Radio && is_checked(number))
                reading.text = button.caption;
        }
        return reading;
    }

private:
    int count() const { return static_cast<int>(buttons_.size()); }
    bool is_checked(int number) const { return (value_ & mask_of(number)) != 0; }
    bool is_enabled(int number) const { return (enabled_ & mask_of(number)) != 0 && !item_.is_disabled(); }
    bool is_default(int number) const { return def_.buttons[number - 1].shortcut == key_return; }
    UInt32* stored_value() const { return data_as<UInt32>(); }
    ButtonsData* stored() const { return data_as<ButtonsData>(); }

    // Layout.

    int rows() const { return (count() + def_.columns - 1) / def_.columns; }
    int row_gap() const { return def_.type == ButtonType::Push ? push_button_gap : 0; }
    int column_gap() const { return def_.type == ButtonType::Push ? push_button_gap : indicator_column_gap; }

    Size caption_size(std::string_view caption) const {
        return def_.type == ButtonType::Push ? push_button_size(caption)
                                             : Size{check_box_size(caption).width, field_height()};
    }

    Size button_size(int number) const {
        const Button& button = buttons_[number - 1];
        if (const std::optional<Image> image = picture_of(button)) {
            const int height = std::max(push_button_size({}).height, image->size().height + picture_margin);
            return {std::max(height, image->size().width + 2 * picture_margin), height};
        }
        // A shorter caption does not make the neighbours jump.
        const Size own = caption_size(def_.buttons[number - 1].caption);
        return {std::max(own.width, caption_size(button.caption).width), own.height};
    }

    int row_height() const {
        int height = 0;
        for (int number = 1; number <= count(); ++number)
            height = std::max(height, button_size(number).height);
        return height;
    }

    /// How far an option of a nested group stands in from the button it belongs to: a box and its gap.
    int indent(int number) const {
        return def_.nested && def_.columns == 1 && number > 1 ? check_box_size({}).width + indicator_column_gap : 0;
    }

    std::vector<int> column_widths() const {
        std::vector<int> widths((count() + rows() - 1) / rows());
        for (int number = 1; number <= count(); ++number) {
            int& width = widths[(number - 1) / rows()];
            width = std::max(width, indent(number) + button_size(number).width);
        }
        return widths;
    }

    void place_buttons() {
        const Rect body = item_.body();
        std::vector<int> widths = column_widths();
        const int columns = std::ssize(widths);
        const int spare = body.width() - std::reduce(widths.begin(), widths.end());
        const int gap = def_.spread && columns > 1 ? spare / (columns - 1) : column_gap();
        if (columns == 1 && def_.type == ButtonType::Push)
            widths.front() = body.width();

        const int height = row_height();
        int left = body.left;
        for (int index = 0; index < count(); ++index) {
            const int column = index / rows();
            const int row = index % rows();
            if (row == 0 && column > 0)
                left = def_.spread && column == columns - 1 ? body.right - widths[column]
                                                            : left + widths[column - 1] + gap;
            const int inset = indent(index + 1);
            buttons_[index].rect =
                Rect::at({left + inset, body.top + row * (height + row_gap())}, {widths[column] - inset, height});
        }
    }

    // Drawing.

    static std::optional<Image> picture_of(const Button& button) {
        return button.picture != 0 ? GXLoadBitmap(button.picture) : std::nullopt;
    }

    ControlState state_of(int number, bool pressed) const {
        ControlState state = ControlState::Normal;
        set_bits(state, ControlState::Pressed, pressed);
        set_bits(state, ControlState::Checked, is_checked(number) && def_.type != ButtonType::Push);
        set_bits(state, ControlState::Default, is_default(number));
        set_bits(state, ControlState::Disabled, !is_enabled(number) || dialog_.inactive);
        set_bits(state, ControlState::Focused, is_current() && number == focused_ && !dialog_.inactive);
        return state;
    }

    void draw_button(int number, bool pressed = false) const {
        if (!is_showing())
            return;
        const Button& button = buttons_[number - 1];
        const ControlState state = state_of(number, pressed);
        if (const CustomDrawProc custom = def_.custom_slot != 0 ? GXGetCustomProc(def_.custom_slot) : nullptr) {
            GXEraseRect(button.rect);
            custom({button.rect, button.last_picture != 0 ? ButtonPicture::ChangingBitmap : ButtonPicture::FixedBitmap,
                    button.picture, button.first_picture, pressed, !has(state, ControlState::Disabled)});
            if (has(state, ControlState::Focused))
                draw_control(ControlShape::FocusRing, button.rect);
        } else if (const std::optional<Image> image = picture_of(button)) {
            draw_picture_button(button.rect, *image, state);
        } else if (def_.type == ButtonType::Push) {
            draw_push_button(button.rect, button.caption, state);
        } else {
            (def_.type == ButtonType::Check ? draw_check_box : draw_radio_button)(button.rect, button.caption, state);
        }
    }

    static void draw_picture_button(const Rect& rect, const Image& image, ControlState state) {
        if (has(state, ControlState::Checked))
            state |= ControlState::Pressed;
        draw_control(ControlShape::PushButton, rect, state);
        const Rect place = GXAlignRect(GXGetBitmapRect(image), rect);
        GXCopyBits(image, place);
        if (has(state, ControlState::Disabled))
            GXDimRect(place);
    }

    void draw() const {
        for (int number = 1; number <= count(); ++number)
            draw_button(number);
    }

    // The value.

    void create() {
        enabled_ = stored() ? stored()->enabled.get() : ~0u;
        show_value(stored_value() ? stored_value()->get() : def_.initial_value);
    }

    void show_value(std::uint32_t value) {
        value_ = value;
        for (int number = 1; number <= count(); ++number)
            if (Button& button = buttons_[number - 1]; def_.type != ButtonType::Push && button.last_picture != 0)
                button.picture = std::min(button.first_picture + is_checked(number), button.last_picture);
        draw();
    }

    void set_value(std::uint32_t value) {
        show_value(value);
        store();
    }

    void store() const {
        if (UInt32* value = stored_value())
            *value = value_;
    }

    void set_enabled(std::uint32_t mask) {
        if (ButtonsData* data = stored())
            data->enabled = mask;
        // Procedures set the mask again at every idle step.
        if (std::exchange(enabled_, mask) == mask)
            return;
        if (!is_enabled(focused_))
            focused_ = likeliest_button();
        draw();
    }

    void set_caption(int number, Arg caption) {
        if (number < 1 || number > count())
            return;
        Button& button = buttons_[number - 1];
        button.caption = caption ? caption.text() : def_.buttons[number - 1].caption;
        if (button_size(number).width > button.rect.width())
            WMRefitDialog(dialog_);
        else
            draw_button(number);
    }

    void set_pictures(const Operation& operation) {
        Button& button = buttons_.front();
        const int number = operation.b.integer();
        switch (operation.code) {
            case WPreset:
                button.picture = button.first_picture = operation.a.integer();
                button.last_picture = number;
                break;
            case WSetMinimum:
                button.first_picture = number;
                if (button.last_picture == 0)
                    button.picture = number;
                break;
            case WSetMaximum: button.last_picture = number; break;
            default: button.picture = number;
        }
        draw_button(1);
    }

    // Input.

    ItemResult choose(int number) {
        focused_ = number;
        if (def_.type != ButtonType::Push)
            mark_modified(Modified::Buttons);
        switch (def_.type) {
            case ButtonType::Radio: set_value(mask_of(number)); break;
            case ButtonType::Check: set_value(value_ ^ mask_of(number)); break;
            case ButtonType::Push: set_value(value_); break;
        }
        run_action({WTextChanged, value_, number}, number, number == cancelling_button ? -1 : number);
        return {.answer = number, .handled = true};
    }

    ItemResult press(int number) {
        if (def_.type == ButtonType::Push)
            WMFlashButton([&](bool pushed) { draw_button(number, pushed); });
        return choose(number);
    }

    ItemResult press_by_shortcut(Shortcut key) {
        for (int number = 1; number <= count(); ++number)
            if (key != 0 && def_.buttons[number - 1].shortcut == key && is_enabled(number))
                return press(number);
        return {};
    }

    /// A click leaves the focus where it is: "Annulla" must work while a field holds input that it would refuse.
    ItemResult click(Point where) {
        const auto hit =
            std::ranges::find_if(buttons_, [where](const Button& button) { return button.rect.contains(where); });
        const int number = static_cast<int>(hit - buttons_.begin()) + 1;
        if (hit == buttons_.end() || !is_enabled(number))
            return {};

        draw_button(number, true);
        while (WMTrackMouse())
            draw_button(number, hit->rect.contains(GXGetMouse()));
        draw_button(number);
        return hit->rect.contains(GXGetMouse()) && !dialog_.closing ? choose(number) : ItemResult{.handled = true};
    }

    /// Where the focus lands: on the chosen radio button or the default button, else on the first enabled one.
    int likeliest_button() const {
        int first = 0;
        for (int number = 1; number <= count(); ++number) {
            if (!is_enabled(number))
                continue;
            if (is_default(number) || (def_.type == ButtonType::Radio && is_checked(number)))
                return number;
            first = first != 0 ? first : number;
        }
        return std::max(first, 1);
    }

    ItemResult step_focus(int direction) {
        int number = focused_;
        do
            number = (number - 1 + direction + count()) % count() + 1;
        while (number != focused_ && !is_enabled(number));

        if (def_.type == ButtonType::Radio && is_enabled(number) && !is_checked(number))
            return choose(number);
        focused_ = number;
        draw();
        return {.handled = true};
    }

    const ButtonGroupDef& def_ = properties<ButtonGroupDef>();
    std::vector<Button> buttons_;
    std::uint32_t value_ = 0;
    std::uint32_t enabled_ = ~0u;
    int focused_ = 1;
};

} // namespace

std::unique_ptr<ItemKind> dialogs::make_button_group(DialogObject& dialog, DialogItem& item) {
    return make_item_kind<ButtonGroup>(dialog, item);
}
