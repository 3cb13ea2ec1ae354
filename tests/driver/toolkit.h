// The driver's hands and eyes on the widgets. Nothing here lets the program run.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/input.h"
#include "framework/platform/window_id.h"

#include <optional>
#include <string>
#include <vector>

namespace toolkit {

/// False for a name that is no key.
bool send_key(std::string_view name, ModifierKeys held);
/// One character, in UTF-8.
void send_character(std::string_view character, ModifierKeys held);
void send_composed(std::string_view text);
void send_modifiers(ModifierKeys held);

enum class Mouse { Press, SecondPress, Move, Release };
/// The point is in client coordinates, so the border and the title bar are outside them.
void send_mouse(WindowId window, Mouse action, Point where, ModifierKeys held, bool on_border = false);
void send_wheel(WindowId window, Point where, int notches, ModifierKeys held);
void close(WindowId window);

struct MenuAction {
    int command = 0;
    std::vector<std::string> path; ///< the captions from the bar down
    bool enabled = false;          ///< it and all the menus above it
    bool checked = false;
    bool is_menu = false;
};

std::vector<MenuAction> menu_bar_actions();
/// As when the user opens a menu of the bar, the program sets up its items.
void announce_bar_menu();
void choose_from_menu_bar(int command);
/// As a click on the menu's title in the bar. False when the bar has no such menu.
bool open_bar_menu(std::string_view title);
std::vector<MenuAction> pop_up_actions();
void choose_from_pop_up(int command);

struct Alert {
    std::string text;
    std::vector<std::string> buttons;
    std::string default_button;
};

std::optional<Alert> alert();
/// False when the alert has no such button.
bool press_alert_button(std::string_view caption);

/// The title, while the dialog is the one in front.
std::optional<std::string> file_dialog();
void confirm_file_dialog(std::string_view path);
/// The folder that the open file dialog shows.
std::string file_dialog_folder();
/// The texts of its labels and buttons, its column titles and the cells of the files it lists.
std::vector<std::string> file_dialog_texts();
void cancel_file_dialog();

bool save_screenshot(const std::string& path, WindowId window);
std::string clipboard();
void set_clipboard(std::string_view text);

} // namespace toolkit
