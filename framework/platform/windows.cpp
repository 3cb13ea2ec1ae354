/*
 * Maps window ids to the widgets of one frame and its desk, and carries out calls on the widget
 * found. The lookups give null for an id that names nothing, and the callers test for it, so a
 * stale id has no effect. Destroying a window or the frame also clears the queued events that
 * belong to it. The frame must exist before a window can be created.
 */
#include "framework/platform/windows.h"

#include "framework/platform/desk/frame.h"
#include "framework/platform/events.h"
#include "framework/platform/graphics/qt_types.h"
#include "framework/platform/qt_text.h"

#include <QCoreApplication>
#include <QMenuBar>

namespace platform {
namespace {

Frame* the_frame = nullptr;
// Counts up from the frame's 1, so the first window gets 2. destroy_frame() does not reset it,
// which keeps ids unique across frames.
std::uint32_t last_window_id = to_underlying(WindowId::Frame);

DeskWindow* desk_window(WindowId id) { return the_frame ? the_frame->desk().find_window(id) : nullptr; }

QWidget* outer_widget(WindowId id) {
    return id == WindowId::Frame ? static_cast<QWidget*>(the_frame) : desk_window(id);
}

// The part that is drawn into: a window's canvas, or for the frame its desk.
const QWidget* client_widget(WindowId id) {
    if (const DeskWindow* window = desk_window(id))
        return &window->canvas();
    return id == WindowId::Frame && the_frame ? &the_frame->desk() : nullptr;
}

} // namespace

Frame* frame() { return the_frame; }

void create_frame(std::string_view title) {
    // Set before the title, which finds the frame through this pointer.
    the_frame = new Frame;
    set_window_title(WindowId::Frame, title);
}

void destroy_frame() {
    // The pointer is cleared before the deletion starts, so calls made while the widgets go down
    // find no frame. The events are dropped last, to catch those queued during the teardown.
    delete std::exchange(the_frame, nullptr);
    drop_events([](const Event&) { return true; });
}

Rect desk_rect() { return client_rect(WindowId::Frame); }
int menu_bar_height() { return the_frame ? the_frame->menuBar()->height() : 0; }

WindowId create_window(const WindowStyle& style, const Rect& client) {
    if (!the_frame)
        return WindowId::None;
    const WindowId id{++last_window_id};
    the_frame->desk().add_window(id, style).place_client(to_qt(client));
    // Drops what adding and placing may have queued under the new id, which the caller does not
    // know yet.
    drop_events([id](const Event& event) { return event.window == id; });
    return id;
}

void destroy_window(WindowId id) {
    if (DeskWindow* window = desk_window(id)) {
        the_frame->desk().remove_window(*window);
        drop_events([id](const Event& event) { return event.window == id; });
    }
}

std::shared_ptr<Surface> window_surface(WindowId id) {
    if (const DeskWindow* window = desk_window(id))
        return window->canvas().surface();
    return id == WindowId::Frame && the_frame ? the_frame->desk().surface() : nullptr;
}

Rect client_rect(WindowId id) {
    const QWidget* client = client_widget(id);
    return client ? from_qt(client->rect()) : Rect{};
}

Rect client_rect_on_desk(WindowId id) {
    const DeskWindow* window = desk_window(id);
    return window ? from_qt(window->client_on_desk()) : client_rect(id);
}

Point client_to_screen(WindowId id, Point point) {
    const QWidget* client = client_widget(id);
    return client ? from_qt(client->mapToGlobal(to_qt(point))) : point;
}

// Takes off where the client's origin lies on the screen: with it at (100, 50), the point (130,
// 70) becomes (30, 20).
Point screen_to_client(WindowId id, Point point) { return point - client_to_screen(id, {}); }

void place_window(WindowId id, const Rect& client_on_desk) {
    if (DeskWindow* window = desk_window(id))
        window->place_client(to_qt(client_on_desk));
}

void set_window_title(WindowId id, std::string_view title) {
    if (QWidget* widget = outer_widget(id)) {
        widget->setWindowTitle(to_qt_text(title));
        widget->update();
    }
}

std::string window_title(WindowId id) {
    const QWidget* widget = outer_widget(id);
    return widget ? from_qt_text(widget->windowTitle()) : std::string();
}

void show_window(WindowId id, bool visible) {
    if (QWidget* widget = outer_widget(id))
        widget->setVisible(visible);
}

void set_smallest_client(WindowId id, Size size) {
    if (DeskWindow* window = desk_window(id))
        window->set_smallest_client({size.width, size.height});
}

void maximize_window(WindowId id) {
    // Where no desk window has this id, the outer widget can only be the frame.
    if (DeskWindow* window = desk_window(id))
        window->set_state(DeskWindow::State::Maximized);
    else if (QWidget* widget = outer_widget(id))
        widget->showMaximized();
}

void raise_window(WindowId id) {
    if (DeskWindow* window = desk_window(id)) {
        if (window->state() == DeskWindow::State::Minimized)
            window->set_state(DeskWindow::State::Normal);
        the_frame->desk().raise_window(*window);
    } else if (QWidget* widget = outer_widget(id)) {
        widget->raise();
    }
}

void place_behind(WindowId id, WindowId other) {
    DeskWindow* const window = desk_window(id);
    DeskWindow* const in_front = desk_window(other);
    // Kinds are layers, so moving a window behind one of another kind would break their order.
    if (window && in_front && window->window_style().kind == in_front->window_style().kind)
        window->stackUnder(in_front);
}

void mark_active_window(WindowId id) {
    if (the_frame)
        the_frame->desk().set_active_window(id);
}

// Delivers update requests alone, to all widgets; other posted events keep waiting, so their
// handlers do not run in the middle of the caller's work.
void present_surfaces() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

} // namespace platform
