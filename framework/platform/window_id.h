// The name of a window.
#pragma once

#include <cstdint>

/// An id is never used again, so it is safe to hold after its window has closed: calls on it then do nothing.
enum class WindowId : std::uint32_t { None = 0, Frame = 1 };
