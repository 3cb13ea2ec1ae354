/*
 * Turns a scroll bar action into a new position, working it out in 64 bits so that a step added
 * near the limits of an int does not overflow before set_position gets it.
 */
#include "framework/ui/controls/scroll_bar_step.h"

std::int32_t FMScrollBarStep(ScrollBar& bar, ControlAction action, std::int32_t thumb_position, int line, int page) {
    const std::int64_t position = bar.position();
    switch (action) {
        case ControlAction::LineUp: return bar.set_position(position - line);
        case ControlAction::LineDown: return bar.set_position(position + line);
        case ControlAction::PageUp: return bar.set_position(position - page);
        case ControlAction::PageDown: return bar.set_position(position + page);
        case ControlAction::Thumb: return bar.set_position(thumb_position);
        default: return bar.position();
    }
}
