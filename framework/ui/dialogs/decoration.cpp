// What the dialog draws of any item before its kind does: background, frame, title, pictures and label.
#include "framework/ui/dialogs/engine.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/pictures.h"
#include "framework/ui/graphics/rectangles.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/graphics/text.h"
#include "framework/ui/windows/update.h"

#include <algorithm>

namespace {

constexpr int label_gap = 10;
constexpr int frame_padding = 12;
constexpr int title_gap = 6;
constexpr FontSpec title_font{FontNumber::System, FontStyle::Bold, default_font_size};

Rect framed_rect(const DialogItem& item) {
    return {item.rect.left + item.label_width, item.rect.top, item.rect.right, item.rect.bottom};
}

Size title_size(std::string_view title) {
    const FontScope font(title_font);
    return text_size(title);
}

void cut_out_children(DialogObject& dialog, const DialogItem& item, Region& region) {
    for (const DialogItem* child : dialogs::chain(dialog, item.first_child)) {
        if (child->is_hidden())
            continue;
        if (has(child->flags, ItemFlags::Transparent))
            cut_out_children(dialog, *child, region);
        else
            region = region.subtracted(child->rect);
    }
}

/// A container does when all its children do.
bool looks_disabled(DialogObject& dialog, const DialogItem& item) {
    if (item.first_child == 0)
        return item.is_disabled();
    return std::ranges::all_of(dialogs::chain(dialog, item.first_child),
                               [&](const DialogItem* child) { return looks_disabled(dialog, *child); });
}

const DrawStep* first_picture_step(const DialogItem& item) {
    const auto step = std::ranges::find(item.def.frame.drawing, DrawStep::Shape::Picture, &DrawStep::shape);
    return step == item.def.frame.drawing.end() ? nullptr : &*step;
}

std::optional<Image> image_of(const DialogItem& item, const DrawStep& step) {
    switch (step.shape) {
        case DrawStep::Shape::Picture:
            return GXLoadBitmap(item.picture != 0 && &step == first_picture_step(item) ? item.picture : step.number);
        case DrawStep::Shape::Icon: return GXLoadIcon(step.number);
        default: return std::nullopt;
    }
}

void draw_step(const DialogItem& item, const DrawStep& step) {
    const Rect rect = GXResolveRect(step.rect, framed_rect(item));
    const PenScope pen(system_color(SystemColor::Separator), std::max(step.number, 1));
    switch (step.shape) {
        case DrawStep::Shape::Bevel: return draw_control(ControlShape::GroupFrame, rect);
        case DrawStep::Shape::Box: return GXFrameRect(rect);
        case DrawStep::Shape::Line: GXMoveTo(rect.top_left()); return GXLineTo(rect.bottom_right());
        case DrawStep::Shape::Picture:
        case DrawStep::Shape::Icon:
            if (const std::optional<Image> image = image_of(item, step)) {
                GXEraseRect(rect);
                GXCopyBits(*image, rect);
            }
    }
}

} // namespace

namespace dialogs {

Insets frame_insets(const ItemDef& def) {
    const int padding = def.frame.border ? frame_padding : 0;
    const int top = def.frame.title.empty() ? padding : title_size(def.frame.title).height + title_gap;
    return {padding, top, padding, padding};
}

Size decoration_size(const DialogItem& item) {
    Size size;
    if (!item.def.frame.title.empty())
        size.width = title_size(item.def.frame.title).width + 2 * frame_padding;
    for (const DrawStep& step : item.def.frame.drawing)
        if (const std::optional<Image> image = image_of(item, step))
            size = {std::max(size.width, image->size().width), std::max(size.height, image->size().height)};
    return size;
}

void draw_background(DialogObject& dialog, const DialogItem& item) {
    if (item.background == ColorNumber::None || has(item.flags, ItemFlags::Transparent))
        return;
    Region region = item.rect;
    if (item.def.kind == ItemKindNumber::Frame)
        cut_out_children(dialog, item, region);
    GXEraseRgn(region);
}

void draw_decoration(DialogObject& dialog, const DialogItem& item) {
    const FrameDef& frame = item.def.frame;
    for (const DrawStep& step : frame.drawing)
        draw_step(item, step);

    if (frame.border) {
        // Soft edges darken when they are drawn over themselves.
        GXEraseRgn(Region(framed_rect(item)).subtracted(item.body()));
        const FontScope font(title_font);
        const ControlState state = looks_disabled(dialog, item) ? ControlState::Disabled : ControlState::Normal;
        draw_group_frame(framed_rect(item), frame.title, state);
    }
    if (!item.def.label.empty()) {
        const FontScope font(system_font);
        draw_item_label(item.def.label, item.label_rect(), looks_disabled(dialog, item));
    }
}

void invalidate(const Rect& logical) {
    WMInvalRect(WindowId::None, logical, InvalFlags::Invalidate | InvalFlags::Logical);
}

} // namespace dialogs

Rect DialogItem::body() const {
    const Rect outer = framed_rect(*this);
    const dialogs::Insets insets = dialogs::frame_insets(def);
    return {outer.left + insets.left, outer.top + insets.top, outer.right - insets.right, outer.bottom - insets.bottom};
}

Rect DialogItem::label_rect() const {
    const Rect inside = body();
    return {rect.left, inside.top, rect.left + label_width, inside.bottom};
}

void draw_item_label(std::string_view label, const Rect& rect, bool dimmed) {
    const int line_height = std::max(field_height(), push_button_size({}).height);
    const Rect line =
        Rect::at(rect.top_left(), {rect.width(), rect.height() <= line_height ? rect.height() : field_height()});
    const Color previous = GXSetTextColor(system_color(dimmed ? SystemColor::DisabledText : SystemColor::Text));
    GXDrawTextBox(label, line, TextBoxFlags::OneLine | TextBoxFlags::Middle);
    GXSetTextColor(previous);
}

int item_label_width(std::string_view label) {
    const FontScope font(system_font);
    return label.empty() ? 0 : GXTextWidth(label) + label_gap;
}

int columns_width(int columns) { return columns * GXCharWidth('0'); }

void WMItemInvalHide(DialogItem& item) {
    if (!item.is_hidden())
        dialogs::invalidate(item.rect);
    item.flags |= ItemFlags::Hidden;
}

void WMItemInvalShow(DialogItem& item) {
    dialogs::invalidate(item.rect);
    item.flags &= ~ItemFlags::Hidden;
}

bool WMSetItemPicture(DialogObject& dialog, ItemRef item, int picture) {
    DialogItem* found = dialog.find(item);
    if (!found || !first_picture_step(*found))
        return false;
    found->picture = picture;
    WMItemOp(dialog, item, WRedraw, 0);
    return true;
}
