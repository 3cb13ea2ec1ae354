/*
 * Builds the main window from a menu bar of fixed height and a desk, and keeps the desk's windows,
 * their stacking and which is active. Keys, composed text, ticks and requests to close are posted
 * to the event queue, while a resize refits the windows at once. The active window's id decides
 * what is blocked and how title bars are painted, so changing it repaints both windows concerned.
 */
#include "framework/platform/desk/frame.h"

#include "framework/platform/application.h"
#include "framework/platform/desk/input_translation.h"
#include "framework/platform/graphics/qt_types.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>

namespace platform {
namespace {

constexpr int tick_milliseconds = 16;
constexpr int menu_bar_padding = 12;
/// The top one leaves room for the window manager's title bar.
constexpr QMargins screen_margins(10, 40, 10, 10);

} // namespace

Desk::Desk(QWidget* frame) : QWidget(frame) {
    setObjectName("desk");
    setFocusPolicy(Qt::StrongFocus);
    // Works together with inputMethodQuery(): both must say yes for composed text to arrive.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAutoFillBackground(true);
    QPalette colors;
    colors.setColor(QPalette::Mid, palette().color(QPalette::Window).darker(118));
    setPalette(colors);
    setBackgroundRole(QPalette::Mid);
}

// The desk owns the window as its Qt parent; the list holds plain pointers in order of creation.
DeskWindow& Desk::add_window(WindowId id, const WindowStyle& style) {
    DeskWindow& window = *windows_.emplace_back(new DeskWindow(*this, id, style));
    raise_window(window);
    return window;
}

void Desk::remove_window(DeskWindow& window) {
    // Taken off the list before it is deleted, so no search meets a dead pointer. If it was
    // active, its id now finds nothing, and a modal window no longer blocks the others.
    std::erase(windows_, &window);
    delete &window;
    update_menu_bar_access();
}

DeskWindow* Desk::find_window(WindowId id) const {
    const auto found = std::ranges::find(windows_, id, &DeskWindow::id);
    return found != windows_.end() ? *found : nullptr;
}

// Kinds are layers in the order of their enumerators. The window goes to the top and then just
// beneath the lowest one of a higher kind. The loop must end there, because restacking reorders
// the very list it walks.
void Desk::raise_window(DeskWindow& window) {
    window.raise();
    // Qt lists the children from the bottom up.
    for (QObject* child : children()) {
        auto* other = dynamic_cast<DeskWindow*>(child);
        if (other && other->window_style().kind > window.window_style().kind)
            return window.stackUnder(other);
    }
}

void Desk::set_active_window(WindowId id) {
    // An id without a window is passed over, so None may stand on either side.
    for (const WindowId changed : {std::exchange(active_, id), id})
        if (DeskWindow* window = find_window(changed))
            window->update();
    update_menu_bar_access();
}

bool Desk::is_modal_active() const {
    const DeskWindow* active = find_window(active_);
    return active && active->window_style().modal;
}

bool Desk::is_blocked(const DeskWindow& window) const {
    const DeskWindow* active = find_window(active_);
    return active && active != &window && active->window_style().modal;
}

// Counts in order of creation, so raising a window does not shuffle the minimized ones.
int Desk::minimized_before(const DeskWindow& window) const {
    const auto is_minimized = [](const DeskWindow* other) { return other->state() == DeskWindow::State::Minimized; };
    return static_cast<int>(std::count_if(windows_.begin(), std::ranges::find(windows_, &window), is_minimized));
}

void Desk::fit_windows() {
    for (DeskWindow* window : windows_)
        window->fit_desk();
}

const std::shared_ptr<Surface>& Desk::surface() {
    // Sized on first use to the whole screen; later calls leave it alone.
    if (surface_->size() == Size{})
        surface_->resize(from_qt(screen()->size()));
    return surface_;
}

// The accepted flag tells Qt whether a key was used; one that was not goes on to the frame.
bool Desk::event(QEvent* event) {
    switch (event->type()) {
        // Taken here because QWidget would use Tab to move the focus.
        case QEvent::KeyPress: event->setAccepted(post_key(static_cast<QKeyEvent&>(*event))); return true;
        // Only committed text is posted, not what is still being composed.
        case QEvent::InputMethod:
            post_text(static_cast<QInputMethodEvent&>(*event).commitString(), ModifierKeys::None);
            return true;
        case QEvent::MouseButtonPress: post_input(EventKind::BorderPress); return true;
        case QEvent::Resize: fit_windows(); return true;
        default: return QWidget::event(event);
    }
}

QVariant Desk::inputMethodQuery(Qt::InputMethodQuery query) const {
    return query == Qt::ImEnabled ? QVariant(true) : QWidget::inputMethodQuery(query);
}

Frame::Frame() : desk_(new Desk(this)) {
    setObjectName("frame");
    setContextMenuPolicy(Qt::NoContextMenu);
    menuBar()->setNativeMenuBar(false);
    // Windows are placed before there are menus, so the desk must not change when those come.
    menuBar()->setFixedHeight(menuBar()->fontMetrics().height() + menu_bar_padding);
    menuBar()->setStyleSheet("QMenuBar { padding: 3px 4px 0 }");
    setCentralWidget(desk_);
    setGeometry(screen()->availableGeometry().marginsRemoved(screen_margins));
    // Gives the desk its size while the frame is still hidden, since windows placed before it is
    // shown are fitted to that size.
    layout()->activate();
    desk_->setFocus();

    // The end of the desktop session asks to close just as the frame's close button does.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [] { post_input(EventKind::CloseRequest, WindowId::Frame); });
    if (host().wants_timer())
        startTimer(tick_milliseconds, Qt::PreciseTimer);
}

void Frame::closeEvent(QCloseEvent* event) {
    // The frame stays open until the request is answered.
    event->ignore();
    post_input(EventKind::CloseRequest, WindowId::Frame);
}

void Frame::timerEvent(QTimerEvent*) { post_input(EventKind::Tick); }

} // namespace platform
