/*
 * Turns Qt's input into events for the queue and keeps track of modifiers, pointer and mouse
 * button. A filter on the application sees input before the widgets do, so the shared state is
 * current when they post, and post_input() stamps its modifiers on the event. A key is tried as a
 * special key, then as a Control combination, then as text, which is posted one Windows-1252
 * character at a time.
 */
#include "framework/platform/desk/input_translation.h"

#include "framework/platform/graphics/qt_types.h"
#include "framework/runtime/windows_1252.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyleHints>

namespace platform {
namespace {

InputState state;

// Qt's modifiers do not tell left from right, so the right key is recognized by its native code.
struct ModifierKey {
    Qt::KeyboardModifier qt_modifier;
    ModifierKeys either;
    ModifierKeys right;
    quint32 right_keysym;
};

constexpr ModifierKey modifier_keys[] = {
    {Qt::ShiftModifier, ModifierKeys::Shift, ModifierKeys::RightShift, 0xFFE2},
    {Qt::ControlModifier, ModifierKeys::Control, ModifierKeys::RightControl, 0xFFE4},
    {Qt::AltModifier, ModifierKeys::Alt, ModifierKeys::RightAlt, 0xFFEA},
};

// Qt reports Shift+Tab as a key of its own; here both are a tab, told apart by the event's
// modifiers.
constexpr std::pair<Qt::Key, char> character_keys[] = {
    {Qt::Key_Backspace, key_backspace}, {Qt::Key_Tab, key_tab},      {Qt::Key_Backtab, key_tab},
    {Qt::Key_Return, key_return},       {Qt::Key_Enter, key_return}, {Qt::Key_Escape, key_escape},
    {Qt::Key_Left, key_left},           {Qt::Key_Right, key_right},  {Qt::Key_Up, key_up},
    {Qt::Key_Down, key_down},
};

constexpr std::pair<Qt::Key, EditKey> editing_keys[] = {
    {Qt::Key_Home, EditKey::Home},     {Qt::Key_End, EditKey::End},           {Qt::Key_Delete, EditKey::Delete},
    {Qt::Key_PageUp, EditKey::PageUp}, {Qt::Key_PageDown, EditKey::PageDown},
};

// A modifier that is not held loses its right-hand bit as well, so a release that went unseen
// cannot leave it stuck.
void note_modifiers(Qt::KeyboardModifiers held) {
    for (const ModifierKey& key : modifier_keys) {
        if (held.testFlag(key.qt_modifier))
            state.modifiers |= key.either;
        else
            state.modifiers &= ~(key.either | key.right);
    }
}

void note_key(const QKeyEvent& event) {
    // The right-hand bits come first, because note_modifiers() then drops those whose modifier Qt
    // says is not held.
    for (const ModifierKey& key : modifier_keys)
        if (event.nativeVirtualKey() == key.right_keysym)
            set_bits(state.modifiers, key.right, event.type() == QEvent::KeyPress);
    note_modifiers(event.modifiers());
}

void note_pointer(const QSinglePointEvent& event) {
    state.pointer = from_qt(event.globalPosition().toPoint());
    state.button_down = event.buttons().testFlag(Qt::LeftButton);
    note_modifiers(event.modifiers());
}

class InputWatcher : public QObject {
    using QObject::QObject;

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease: note_key(static_cast<QKeyEvent&>(*event)); break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove:
            case QEvent::Wheel: note_pointer(static_cast<QSinglePointEvent&>(*event)); break;
            case QEvent::ApplicationActivate: state.in_background = false; break;
            // Releases now go to another program, so held keys and the button are forgotten; only
            // the pointer's place is kept.
            case QEvent::ApplicationDeactivate: state = {.pointer = state.pointer, .in_background = true}; break;
            default: break;
        }
        // The filter only watches: each event still goes to its widget.
        return false;
    }
};

bool post_special_key(int key) {
    for (const auto& [qt_key, character] : character_keys) {
        if (qt_key == key) {
            post_input(EventKind::Character, WindowId::None, character);
            return true;
        }
    }
    for (const auto& [qt_key, editing_key] : editing_keys) {
        if (qt_key == key) {
            post_input(EventKind::EditingKey, WindowId::None, to_underlying(editing_key));
            return true;
        }
    }
    return false;
}

bool post_control_key(int key, bool shift) {
    if (key == Qt::Key_F6) {
        post_input(EventKind::NextWindow, WindowId::None, shift ? -1 : 1);
    } else if (key == Qt::Key_F4) {
        post_input(EventKind::CloseRequest);
    } else if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis) {
        // With Control held, the key's text may be a control character, so the letter is rebuilt
        // from the key code, which is the capital's: Control+A posts "a", with Shift "A". The
        // modifiers go along, so the receiver can tell it from typing.
        const QString capital{QChar(key)};
        post_text(shift ? capital : capital.toLower(), state.modifiers);
    } else {
        return false;
    }
    return true;
}

} // namespace

const InputState& input_state() { return state; }

int double_click_milliseconds() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

// The watcher is a child of the application and is deleted with it.
void watch_input(QApplication& application) { application.installEventFilter(new InputWatcher(&application)); }

void post_input(EventKind kind, WindowId window, int value, Point where) {
    post_event({kind, window, value, where, state.modifiers});
}

// Returns whether the key was used. Special keys go first, so Control with an arrow still arrives
// as that arrow, with Control among its modifiers.
bool post_key(const QKeyEvent& key) {
    if (post_special_key(key.key()))
        return true;

    const QString text = key.text();
    // Keys without text, and those whose text is a control character, do not print.
    const bool prints = !text.isEmpty() && text.front().category() != QChar::Other_Control;
    const bool control = has(state.modifiers, ModifierKeys::Control);
    const bool alt = has(state.modifiers, ModifierKeys::Alt);
    if (control && !alt)
        return post_control_key(key.key(), has(state.modifiers, ModifierKeys::Shift));
    // Alt alone belongs to the menu bar. With Control it is how remote desktops deliver AltGr.
    if (!prints || alt != control)
        return false;
    // Control and Alt are left out here, so a character typed with AltGr does not look like a
    // shortcut.
    post_text(text, state.modifiers & (ModifierKeys::Shift | ModifierKeys::RightShift));
    return true;
}

void post_text(const QString& text, ModifierKeys modifiers) {
    // Composing first turns an e with a separate accent into the single é that the code page has.
    // Whole code points keep a character outside the basic plane from being refused twice.
    for (const char32_t code_point : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        // The cast keeps upper characters positive where char is signed: é is posted as 233, not
        // -23.
        if (const std::optional<char> character = windows_1252::from_unicode(code_point))
            post_event({EventKind::Character, WindowId::None, static_cast<std::uint8_t>(*character), {}, modifiers});
        else
            post_input(EventKind::Refused);
    }
}

} // namespace platform
