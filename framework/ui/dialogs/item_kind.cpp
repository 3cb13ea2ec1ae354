#include "framework/ui/dialogs/engine.h"

#include <algorithm>

bool ItemKind::is_showing() const {
    return item_.is_created() && dialog_.is_drawing() && !dialog_.closing && dialogs::is_visible(dialog_, item_);
}

void ItemKind::mark_modified(Modified what) {
    if (!has(item_.flags, ItemFlags::NeverModifies))
        dialog_.modified |= what;
}

ErrorCode ItemKind::tell(ItemOp operation, Arg a, Arg b) { return dialogs::tell(dialog_, &item_, operation, a, b); }

void ItemKind::run_action(const Operation& notice, int block, int close_request) {
    if (const auto procedure = item_.action) {
        procedure(item_, notice.a, notice.b);
        return;
    }
    const ItemAction& action = item_.def.action;
    switch (action.kind) {
        case ItemAction::Kind::None: break;
        case ItemAction::Kind::Close: dialog_.request_close(close_request); break;
        case ItemAction::Kind::ControlList: WMApplyControlList(dialog_, action.control_list, block); break;
        case ItemAction::Kind::Notify: (void)tell(notice.code, notice.a, notice.b); break;
    }
}

int ItemKind::control_numbers(int count) {
    auto& controls = dialog_.controls;
    const auto own = std::ranges::find(controls, item_.number, &DialogObject::ControlOwner::item);
    const int first = static_cast<int>(own - controls.begin()) + 1;
    if (own == controls.end())
        for (int sub_control = 0; sub_control < count; ++sub_control)
            controls.push_back({item_.number, sub_control});
    return first;
}

Rect ItemKind::to_window(const Rect& rect) const { return WMItemRectToWindow(dialog_, item_.number, rect); }

std::optional<Rect> ItemKind::view_clip() const { return dialogs::view_clip(dialog_, item_); }

ItemResult ItemKind::pass_to_children(const Operation& operation) {
    if (operation.code == WLayout || operation.code == WResize)
        dialogs::arrange_children(dialog_, item_, content_rect());
    return dialogs::pass_over_chain(dialog_, item_.first_child, operation);
}
