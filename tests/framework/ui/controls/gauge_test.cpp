/*
 * Checks how gauges turn a value into a filled width, which parts they ask to have drawn, and how
 * the ready-made looks come out on screen. The arithmetic is tested on a bare Gauge without a
 * window; the drawing goes through GXNewGauge and is seen either in the messages a procedure
 * receives or in single pixels. The shared rectangle has 100 pixels inside its frame, so a width
 * reads as a percentage.
 */
#include "framework/platform/graphics/style.h"
#include "framework/ui/controls/gauge.h"
#include "tests/framework/ui/controls/control_window.h"

namespace {

using Gauges = ControlWindow;

constexpr Rect place{0, 0, 102, 16};

TEST(GaugeBar, GrowsWithTheValueOverAnyRange) {
    constexpr int most = std::numeric_limits<int>::max();
    // A value outside the range is stored as the nearer limit, and an empty range such as 7 to 7
    // gives width 0 instead of a division by zero. Half of the largest int falls just short of 50
    // and is cut to 49. From -most to most the span itself doesn't fit in an int.
    const struct {
        int value, minimum, maximum, stored, width;
    } cases[] = {
        {50, 0, 100, 50, 50}, {150, 0, 100, 100, 100},           {-5, 0, 100, 0, 0},
        {7, 7, 7, 7, 0},      {most / 2, 0, most, most / 2, 49}, {0, -most, most, 0, 50},
    };
    for (const auto& test : cases) {
        Gauge gauge{.rect = place};
        GXSetGauge(gauge, test.value, test.minimum, test.maximum, false);
        EXPECT_EQ(gauge.value, test.stored);
        EXPECT_EQ(gauge.filled_part(), (Rect{1, 1, 1 + test.width, 15})) << test.value;
    }
}

TEST_F(Gauges, AProcedureDrawsOnlyTheStripThatChanged) {
    using enum GaugeMessage;
    std::vector<std::pair<GaugeMessage, int>> heard;
    auto gauge = GXNewGauge(window, place, {}, GaugeFlags::None, [&](Gauge&, GaugeMessage message, auto rect) {
        heard.emplace_back(message, rect.value_or(Rect{}).width());
    });
    GXSetGauge(*gauge, 300, 0, 1000, true);
    // 400 adds a filled strip of 10 pixels, 401 still comes to 40 and draws nothing, and 350
    // empties 5.
    for (const int value : {400, 401, 350})
        GXSetGaugeValue(*gauge, value);
    GXDisposeGauge(gauge);
    EXPECT_EQ(heard, (decltype(heard){{Start, 0},
                                      {DrawEmpty, 70},
                                      {DrawFilled, 30},
                                      {DrawFrame, 0},
                                      {DrawFilled, 10},
                                      {DrawEmpty, 5},
                                      {End, 0}}));
}

TEST_F(Gauges, EachLookFillsAndEmpties) {
    const struct {
        GaugeProc procedure;
        GaugeFlags flags;
        Color filled;
        Color empty;
    } looks[] = {
        {system_gauge_proc, GaugeFlags::None, system_color(SystemColor::Selection), system_color(SystemColor::Field)},
        {level_gauge_proc, GaugeFlags::Blue | GaugeFlags::FixedBase, {49, 49, 156}, {128, 128, 128}},
        {shaded_gauge_proc, GaugeFlags::None, white_color, {128, 128, 128}},
        {nullptr, GaugeFlags::Solid, {0, 200, 0}, system_color(SystemColor::Window)},
    };
    for (const auto& look : looks) {
        auto gauge = GXNewGauge(window, place, {0, 200, 0}, look.flags, look.procedure);
        GXSetGauge(*gauge, 0, 0, 100, true);
        // Going up to 80 and back to 50 leaves x 25 in the filled part and x 65 in a strip that
        // was filled and had to be emptied again.
        GXSetGaugeValue(*gauge, 80);
        GXSetGaugeValue(*gauge, 50);
        EXPECT_EQ(driver.pixel(window, {25, 8}), look.filled);
        EXPECT_EQ(driver.pixel(window, {65, 8}), look.empty);
        GXDisposeGauge(gauge);
        EXPECT_EQ(driver.pixel(window, {25, 8}), system_color(SystemColor::Window));
    }

    GXDrawGaugeOnce(window, {0, 0, 100, 30}, 0, 0, 100, GaugeFlags::Ticks);
    // The tick at the middle reaches up to y 10 at least, the one at x 40 only to y 20.
    EXPECT_EQ(driver.pixel(window, {50, 10}), black_color);
    EXPECT_EQ(driver.pixel(window, {40, 20}), black_color);
    EXPECT_NE(driver.pixel(window, {40, 19}), black_color);
}

} // namespace
