// The message box.
#pragma once

#include "framework/runtime/flags.h"
#include "framework/runtime/text_format.h"

#include <string_view>

enum class AlertFlags {
    None = 0,
    Beep = 0x1,
    OkCancel = 0x4,
    RetryCancel = 0x8,
    YesNo = 0x10,
    YesNoCancel = 0x20,
    Caution = 0x100,
    Warning = 0x200,
    Note = 0x400,
    Information = 0x800,
    Question = 0x1000,
    Stop = 0x2000,
    DefaultFirst = 0x10000,
    DefaultSecond = 0x20000,
    DefaultThird = 0x40000
};
FLAG_ENUM(AlertFlags);

enum class AlertAnswer { Ok = 1, No = 2, Retry = 4, Cancel = 8, Yes = 257 };

/// OK or Yes.
constexpr bool is_consent(AlertAnswer answer) { return (to_underlying(answer) & 1) != 0; }

/// Shows at most 512 characters and waits for the answer. Timer tasks run meanwhile; the idle step does not.
AlertAnswer show_alert(AlertFlags flags, std::string_view title, std::string_view text);

/// A text without arguments is shown as it is, percent signs included.
inline AlertAnswer WMAlert(AlertFlags flags, std::string_view text) { return show_alert(flags, {}, text); }

template <class... Arguments>
AlertAnswer WMAlert(AlertFlags flags, std::string_view format, const Arguments&... arguments) {
    return show_alert(flags, {}, TXFormat(format, arguments...));
}
