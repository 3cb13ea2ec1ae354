// Moves a scroll bar as the user asked.
#pragma once

#include "framework/ui/windows/simple_controls.h"

/// `thumb_position` counts only for ControlAction::Thumb. Gives the new position.
std::int32_t FMScrollBarStep(ScrollBar& bar, ControlAction action, std::int32_t thumb_position, int line, int page);
