// `start notice board`: a made-up program, one shared line of text, on which the runner itself is tried.

#include "framework/runtime/dates.h"
#include "framework/ui/graphics/pens.h"
#include "framework/ui/graphics/text.h"
#include "framework/ui/windows/alerts.h"
#include "framework/ui/windows/update.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

namespace {

// The path is relative to the current folder. The file is read when a window opens, read again
// when it closes, and written only on a Yes at closing; until then typed text lives in the window
// alone.
constexpr const char* notice_file = "notice.txt";

// `notice` is the text held by the window's own handler, so typing changes it between calls. Only
// Cancel at closing returns 1; every other path returns 0.
int handle_event(std::string& notice, WindowId window, WindowEvent event, Arg b) {
    if (event == WindowEvent::Update) {
        GXMoveTo({16, 32});
        GXDrawString(TXFormat("%D: %s", DTToday(), notice));
    } else if (event == WindowEvent::Key) {
        notice += key_character(b.integer());
        // A key only changes the text; drawing is left to the Update branch, so the window has to
        // be marked for it here.
        WMInvalRect(window);
    } else if (event == WindowEvent::Close && notice != read_file(notice_file)) {
        const AlertAnswer answer = WMAlert(AlertFlags::YesNoCancel | AlertFlags::Question, "Registrare l'avviso?");
        if (answer == AlertAnswer::Yes)
            write_file(notice_file, notice);
        return answer == AlertAnswer::Cancel;
    }
    return 0;
}

void open_notice(FourCharCode) {
    using enum NewWindowFlags;
    // The step grows with the windows already open: with none the corner is at 80, 80, with one at
    // 120, 120.
    const int offset = 40 * static_cast<int>(WMGetWindows().size() + 2);
    WMNewWindow(Rect::at({offset, offset}, {480, 240}), "Avviso", Visible | SystemMenu | SizeBoxes | Resizable,
                "NOTE"_cc,
                [notice = read_file(notice_file)](WindowId window, const WindowData&, WindowEvent event, Arg,
                                                  Arg b) mutable { return handle_event(notice, window, event, b); });
}

int notice_board_proc(MainSelector selector, ShellGlobals& shell) {
    if (selector == MainSelector::Initialise) {
        shell.menu_bar = MNNewMenuBar(100);
        (void)MNInsertMenu(*shell.menu_bar, "&Archivio", open_notice, "ARCH"_cc);
        MNAppendItems(*shell.menu_bar, "ARCH"_cc, {{"APRI"_cc, "&Apri.../O"}});
        SHRebuildAccelerators();
        MNInstallMenuBar(*shell.menu_bar);
    }
    // Every selector goes on to the bare procedure, Initialise included, once the menu is in
    // place.
    return bare_main_proc(selector, shell);
}

const Verb start("start notice board", "",
                 [](Workstation& station, const Words&) { station.start(notice_board_proc); });

} // namespace
