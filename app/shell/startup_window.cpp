#include "app/shell/startup_window.h"

#include "app/shell/menus.h"
#include "app/shell/shell_state.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/windows.h"
#include "resources/shell/startup.h"

#include <cstdio>
#include <cstring>

namespace {

SplashMode shown_mode = SplashMode::StartUp;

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

ErrorCode splash_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    if (event.operation == WSet) {
        Item(dialog, "VERS"_cc).set(std::string("vers. ") + MOXAL_VERSION + " client");
        Item(dialog, "BILD"_cc).set(build_day() + " - " + std::string(__TIME__).substr(0, 5));
        Item(dialog, "butt"_cc).show(shown_mode == SplashMode::Information);
    }
    if (event.changed("butt"_cc))
        dialog.request_close();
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
    shown_mode = mode;
    (void)SHMemberSend(members::winx, MemberMessage::Open, OpenFlags::ByNumber, windows::winx);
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
