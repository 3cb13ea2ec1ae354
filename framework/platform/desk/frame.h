// The main window and its desk.
//
// The desk is our own and not a QMdiArea, which activates, raises and switches windows by itself inside Qt's handlers.
// Here that is the framework's decision, made in the order of the event queue.
#pragma once

#include "framework/platform/desk/desk_window.h"

#include <QMainWindow>
#include <vector>

namespace platform {

/// It keeps the keyboard focus for all its windows, so that keys typed ahead reach whichever is active by then.
class Desk : public QWidget {
public:
    explicit Desk(QWidget* frame);

    DeskWindow& add_window(WindowId id, const WindowStyle& style);
    void remove_window(DeskWindow& window);
    DeskWindow* find_window(WindowId id) const;
    void raise_window(DeskWindow& window);

    WindowId active_window() const { return active_; }
    void set_active_window(WindowId id);
    /// Another window is active and modal.
    bool is_blocked(const DeskWindow& window) const;
    bool is_modal_active() const;

    int minimized_before(const DeskWindow& window) const;
    void fit_windows();
    /// That of the frame's port, which nobody sees.
    const std::shared_ptr<Surface>& surface();

private:
    bool event(QEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    std::vector<DeskWindow*> windows_; ///< oldest first
    WindowId active_ = WindowId::None;
    std::shared_ptr<Surface> surface_ = std::make_shared<Surface>();
};

class Frame : public QMainWindow {
public:
    Frame();
    Desk& desk() const { return *desk_; }

private:
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    Desk* desk_;
};

/// None before create_frame() and after destroy_frame().
Frame* frame();

/// The menu bar answers its mnemonics and clicks only while it offers a menu and no modal window is active, so that
/// a box or a set-up that has shut the menus is answered first.
void update_menu_bar_access();

} // namespace platform
