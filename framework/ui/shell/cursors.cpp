/*
 * Keeps a fixed table of cursor looks and shows them on the platform by slot number. Cursors added
 * from resources or bitmaps take the first free slot beside those filled at start. The table also
 * remembers the slot on show, which animations and scopes save and later restore, and the slot
 * last set. init_cursor_table has to run first, as the slots are empty until then.
 */
#include "framework/ui/shell/cursors.h"

#include "framework/platform/cursor.h"

#include <optional>

using platform::CursorLook;
using platform::StockCursor;

namespace {

constexpr int slot_count = 64;
constexpr int max_frames = 1024;

constexpr std::pair<int, StockCursor> cursor_resources[] = {
    {600, StockCursor::Busy}, {601, StockCursor::Busy},       {602, StockCursor::Busy},
    {603, StockCursor::Busy}, {700, StockCursor::DragAcross}, {701, StockCursor::DragDown},
};

struct CursorTable {
    std::array<std::optional<CursorLook>, slot_count> slots;
    Cursor shown = Cursor::Arrow;
    Cursor last_set = Cursor::Arrow;
};

CursorTable table;

bool is_in_table(Cursor slot) { return to_underlying(slot) >= 0 && to_underlying(slot) < slot_count; }

ErrorCode add_cursor(const CursorLook& look) {
    // Slot 0 is never handed out. Right after init_cursor_table the first free slot is 6, and 16
    // to 19 are passed over as taken.
    for (int slot = 1; slot < slot_count; ++slot) {
        if (!table.slots[slot]) {
            table.slots[slot] = look;
            return slot;
        }
    }
    return ER_FULL;
}

} // namespace

void init_cursor_table() {
    using enum StockCursor;
    table = {.slots = {Arrow, IBeam, Cross, Wait, Grabber, Finger}};
    for (int frame = 0; frame < spinning_cursor_frames; ++frame)
        table.slots[to_underlying(Cursor::FirstSpinning) + frame] = Busy;
}

void release_cursor_table() { table = {}; }

ErrorCode GXShowCursor(Cursor slot) {
    if (!is_in_table(slot))
        return ER_PARAM;
    if (slot == table.shown)
        return ok;
    const std::optional<CursorLook>& look = table.slots[to_underlying(slot)];
    if (!look)
        return ER_NOT_FOUND;
    platform::set_cursor(*look);
    table.shown = slot;
    return ok;
}

ErrorCode GXSetCursor(Cursor slot) {
    TRY(GXShowCursor(slot == Cursor::LastSet ? table.last_set : slot));
    // Copied from the slot shown, not from the argument, so it holds a real slot even when LastSet
    // was asked for.
    table.last_set = table.shown;
    return ok;
}

Cursor GXGetCursor() { return table.shown; }

ErrorCode GXAddCursorResource(int number) {
    for (const auto& [resource, look] : cursor_resources)
        if (resource == number)
            return add_cursor(look);
    return ER_FULL;
}

ErrorCode GXNewCursor(const CursorImage& image) {
    platform::CursorBits bits{.hot_spot = {image.hot_x, image.hot_y}};
    for (std::size_t i = 0; i < bits.opaque.size(); ++i) {
        // Mask 1 with image 0 gives opaque 0; mask 1 with image 1 gives opaque 1 and black 1; mask
        // 0 with image 1 gives opaque 1 and black 0.
        bits.opaque[i] = ~image.and_mask[i] | image.xor_image[i];
        bits.black[i] = ~(image.and_mask[i] ^ image.xor_image[i]);
    }
    return add_cursor(bits);
}

ErrorCode GXReleaseCursor(Cursor slot) {
    if (!is_in_table(slot))
        return ER_RANGE;
    table.slots[to_underlying(slot)].reset();
    return ok;
}

ErrorCode GXNewAnimCursor(AnimCursor& anim, AnimCursorFlags flags, int first, int count, int interval) {
    // As count is checked first, the subtraction cannot overflow; a count of 4 allows first up to
    // 1019.
    if (count < 0 || count > max_frames || first < 0 || first >= max_frames - count)
        return ER_RANGE;
    anim = {.flags = flags, .interval = interval};
    for (int number = first; number < first + count; ++number) {
        const bool loaded = has(flags, AnimCursorFlags::FromResources);
        anim.frames.push_back(Cursor{loaded ? GXAddCursorResource(number).value() : number});
    }
    return ok;
}

Cursor GXBeginAnimCursor(AnimCursor& anim) { return anim.saved = table.shown; }

void GXAnimateCursor(AnimCursor& anim) {
    const Ticks now = SHTickCount();
    // A current of -1 marks an animation not yet stepped, so its first frame never waits.
    const bool too_soon =
        anim.current >= 0 && static_cast<int>((now - anim.last_step) / ticks_per_tenth) < anim.interval;
    if (anim.frames.empty() || too_soon)
        return;
    // From -1 this gives frame 0, and with four frames 3 wraps to 0. The test for no frames above
    // keeps the divisor from being zero.
    anim.current = (anim.current + 1) % static_cast<int>(anim.frames.size());
    anim.last_step = now;
    const Cursor frame = anim.frames[anim.current];
    (void)(has(anim.flags, AnimCursorFlags::ShowOnly) ? GXShowCursor(frame) : GXSetCursor(frame));
}

int GXEndAnimCursor(AnimCursor& anim) {
    if (anim.current < 0)
        return -1;
    (void)GXSetCursor(anim.saved);
    return to_underlying(anim.frames[anim.current]);
}

void GXDisposeAnimCursor(AnimCursor& anim) {
    // Frames given by slot number were not added by the animation, so they stay in the table.
    if (has(anim.flags, AnimCursorFlags::FromResources))
        for (const Cursor frame : anim.frames)
            (void)GXReleaseCursor(frame);
    anim = {};
}

// The member is set before the body runs, so it holds the cursor from before the scope.
CursorScope::CursorScope(Cursor slot) : previous_(GXGetCursor()) { (void)GXSetCursor(slot); }
CursorScope::~CursorScope() { (void)GXSetCursor(previous_); }
