// The rules that every item obeys, between WMItemOp and the item's kind.
#include "framework/ui/dialogs/engine.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/fonts.h"
#include "framework/ui/graphics/rectangles.h"
#include "framework/ui/graphics/regions.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/windows/windows.h"

#include <algorithm>
#include <utility>

namespace dialogs {

namespace {

constexpr int deepest_nesting = 16;

bool is_one_of(ItemOp code, std::initializer_list<ItemOp> codes) { return std::ranges::count(codes, code) != 0; }

bool is_ignored(DialogObject& dialog, const DialogItem& item, const Operation& operation) {
    const ItemOp code = operation.code;
    const bool needs_to_be_seen =
        operation.is_key() || operation.is_painting() || is_one_of(code, {WClick, WActivate, WIdle, WHide, WAccept});
    if (item.is_hidden() ? needs_to_be_seen : code == WShow)
        return true;
    // What a hidden page holds takes no keys and no caret, though it keeps its own state for when it shows again.
    if ((operation.is_key() || is_one_of(code, {WClick, WAccept})) && !is_visible(dialog, item))
        return true;

    const bool reaches_disabled = operation.is_painting() || code >= WFirstKindMessage ||
                                  is_one_of(code, {WLayout, WResize, WCreate, WClose, WSet, WEnable});
    return (item.is_disabled() && !reaches_disabled) || (operation.is_painting() && !dialog.is_drawing()) ||
           (operation.is_key() && has(item.flags, ItemFlags::IgnoresKeys)) ||
           (code == WClick && has(item.flags, ItemFlags::IgnoresClicks));
}

void place(DialogObject& dialog, DialogItem& item) {
    const DialogItem* parent = dialog.find(item.parent);
    const Rect area = parent ? parent->kind->content_rect() : WMGetClientRect(dialog.window);
    item.rect = item.placed_by_hand ? GXResolveRect(item.relative, area) : item.relative.moved(area.top_left());

    const ColorNumber inherited = parent ? parent->background : ColorNumber::None;
    item.background = item.def.background == parent_color ? inherited : item.def.background;
}

Rect with_kept_edges(const Rect& wanted, const Rect& present) {
    const auto edge = [](int wish, int now) { return wish == keep_coordinate ? now : wish; };
    return {edge(wanted.left, present.left), edge(wanted.top, present.top), edge(wanted.right, present.right),
            edge(wanted.bottom, present.bottom)};
}

/// All that an item remembers of the operations that come before it is created. False when the kind is not called.
bool reaches_uncreated(const DialogObject& dialog, DialogItem& item, const Operation& operation) {
    switch (operation.code) {
        case WShow:
            if (has(item.flags, ItemFlags::EarlyShow) && dialog.is_created())
                return true;
            item.flags &= ~ItemFlags::Hidden;
            return false;
        case WHide: item.flags |= ItemFlags::Hidden; return false;
        case WEnable: set_bits(item.flags, ItemFlags::Disabled, !operation.b); return false;
        default: return is_one_of(operation.code, {WLayout, WDispose, WCreate});
    }
}

/// Brings the item's flags and look in line with an operation that its kind has seen.
void follow_up(DialogObject& dialog, DialogItem& item, const Operation& operation) {
    const ItemOp code = operation.code;
    if (code == WCreate || code == WClose)
        set_bits(item.flags, ItemFlags::Created, code == WCreate);
    if (code == WHide && !item.is_hidden())
        WMItemInvalHide(item);
    if (code == WShow && item.is_hidden())
        WMItemInvalShow(item);
    if (code == WEnable && item.is_disabled() != !operation.b) {
        set_bits(item.flags, ItemFlags::Disabled, !operation.b);
        invalidate(item.rect);
    }

    const bool may_have_drawn = operation.is_painting() || code == WSet || code == WEnable;
    if (!may_have_drawn || !dialog.is_drawing() || !is_visible(dialog, item))
        return;
    if (item.is_disabled() && !item.kind->draws_disabled_look())
        GXDimRect(item.body());
    if (has(item.flags, ItemFlags::FocusFrame) && dialog.current_item == item.number)
        draw_control(ControlShape::FocusRing, item.body());
}

ItemResult call_kind(DialogObject& dialog, DialogItem& item, const Operation& operation) {
    if (!(dialog.is_created() && item.is_created()) && !reaches_uncreated(dialog, item, operation))
        return {};
    if (operation.is_focus_query() && item.kind->is_simple_tab_stop())
        return {.takes_focus = true};

    const ItemResult result = item.kind->operate(operation);
    if (!dialog.closed)
        follow_up(dialog, item, operation);
    return result;
}

ItemResult run_on_leaf(DialogObject& dialog, DialogItem& item, const Operation& operation) {
    ItemResult result = call_kind(dialog, item, operation);
    if (dialog.closed)
        return result;

    if (dialog.current_item == item.number) {
        const bool out_of_reach = item.kind->is_simple_tab_stop() && (item.is_hidden() || item.is_disabled());
        if (operation.code == WClose || out_of_reach)
            set_current_item(dialog, 0);
        result.move_on |= operation.code == WClose;
    }
    if (result.move_on && !dialog.closing) {
        // Or the item that gets the focus would get the same key too.
        result.handled |= operation.is_key();
        const bool by_tab = operation.is_key() && key_character(operation.b.integer()) == key_tab;
        move_focus(dialog, item, Direction::Forward, operation.is_key() ? TabStops::All : TabStops::WithCaret, by_tab);
    }
    if (result.takes_focus)
        set_current_item(dialog, item.number);
    return result;
}

ItemResult run_on_container(DialogObject& dialog, DialogItem& item, const Operation& operation) {
    if (operation.code == WHide)
        WMItemInvalHide(item);
    if (operation.code == WShow)
        WMItemInvalShow(item);
    // Its title and label are dimmed along with its children.
    if (operation.code == WEnable)
        invalidate(item.rect);
    if (dialog.container_depth >= deepest_nesting)
        return {};

    ++dialog.container_depth;
    const ItemResult result = item.kind->around_children(operation);
    --dialog.container_depth;
    if (operation.code == WHide || operation.code == WShow)
        place_controls(dialog);
    if (operation.code == WCreate || operation.code == WClose)
        set_bits(item.flags, ItemFlags::Created, operation.code == WCreate);
    return result;
}

ItemResult dispatch(DialogObject& dialog, DialogItem& item, const Operation& operation) {
    const ItemScope scope(item);
    if (operation.is_painting()) {
        // A list redraws single rows.
        if (operation.code == WUpdate || item.def.kind != ItemKindNumber::List)
            draw_background(dialog, item);
        draw_decoration(dialog, item);
    }
    return item.first_child != 0 ? run_on_container(dialog, item, operation) : run_on_leaf(dialog, item, operation);
}

ItemResult resize(DialogObject& dialog, DialogItem& item, const Operation& operation) {
    const Rect old = item.rect;
    if (operation.code == WMoveTo)
        item.rect = with_kept_edges(operation.b.get<const Rect>(), old);
    else
        place(dialog, item);
    if (item.rect != old && !item.is_hidden()) {
        invalidate(old);
        invalidate(item.rect);
    }
    return dispatch(dialog, item, {WResize, operation.a, old});
}

/// The port is in the item's coordinates.
ItemResult run_on_item(DialogObject& dialog, DialogItem& item, const Operation& operation) {
    if (is_ignored(dialog, item, operation))
        return {};

    switch (operation.code) {
        case WLayout: place(dialog, item); break;
        case WResize:
        case WMoveTo: return resize(dialog, item, operation);
        case WUpdate:
            if (!item.rect.intersects(drawable_bounds()))
                return {};
            break;
        case WRedraw:
            if (!operation.a || !is_visible(dialog, item)) {
                invalidate(item.rect);
                return {};
            }
            break;
        case WCreate:
            if (has(item.flags, ItemFlags::SkipCreation)) {
                item.flags &= ~ItemFlags::SkipCreation;
                return {};
            }
            break;
        default: break;
    }
    return dispatch(dialog, item, operation);
}

void before_pass(DialogObject& dialog, const Operation& operation) {
    const ItemOp code = operation.code;
    if (code == WLayout || code == WCreate) {
        dialog.modified = Modified::None;
        (void)tell(dialog, nullptr, code);
    }
    if (code >= WUndo && code <= WDuplicate && !has(dialog.flags, DialogFlags::QuietEditCommands))
        (void)tell(dialog, nullptr, code);
    if (dialog.closed)
        return;

    if (code == WActivate)
        dialog.inactive = !operation.b;
    if (code == WLayout)
        fit_window(dialog);
    if (code == WLayout || code == WResize)
        arrange_top_level(dialog, WMGetClientRect(dialog.window));
}

void after_pass(DialogObject& dialog, const Operation& operation, const ItemResult& result) {
    const auto tell_all = [&](ItemOp code) { (void)tell(dialog, nullptr, code, operation.a, operation.b); };
    switch (operation.code) {
        case WCreate:
            dialog.flags |= DialogFlags::Created;
            tell_all(WSet);
            if (has(dialog.flags, DialogFlags::FocusFirst))
                focus_first_item(dialog);
            break;
        case WClose:
            tell_all(WClose);
            dialog.flags &= ~DialogFlags::Created;
            break;
        case WActivate:
        case WDispose: tell_all(operation.code); break;
        case WIdle:
            if (dialog.is_created())
                (void)tell(dialog, nullptr, WIdle, {}, operation.b);
            break;
        case WKey:
        case WAutoKey:
            if (result == ItemResult{} && !enter_with_tab(dialog, operation))
                tell_all(operation.code);
            break;
        default: break;
    }
}

} // namespace

DialogScope::DialogScope(DialogObject& dialog)
    : dialog_(dialog.shared_from_this()), port_(dialog.window), grid_(std::exchange(dialog.current_grid, nullptr)),
      drawing_origin_(std::exchange(dialog.drawing_origin, {})),
      container_depth_(std::exchange(dialog.container_depth, 0)) {}

DialogScope::~DialogScope() {
    dialog_->current_grid = grid_;
    dialog_->drawing_origin = drawing_origin_;
    dialog_->container_depth = container_depth_;
}

ItemScope::ItemScope(const DialogItem& item) {
    GXCreateFont(system_font);
    if (item.def.font != FontSpec{})
        GXCreateFont(item.def.font);
    GXSetTextColor(system_color(SystemColor::Text));
    const bool has_color = item.background != ColorNumber::None;
    GXSetBackColor(has_color ? shown_background(GXGetColor(item.background)) : current_port().background);
}

ItemResult pass_over_chain(DialogObject& dialog, int first, const Operation& operation) {
    ItemResult result;
    for (DialogItem* item = dialog.find(first); item && !dialog.closed; item = dialog.find(item->next)) {
        if (dialog.item_hook)
            dialog.item_hook();
        result = run_on_item(dialog, *item, operation);
        if (result.handled)
            break;
    }
    return result;
}

ItemResult pass_over_all(DialogObject& dialog, Operation operation) {
    if (const OperationFilter filter = dialog.filter)
        filter(dialog, operation);
    before_pass(dialog, operation);

    ItemResult result = operation.is_key() ? offer_key_to_focus(dialog, operation) : ItemResult{};
    if (!result.handled)
        result = pass_over_chain(dialog, dialog.first_item, operation);
    if (!dialog.closed)
        after_pass(dialog, operation, result);
    return result;
}

void at_item(DialogObject& dialog, const DialogItem& item, const std::function<void()>& work) {
    if (const DialogItem* parent = dialog.find(item.parent)) {
        at_item(dialog, *parent, [&] { parent->kind->in_content(work); });
        return;
    }
    const DialogScope scope(dialog);
    work();
}

ItemResult send_to_item(DialogObject& dialog, DialogItem& item, const Operation& operation) {
    ItemResult result;
    if (!dialog.closed)
        at_item(dialog, item, [&] { result = run_on_item(dialog, item, operation); });
    return result;
}

ErrorCode tell(DialogObject& dialog, DialogItem* item, ItemOp operation, Arg a, Arg b) {
    if (dialog.closed || !dialog.procedure)
        return ok;
    const DialogScope scope(dialog);
    const PortStateScope state;
    GXSetBackColor(current_port().background);
    return dialog.procedure({dialog.window, dialog, item, item ? item->code : FourCharCode::None, operation, a, b});
}

} // namespace dialogs

ItemResult WMItemOp(DialogObject& dialog, ItemRef item, ItemOp operation, Arg a, Arg b) {
    if (dialog.closed)
        return {};
    if (item.is_none()) {
        const dialogs::DialogScope scope(dialog);
        return dialogs::pass_over_all(dialog, {operation, a, b});
    }
    DialogItem* found = dialog.find(item);
    return found ? dialogs::send_to_item(dialog, *found, {operation, a, b}) : ItemResult{};
}

ItemResult WMItemOp(DialogObject* dialog, ItemRef item, ItemOp operation, Arg a, Arg b) {
    return dialog ? WMItemOp(*dialog, item, operation, a, b) : ItemResult{};
}
