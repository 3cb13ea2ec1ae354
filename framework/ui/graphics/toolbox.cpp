/*
 * Sets up and releases the cursor table and a table of procedures that draw custom buttons, and
 * supplies the one for picture buttons. The procedure table is shared by the whole program, and
 * GXInitToolbox empties it when asked for CustomProcs, so other procedures must be set after that
 * call.
 */
#include "framework/ui/graphics/toolbox.h"

#include "framework/ui/graphics/pictures.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/shell/cursors.h"

namespace {

std::array<CustomDrawProc, 32> custom_procs;

bool is_slot(int slot) { return slot >= 0 && slot < std::ssize(custom_procs); }

} // namespace

void GXInitToolbox(ToolboxParts parts) {
    // The old table goes even when Cursors is not among the parts.
    release_cursor_table();
    if (has(parts, ToolboxParts::Cursors))
        init_cursor_table();
    if (has(parts, ToolboxParts::CustomProcs)) {
        custom_procs = {};
        custom_procs[picture_button_slot] = GXDrawPictureButton;
    }
}

void GXExitToolbox(ToolboxParts parts) {
    if (has(parts, ToolboxParts::Cursors))
        release_cursor_table();
    if (has(parts, ToolboxParts::CustomProcs))
        custom_procs = {};
}

ErrorCode GXSetCustomProc(int slot, CustomDrawProc procedure) {
    if (!is_slot(slot))
        return ER_RANGE;
    custom_procs[slot] = std::move(procedure);
    return ok;
}

// An unset slot and a number out of range both give an empty function, so test it before calling.
CustomDrawProc GXGetCustomProc(int slot) { return is_slot(slot) ? custom_procs[slot] : nullptr; }

void GXDrawPictureButton(const CustomButton& button) {
    int number = button.first_picture;
    // With first_picture 100, a pressed button shows 101. The other kinds show first_picture,
    // pressed or not.
    if (button.kind == ButtonPicture::ChangingBitmap)
        number = button.pressed ? button.first_picture + 1 : button.current_picture;

    if (const std::optional<Image> face =
            button.kind == ButtonPicture::Icon ? GXLoadIcon(number) : GXLoadBitmap(number))
        GXCopyBits(*face, button.rect);
    // Dimming comes last, over the picture, and happens even if no picture could be loaded.
    if (!button.enabled)
        GXDimRect(button.rect);
}
