// Texts that change font and style as they go, word-wrapped in a rectangle; and lists of numbered hot spots.
#pragma once

#include "framework/platform/graphics/geometry.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

/// Given the text after a "|", changes the font as it likes and answers the characters it took; 0 when it is no escape.
struct StyledFont;
using StyleEscapeProc = std::function<int(std::string_view after_bar, StyledFont& font)>;

/// "|b", "|i", "|u" toggle bold, italic and underline, "|n" is plain, "|f008" a font number and "|h010" a size.
int default_style_escape(std::string_view after_bar, StyledFont& font);

/// Draws the text from `start` into the rectangle on the current port. -1 when all of it was drawn, else the offset
/// of the first character that did not fit; a call that goes on from there keeps the font of the call before.
int GXDrawStyledText(std::string_view text, int start, const Rect& rect, const StyleEscapeProc& escape = {});

/// Rectangles with numbers; a point on the right or bottom edge is outside.
class HotSpots {
public:
    explicit HotSpots(int capacity) : capacity_(capacity) {}

    /// A full list stays as it is.
    void add(const Rect& rect, int number);
    void set(int index, const Rect& rect, int number);
    /// The first that contains the point; 0 for none.
    int find(Point where) const;
    /// The first with that number.
    void remove(int number);
    int count() const { return static_cast<int>(spots_.size()); }

private:
    struct Spot {
        Rect rect;
        int number;
    };

    int capacity_;
    std::vector<Spot> spots_;
};

using HotSpotsHandle = std::unique_ptr<HotSpots>;
inline void GXAddHotSpot(HotSpots& spots, const Rect& rect, int number) { spots.add(rect, number); }
inline void GXSetHotSpot(HotSpots& spots, int index, const Rect& rect, int number) { spots.set(index, rect, number); }
inline int GXHotSpotAt(const HotSpots& spots, int x, int y) { return spots.find({x, y}); }
inline void GXRemoveHotSpot(HotSpots& spots, int number) { spots.remove(number); }
