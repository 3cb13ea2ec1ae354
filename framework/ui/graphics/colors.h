// The numbered colours of window, form and report definitions, and the colours of the current port.
#pragma once

#include "framework/platform/graphics/geometry.h"

#include <optional>

enum class ColorNumber : std::int16_t {
    None = -1,
    Black,
    Yellow,
    Magenta,
    Red,
    Cyan,
    Green,
    Blue,
    White,
    DarkGrey,
    Grey,
    LightGrey, ///< the usual background of a window
    MediumGrey,
    WarmGrey,
};

enum class GreyLevel { Black, Dark, Medium, Light, White };

/// The table has 16 entries; 13 to 15, and any number outside it, are white.
Color GXGetColor(ColorNumber number);
Color GXGetGrey(GreyLevel level);
/// Every device shows every colour.
inline Color GXNearestColor(ColorNumber number) { return GXGetColor(number); }

Color GXGetBackColor();
void GXSetBackColor(Color color);
/// Returns the colour that the port had.
Color GXSwapBackColor(std::optional<Color> color);

Color GXGetTextColor();
/// Returns the colour that the port had.
Color GXSetTextColor(Color color);
inline Color GXGetForeColor() { return GXGetTextColor(); }
inline Color GXSetForeColor(Color color) { return GXSetTextColor(color); }

/// What a background of this colour looks like on the current port: on the screen, LightGrey and WarmGrey stand for
/// the system's window colour.
Color shown_background(Color color);
