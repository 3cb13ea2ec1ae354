// Turns Qt's key and mouse events into ours.
#pragma once

#include "framework/platform/events.h"

class QApplication;
class QKeyEvent;
class QString;

namespace platform {

/// Keeps input_state() up to date from now on.
void watch_input(QApplication& application);

/// With the modifier keys that are held now.
void post_input(EventKind kind, WindowId window = WindowId::None, int value = 0, Point where = {});
/// False for a key that is none of our business.
bool post_key(const QKeyEvent& key);
void post_text(const QString& text, ModifierKeys modifiers);

} // namespace platform
