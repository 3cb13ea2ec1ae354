// The two items that show a position in a range: the scroll bar, which the user moves, and the gauge.
#include "framework/ui/controls/gauge.h"
#include "framework/ui/controls/scroll_bar_step.h"
#include "framework/ui/dialogs/engine.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/shell/event_loop.h"

#include <utility>

namespace dialogs {

namespace {

constexpr int bar_thickness = control_metrics::scroll_bar_thickness;
constexpr int shortest_bar = 3 * bar_thickness;
constexpr int line_step = 1;
constexpr int page_step = 10;
constexpr int gauge_height = 18;
constexpr int narrowest_gauge_columns = 10;

/// What a key does to a scroll bar that has the focus.
std::optional<ControlEvent> step_of_key(const Operation& key, const ScrollRange& range) {
    using enum ControlAction;
    if (key_modifiers(key.b.integer()) != Modifiers::None)
        return {};
    if (key.code != WEditKey) {
        const char character = key_character(key.b.integer());
        if (character < key_left || character > key_down)
            return {};
        return ControlEvent{.action = character == key_left || character == key_up ? LineUp : LineDown};
    }
    switch (key_edit_key(key.b.integer())) {
        case EditKey::Home: return ControlEvent{.action = Thumb, .position = range.minimum};
        case EditKey::End: return ControlEvent{.action = Thumb, .position = range.maximum};
        case EditKey::PageUp: return ControlEvent{.action = PageUp};
        case EditKey::PageDown: return ControlEvent{.action = PageDown};
        default: return {};
    }
}

class ScrollBarItem : public ItemKind {
public:
    using ItemKind::ItemKind;

    ItemSize measure() override {
        const int thickness = bar_thickness + 2 * margin();
        return {properties<ScrollBarDef>().vertical ? Size{thickness, shortest_bar} : Size{shortest_bar, thickness}};
    }

    ItemResult operate(const Operation& operation) override {
        if (operation.code == WCreate)
            create();
        if (!bar_)
            return {};
        const ScrollRange range = bar_->range();
        switch (operation.code) {
            case WClose: bar_.reset(); return {};
            case WHide: WMItemInvalHide(item_); break;
            case WShow: WMItemInvalShow(item_); break;
            case WHilite: {
                const ScrollBarData* const stored = operation.sync ? data_as<ScrollBarData>() : nullptr;
                enabled_ = stored ? stored->enabled != 0 : static_cast<bool>(operation.b);
                break;
            }
            case WSelect:
            case WSetValue:
                bar_->set_position(operation.b.integer());
                if (operation.a.integer() & 1)
                    report_move(range.position);
                break;
            case WSet:
            case WSetMaximum: bar_->set_range(range.minimum, operation.b.integer()); break;
            case ExtraSet:
            case WSetMinimum: bar_->set_range(operation.b.integer(), range.maximum); break;
            case WPreset:
                bar_->set_range(0, operation.b.integer());
                bar_->set_position(0);
                break;
            case WWinCommand: follow(operation.b.get<ControlEvent>()); return {};
            case WWheel: return wheel(operation.b.integer());
            case WResize:
            case WUpdate:
            case WRedraw: break;
            default: return {};
        }
        place_controls();
        return {};
    }

    void place_controls() override {
        if (!bar_)
            return;
        bar_->set_clip(view_clip());
        bar_->set_rect(to_window(bar_rect()));
        bar_->set_enabled(enabled_ && !item_.is_disabled());
        bar_->set_visible(is_visible(dialog_, item_));
    }

    bool draws_disabled_look() const override { return true; }
    bool is_simple_tab_stop() const override { return has(item_.flags, ItemFlags::TabStop); }

    ItemResult focused_key(const Operation& key) override {
        std::optional<ControlEvent> step = bar_ && enabled_ ? step_of_key(key, bar_->range()) : std::nullopt;
        if (!step)
            return {};
        follow(*step);
        step->action = ControlAction::EndScroll;
        follow(*step);
        return {.handled = true};
    }

    ItemReading read() const override {
        if (!bar_)
            return {};
        return {.value = bar_->position(),
                .maximum = bar_->range().maximum,
                .parts = {{.number = 1, .rect = bar_rect(), .enabled = enabled_}}};
    }

private:
    /// The window draws a bar over everything else, so a focus frame needs room around it.
    int margin() const { return has(item_.flags, ItemFlags::FocusFrame) ? control_metrics::edit_frame_width : 0; }
    Rect bar_rect() const { return item_.body().inset(margin(), margin()); }

    void create() {
        const ScrollBarDef& def = properties<ScrollBarDef>();
        const Int32* const position = data_as<Int32>();
        if (const ScrollBarData* stored = data_as<ScrollBarData>())
            enabled_ = stored->enabled != 0;
        // A bar that is not laid out yet, as in a page that its window shows later, goes as it is declared.
        const Rect rect = bar_rect();
        const bool vertical = rect.is_empty() ? def.vertical : rect.height() > rect.width();
        const ControlFlags direction = vertical ? ControlFlags::Vertical : ControlFlags::None;
        bar_ = WMNewControl(dialog_.window, ControlFlags::ScrollBar | direction, {}, false, enabled_,
                            position ? position->get() : def.position, def.minimum, def.maximum, control_numbers(1));
        place_controls();
    }

    /// Any of the notices may close the dialog, and the bar with it.
    void follow(ControlEvent& event) {
        event.handled = true;
        if (bar_ && !std::exchange(tracking_, true))
            notify(WScrollBegin, std::numeric_limits<std::int32_t>::min());
        if (!bar_)
            return;
        if (event.action == ControlAction::EndScroll) {
            tracking_ = false;
            return notify(WScrollEnd, std::numeric_limits<std::int32_t>::max());
        }
        const std::int32_t before = bar_->position();
        FMScrollBarStep(*bar_, event.action, event.position, line_step, page_step);
        report_move(before);
    }

    /// The wheel works over whatever the bar stands beside.
    ItemResult wheel(int lines) {
        const Point mouse = GXGetMouse();
        const bool in_band = mouse.x < item_.rect.right && mouse.y >= item_.rect.top && mouse.y < item_.rect.bottom;
        if (!in_band || !enabled_ || !is_visible(dialog_, item_))
            return {};
        const std::int32_t before = bar_->position();
        bar_->set_position(std::int64_t{before} + lines);
        report_move(before);
        return {.handled = true};
    }

    void report_move(std::int32_t before) {
        if (Int32* stored = data_as<Int32>())
            *stored = bar_->position();
        notify(WRowHit, bar_->position(), before);
    }

    void notify(ItemOp notice, std::int32_t value, std::int32_t second = 0) {
        run_action({notice, value, second}, value);
    }

    std::unique_ptr<ScrollBar> bar_;
    bool enabled_ = true;
    bool tracking_ = false;
};

class GaugeItem : public ItemKind {
public:
    using ItemKind::ItemKind;

    ItemSize measure() override {
        return {{columns_width(properties<GaugeDef>().columns), gauge_height},
                {columns_width(narrowest_gauge_columns), 0}};
    }

    ItemResult operate(const Operation& operation) override {
        const DrawOnlyIf drawing(is_showing());
        if (operation.code == WCreate) {
            gauge_ = GXNewGauge(dialog_.window, item_.body());
            GXSetGauge(*gauge_, 0, 0, operation.a.integer(), false);
        }
        if (!gauge_)
            return {};
        gauge_->rect = item_.body();
        switch (operation.code) {
            case WLayout:
            case WClose: GXDisposeGauge(gauge_); break;
            case WUpdate:
            case WRedraw: GXDrawGauge(*gauge_); break;
            case WSelect:
            case WSetValue: GXSetGaugeValue(*gauge_, operation.b.integer()); break;
            case WSet:
            case WSetMaximum: GXSetGaugeMax(*gauge_, operation.b.integer(), true); break;
            case ExtraSet:
            case WSetMinimum: GXSetGaugeMin(*gauge_, operation.b.integer(), true); break;
            case WPreset:
                GXSetGauge(*gauge_, operation.a.integer(), operation.a.integer(), operation.b.integer(), true);
                break;
            default: break;
        }
        return {};
    }

    ItemReading read() const override {
        return gauge_ ? ItemReading{.value = gauge_->value, .maximum = gauge_->maximum} : ItemReading{};
    }

private:
    std::unique_ptr<Gauge> gauge_;
};

} // namespace

std::unique_ptr<ItemKind> make_scroll_bar_item(DialogObject& dialog, DialogItem& item) {
    return std::make_unique<ScrollBarItem>(dialog, item);
}

std::unique_ptr<ItemKind> make_gauge_item(DialogObject& dialog, DialogItem& item) {
    return std::make_unique<GaugeItem>(dialog, item);
}

} // namespace dialogs
