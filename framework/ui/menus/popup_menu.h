// A menu that opens over a window.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/window_id.h"

#include <span>
#include <string>

struct PopUpMenuEntry {
    std::string text; ///< shown as it is; "-" is a separator
    bool enabled = true;
    bool checked = false;
};

/// Opens the menu at a point in client coordinates, with entry `current` highlighted, and waits. Gives the entry
/// chosen, from 1, or 0. Timer tasks run meanwhile.
int MNTrackPopUpMenu(WindowId window, Point where, std::span<const PopUpMenuEntry> entries, int current = 0,
                     int minimum_width = 0);
