// The table of mouse cursors, and the spinning cursor of long operations.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/tasks/ticks.h"

#include <array>
#include <cstdint>
#include <vector>

/// A slot from 0 to 63. These are filled at start.
enum class Cursor {
    LastSet = -1,
    Arrow = 0,
    IBeam = 1,
    Cross = 2,
    Wait = 3,
    Grabber = 4,
    Finger = 5,
    FirstSpinning = 16
};

inline constexpr int spinning_cursor_frames = 4;

void init_cursor_table();
void release_cursor_table();

/// ER_PARAM outside the table, ER_NOT_FOUND for an empty slot.
ErrorCode GXShowCursor(Cursor slot);
/// Also makes it the one that Cursor::LastSet stands for.
ErrorCode GXSetCursor(Cursor slot);
Cursor GXGetCursor();

/// 16 rows of 16 pixels, the leftmost in the high bit. A pixel is transparent where the mask is set and the image is
/// not, white where only the image is set, otherwise black.
struct CursorImage {
    std::array<std::uint8_t, 32> and_mask{};
    std::array<std::uint8_t, 32> xor_image{};
    int hot_x = 0;
    int hot_y = 0;
};

// These two give the slot, or ER_FULL.
ErrorCode GXAddCursorResource(int number);
ErrorCode GXNewCursor(const CursorImage& image);
ErrorCode GXReleaseCursor(Cursor slot);

enum class AnimCursorFlags { None = 0, FromResources = 1, ShowOnly = 2 };
FLAG_ENUM(AnimCursorFlags);

struct AnimCursor {
    std::vector<Cursor> frames;
    AnimCursorFlags flags = AnimCursorFlags::None;
    int current = -1;
    Ticks last_step = 0;
    int interval = 0; ///< tenths of a second
    Cursor saved = Cursor::Arrow;
};

/// `first` is a slot, or with FromResources a resource number.
ErrorCode GXNewAnimCursor(AnimCursor& anim, AnimCursorFlags flags, int first, int count, int interval);
Cursor GXBeginAnimCursor(AnimCursor& anim);
void GXAnimateCursor(AnimCursor& anim);
/// Puts the cursor of GXBeginAnimCursor back. Gives the slot of the last frame, or -1 when none was shown.
int GXEndAnimCursor(AnimCursor& anim);
void GXDisposeAnimCursor(AnimCursor& anim);

/// Shows a cursor while it lives.
class [[nodiscard]] CursorScope {
public:
    explicit CursorScope(Cursor slot = Cursor::Wait);
    ~CursorScope();
    CursorScope(const CursorScope&) = delete;
    CursorScope& operator=(const CursorScope&) = delete;

private:
    Cursor previous_;
};
