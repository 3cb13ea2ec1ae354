/*
 * Turns a set of flags into a message box and waits for its answer. The flags choose the buttons,
 * the icon and the default button; the platform's box reports the index of a button, and
 * show_alert turns that back into an answer through the same list that made the buttons.
 */
#include "framework/ui/windows/alerts.h"

#include "framework/platform/system_dialogs.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/shell/event_loop.h"

namespace {

constexpr std::size_t max_alert_length = 512;

/// The last one is what Escape answers.
std::vector<AlertAnswer> answers_of(AlertFlags flags) {
    using enum AlertAnswer;
    // The first match decides when several button sets are given: OkCancel together with YesNo
    // shows OK and Cancel.
    if (has(flags, AlertFlags::OkCancel))
        return {Ok, Cancel};
    if (has(flags, AlertFlags::RetryCancel))
        return {Retry, Cancel};
    if (has(flags, AlertFlags::YesNo))
        return {Yes, No};
    if (has(flags, AlertFlags::YesNoCancel))
        return {Yes, No, Cancel};
    return {Ok};
}

std::string_view caption_of(AlertAnswer answer) {
    switch (answer) {
        case AlertAnswer::Yes: return "&Sì"_w;
        case AlertAnswer::No: return "&No";
        case AlertAnswer::Retry: return "&Riprova";
        case AlertAnswer::Cancel: return "Annulla";
        case AlertAnswer::Ok: break;
    }
    return "OK";
}

platform::AlertIcon icon_of(AlertFlags flags) {
    using platform::AlertIcon;
    // Tested in order of precedence, so a warning wins over a question when both are set.
    if (has(flags, AlertFlags::Caution | AlertFlags::Warning))
        return AlertIcon::Warning;
    if (has(flags, AlertFlags::Note | AlertFlags::Information))
        return AlertIcon::Information;
    if (has(flags, AlertFlags::Question))
        return AlertIcon::Question;
    return has(flags, AlertFlags::Stop) ? AlertIcon::Stop : AlertIcon::None;
}

std::size_t default_button_of(AlertFlags flags) {
    if (has(flags, AlertFlags::DefaultFirst))
        return 0;
    if (has(flags, AlertFlags::DefaultSecond))
        return 1;
    return has(flags, AlertFlags::DefaultThird) ? 2 : 0;
}

} // namespace

AlertAnswer show_alert(AlertFlags flags, std::string_view title, std::string_view text) {
    const std::vector<AlertAnswer> answers = answers_of(flags);
    platform::AlertRequest request{.title = std::string(title),
                                   .text = std::string(text.substr(0, max_alert_length)),
                                   .icon = icon_of(flags),
                                   .default_button = default_button_of(flags),
                                   .escape_button = answers.size() - 1};
    // A default beyond the last button falls back to the first: DefaultThird with YesNo gives
    // index 2 of two buttons, and so 0.
    if (request.default_button >= answers.size())
        request.default_button = 0;
    // The buttons must keep the order of the answers, since the box's answer is used as an index
    // into that list.
    for (const AlertAnswer answer : answers)
        request.buttons.push_back(caption_of(answer));

    if (has(flags, AlertFlags::Beep))
        SHBeep();
    const platform::AlertBox box(request);
    wait_for_system(SystemWait::Dialog, [&] { return box.answer().has_value(); });
    // Relies on the wait ending only when an answer is there; the optional is not checked again.
    return answers[*box.answer()];
}
