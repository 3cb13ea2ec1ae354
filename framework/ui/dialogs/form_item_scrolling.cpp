// The form item's own scroll area: a form taller than its item scrolls inside it, beside a bar of its own.
#include "framework/ui/controls/scroll_bar_step.h"
#include "framework/ui/dialogs/form_item_kind.h"
#include "framework/ui/graphics/control_look.h"

namespace {

/// Of a form's own scroll area, in pixels.
constexpr int scroll_line = 5;
constexpr int scroll_page = 40;
/// A field brought into view keeps this much room from the edge.
constexpr int reveal_margin = 5;
/// How low a form that scrolls may be made, in lines of its fields.
constexpr int fewest_lines = 4;

} // namespace

ItemSize FormItem::measure() {
    if (!view_)
        make_view();
    if (!view_)
        return {};
    view_->lay_out(item_.body().top_left());
    ItemSize size{.natural = view_->size()};
    // A form with a scroll area of its own may be given less room than it needs.
    if (properties<FormItemDef>().scrolls) {
        size.natural.width += control_metrics::scroll_bar_thickness;
        size.minimum = {size.natural.width, std::min(size.natural.height, fewest_lines * field_height())};
    }
    return size;
}

void FormItem::place_controls() {
    if (!bar_)
        return;
    bar_->set_clip(view_clip());
    bar_->set_rect(to_window(bar_rect()));
    bar_->set_visible(dialogs::is_visible(dialog_, item_));
}

ItemResult FormItem::wheel(int steps) {
    if (view_->def().is_list()) {
        (void)view_->scroll_rows(steps);
        return {.handled = true};
    }
    if (!bar_)
        return {};
    scroll_to(bar_->position() + steps * scroll_page / 2);
    return {.handled = true};
}

Rect FormItem::bar_rect() const {
    return {scroll_area_.right, scroll_area_.top, scroll_area_.right + control_metrics::scroll_bar_thickness,
            scroll_area_.bottom};
}

void FormItem::open_scroll_area(const Rect& area) {
    FormView& view = *view_;
    const int position = bar_ ? bar_->position() : 0;
    bar_.reset();
    scroll_area_ = {area.left, area.top, area.right - control_metrics::scroll_bar_thickness, area.bottom};
    const int hidden = view.size().height - scroll_area_.height();
    view.set_visible_area(hidden > 0 ? std::optional(scroll_area_) : std::nullopt);
    if (hidden <= 0)
        return;
    bar_ = WMNewControl(dialog_.window, ControlFlags::ScrollBar | ControlFlags::Vertical, {}, false, true,
                        std::min(position, hidden), 0, hidden, control_numbers(1));
    bar_->set_page(scroll_area_.height());
    place_controls();
}

void FormItem::place_form() {
    const Rect seen = seen_rect();
    view_->lay_out({seen.left, seen.top - (bar_ ? bar_->position() : 0)});
}

void FormItem::draw() {
    if (!bar_)
        return view_->draw();
    const ClipScope clip(scroll_area_);
    view_->draw();
}

void FormItem::scroll_to(std::int32_t position) {
    const std::int32_t before = bar_->position();
    if (bar_->set_position(position) == before)
        return;
    move_form();
    // Whichever window is drawing now, the one that shows the form draws its area again.
    const PortScope port(dialog_.window);
    dialogs::invalidate(scroll_area_);
}

void FormItem::scroll(ControlEvent& event) {
    event.handled = true;
    if (!bar_ || event.action == ControlAction::EndScroll)
        return;
    const std::int32_t before = bar_->position();
    const std::int32_t after = FMScrollBarStep(*bar_, event.action, event.position, scroll_line, scroll_page);
    (void)bar_->set_position(before);
    scroll_to(after);
}

void FormItem::reveal(const Rect& rect) {
    if (bar_) {
        const Rect seen = scroll_area_;
        if (rect.top < seen.top) {
            // A field near the form's top shows the form from its start, with the title of the field's group.
            const std::int32_t wanted = bar_->position() - (seen.top - rect.top) - reveal_margin;
            scroll_to(wanted <= rect.height() ? 0 : wanted);
        } else if (rect.bottom > seen.bottom) {
            scroll_to(bar_->position() + (rect.bottom - seen.bottom) + reveal_margin);
        }
    }
    WMRevealItemRect(dialog_, item_.number,
                     rect.intersected(seen_rect()).is_empty() ? rect : rect.intersected(seen_rect()));
}
