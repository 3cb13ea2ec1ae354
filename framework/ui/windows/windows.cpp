#include "framework/ui/windows/windows.h"

#include "framework/platform/windows.h"
#include "framework/ui/graphics/rectangles.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/window_list.h"

#include <utility>

using window_list::find;
using window_list::Window;
using window_list::WindowPtr;

namespace {

constexpr std::size_t max_title_length = 259;
/// The share of the desk that a window of default size takes.
constexpr int default_size_percent = 75;

struct WindowList {
    std::vector<WindowPtr> windows;
    WindowId active = WindowId::None;
    LastWindowProc last_window;
    std::optional<int> close_after_command;
};

/// Never destroyed: the process may exit from inside a window's procedure.
WindowList& list() {
    static auto& instance = *new WindowList;
    return instance;
}

template <class Predicate>
std::vector<WindowId> windows_where(Predicate matches) {
    std::vector<WindowId> ids;
    for (const WindowPtr& window : list().windows)
        if (matches(*window))
            ids.push_back(window->id);
    return ids;
}

std::vector<WindowId> visible_documents() {
    return windows_where([](const Window& window) { return window.is_document() && window.visible; });
}

void move_in_list(WindowPtr window, std::ptrdiff_t index) {
    std::vector<WindowPtr>& windows = list().windows;
    std::erase(windows, window);
    windows.insert(windows.begin() + std::min(index, std::ssize(windows)), window);
}

void raise(const WindowPtr& window) {
    move_in_list(window, 0);
    platform::raise_window(window->id);
}

void put_behind(const WindowPtr& window, WindowId other) {
    std::erase(list().windows, window);
    move_in_list(window, std::ranges::find(list().windows, other, &Window::id) - list().windows.begin() + 1);
    platform::place_behind(window->id, other);
}

void set_active(WindowId id) {
    list().active = id;
    platform::mark_active_window(id);
}

/// The window that was active hears it when it no longer is, so that it cannot be told twice.
void deactivate() {
    window_list::dismiss_pop_ups();
    const WindowId previous = list().active;
    set_active(WindowId::None);
    window_list::deliver(previous, WindowEvent::Activate, 0, 0);
}

void activate_topmost() {
    const std::vector<WindowId> documents = visible_documents();
    if (list().active == WindowId::None && !documents.empty())
        window_list::activate(documents.front());
}

WindowFlags window_flags(NewWindowFlags flags) {
    const bool floating = has(flags, NewWindowFlags::Floating);
    WindowFlags result = floating ? WindowFlags::Floating : WindowFlags::None;
    set_bits(result, WindowFlags::Modal, !floating && has(flags, NewWindowFlags::Modal));
    set_bits(result, WindowFlags::Resizable | WindowFlags::SizeBox, has(flags, NewWindowFlags::Resizable));
    set_bits(result, WindowFlags::Marked, has(flags, NewWindowFlags::Marked));
    return result;
}

platform::WindowStyle window_style(NewWindowFlags flags) {
    const bool modal = has(window_flags(flags), WindowFlags::Modal);
    using platform::WindowKind;
    return {.kind = has(flags, NewWindowFlags::Floating) ? WindowKind::Floating : WindowKind::Document,
            .title_bar = !has(flags, NewWindowFlags::ThinBorder | NewWindowFlags::PlainBorder),
            .close_box = has(flags, NewWindowFlags::SystemMenu),
            .size_boxes = has(flags, NewWindowFlags::SizeBoxes) && !modal,
            .resizable = has(flags, NewWindowFlags::Resizable),
            .modal = modal};
}

Rect client_on_desk(const Rect& requested, NewWindowFlags flags) {
    const Rect desk = WMGetDeskRect();
    const bool default_width = requested.right == default_coordinate;
    const bool default_height = requested.bottom == default_coordinate;
    Rect client{requested.left, requested.top, default_width ? 0 : requested.right,
                default_height ? 0 : requested.bottom};
    if (has(flags, NewWindowFlags::Relative))
        client = GXResolveRect(client, desk);
    if (default_width)
        client.right = client.left + desk.width() * default_size_percent / 100;
    if (default_height)
        client.bottom = client.top + desk.height() * default_size_percent / 100;

    constexpr auto exact = NewWindowFlags::Relative | NewWindowFlags::NoMenuBarCorrection | NewWindowFlags::Floating;
    return has(flags, exact) ? client : client.moved({0, -platform::menu_bar_height()});
}

WindowPtr add_window(const platform::WindowStyle& style, const Rect& client, const WindowData& data,
                     WindowProc procedure) {
    const WindowId id = platform::create_window(style, client);
    if (id == WindowId::None)
        return nullptr;

    const auto window = std::make_shared<Window>();
    window->id = id;
    window->data = data;
    window->has_close_box = style.close_box;
    window->procedure = std::make_shared<const WindowProc>(std::move(procedure));
    window->surface = platform::window_surface(id);
    window->port.emplace(id, *window->surface);
    window->port->screen_position = [id] { return platform::client_to_screen(id, {}); };
    window->known_size = window->surface->size();
    window->invalid = window->surface->bounds();
    move_in_list(window, 0);
    return window;
}

void set_visible(Window& window, bool visible) {
    window.visible = visible;
    window.ever_shown |= visible;
    platform::show_window(window.id, visible);
}

void remove_window(const WindowPtr& window) {
    std::erase(list().windows, window);
    window->port.reset();
    window->scroll_bars.clear();
    platform::destroy_window(window->id);
    if (list().active == window->id)
        set_active(WindowId::None);
}

int resolve_move(int value, int present, bool keep, bool add) {
    if (keep || value == default_coordinate)
        return present;
    return add ? present + value : value;
}

} // namespace

namespace window_list {

WindowPtr find(WindowId id) {
    const auto found = std::ranges::find(list().windows, id, &Window::id);
    return found != list().windows.end() ? *found : nullptr;
}

const std::vector<WindowPtr>& all() { return list().windows; }

void activate(WindowId id) {
    const bool changes = list().active != id;
    if (changes && find(id))
        deactivate();
    // Hearing of its deactivation, the other window may have closed this one.
    const WindowPtr window = find(id);
    if (!window)
        return activate_topmost();
    raise(window);
    if (changes) {
        set_active(id);
        deliver(id, WindowEvent::Activate, 0, 1);
    }
}

void activate_next(int step) {
    const std::vector<WindowId> documents = visible_documents();
    if (documents.size() < 2)
        return;
    if (WMIsModalWindow(list().active))
        return SHBeep();

    const WindowId next = step > 0 ? documents[1] : documents.back();
    WMSelectWindow(next);
    // Sending the previous one to the back lets the key go round all the windows.
    const WindowPtr previous = find(documents.front());
    if (step > 0 && previous && list().active == next && documents.size() > 2)
        put_behind(previous, documents.back());
}

void dismiss_pop_ups(WindowId except) {
    for (const WindowId id : windows_where([](const Window& window) { return window.is(WindowFlags::PopUp); }))
        if (id != except)
            deliver(id, WindowEvent::Dismiss);
}

void notice_size(WindowId id) {
    const WindowPtr window = find(id);
    if (!window)
        return;
    const Rect client = window->surface->bounds();
    window->invalid = client;
    if (std::exchange(window->known_size, client.size()) != client.size())
        deliver(id, WindowEvent::Resize, 0, client);
}

int deliver(WindowId id, WindowEvent event, Arg a, Arg b) {
    if (!find(id))
        return 0;
    const PlainPort port(id);
    return WMCallWindow(id, event, a, b);
}

void discard_all() {
    WMInitWindowList();
    // What a procedure owns may close other windows when it is destroyed.
    const std::vector<WindowPtr> windows = list().windows;
    for (const WindowPtr& window : windows)
        remove_window(window);
}

} // namespace window_list

int WMNullProc(WindowId, const WindowData&, WindowEvent, Arg, Arg) { return 0; }
void refuse_activation(WindowId, FourCharCode) { SHBeep(); }

void WMInitWindowList(LastWindowProc last_window) {
    list().last_window = std::move(last_window);
    list().close_after_command.reset();
}

LastWindowProc WMSetLastWindowProc(LastWindowProc last_window) {
    return std::exchange(list().last_window, std::move(last_window));
}

WindowId WMNewWindow(const Rect& client, std::string_view title, NewWindowFlags flags, FourCharCode class_code,
                     WindowProc procedure, Arg user_value, Arg owner_value, WindowId behind) {
    const bool floating = has(flags, NewWindowFlags::Floating);
    const bool on_top = !floating && !find(behind);
    const bool visible = has(flags, NewWindowFlags::Visible);
    if (on_top && visible)
        deactivate();

    const WindowData data{class_code, floating ? user_value : Arg(), floating ? owner_value : Arg(),
                          window_flags(flags)};
    const WindowPtr window = add_window(window_style(flags), client_on_desk(client, flags), data, std::move(procedure));
    if (!window)
        return WindowId::None;

    WMSetTitle(window->id, title);
    if (!floating && find(behind))
        put_behind(window, behind);
    set_visible(*window, visible);
    if (on_top && visible)
        set_active(window->id);

    window_list::deliver(window->id, WindowEvent::Opened);
    if (on_top)
        window_list::deliver(window->id, WindowEvent::Activate, 1, 1);
    return window->id;
}

WindowId WMNewWindowEx(const Rect& client, std::string_view title, NewWindowFlags flags, FourCharCode class_code,
                       WindowProc procedure, Arg user_value, Arg owner_value, WindowId behind,
                       std::optional<Color> background) {
    const WindowId id =
        WMNewWindow(client, title, flags, class_code, std::move(procedure), user_value, owner_value, behind);
    if (background)
        WMSetBackColor(id, *background);
    return id;
}

WindowId WMNewPopUpWindow(WindowId owner, const Rect& client, FourCharCode class_code, WindowProc procedure) {
    if (!find(owner))
        return WindowId::None;
    const WindowPtr window = add_window({.kind = platform::WindowKind::PopUp, .title_bar = false},
                                        client.moved(WMGetClientRectInParent(owner).top_left()),
                                        {.class_code = class_code, .flags = WindowFlags::PopUp}, std::move(procedure));
    window->owner = owner;
    set_visible(*window, true);
    window_list::deliver(window->id, WindowEvent::Opened);
    return window->id;
}

void WMDisposeWindow(WindowId id) {
    const WindowPtr window = find(id);
    if (!window)
        return;
    remove_window(window);
    for (const WindowId pop_up : windows_where([id](const Window& other) { return other.owner == id; }))
        WMDisposeWindow(pop_up);
    if (!window->is_document())
        return;

    activate_topmost();
    const auto is_ordinary = [](const Window& other) { return other.is_document() && !other.is(WindowFlags::Modal); };
    if (const LastWindowProc last_window = list().last_window; last_window && windows_where(is_ordinary).empty())
        last_window();
}

bool WMCloseWindow(WindowId id, int value) {
    if (window_list::deliver(id, WindowEvent::Close, value) == 0)
        WMDisposeWindow(id);
    return !WMWindowExists(id);
}

void WMCloseAfterCommand(int value) { list().close_after_command = value; }

bool WMWindowExists(WindowId id) { return find(id) != nullptr; }

std::optional<WindowData> WMGetWindowData(WindowId id) {
    const WindowPtr window = find(id);
    return window ? std::optional(window->data) : std::nullopt;
}

WindowFlags WMGetWindowFlags(WindowId id) { return WMGetWindowData(id).value_or(WindowData{}).flags; }
bool WMIsModalWindow(WindowId id) { return has(WMGetWindowFlags(id), WindowFlags::Modal); }

bool WMIsWindowVisible(WindowId id) {
    const WindowPtr window = find(id);
    return window && window->visible;
}

std::vector<WindowId> WMGetWindows() {
    std::vector<WindowId> ids = windows_where([](const Window&) { return true; });
    std::ranges::stable_sort(ids, std::greater(), [](WindowId id) {
        return WMGetWindowFlags(id) & (WindowFlags::PopUp | WindowFlags::Floating);
    });
    return ids;
}

WindowProc WMSetWindowInfo(WindowId id, WindowProc procedure) {
    const WindowPtr window = find(id);
    if (!window)
        return {};
    return *std::exchange(window->procedure, std::make_shared<const WindowProc>(std::move(procedure)));
}

ActivationProc WMSetWindowInfo(WindowId id, ActivationProc activation) {
    const WindowPtr window = find(id);
    return window ? std::exchange(window->activation, std::move(activation)) : ActivationProc();
}

WindowData WMSetWindowInfo(WindowId id, const WindowData& data) {
    const WindowPtr window = find(id);
    if (!window)
        return {};
    return std::exchange(window->data, {data.class_code, data.user_value, data.owner_value, window->data.flags});
}

int WMCallWindow(WindowId id, WindowEvent event, Arg a, Arg b) {
    const WindowPtr window = find(id == WindowId::None ? list().active : id);
    if (!window || !*window->procedure)
        return 0;
    const std::shared_ptr<const WindowProc> procedure = window->procedure;
    const WindowData data = window->data;
    const PortScope port(window->id);
    const int answer = (*procedure)(window->id, data, event, a, b);
    if (event == WindowEvent::Command && list().close_after_command)
        WMCloseWindow(window->id, *std::exchange(list().close_after_command, std::nullopt));
    return answer;
}

int WMCallActiveWindow(WindowEvent event, Arg a, Arg b) { return WMCallWindow(WindowId::None, event, a, b); }

void WMSendNullEventToAll(Arg a, Arg b) {
    for (const WindowId id : WMGetWindows())
        WMCallWindow(id, WindowEvent::Null, a, b);
}

WindowId WMGetActiveWindow() { return list().active; }

void WMSelectWindow(WindowId id) {
    const WindowPtr window = find(id);
    if (!window)
        platform::raise_window(id);
    else if (const ActivationProc activation = window->activation)
        activation(id, window->data.class_code);
    else if (window->is_document() && window->visible)
        window_list::activate(id);
    else
        raise(window);
}

void WMShowWindow(WindowId id, bool visible) {
    const WindowPtr window = find(id);
    if (!window)
        return platform::show_window(id, visible);

    // A window that was made hidden takes the activation now that it would have taken then.
    const bool is_new = !window->ever_shown;
    set_visible(*window, visible);
    if (visible && window->is_document() && (is_new || list().active == WindowId::None)) {
        window_list::activate(id);
    } else if (!visible && list().active == id) {
        deactivate();
        activate_topmost();
    }
}

void WMMaximizeWindow(WindowId id) {
    platform::maximize_window(id);
    window_list::notice_size(id);
}

void WMSetMinimumSize(WindowId id, Size size) { platform::set_smallest_client(id, size); }

Rect WMGetDeskRect(DeskFlags flags) {
    Rect desk = platform::desk_rect();
    if (flags == DeskFlags::WithMenuBar)
        desk.bottom += platform::menu_bar_height();
    return desk;
}

Rect WMGetClientRect(WindowId id) { return platform::client_rect(id); }
Rect WMGetClientRectInParent(WindowId id) { return platform::client_rect_on_desk(id); }

void WMMoveWindow(WindowId id, int left, int top, int width, int height, MoveFlags flags) {
    const Rect present = WMGetClientRectInParent(id);
    const bool keep_position = has(flags, MoveFlags::KeepPosition);
    const bool keep_size = has(flags, MoveFlags::KeepSize);
    const Point corner{resolve_move(left, present.left, keep_position, has(flags, MoveFlags::AddLeft)),
                       resolve_move(top, present.top, keep_position, has(flags, MoveFlags::AddTop))};
    const Size size{resolve_move(width, present.width(), keep_size, has(flags, MoveFlags::AddWidth)),
                    resolve_move(height, present.height(), keep_size, has(flags, MoveFlags::AddHeight))};
    platform::place_window(id, Rect::at(corner, size));
    if (has(flags, MoveFlags::Repaint) || WMGetClientRect(id).size() != present.size())
        window_list::notice_size(id);
}

void WMSetTitle(WindowId id, std::string_view title) {
    platform::set_window_title(id, title.substr(0, max_title_length));
}

std::string WMGetTitle(WindowId id) { return platform::window_title(id); }

void WMSetBackColor(WindowId id, Color color) {
    if (Port* const port = find_port(id))
        port->background = color;
}

Color WMSetWindowBackColor(WindowId id, Color color) {
    const Color previous = current_port().back_color();
    WMSetBackColor(id, color);
    current_port().state.back_color = color;
    return previous;
}
