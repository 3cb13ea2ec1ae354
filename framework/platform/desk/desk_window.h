// A window on the desk: its border and title bar around a canvas. The user moves and sizes it here; which window is
// active, and whether one closes, is for the framework to decide.
#pragma once

#include "framework/platform/desk/canvas.h"
#include "framework/platform/windows.h"

#include <optional>

namespace platform {

class Desk;

class DeskWindow : public QWidget {
public:
    DeskWindow(Desk& desk, WindowId id, const WindowStyle& style);

    WindowId id() const { return id_; }
    const WindowStyle& window_style() const { return style_; }
    const Canvas& canvas() const { return *canvas_; }

    QRect client_on_desk() const { return canvas_->geometry().translated(pos()); }
    void place_client(const QRect& client);
    void set_smallest_client(QSize size) { smallest_client_ = size; }

    enum class State { Normal, Minimized, Maximized };
    State state() const { return state_; }
    void set_state(State state);
    /// After the desk has changed its size.
    void fit_desk();

private:
    enum class Button { Close, Maximize, Minimize };

    struct Drag {
        QPoint start; ///< on the screen
        QRect geometry;
        Qt::Edges edges; ///< none for a move
    };

    int title_height() const;
    QMargins margins() const;
    void place(const QRect& geometry);
    QRect inside_desk(QRect geometry) const;
    QRect dragged_geometry(QPoint pointer) const;

    std::vector<Button> buttons() const;
    QRect button_rect(Button button) const;
    std::optional<Button> button_at(QPoint where) const;
    Qt::Edges edges_at(QPoint where) const;
    void push(Button button);
    void toggle(State state);
    void paint_button(QPainter& painter, Button button, const QColor& ink) const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hover(std::optional<Button> button, Qt::Edges edges);

    Desk& desk_;
    WindowId id_;
    WindowStyle style_;
    Canvas* canvas_;
    State state_ = State::Normal;
    QRect normal_geometry_;
    QSize smallest_client_{0, 0};
    std::optional<Drag> drag_;
    std::optional<Button> pressed_;
    std::optional<Button> hovered_;
};

} // namespace platform
