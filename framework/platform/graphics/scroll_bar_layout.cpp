/*
 * Works out where the parts of a scroll bar lie and turns a dragged thumb back into a position.
 * Track does the arithmetic along the bar's length, and the methods map its offsets onto either
 * orientation. Hit testing goes through part_rect(), so it agrees with whatever is painted from
 * the same rectangles.
 */
#include "framework/platform/graphics/style.h"

namespace {

constexpr int shortest_thumb = 20;

/// The bar along its length, from its own start.
struct Track {
    explicit Track(const ScrollBarLayout& bar)
        : length(bar.vertical ? bar.rect.height() : bar.rect.width()),
          arrow(std::min(bar.vertical ? bar.rect.width() : bar.rect.height(), length / 2)),
          range(std::int64_t{bar.maximum} - bar.minimum) {
        const int room = length - 2 * arrow;
        if (range <= 0 || room <= 1)
            return;
        const std::int64_t page = std::max(bar.page, 0);
        // A bar 200 long and 16 across, with range 100 and page 25, has a room of 168, so the
        // thumb is 168 * 25 / 125 = 33 long and can travel 135.
        const auto proportional = static_cast<int>(room * page / (range + page));
        // The room is at least 2 here, which keeps the bounds in order and leaves a travel of at
        // least 1.
        thumb_length = std::clamp(proportional, std::min(shortest_thumb, room / 2), room - 1);
        travel = room - thumb_length;
        const std::int64_t done = std::clamp(std::int64_t{bar.position} - bar.minimum, std::int64_t{0}, range);
        // Adding half the range rounds to the nearest pixel: 50 of 100 over a travel of 135 gives
        // 68.
        thumb_start = arrow + static_cast<int>((done * travel + range / 2) / range);
    }

    // Must stay ahead of arrow, whose initialiser reads it.
    int length;
    int arrow;
    std::int64_t range;
    int thumb_start = 0;
    int thumb_length = 0;
    int travel = 0;
};

} // namespace

Rect ScrollBarLayout::part_rect(ScrollPart part) const {
    const Track track(*this);
    const auto between = [&](int start, int end) {
        return vertical ? Rect{rect.left, rect.top + start, rect.right, rect.top + end}
                        : Rect{rect.left + start, rect.top, rect.left + end, rect.bottom};
    };
    const bool has_thumb = track.thumb_length > 0;
    const int thumb_end = track.thumb_start + track.thumb_length;
    switch (part) {
        case ScrollPart::LineBack: return between(0, track.arrow);
        case ScrollPart::LineForward: return between(track.length - track.arrow, track.length);
        case ScrollPart::PageBack: return has_thumb ? between(track.arrow, track.thumb_start) : Rect{};
        case ScrollPart::PageForward: return has_thumb ? between(thumb_end, track.length - track.arrow) : Rect{};
        case ScrollPart::Thumb: return has_thumb ? between(track.thumb_start, thumb_end) : Rect{};
        case ScrollPart::None: break;
    }
    return {};
}

ScrollPart ScrollBarLayout::part_at(Point point) const {
    using enum ScrollPart;
    for (const ScrollPart part : {LineBack, LineForward, Thumb, PageBack, PageForward})
        if (part_rect(part).contains(point))
            return part;
    return None;
}

int ScrollBarLayout::position_for_thumb(Point corner) const {
    const Track track(*this);
    // Without a thumb there is nothing to drag, and the division below would be by zero.
    if (track.travel == 0)
        return minimum;
    const int start = vertical ? corner.y - rect.top : corner.x - rect.left;
    const std::int64_t moved = std::clamp(start - track.arrow, 0, track.travel);
    // The inverse of thumb_start: 68 pixels of 135 give (68 * 100 + 67) / 135 = 50 again.
    return static_cast<int>(minimum + (moved * track.range + track.travel / 2) / track.travel);
}
