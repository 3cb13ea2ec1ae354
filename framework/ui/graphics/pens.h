// The pen, brush and raster mode of the current port.
#pragma once

#include "framework/runtime/flags.h"
#include "framework/ui/graphics/port.h"

/// By how much of the background colour they show.
enum class StockPattern { Foreground, Quarter, Half, ThreeQuarters, Background };

Pattern GXPatternBits(StockPattern pattern);

/// The mode of a stored number: 8 to 15 repeat 0 to 7.
constexpr RasterMode raster_mode(int number) { return static_cast<RasterMode>(number & 7); }

enum class PenFlags {
    None = 0,
    // What to take from the PenPattern.
    Width = 1,
    Mode = 2,
    Pattern = 4,
    Color = 8,
    // What to start from.
    FromRecord = 0x2000,
    FromPort = 0x4000,
    FromBlack = 0x8000, ///< solid, one pixel wide
};
FLAG_ENUM(PenFlags);

struct PenPattern {
    int width = 1;
    RasterMode mode = RasterMode::Copy;
    Pattern pattern{};
    Color color;
};

struct PenRecord {
    Pen pen;
    /// Set when the pen changed the mode.
    std::optional<RasterMode> previous_mode;
};

struct DrawState {
    Pen pen;
    Brush brush;
    std::optional<Color> back_color;
    RasterMode mode = RasterMode::Copy;
};

struct PenState {
    DrawState saved;
    PenRecord record;
};

/// Makes a pen and a brush alike and gives them to the port. False for FromRecord without a pattern.
bool GXMakePen(PenRecord& record, PenFlags flags, const std::optional<PenPattern>& pattern);
/// If the port has this pen or brush, it gets the black one. The mode stays.
void GXFreePen(const PenRecord& record);

void GXSaveDrawState(DrawState& state);
void GXRestoreDrawState(const DrawState& state);
void GXPushPen(PenState& state, PenFlags flags, const std::optional<PenPattern>& pattern);
void GXPopPen(const PenState& state);

/// Returns the mode that the port had.
RasterMode GXSetPenMode(RasterMode mode);
int GXPenWidth(const Pen& pen);
int GXPenWidth();

/// Draws with a pen while it lives.
class [[nodiscard]] PenScope {
public:
    PenScope(PenFlags flags, const PenPattern& pattern) { GXPushPen(state_, flags, pattern); }
    explicit PenScope(Color color, int width = 1)
        : PenScope(PenFlags::FromBlack | PenFlags::Color | PenFlags::Width, {.width = width, .color = color}) {}
    ~PenScope() { GXPopPen(state_); }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    PenState state_;
};

Point GXGetPen();
void GXMoveTo(Point position);
void GXMove(int dx, int dy);
