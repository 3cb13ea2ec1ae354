/*
 * Turns colour numbers and grey levels into RGB values, and reads and changes the background and
 * text colours in the state of the current port. The setters act on whichever port is current at
 * the call, so a caller that restores a colour must do it with the same port current.
 */
#include "framework/ui/graphics/colors.h"

#include "framework/ui/graphics/port.h"

#include <utility>

Color GXGetColor(ColorNumber number) {
    switch (number) {
        case ColorNumber::Black: return black_color;
        case ColorNumber::Yellow: return {255, 255, 0};
        case ColorNumber::Magenta: return {255, 0, 128};
        case ColorNumber::Red: return {255, 0, 0};
        case ColorNumber::Cyan: return {0, 255, 255};
        case ColorNumber::Green: return {0, 255, 0};
        case ColorNumber::Blue: return {0, 0, 255};
        case ColorNumber::DarkGrey: return GXGetGrey(GreyLevel::Dark);
        case ColorNumber::Grey: return GXGetGrey(GreyLevel::Medium);
        case ColorNumber::LightGrey: return GXGetGrey(GreyLevel::Light);
        case ColorNumber::MediumGrey: return {171, 171, 171};
        case ColorNumber::WarmGrey: return {212, 208, 200};
        default: return white_color;
    }
}

Color GXGetGrey(GreyLevel level) {
    // Dark, Medium and Light give 64, 128 and 192; White would give 256, which the clamp brings
    // down to 255.
    const auto value = static_cast<std::uint8_t>(std::clamp(64 * static_cast<int>(level), 0, 255));
    return {value, value, value};
}

Color GXGetBackColor() { return current_port().back_color(); }

void GXSetBackColor(Color color) { current_port().state.back_color = color; }

Color GXSwapBackColor(std::optional<Color> color) {
    const Color previous = GXGetBackColor();
    // Without a colour the port stays as it is and the call merely reads.
    if (color)
        GXSetBackColor(*color);
    return previous;
}

Color GXGetTextColor() { return current_port().state.text_color; }

Color GXSetTextColor(Color color) { return std::exchange(current_port().state.text_color, color); }

Color shown_background(Color color) { return current_port().shown_background(color); }
