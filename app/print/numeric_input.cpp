/*
 * Asks for a number in a window and passes it to the caller's callback. The opening call leaves
 * the callback in a shared channel; the window procedure takes it at layout and keeps it in the
 * window's state until close. Confirming parses the text and calls it, and a failed answer leaves
 * the window open for another try.
 */
#include "app/print/numeric_input.h"

#include "app/archives/layout_windows.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/menus/menu_bar.h"
#include "resources/print/preview.h"

#include <charconv>
#include <optional>
#include <utility>

namespace {

constexpr int numeric_input_slot = 53;

namespace button {
constexpr int cancel = 1;
constexpr int confirm = 2;
} // namespace button

struct NumericInputState {
    NumericInputCallback callback;
    // Optional, so that its lifetime runs from layout to close and not with the state itself.
    std::optional<MenusDisabled> menus;
};

/// The callback that `open_numeric_input` hands to the window it opens, which takes it when it is laid out.
DialogHandOver<NumericInputCallback>& hand_over() {
    static DialogHandOver<NumericInputCallback> channel;
    return channel;
}

std::int32_t typed_number(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // Stays 0 when no number can be read or it overflows; text after the digits is ignored, so "
    // 12a" gives 12.
    std::int32_t value = 0;
    (void)std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

ErrorCode numeric_input_proc(const DialogEvent& event) {
    auto& state = event.dialog.state<NumericInputState>();
    switch (event.operation) {
        case WLayout:
            event.dialog.data<PageNumberData>().page = std::string_view();
            state.callback = hand_over().take().value_or(NumericInputCallback{});
            state.menus.emplace();
            return ok;
        case WClose:
        case WDispose:
            // Close and dispose both come here; a second reset does nothing.
            state.menus.reset();
            state.callback = {};
            return ok;
        default: break;
    }
    if (event.pressed("buts"_cc, button::cancel))
        event.dialog.request_close();
    if (event.pressed("buts"_cc, button::confirm) && WMGetSelection(event.dialog) <= 0) {
        const std::int32_t value = typed_number(event.dialog.data<PageNumberData>().page.view());
        // Without a callback the answer is ok, so confirming just closes the window.
        const ErrorCode answer = state.callback ? state.callback(value) : ok;
        if (!answer.failed())
            event.dialog.request_close();
        return answer;
    }
    return ok;
}

} // namespace

void open_numeric_input(NumericInputCallback callback) {
    (void)hand_over().hand(std::move(callback), [] { return open_layout_window(members::numi, windows::page_number); });
}

void add_numeric_input_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(numeric_input_slot, "numeric_input_proc", numeric_input_proc);
}
