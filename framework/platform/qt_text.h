// Between our Windows-1252 texts and Qt's. Only for code that includes Qt anyway.
#pragma once

#include "framework/runtime/windows_1252.h"

#include <QString>

inline QString to_qt_text(std::string_view text) { return QString::fromStdString(to_utf8(text)); }
inline std::string from_qt_text(const QString& text) { return from_utf8_lossy(text.toStdString()); }
