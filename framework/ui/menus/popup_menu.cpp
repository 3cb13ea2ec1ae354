/*
 * Shows a list of entries as a pop-up menu at a point in a window, and returns only when the user
 * is done with it.
 */
#include "framework/ui/menus/popup_menu.h"

#include "framework/platform/menus.h"
#include "framework/platform/windows.h"
#include "framework/ui/shell/event_loop.h"

namespace {

std::string without_mnemonics(std::string_view text) {
    std::string escaped;
    // Doubling makes the character literal: "A&B" becomes "A&&B".
    for (const char character : text)
        escaped.append(character == '&' ? 2 : 1, character);
    // A blank stands in for an empty text, which would otherwise look like the separator made from
    // "-" below.
    return escaped.empty() ? " " : escaped;
}

} // namespace

int MNTrackPopUpMenu(WindowId window, Point where, std::span<const PopUpMenuEntry> entries, int current,
                     int minimum_width) {
    if (entries.empty())
        return 0;
    std::vector<platform::MenuEntry> shown;
    for (const PopUpMenuEntry& entry : entries) {
        // Entries are numbered from 1, separators included.
        const int number = static_cast<int>(shown.size()) + 1;
        shown.push_back({entry.text == "-" ? "" : without_mnemonics(entry.text), number, entry.enabled, entry.checked});
    }

    const platform::PopUpMenu menu(shown, platform::client_to_screen(window, where), minimum_width, current);
    // The choice is read only after the menu has closed.
    wait_for_system(SystemWait::Menu, [&] { return !menu.is_open(); });
    return menu.choice();
}
