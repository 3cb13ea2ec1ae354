#include "app/print/preview_window.h"
#include "tests/support/testing.h"

namespace {

TEST(PreviewWindow, OpensAsWideAsItsPageAndCentredOnTheDesk) {
    const Rect desk{0, 30, 1366, 730};
    const int available_width = desk.width() - 8;
    const int available_height = desk.height() - 55;
    const struct {
        std::optional<Rect> page;
        Rect expected;
    } cases[] = {
        // A page narrower than the desk is centred across it; one taller than the desk takes all its height.
        {Rect{0, 0, 595, 840}, Rect::at({(available_width - 595 - preview_frame_width) / 2 + 4, 75},
                                        {595 + preview_frame_width, available_height})},
        // A small page needs no more than itself and the window around it.
        {Rect{0, 0, 300, 200}, Rect::at({(available_width - 300 - preview_frame_width) / 2 + 4, 75},
                                        {300 + preview_frame_width, 200 + preview_frame_height})},
        // A page wider than the desk, and a saved print that names no page, use the whole desk.
        {Rect{0, 0, 2000, 400}, Rect::at({4, 75}, {available_width, 400 + preview_frame_height})},
        {std::nullopt, Rect::at({4, 75}, {available_width, available_height})},
    };
    for (const auto& one : cases)
        EXPECT_EQ(preview_window_rect(desk, one.page), one.expected) << (one.page ? one.page->width() : 0);
}

} // namespace
