// What is drawn on: the retained image of a window, or the pages of a printer or of a PDF file.
#pragma once

#include "framework/platform/graphics/font.h"
#include "framework/platform/graphics/geometry.h"
#include "framework/platform/graphics/image.h"
#include "framework/platform/graphics/region.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;
class QPagedPaintDevice;

/// How a colour is combined with the pixel under it. On a page every mode is Copy.
enum class RasterMode { Copy, Merge, Xor, Mask, NotCopy, NotMerge, NotXor, NotMask };

/// 8 x 8 pixels, top row first, the leftmost pixel in the high bit.
using Pattern = std::array<std::uint8_t, 8>;

struct Ink {
    Color color;
    RasterMode mode = RasterMode::Copy;
    /// Its clear bits are painted in `color`, its set bits in `pattern_color`.
    std::optional<Pattern> pattern;
    Color pattern_color;
    Point pattern_origin;
};

/// The part of the surface that drawing may touch; none for all of it.
using Clip = std::optional<Region>;

struct TextRun {
    std::string_view text;
    Point baseline_start;
    Font font;
    Color color;
    int character_spacing = 0;
};

struct DrawnText {
    Rect bounds; ///< what the clip left of it
    std::string text;
};

/// The pixels of a thin line, less the last.
std::vector<Point> line_points(Point from, Point to);

/// Coordinates are the surface's own, from its top-left corner. Shapes are not antialiased.
class Surface {
public:
    explicit Surface(Size size = {}, double pixel_ratio = 1);
    ~Surface();

    /// Starts a document on a printer, which must outlive the surface. None when it cannot be started.
    static std::unique_ptr<Surface> on_pages(QPagedPaintDevice& device);
    /// Starts a PDF file with no margins. The path is UTF-8.
    static std::unique_ptr<Surface> on_pdf(const std::string& path, Size page_in_points, int dots_per_inch);
    [[nodiscard]] bool new_page();
    /// Ends the document; nothing is drawn afterwards.
    [[nodiscard]] bool finish();

    bool is_page() const;
    Size size() const;
    Rect bounds() const { return Rect::at({}, size()); }
    /// 96 on the screen.
    Size dots_per_inch() const;

    /// Keeps what was drawn; the new area has the colour of a window.
    void resize(Size size, double pixel_ratio = 1);
    /// Called with the area of every drawing, for the widget that shows the image.
    void on_change(std::function<void(const Rect&)> observer);

    void fill(const Clip& clip, const Region& area, const Ink& ink);
    /// Leaves out the last point.
    void draw_line(const Clip& clip, Point from, Point to, int width, const Ink& ink);
    /// `corner` is the ellipse that rounds the corners. With no thickness the shape is filled.
    void draw_round_rect(const Clip& clip, const Rect& rect, Size corner, std::optional<int> thickness, const Ink& ink);
    void draw_text(const Clip& clip, const TextRun& run);
    void draw_image(const Clip& clip, const Rect& target, const Image& image, const Rect& source,
                    RasterMode mode = RasterMode::Copy);
    /// Turns what is dark to grey. Doing it again changes nothing.
    void dim(const Clip& clip, const Region& area);
    /// Moves what the area shows by that distance, within the area, and the texts with it. What comes into the area
    /// from outside it keeps its old pixels. Nothing on a page.
    void scroll(const Region& area, Point by);

    /// The texts that can still be seen and whose middle is in the area, in reading order.
    std::vector<DrawnText> texts_in(const Rect& area) const;
    Color pixel(Point point) const;
    Image snapshot() const;

    /// Has the pixel ratio set. Empty for a page.
    const QImage& qt_image() const;

private:
    friend class SurfacePainter;
    struct State;
    std::unique_ptr<State> state_;
};
