// The look of the mouse pointer over the desk.
#pragma once

#include "framework/platform/graphics/geometry.h"

#include <array>
#include <cstdint>
#include <variant>

namespace platform {

enum class StockCursor { Arrow, IBeam, Cross, Wait, Grabber, Finger, DragAcross, DragDown, Busy };

/// 16 rows of 16 pixels, the leftmost in the high bit.
struct CursorBits {
    std::array<std::uint8_t, 32> opaque{};
    std::array<std::uint8_t, 32> black{};
    Point hot_spot;
};

using CursorLook = std::variant<StockCursor, CursorBits>;

void set_cursor(const CursorLook& look);

} // namespace platform
