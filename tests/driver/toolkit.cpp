/*
 * Turns the driver's requests into Qt events sent straight to the widgets, and reads the widgets
 * back as plain values and UTF-8 texts. Keys go to whatever has the focus in the front popup,
 * dialog or frame; mouse events go to a window's canvas or its border. Menus are flattened into
 * lists, whose command numbers the choosing functions take back. Functions that act on a pop-up,
 * an alert or a file dialog need it to be in front already, so pop_up_actions(), alert() or
 * file_dialog() is asked first.
 */
#include "tests/driver/toolkit.h"

#include "framework/platform/desk/frame.h"
#include "framework/platform/events.h"
#include "framework/platform/graphics/qt_types.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTreeView>
#include <chrono>

namespace toolkit {
namespace {

struct NamedKey {
    std::string_view name;
    Qt::Key key;
    const char* text = "";
};

constexpr NamedKey named_keys[] = {
    {"Tab", Qt::Key_Tab, "\t"},
    {"Return", Qt::Key_Return, "\r"},
    {"Enter", Qt::Key_Enter, "\r"},
    {"Escape", Qt::Key_Escape, "\x1B"},
    {"Backspace", Qt::Key_Backspace, "\b"},
    {"Delete", Qt::Key_Delete, "\x7F"},
    {"Space", Qt::Key_Space, " "},
    {"Home", Qt::Key_Home},
    {"End", Qt::Key_End},
    {"PageUp", Qt::Key_PageUp},
    {"PageDown", Qt::Key_PageDown},
    {"Left", Qt::Key_Left},
    {"Right", Qt::Key_Right},
    {"Up", Qt::Key_Up},
    {"Down", Qt::Key_Down},
    {"F4", Qt::Key_F4},
    {"F6", Qt::Key_F6},
};

constexpr std::pair<std::string_view, ModifierKeys> modifier_names[] = {
    {"Ctrl+", ModifierKeys::Control}, {"Shift+", ModifierKeys::Shift}, {"Alt+", ModifierKeys::Alt}};

QString qt_text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

Qt::KeyboardModifiers qt_modifiers(ModifierKeys keys) {
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, has(keys, ModifierKeys::Shift));
    modifiers.setFlag(Qt::ControlModifier, has(keys, ModifierKeys::Control));
    modifiers.setFlag(Qt::AltModifier, has(keys, ModifierKeys::Alt));
    return modifiers;
}

// A popup comes before a modal dialog because it may have been opened from that dialog and lie
// over it. The window itself gets the keys when nothing in it has the focus.
QWidget* keyboard_widget() {
    QWidget* window = QApplication::activePopupWidget();
    if (!window)
        window = QApplication::activeModalWidget();
    if (!window)
        window = platform::frame();
    return window->focusWidget() ? window->focusWidget() : window;
}

void strike(int key, ModifierKeys held, const QString& text) {
    // Qt reports Shift+Tab as Key_Backtab, and widgets look for that key to move the focus
    // backwards.
    if (key == Qt::Key_Tab && has(held, ModifierKeys::Shift))
        key = Qt::Key_Backtab;
    // The receiver is looked up again for the release, since the press may have moved the focus or
    // closed the window that had it.
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, qt_modifiers(held), text);
        QApplication::sendEvent(keyboard_widget(), &event);
    }
}

// Null when there is no frame yet; callers that can meet a missing window test the result.
QWidget* outer_widget(WindowId window) {
    platform::Frame* const frame = platform::frame();
    return !frame || window == WindowId::Frame ? static_cast<QWidget*>(frame) : frame->desk().find_window(window);
}

/// The desk for the frame, and for a window that has closed since it was pressed.
QWidget* client_widget(WindowId window) {
    platform::Desk& desk = platform::frame()->desk();
    const QWidget* const outer = desk.find_window(window);
    return outer ? outer->findChild<QWidget*>("canvas") : &desk;
}

// Cuts the shortcut after the tab and takes out the mnemonic marks: "&Save\tCtrl+S" becomes
// "Save". The search goes on one place past the removed mark, so a doubled one leaves a literal
// sign: "A && B" becomes "A & B".
std::string caption(QString text) {
    text = text.section('\t', 0, 0);
    for (qsizetype i = text.indexOf('&'); i >= 0; i = text.indexOf('&', i + 1))
        text.remove(i, 1);
    return text.toStdString();
}

// Lists a menu depth first, with its own entry ahead of its items. An item under a disabled menu
// counts as disabled, even if its own action is enabled.
void collect_actions(const QWidget& menu, const MenuAction& parent, std::vector<MenuAction>& actions) {
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        MenuAction entry{action->data().toInt(), parent.path, parent.enabled && action->isEnabled(),
                         action->isChecked(), action->menu() != nullptr};
        entry.path.push_back(caption(action->text()));
        // The list gets a copy, and the recursion below is given the local entry: a reference into
        // the vector would dangle as soon as it grew.
        actions.push_back(entry);
        if (action->menu())
            collect_actions(*action->menu(), entry, actions);
    }
}

std::vector<MenuAction> actions_of(const QWidget* menu) {
    std::vector<MenuAction> actions;
    // The imaginary parent has to be enabled, because MenuAction defaults to disabled and that
    // would pass down to every entry.
    if (menu)
        collect_actions(*menu, {.enabled = true}, actions);
    return actions;
}

// The search covers submenus too, as their actions are descendants. It returns straight after the
// trigger, since the command may rebuild the menu and invalidate the list. A disabled action does
// nothing when triggered, and neither does an unknown command.
void trigger(const QWidget& menu, int command) {
    for (QAction* action : menu.findChildren<QAction*>())
        if (action->data() == command)
            return action->trigger();
}

template <class Dialog>
Dialog* front_dialog() {
    return qobject_cast<Dialog*>(QApplication::activeModalWidget());
}

} // namespace

bool send_key(std::string_view name, ModifierKeys held) {
    // One prefix is stripped per call, in whatever order they stand: "Ctrl+Shift+F4" becomes
    // "Shift+F4" with Control, then "F4" with both.
    for (const auto& [prefix, modifier] : modifier_names)
        if (name.starts_with(prefix))
            return send_key(name.substr(prefix.size()), held | modifier);

    // Table names are tried before single characters. The size is counted in UTF-16 units, so "é"
    // passes although it is two bytes long, while a character that needs a surrogate pair is
    // refused.
    if (const auto named = std::ranges::find(named_keys, name, &NamedKey::name); named != std::end(named_keys))
        strike(named->key, held, named->text);
    else if (qt_text(name).size() == 1)
        send_character(name, held);
    else
        return false;
    return true;
}

// The key code is that of the capital, as Qt numbers letters: "a" is sent as Qt::Key_A with the
// text "a". The text must not be empty, because its first character is taken.
void send_character(std::string_view character, ModifierKeys held) {
    const QString text = qt_text(character);
    // These go by name to get their proper key codes. Both names are in the table, so send_key()
    // does not come back here.
    if (text == "\t" || text == "\n" || text == "\r")
        send_key(text == "\t" ? "Tab" : "Return", held);
    else
        strike(text.front().toUpper().unicode(), held, text);
}

// The text arrives whole, as an input method commits it, without any key events.
void send_composed(std::string_view text) {
    QInputMethodEvent event;
    event.setCommitString(qt_text(text));
    QApplication::sendEvent(keyboard_widget(), &event);
}

void send_modifiers(ModifierKeys held) {
    // No real key is released; the event is there to carry the new state of the modifiers.
    QKeyEvent event(QEvent::KeyRelease, Qt::Key_unknown, qt_modifiers(held));
    QApplication::sendEvent(&platform::frame()->desk(), &event);
}

void send_mouse(WindowId window, Mouse action, Point where, ModifierKeys held, bool on_border) {
    // Indexed by the value of Mouse, so the two must keep the same order.
    constexpr QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick, QEvent::MouseMove,
                                      QEvent::MouseButtonRelease};
    // A move keeps the button as the platform last recorded it, so a move between press and
    // release is a drag.
    const bool down = action == Mouse::Move ? platform::input_state().button_down : action != Mouse::Release;
    // The point is always measured from the canvas, even for the border. If the canvas starts at
    // (4, 24) in the outer widget, client point (10, -5) reaches that widget as (14, 19).
    const QPoint on_screen = client_widget(window)->mapToGlobal(to_qt(where));
    QWidget* const target = on_border && outer_widget(window) ? outer_widget(window) : client_widget(window);
    QMouseEvent event(types[to_underlying(action)], target->mapFromGlobal(on_screen), on_screen,
                      action == Mouse::Move ? Qt::NoButton : Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                      qt_modifiers(held));
    QApplication::sendEvent(target, &event);
}

void send_wheel(WindowId window, Point where, int notches, ModifierKeys held) {
    QWidget* const target = client_widget(window);
    // Qt counts 120 per notch, with negative values towards the user, so 2 notches give -240 and
    // scroll down.
    QWheelEvent event(to_qt(where), target->mapToGlobal(to_qt(where)), {},
                      {0, -notches * QWheelEvent::DefaultDeltasPerStep}, Qt::NoButton, qt_modifiers(held),
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void close(WindowId window) { outer_widget(window)->close(); }

std::vector<MenuAction> menu_bar_actions() {
    return actions_of(platform::frame() ? platform::frame()->menuBar() : nullptr);
}

void announce_bar_menu() {
    const QList<QAction*> menus = platform::frame()->menuBar()->actions();
    // The signal alone runs the slots that prepare the items, and no popup opens that would then
    // have to be closed.
    if (!menus.empty() && menus.front()->menu())
        Q_EMIT menus.front()->menu()->aboutToShow();
}

void choose_from_menu_bar(int command) { trigger(*platform::frame()->menuBar(), command); }

bool open_bar_menu(std::string_view title) {
    QMenuBar& bar = *platform::frame()->menuBar();
    for (QAction* action : bar.actions()) {
        if (bar.isEnabled() && action->menu() && caption(action->text()) == title) {
            // This also pops the menu up, so pop_up_actions() and choose_from_pop_up() work on it
            // afterwards.
            bar.setActiveAction(action);
            return true;
        }
    }
    return false;
}
std::vector<MenuAction> pop_up_actions() { return actions_of(QApplication::activePopupWidget()); }

void choose_from_pop_up(int command) {
    QWidget* const menu = QApplication::activePopupWidget();
    // Hidden before the command runs; otherwise keyboard_widget() would go on sending keys to this
    // menu while the command has a dialog open.
    menu->hide();
    trigger(*menu, command);
}

std::optional<Alert> alert() {
    const auto* const box = front_dialog<QMessageBox>();
    if (!box)
        return std::nullopt;
    Alert state{box->text().toStdString(), {}, caption(box->defaultButton()->text())};
    for (const QAbstractButton* button : box->buttons())
        state.buttons.push_back(caption(button->text()));
    return state;
}

bool press_alert_button(std::string_view wanted) {
    for (QAbstractButton* button : front_dialog<QMessageBox>()->buttons()) {
        if (caption(button->text()) == wanted) {
            // The click may close the box and destroy its buttons, so the loop must not go on
            // after it.
            button->click();
            return true;
        }
    }
    return false;
}

std::optional<std::string> file_dialog() {
    const auto* const dialog = front_dialog<QFileDialog>();
    return dialog ? std::optional(dialog->windowTitle().toStdString()) : std::nullopt;
}

void confirm_file_dialog(std::string_view path) {
    // Held as a QDialog because accept() is protected in QFileDialog but public in QDialog. The
    // call is virtual, so the file dialog's own version runs.
    QDialog* const dialog = front_dialog<QFileDialog>();
    // A test names its files from its own folder, wherever the dialog opened; once it has gone into a folder, from
    // that folder, as a user would.
    constexpr const char* opened_in = "moxal_opened_in";
    // The folder is noted at the first confirmation and kept on the dialog itself, so it goes away
    // with it and the next dialog starts afresh.
    if (!dialog->property(opened_in).isValid())
        dialog->setProperty(opened_in, qobject_cast<QFileDialog*>(dialog)->directory().absolutePath());
    const bool where_it_opened =
        qobject_cast<QFileDialog*>(dialog)->directory().absolutePath() == dialog->property(opened_in).toString();
    const QString name = qt_text(path);
    // This is the object name inside Qt's own dialog; a native dialog has no such child. With
    // /tmp/t as the current directory, "a.txt" is entered as /tmp/t/a.txt while the dialog is
    // where it opened, and as plain "a.txt" after it has moved to another folder.
    dialog->findChild<QLineEdit*>("fileNameEdit")
        ->setText(where_it_opened ? QDir::current().absoluteFilePath(name) : name);
    dialog->accept();
}

void cancel_file_dialog() { front_dialog<QFileDialog>()->reject(); }

std::string file_dialog_folder() { return front_dialog<QFileDialog>()->directory().absolutePath().toStdString(); }

std::vector<std::string> file_dialog_texts() {
    QFileDialog* const dialog = front_dialog<QFileDialog>();
    std::vector<std::string> texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts.push_back(caption(label->text()));
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        texts.push_back(caption(button->text()));
    const auto* details = dialog->findChild<QTreeView*>("treeView");
    if (!details || !details->model())
        return texts;
    const QAbstractItemModel& files = *details->model();
    const QModelIndex folder = details->rootIndex();
    // The folder is read by a thread of the model's own; what it finds comes as events. The limit is only a safety
    // net for a folder that stays empty.
    const QDeadlineTimer limit(std::chrono::seconds(60));
    // The wait ends with the first rows that arrive. The events must be processed here, since the
    // model adds its rows in this thread.
    while (files.rowCount(folder) == 0 && !limit.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    // Column titles come first, then the cells row by row.
    for (int column = 0; column < files.columnCount(folder); ++column)
        texts.push_back(files.headerData(column, Qt::Horizontal).toString().toStdString());
    for (int row = 0; row < files.rowCount(folder); ++row)
        for (int column = 0; column < files.columnCount(folder); ++column)
            texts.push_back(files.index(row, column, folder).data().toString().toStdString());
    return texts;
}

bool save_screenshot(const std::string& path, WindowId window) {
    QWidget* const widget = outer_widget(window);
    if (!widget)
        return false;
    QPixmap picture = widget->grab();
    // grab() paints one widget and its children, not other top-level windows, so these are drawn
    // on top, the popup last. With the frame at (100, 50) and a dialog at (300, 200), the dialog
    // is drawn at (200, 150).
    for (QWidget* over : {QApplication::activeModalWidget(), QApplication::activePopupWidget()})
        if (over && window == WindowId::Frame)
            QPainter(&picture).drawPixmap(widget->mapFromGlobal(over->mapToGlobal(QPoint())), over->grab());
    return picture.save(qt_text(path), "PNG");
}

std::string clipboard() { return QApplication::clipboard()->text().toStdString(); }
void set_clipboard(std::string_view text) { QApplication::clipboard()->setText(qt_text(text)); }

} // namespace toolkit
