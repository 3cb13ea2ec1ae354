/*
 * Turns a cursor look into a Qt cursor for the desk, with the overload chosen by the kind that the
 * variant holds.
 */
#include "framework/platform/cursor.h"

#include "framework/platform/desk/frame.h"
#include "framework/runtime/flags.h"

#include <QBitmap>

namespace platform {
namespace {

QCursor qt_cursor(StockCursor cursor) {
    // Indexed by enumerator, so the order must follow StockCursor: DragAcross is 6 and gives
    // SplitHCursor.
    constexpr Qt::CursorShape shapes[] = {Qt::ArrowCursor,  Qt::IBeamCursor,    Qt::CrossCursor,
                                          Qt::WaitCursor,   Qt::OpenHandCursor, Qt::PointingHandCursor,
                                          Qt::SplitHCursor, Qt::SplitVCursor,   Qt::BusyCursor};
    return shapes[to_underlying(cursor)];
}

QCursor qt_cursor(const CursorBits& bits) {
    const auto bitmap = [](const auto& rows) { return QBitmap::fromData({16, 16}, rows.data(), QImage::Format_Mono); };
    // Qt paints black where both bits are set, white where only the mask's is, and nothing where
    // neither is.
    return {bitmap(bits.black), bitmap(bits.opaque), bits.hot_spot.x, bits.hot_spot.y};
}

} // namespace

void set_cursor(const CursorLook& look) {
    if (frame())
        frame()->desk().setCursor(std::visit([](const auto& cursor) { return qt_cursor(cursor); }, look));
}

} // namespace platform
