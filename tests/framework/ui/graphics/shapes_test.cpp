/*
 * Draws small figures on a white sheet and compares the result with rows of letters, one for each
 * pixel, so that an edge that is off by one shows in the failure. The sheet is the current port,
 * and its pen, brush, origin and clip are state that the drawing calls share; scopes change that
 * state and give it back when they end. The port and origin tests check what is left after such
 * scopes, also when a port is destroyed inside them. The last tests need no sheet, since they only
 * compute rectangles, grid points and scroll bar positions.
 */
#include "framework/platform/graphics/style.h"
#include "framework/ui/graphics/origin.h"
#include "framework/ui/graphics/rectangles.h"
#include "framework/ui/graphics/regions.h"
#include "tests/framework/ui/graphics/sheet.h"

namespace {

using testing::ElementsAre;
using Shapes = Sheet;
using Origins = Sheet;
using Ports = Sheet;

// Right and bottom are exclusive: {1, 1, 3, 3} fills columns and rows 1 and 2. A line leaves out
// the point it ends on, whichever way it runs, so the one from 7 to 4 sets 7, 6 and 5.
TEST_F(Shapes, LeaveOutTheirRightAndBottomEdgesAndTheLastPointOfALine) {
    GXFillRect({1, 1, 3, 3}, red);
    GXFrameRect({4, 0, 8, 4});
    GXMoveTo({0, 4});
    GXLineTo({3, 4});
    GXDrawLine({7, 4}, {4, 4}, green);
    GXDrawLine({9, 0}, {12, 3}, blue);
    EXPECT_THAT(pixels({0, 0, 13, 5}), ElementsAre("....####.b...", //
                                                   ".rr.#..#..b..", //
                                                   ".rr.#..#...b.", //
                                                   "....####.....", //
                                                   "###..ggg....."));
    // GXLineTo leaves the pen on the point it did not draw, so a next line would start there. The
    // two GXDrawLine calls that follow it do not move the pen.
    EXPECT_EQ(GXGetPen(), (Point{3, 4}));
}

TEST_F(Shapes, PatternsShowTheBackgroundInTheirSetBitsAndFollowTheBrushOrigin) {
    GXSetTextColor(blue);
    // A clear bit takes the text colour and a set bit the background, so Quarter leaves one pixel
    // in four white, two columns further along in the second row.
    GXPaintPattern({0, 0, 8, 2}, GXPatternBits(StockPattern::Quarter));
    {
        const OriginScope moved(Point{-5, -2}, {}, {}, OriginFlags::Nested);
        // The brush origin is the new origin modulo 8: -5 becomes 3 and -2 becomes 6. The strip
        // painted next therefore has its white pixels at columns 3 and 7 of the sheet instead of 0
        // and 4.
        EXPECT_EQ(port.state.brush_origin, (Point{3, 6}));
        GXPaintPattern({-5, 0, 3, 1}, GXPatternBits(StockPattern::Quarter));
    }
    GXDrawDottedLine(0, 3, 8, 3);
    // 0xF0 is 1111 0000, and the first four pixels come out blue: here a set bit takes the text
    // colour, the opposite of what it does in a pattern.
    GXCopyMonoBits(ByteVector{0xF0, 0}, {0, 4, 8, 5}, -1, -1, true);
    EXPECT_THAT(pixels({0, 0, 8, 5}), ElementsAre(".bbb.bbb", "bb.bbb.b", "bbb.bbb.", ".b.b.b.b", "bbbb...."));
}

// The first line passes (0, 0), (1, 1) and (2, 2), whose sums are even, and leaves no ink; the
// second passes (0, 1), (1, 2) and (2, 3), with sums 1, 3 and 5. The level dotted line in the test
// above inks the even sums instead: at y 3 it sets x 1, 3, 5 and 7.
TEST_F(Shapes, ASlantedDottedLineSetsOnlyThePixelsOfOddSum) {
    GXDrawDottedLine(0, 0, 3, 3);
    EXPECT_TRUE(inked_area().is_empty());
    GXDrawDottedLine(0, 1, 3, 4);
    EXPECT_EQ(inked_area(), (Rect{0, 1, 3, 4}));
}

TEST_F(Shapes, EveryRasterModeCombinesAsItsNumberSays) {
    constexpr std::uint8_t under = 0b1100, pen = 0b1010;
    // With 1100 below and 1010 in the pen, the first four modes give the pen, OR (1110), XOR
    // (0110) and AND (1000). The next four are the complements of those bytes, such as 0xF5 for
    // 1010, and the numbers 8 to 15 repeat the first eight.
    constexpr std::uint8_t expected[] = {pen, 0b1110, 0b0110, 0b1000, 0xF5, 0xF1, 0xF9, 0xF7};
    for (int number = 0; number < 16; ++number) {
        GXFillRect({0, 0, 1, 1}, {under, 0, 0});
        const PenScope mode(PenFlags::FromBlack | PenFlags::Mode | PenFlags::Color,
                            {.mode = raster_mode(number), .color = {pen, 0, 0}});
        GXPaintRect({0, 0, 1, 1});
        EXPECT_EQ(surface.pixel({0, 0}).red, expected[number % 8]) << number;
    }
}

// At a ratio of 1.25 the coordinate 5 falls on 6.25 device pixels. An edge blended there would not
// come back after a second exclusive or, so the snapshots must agree to the last byte.
TEST_F(Shapes, ExclusiveOrTwiceRestoresAndDimmingTwiceIsDimmingOnceAtAnyPixelRatio) {
    for (const double ratio : {1.0, 1.25, 2.0}) {
        surface.resize({40, 40}, ratio);
        GXFillRect({5, 5, 22, 22}, black_color);
        const ByteVector before = surface.snapshot().to_png();
        const auto outline = [] {
            const PenScope pen(PenFlags::FromBlack | PenFlags::Mode | PenFlags::Width | PenFlags::Pattern,
                               {3, RasterMode::Xor, GXPatternBits(StockPattern::Half)});
            // Both frames cross the border of the black square, so the exclusive or is tried on
            // white as well as on black.
            GXFrameRect({1, 1, 19, 19});
            GXFrameRoundRect({9, 9, 39, 39}, 8, 8);
        };
        outline();
        // Without this check an outline that drew nothing would pass the next comparison.
        EXPECT_NE(surface.snapshot().to_png(), before);
        outline();
        EXPECT_EQ(surface.snapshot().to_png(), before) << ratio;

        // The area covers white paper and a part of the black square. The second dimming must find
        // nothing left to change, which a blend that darkens or lightens a little each time would
        // not achieve.
        GXDimRect({0, 0, 15, 15});
        const ByteVector dimmed = surface.snapshot().to_png();
        GXDimRect({0, 0, 15, 15});
        EXPECT_NE(dimmed, before);
        EXPECT_EQ(surface.snapshot().to_png(), dimmed) << ratio;
    }
}

// The colour given is the shaded side and white the lit one. The top right and bottom left corners
// belong to the right and bottom edges, so they are red on the raised bevel and white on the
// sunken one.
TEST_F(Shapes, BevelsAreLitFromTheTopLeftUnlessSunken) {
    GXFillRect({0, 0, 16, 5}, green);
    GXDrawBevel({0, 0, 5, 5}, BevelFlags::Raised, red);
    GXDrawBevel({5, 0, 10, 5}, BevelFlags::Sunken | BevelFlags::Thin, red);
    // An etched bevel is two frames one pixel apart: the red one fills {10, 0, 15, 4} and the
    // white one shows where {11, 1, 16, 5} sticks out or lies inside it.
    GXDrawBevel({10, 0, 16, 5}, BevelFlags::Etched | BevelFlags::Thin, red);
    EXPECT_THAT(pixels({0, 0, 16, 5}), ElementsAre("....rrrrr.rrrrr.", //
                                                   "...rrrggg.r...r.", //
                                                   "..grrrggg.r.ggr.", //
                                                   ".rrrrrggg.rrrrr.", //
                                                   "rrrrr..........."));
}

TEST_F(Shapes, APenStartsFromThePortOrFromItsOwnRecord) {
    const PenScope wide(red, 3);
    PenRecord record;
    // FromPort copies the port's pen into the record first and then applies what the flags name,
    // so the width stays 3 while red gives way to blue.
    ASSERT_TRUE(GXMakePen(record, PenFlags::FromPort | PenFlags::Color, PenPattern{.color = blue}));
    EXPECT_EQ(record.pen, (Pen{3, {blue}}));
    // Starting from the record with nothing to change makes no pen, which the result tells the
    // caller.
    EXPECT_FALSE(GXMakePen(record, PenFlags::FromRecord, {}));
    // A width of 0 still draws one pixel wide. The blue comes from the record, as this call names
    // no colour.
    ASSERT_TRUE(GXMakePen(record, PenFlags::FromRecord | PenFlags::Width, PenPattern{.width = 0}));
    EXPECT_EQ(GXPenWidth(), 1);
    EXPECT_EQ(port.state.brush.color, blue);
    GXFreePen(record);
    EXPECT_EQ(port.state.brush.color, black_color);
}

TEST_F(Shapes, TheGreyOfWindowDefinitionsErasesInTheSystemsColour) {
    GXSetBackColor(GXGetColor(ColorNumber::LightGrey));
    GXEraseRect({0, 0, 1, 1});
    EXPECT_EQ(surface.pixel({0, 0}), system_color(SystemColor::Window));
    // The swap happens when the background is painted: the port goes on reporting the grey that
    // was set.
    EXPECT_EQ(GXGetBackColor(), (Color{192, 192, 192}));
}

TEST_F(Ports, ASwitchUndoesWhatWasChangedInsideItUnlessThePortWasCurrent) {
    Surface other_surface({10, 10});
    Port other(WindowId{7}, other_surface);
    {
        const PortScope outer(WindowId{7});
        {
            // The port is already current, so this scope has nothing to undo and the red outlives
            // it. The outer scope did switch, and its end takes the red back.
            const PortScope inner(WindowId{7});
            GXSetTextColor(red);
        }
        EXPECT_EQ(GXGetTextColor(), red);
    }
    EXPECT_EQ(&current_port(), &port);
    EXPECT_NE(other.state.text_color, red);
}

TEST_F(Ports, AWindowThatClosesWhileItIsDrawnOnLeavesTheOthersAlone) {
    Surface frame_surface({10, 10});
    Port frame(WindowId::Frame, frame_surface);
    GXSetPort(WindowId::Frame);
    auto window = std::make_unique<Port>(WindowId{7}, surface);
    // An origin other than zero makes it visible if the state of the closed window were ever
    // written into the frame's port.
    window->state.origin = {4, 4};
    {
        const PortScope on_window(WindowId{7});
        const ClipScope clip({0, 0, 5, 5});
        // Both scopes are still open here and end after their port has gone. They must then leave
        // alone the frame, which has become current in its place.
        window.reset();
        EXPECT_EQ(&current_port(), &frame);
    }
    EXPECT_EQ(frame.state.origin, Point{});

    // A scope for a window without a port must not fall back on the current one, or the fill would
    // land on the frame.
    const PortScope on_closed_window(WindowId{7});
    GXFillRect(wide_rect, red);
    EXPECT_NE(frame_surface.pixel({0, 0}), red);
}

TEST_F(Origins, EachFlagPlacesTheOriginAndTheClip) {
    using enum OriginFlags;
    // The clip is kept in sheet coordinates, and a point there plus the origin gives the local
    // one. With the origin at {10, 10}, this rectangle taken in old coordinates becomes {10, 10,
    // 190, 50}, which Intersect then cuts at 100.
    constexpr Rect rect{20, 20, 200, 60};
    const struct {
        NewOrigin origin;
        NewClipRegion region;
        std::optional<Rect> rect;
        OriginFlags flags;
        Point new_origin;
        std::optional<Rect> new_clip;
    } cases[] = {
        {Point{1, 2}, {}, {}, None, {1, 2}, Rect{}},
        {Point{1, 2}, NoClip{}, {}, None, {0, 0}, {}},
        {Point{1, 2}, NoClip{}, rect, Intersect, {0, 0}, rect},
        {OriginFrom::Present, {}, rect, Intersect | RectInOldCoordinates, {10, 10}, Rect{10, 10, 100, 50}},
        {Point{1, 2}, {}, rect, RectMovedByOrigin | RelativeOrigin, {11, 12}, Rect{21, 22, 201, 62}},
        {Point{1, 2}, Region({0, 0, 40, 40}), rect, RegionInOldCoordinates, {1, 2}, Rect{20, 20, 30, 30}},
        {Point{1, 2}, NoClip{}, {}, Nested, {1, 2}, Rect{0, 0, 100, 100}},
        {Point{1, 2}, {}, {}, NestedRelativeOrigin, {11, 12}, {}},
        {OriginFrom::RectCorner, {}, rect, Nested, {-20, -20}, Rect{20, 20, 100, 60}},
        {Point{5, 5}, {}, rect, NestedRectInNewCoordinates | NestedRelativeOrigin, {15, 15}, Rect{5, 5, 185, 45}},
        {Point{5, 5}, Region(rect), {}, NestedRegionInOldCoordinates, {5, 5}, Rect{10, 10, 190, 50}},
        {Point{5, 5}, {}, rect, NestedHidden, {10, 10}, Rect{-32766, -32766, -32765, -32765}},
    };
    const OriginScope start(Point{10, 10}, {}, Rect{0, 0, 100, 100}, None);
    for (const auto& test : cases) {
        // Names the row by its index when a check fails.
        SCOPED_TRACE(&test - cases);
        const OriginScope pushed(test.origin, test.region, test.rect, test.flags);
        EXPECT_EQ(GXGetOrigin(), test.new_origin);
        // No clip at all and an empty clip are different results: the first row expects an empty
        // rectangle, the second none.
        EXPECT_EQ(port.state.clip ? std::optional(GXGetClip().bounds()) : std::nullopt, test.new_clip);
    }
    // Each row's scope has restored the start, whose clip 0 to 100 reads as 10 to 110 in local
    // coordinates.
    EXPECT_EQ(drawable_bounds(), (Rect{10, 10, 110, 110}));
}

TEST_F(Origins, ReapplyingPutsTheOldCoordinatesWhereThePushHadThem) {
    using enum OriginFlags;
    const OriginScope start(Point{10, 10}, {}, Rect{0, 0, 100, 100}, None);
    const Region region({0, 0, 40, 40});
    constexpr Rect rect{20, 20, 200, 60};
    OriginSave save;
    GXPushOrigin(save, Point{1, 2}, region, rect, RegionInOldCoordinates | RectInOldCoordinates);
    EXPECT_EQ(GXGetClip().bounds(), (Rect{10, 10, 30, 30}));
    GXClipRect({0, 0, 1, 1});
    // The origin is {1, 2} by now, but the old coordinates are still those of {10, 10}, kept in
    // the save. Converted with the present origin, the clip would come out as {19, 18, 39, 38}.
    GXReapplyOrigin(save, Point{1, 2}, region, rect, RegionInOldCoordinates | RectInOldCoordinates);
    EXPECT_EQ(GXGetOrigin(), (Point{1, 2}));
    EXPECT_EQ(GXGetClip().bounds(), (Rect{10, 10, 30, 30}));
    GXPopOrigin(save);
    EXPECT_EQ(GXGetOrigin(), (Point{10, 10}));
}

TEST_F(Origins, ASavedFrameCanBeEnteredFromAnotherPort) {
    FrameSave saved;
    {
        const OriginScope moved(Point{-2, 0}, {}, Rect{0, 0, 4, 1}, OriginFlags::None);
        // The save must carry the port, origin and clip by itself, because the scope that set them
        // ends before it is used.
        GXSaveFrame(saved);
    }
    Surface other_surface({10, 10});
    Port other(other_surface);
    const PortScope elsewhere(other);
    FrameSave frame;
    GXEnterFrame(frame, saved);
    // The origin puts local 0 at column 2 of the sheet and the clip ends at column 4, so of the
    // nine columns only 2 and 3 are inked.
    GXFillRect({0, 0, 9, 9}, red);
    GXLeaveWindowFrame(frame);

    EXPECT_EQ(inked_area(), (Rect{2, 0, 4, 1}));
    EXPECT_EQ(&current_port(), &other);
    EXPECT_FALSE(port.state.clip);
}

TEST_F(Origins, ARegionOfAnyShapeClipsAndIsFramed) {
    Region square = GXNewRgn({0, 0, 10, 10});
    GXInsetRgn(square, 1, 1);
    EXPECT_EQ(square, Region({1, 1, 9, 9}));

    const Region corner = Region({0, 0, 6, 5}).subtracted(Rect{3, 3, 6, 5});
    GXSetClip(corner);
    // The rectangle meets the bounds of the region but lies wholly in the notch, so a test against
    // the bounds alone would be wrong.
    EXPECT_FALSE(GXClipIntersectsRect(WindowId::None, {4, 4, 9, 9}));
    GXFillRect(wide_rect, red);
    GXFrameRgn(corner);
    // The inner corner's own points are all that it takes.
    EXPECT_THAT(pixels({0, 0, 6, 5}), ElementsAre("######", "#rrrr#", "#rr###", "#r#...", "###..."));
}

// Zero or more counts from the left or top edge, a negative number from the right or bottom: -30
// is 300 - 30 = 270. A right or bottom of 0 means the far edge itself, so at_near_edge is needed
// to say the near one.
TEST(Rectangles, RelativeOnesResolveAndComeBack) {
    constexpr Rect container{100, 50, 300, 150};
    const std::pair<Rect, Rect> cases[] = {
        {{10, 20, -10, 0}, {110, 70, 290, 150}},
        {{-30, -20, 190, 90}, {270, 130, 290, 140}},
        {{just_outside, 0, just_outside, 0}, {99, 50, 301, 150}},
        {{0, just_outside, at_near_edge, at_near_edge}, {100, 49, 100, 50}},
    };
    for (const auto& [relative, absolute] : cases) {
        EXPECT_EQ(GXResolveRect(relative, container), absolute);
        // The old relative rectangle goes in as well, because its values decide which edge each
        // side is measured from.
        Rect again = relative;
        GXRelativeRect(again, absolute, container);
        EXPECT_EQ(again, relative);
    }
    // The left side was negative and the right side 0, so both stay tied to the right edge: 260 -
    // 300 = -40 and 290 - 300 = -10. Top and bottom go on counting from 50.
    Rect moved{-30, 20, 0, 40};
    GXRelativeRect(moved, {260, 75, 290, 95}, container);
    EXPECT_EQ(moved, (Rect{-40, 25, -10, 45}));
}

TEST(Rectangles, AlignAndSnap) {
    // Halves are dropped: (101 - 20) / 2 gives 40 and (51 - 10) / 2 gives 20. The next case shows
    // that the place the rectangle had before does not matter and that the margins are added after
    // aligning.
    EXPECT_EQ(GXAlignRect({0, 0, 20, 10}, {0, 0, 101, 51}), (Rect{40, 20, 60, 30}));
    EXPECT_EQ(GXAlignRect({5, 5, 25, 15}, {0, 0, 101, 51}, RectAlignment::Top, 1, 2), (Rect{41, 2, 61, 12}));
    EXPECT_EQ(GXSnapToGrid(Snap::TowardZero, {}, 10, 10, {17, -17}), (Point{10, -10}));
    // The grid starts at {1, 1}: 18 is 17 from it, which rounds to 20 and gives 21, and -16 is -17
    // from it, which gives -19.
    EXPECT_EQ(GXSnapToGrid(Snap::Nearest, {1, 1}, 10, 10, {18, -16}), (Point{21, -19}));
}

TEST(ScrollBarParts, TheThumbReachesBothEndsOfAnyRange) {
    // The maximum fits 32 bits, but its product with as little as two pixels does not, so the
    // conversion between positions and pixels needs wider arithmetic.
    ScrollBarLayout bar{{0, 0, 16, 200}, true, 1, 1, 2'000'000'000, 30};
    EXPECT_EQ(bar.part_rect(ScrollPart::Thumb), (Rect{0, 16, 16, 36}));
    // Points far beyond the track are held to the ends of the range.
    EXPECT_EQ(bar.position_for_thumb({0, 999}), bar.maximum);
    EXPECT_EQ(bar.position_for_thumb({0, -999}), bar.minimum);
    bar.position = bar.maximum;
    // At the maximum the thumb must touch the arrow button, which begins at 200 - 16 = 184.
    EXPECT_EQ(bar.part_at({8, 183}), ScrollPart::Thumb);
    EXPECT_EQ(bar.part_at({8, 184}), ScrollPart::LineForward);
    EXPECT_EQ(bar.part_at({8, 100}), ScrollPart::PageBack);
    bar.maximum = bar.minimum;
    // A range of one position leaves nothing to scroll, so the track answers to no part.
    EXPECT_EQ(bar.part_at({8, 100}), ScrollPart::None);
}

} // namespace
