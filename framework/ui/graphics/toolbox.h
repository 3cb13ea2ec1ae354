// The start and end of the drawing toolbox, and the procedures that draw custom buttons.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/runtime/error.h"
#include "framework/runtime/flags.h"

#include <functional>

enum class ToolboxParts { Fonts = 1, CustomProcs = 4, Cursors = 8, All = 255 };
FLAG_ENUM(ToolboxParts);

void GXInitToolbox(ToolboxParts parts);
void GXExitToolbox(ToolboxParts parts);

enum class ButtonPicture { ChangingBitmap, FixedBitmap, Icon };

/// A button for a custom procedure to draw on the current port.
struct CustomButton {
    Rect rect;
    ButtonPicture kind = ButtonPicture::ChangingBitmap;
    int current_picture = 0;
    int first_picture = 0;
    bool pressed = false;
    bool enabled = true;
};

using CustomDrawProc = std::function<void(const CustomButton&)>;

inline constexpr int picture_button_slot = 31;

/// Slots are 0 to 31; ER_RANGE for any other.
ErrorCode GXSetCustomProc(int slot, CustomDrawProc procedure);
CustomDrawProc GXGetCustomProc(int slot);

void GXDrawPictureButton(const CustomButton& button);
