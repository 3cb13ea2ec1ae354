// A box that shows one of several entries and opens a menu of them. Pop-up items and the pop-up fields of forms use it.
#pragma once

#include "framework/platform/window_id.h"
#include "framework/ui/dialogs/window_def.h"
#include "framework/ui/menus/popup_menu.h"
#include "framework/ui/windows/window_events.h"

#include <vector>

/// It draws on the current port, in its logical coordinates and its font.
struct PopUpBox {
    /// Empty for a value outside the entries.
    std::string_view text() const;
    /// Beside the label.
    Rect box_rect() const;

    WindowId window = WindowId::None;
    Rect rect; ///< with the label
    PopUpFlags flags = PopUpFlags::None;
    std::string label;
    std::vector<PopUpMenuEntry> entries;
    int current = 0; ///< from 1
    bool visible = false;
    bool enabled = true;
    bool focused = false;
    bool open = false;
};

std::vector<PopUpMenuEntry> pop_up_entries(std::span<const std::string_view> texts);
/// Those of a PopUpMenuDef; none when there is no such resource.
std::vector<PopUpMenuEntry> pop_up_entries(int menu);

PopUpBox WMNewPopUpBox(WindowId window, const Rect& rect, PopUpFlags flags, std::string_view label,
                       std::vector<PopUpMenuEntry> entries, int initial_entry);
/// At which it shows its label and its widest entry.
Size WMMeasurePopUpBox(const PopUpBox& box);

void WMDrawPopUpBox(const PopUpBox& box);
/// Also draws.
void WMSetPopUpChoice(PopUpBox& box, int entry);
/// Gives the previous visibility.
bool WMSetPopUpVisible(PopUpBox& box, bool visible);
/// Entry 0 is the whole box.
void WMEnablePopUpEntry(PopUpBox& box, int entry, bool enable, bool draw);

enum class MovePopUpFlags { None = 0, InvalidateOld = 1, DrawNow = 2 };
FLAG_ENUM(MovePopUpFlags);
void WMMovePopUpBox(PopUpBox& box, const Rect& rect, MovePopUpFlags flags);

// These four give the entry that became current, or 0 when nothing changed.

/// Opens the menu if the point lies in the box, and waits. Timer tasks run meanwhile: the box must outlive the call.
int WMTrackPopUpBox(PopUpBox& box, Point where);
int WMOpenPopUpBox(PopUpBox& box);
/// To the next enabled entry in that direction, 1 or -1.
int WMStepPopUpBox(PopUpBox& box, int direction);
int WMPopUpChoose(PopUpBox& box, int entry);
