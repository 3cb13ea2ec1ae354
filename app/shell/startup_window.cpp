#include "app/shell/startup_window.h"

#include "app/archives/layout_windows.h"
#include "app/shell/menus.h"
#include "app/shell/shell_state.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/window_events.h"
#include "framework/ui/windows/windows.h"
#include "resources/shell/startup.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

/// The day of this build as the program writes days, from the compiler's "Mmm dd yyyy".
std::string build_day() {
    static constexpr std::string_view months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const std::string_view date = __DATE__;
    const std::size_t month = months.find(date.substr(0, 3)) / 3 + 1;
    int day = 0;
    std::sscanf(__DATE__ + 4, "%d", &day);
    char text[48];
    std::snprintf(text, sizeof text, "%02d/%02d/%.4s", day, static_cast<int>(month), __DATE__ + 7);
    return text;
}

constexpr int first_picture = 1000;
constexpr int second_picture = 1001;

/// The mode that `show_splash_window` hands to the window it opens.
DialogHandOver<SplashMode>& hand_over() {
    static DialogHandOver<SplashMode> channel;
    return channel;
}

struct SplashWindow {
    SplashMode mode = SplashMode::StartUp;
    int picture = first_picture;
};

SplashWindow& splash_of(DialogObject& dialog) {
    SplashWindow& window = dialog.state<SplashWindow>();
    if (const std::optional<SplashMode> handed = hand_over().take())
        window.mode = *handed;
    return window;
}

/// The information window goes on at each click: to its second picture, then away. Return, Esc or Space close it at
/// once, as they close any box that only informs.
void go_on(DialogObject& dialog, bool by_key) {
    SplashWindow& window = splash_of(dialog);
    if (window.mode != SplashMode::Information)
        return;
    if (window.picture == first_picture && !by_key) {
        window.picture = second_picture;
        (void)WMSetItemPicture(dialog, "LOGO"_cc, second_picture);
        // The version and the build belong to the first picture.
        Item(dialog, "VERS"_cc).hide();
        Item(dialog, "BILD"_cc).hide();
        return;
    }
    dialog.request_close();
}

bool goes_on_with(std::int32_t key) {
    if (key_modifiers(key) != Modifiers::None)
        return false;
    const char character = key_character(key);
    return character == key_return || character == key_escape || character == ' ';
}

ErrorCode splash_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    SplashWindow& window = splash_of(dialog);
    if (event.operation == WSet) {
        window.picture = first_picture;
        Item(dialog, "VERS"_cc).set(std::string("vers. ") + MOXAL_VERSION + " client");
        Item(dialog, "BILD"_cc).set(build_day() + " - " + std::string(__TIME__).substr(0, 5));
        Item(dialog, "HINT"_cc).show(window.mode == SplashMode::Information);
        // A click anywhere in the window counts, whichever item lies under it.
        dialog.filter = [](DialogObject& clicked, Operation& operation) {
            if (operation.code == WClick)
                go_on(clicked, false);
        };
    }
    if (event.operation == WKey && goes_on_with(event.b.integer()))
        go_on(dialog, true);
    return ok;
}

} // namespace

void show_splash_window(SplashMode mode) {
    if (mode == SplashMode::Information) {
        const bool control = has(WMGetModifiers(), ModifierKeys::Control);
        if (control != shell_state().maintenance) {
            shell_state().maintenance = control;
            refresh_menus();
        }
    }
    close_splash_window();
    (void)hand_over().hand(
        mode, [] { return SHMemberSend(members::winx, MemberMessage::Open, OpenFlags::ByNumber, windows::winx); });
    SHFlushEvents();
}

void close_splash_window() {
    if (DialogObject* dialog = SHMemberDialog(members::winx))
        WMCloseDialog(*dialog);
}

void bring_splash_to_top() {
    if (const DialogObject* dialog = SHMemberDialog(members::winx))
        WMSelectWindow(dialog->window);
}

void add_startup_window_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(78, "splash_window_proc", splash_window_proc);
}
