/*
 * Draws shapes, texts and images with Qt onto a retained image or onto the pages of a paged
 * device. A drawing opens a SurfacePainter, which limits it to the clip and the surface and, when
 * it ends, tells the observer what area changed. An image gets a new QPainter for each drawing,
 * while a document keeps a single one active from on_pages to finish. Beside the pixels runs a
 * list of the texts drawn: draw_text adds to it, opaque painting drops what it hides, scroll moves
 * it along, and texts_in reads it.
 */
#include "framework/platform/graphics/surface.h"

#include "framework/platform/graphics/style.h"
#include "framework/platform/graphics/surface_painter.h"

#include <QFile>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace {

/// The PDF writer's file. The writer does not look at what a write answers, so a write cut short by a full disk or a
/// quota would leave a truncated file that seemed whole: the file remembers it.
class PdfFile : public QFile {
public:
    using QFile::QFile;

    /// Whether every byte the writer gave reached the file.
    bool all_written() { return !cut_short_ && error() == QFile::NoError && size() == reach_; }

protected:
    // The reach is raised before the write, so a write that fails still counts and size() falls
    // short of it. With 50 bytes at position 100 it becomes 150, and a later write further back
    // leaves it there.
    qint64 writeData(const char* data, qint64 length) override {
        reach_ = std::max(reach_, pos() + length);
        const qint64 written = QFile::writeData(data, length);
        if (written != length)
            cut_short_ = true;
        return written;
    }

private:
    /// The end of the furthest write.
    qint64 reach_ = 0;
    // Stays set once a write falls short, even if later ones succeed.
    bool cut_short_ = false;
};

} // namespace

struct Surface::State {
    // In the surface's coordinates; the image measures this times the pixel ratio, rounded up.
    Size size;
    QImage image;
    std::vector<DrawnText> texts;
    std::function<void(const Rect&)> observer;

    // The order of these members matters: they are destroyed from last to first, so the painter
    // ends while its writer lives, and the writer goes before its file.
    std::unique_ptr<PdfFile> pdf_file;
    std::unique_ptr<QPdfWriter> pdf_writer;
    // Not owned here: the caller's device, or the writer above. Null for an image, which is how
    // the two kinds of surface are told apart.
    QPagedPaintDevice* pages = nullptr;
    /// Active for the whole document.
    QPainter page_painter;
};

namespace {

constexpr int screen_dots_per_inch = 96;

// Copy leaves the switch for SourceOver, a painter's default. The other modes work on the bits of
// the colours, so drawing the same thing twice with Xor brings the old pixels back.
QPainter::CompositionMode composition_of(RasterMode mode) {
    switch (mode) {
        case RasterMode::Copy: break;
        case RasterMode::Merge: return QPainter::RasterOp_SourceOrDestination;
        case RasterMode::Xor: return QPainter::RasterOp_SourceXorDestination;
        case RasterMode::Mask: return QPainter::RasterOp_SourceAndDestination;
        case RasterMode::NotCopy: return QPainter::RasterOp_NotSource;
        case RasterMode::NotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
        case RasterMode::NotXor: return QPainter::RasterOp_NotSourceXorDestination;
        case RasterMode::NotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    }
    return QPainter::CompositionMode_SourceOver;
}

// Qt repeats the tile from the surface's corner, so the pattern's origin has to be worked into the
// tile itself.
QBrush brush_of(const Ink& ink) {
    if (!ink.pattern)
        return to_qt(ink.color);
    constexpr int side = std::tuple_size_v<Pattern>;
    QImage tile(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // The mask wraps negative distances too: with the origin at 3, x = 3 reads bit 0x80,
            // and x = 0 gives -3 & 7 = 5, hence bit 0x04.
            const bool set = (*ink.pattern)[(y - ink.pattern_origin.y) & 7] & 0x80 >> ((x - ink.pattern_origin.x) & 7);
            tile.setPixelColor(x, y, to_qt(set ? ink.pattern_color : ink.color));
        }
    }
    return tile;
}

/// A horizontal or vertical line as the rectangle that it covers.
Rect straight_line(Point from, Point to, int width) {
    // Keeps the start and leaves out the end in either direction: 2 to 5 gives [2, 5), while 5 to
    // 2 gives [3, 6). Equal ends give an empty range, so nothing is drawn.
    const auto along = [](int start, int end) {
        return start <= end ? std::pair(start, end) : std::pair(end + 1, start + 1);
    };
    if (from.y == to.y) {
        const auto [left, right] = along(from.x, to.x);
        // A width of 3 at y = 10 covers rows 9 to 11; a width of 2 covers rows 9 and 10.
        return {left, from.y - width / 2, right, from.y - width / 2 + width};
    }
    const auto [top, bottom] = along(from.y, to.y);
    return {from.x - width / 2, top, from.x - width / 2 + width, bottom};
}

// Widened before multiplying, as the product of two large sides can exceed an int.
std::int64_t area_of(const Rect& rect) { return std::int64_t{rect.width()} * rect.height(); }

} // namespace

// Keeps a reference to the clip, which must therefore outlive the painter.
SurfacePainter::SurfacePainter(Surface& surface, const Clip& clip, const Rect& reach)
    : surface_(*surface.state_), clip_(clip), visible_(reach.intersected(surface.bounds())) {
    if (clip)
        visible_ = clip->intersected(visible_).bounds();
    // After finish() the page painter is no longer active, so drawing on an ended document does
    // nothing.
    if (visible_.is_empty() || (surface_.pages && !surface_.page_painter.isActive()))
        return;

    if (surface_.pages) {
        // Drawings share the document's painter, so its clip, pen and font are saved here and
        // restored in the destructor.
        painter_ = &surface_.page_painter;
        painter_->save();
    } else {
        painter_ = &image_painter_.emplace(&surface_.image);
    }
    // A single rectangle that holds the whole reach would cut nothing off, so the clip is not set.
    if (clip && !(clip->is_rectangle() && clip->bounds().contains(reach)))
        painter_->setClipRegion(clip->qt_region());
}

SurfacePainter::~SurfacePainter() {
    if (!painter_)
        return;
    if (surface_.pages)
        painter_->restore();
    // Ended before the observer runs, so that the observer may read the image.
    image_painter_.reset();
    if (surface_.observer)
        surface_.observer(visible_);
}

void SurfacePainter::set_mode(RasterMode mode) {
    if (!surface_.pages)
        painter_->setCompositionMode(composition_of(mode));
}

// Drops a text when this one area hides more than half of it. Of a text 100 x 16, a cover 50 wide
// hides 800 of 1600 and leaves it listed; one 51 wide hides 816 and removes it. A text that stays
// keeps its full bounds.
void SurfacePainter::cover(const Region& area) {
    const Region covered = clip_ ? area.intersected(*clip_) : area;
    std::erase_if(surface_.texts, [&](const DrawnText& text) {
        if (!text.bounds.intersects(covered.bounds()))
            return false;
        std::int64_t hidden = 0;
        for (const Rect& rect : covered.intersected(text.bounds).rects())
            hidden += area_of(rect);
        return 2 * hidden > area_of(text.bounds);
    });
}

// Takes one step per pixel of the longer axis and rounds the other: (0, 0) to (4, 2) gives (0, 0),
// (1, 1), (2, 1), (3, 2). Equal ends give no points, and the division is never reached.
std::vector<Point> line_points(Point from, Point to) {
    const Point delta = to - from;
    const int steps = std::max(std::abs(delta.x), std::abs(delta.y));
    std::vector<Point> points;
    for (int step = 0; step < steps; ++step) {
        const double done = static_cast<double>(step) / steps;
        points.push_back(from + Point{qRound(delta.x * done), qRound(delta.y * done)});
    }
    return points;
}

Surface::Surface(Size size, double pixel_ratio) : state_(std::make_unique<State>()) { resize(size, pixel_ratio); }

Surface::~Surface() = default;

std::unique_ptr<Surface> Surface::on_pages(QPagedPaintDevice& device) {
    // The default size and ratio match a new state, so resize returns at once and no image is
    // made.
    auto surface = std::make_unique<Surface>();
    State& state = *surface->state_;
    if (!state.page_painter.begin(&device))
        return nullptr;
    state.pages = &device;
    state.size = {device.width(), device.height()};
    return surface;
}

std::unique_ptr<Surface> Surface::on_pdf(const std::string& path, Size page_in_points, int dots_per_inch) {
    auto file = std::make_unique<PdfFile>(QString::fromStdString(path));
    // Unbuffered, so that a failed write shows in writeData; a buffer would accept the bytes and
    // fail only when flushed later.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return nullptr;
    auto writer = std::make_unique<QPdfWriter>(file.get());
    // Set before on_pages, which reads the page's size in dots: 612 x 792 points at 300 dots per
    // inch become 2550 x 3300.
    writer->setResolution(dots_per_inch);
    writer->setPageSize(QPageSize(to_qt(page_in_points), {}, QPageSize::ExactMatch));
    writer->setPageMargins({});

    std::unique_ptr<Surface> surface = on_pages(*writer);
    if (surface) {
        // Only the ownership moves; the painter and `pages` go on using the same writer at the
        // same address.
        surface->state_->pdf_file = std::move(file);
        surface->state_->pdf_writer = std::move(writer);
    }
    return surface;
}

bool Surface::new_page() {
    // The list describes the current page only.
    state_->texts.clear();
    // An image has no active page painter, so its null `pages` is not reached and the answer is
    // false.
    return state_->page_painter.isActive() && state_->pages->newPage();
}

bool Surface::finish() {
    // Ending the painter makes the writer put out the rest of the document, so the file can be
    // judged only afterwards. A second call finds the painter inactive and returns false.
    const bool ended = state_->page_painter.isActive() && state_->page_painter.end();
    // The writer ignores a full disk; only its file knows.
    return ended && (!state_->pdf_file || state_->pdf_file->all_written());
}

bool Surface::is_page() const { return state_->pages != nullptr; }

Size Surface::size() const { return state_->size; }

Size Surface::dots_per_inch() const {
    if (!is_page())
        return {screen_dots_per_inch, screen_dots_per_inch};
    return {state_->pages->logicalDpiX(), state_->pages->logicalDpiY()};
}

void Surface::resize(Size size, double pixel_ratio) {
    if (is_page() || (size == state_->size && pixel_ratio == state_->image.devicePixelRatio()))
        return;
    // Rounded up so that a fraction of a pixel at the edge is still covered: 101 at a ratio of
    // 1.25 needs 127 pixels.
    const auto in_pixels = [&](int length) { return static_cast<int>(std::ceil(length * pixel_ratio)); };
    QImage resized(in_pixels(size.width), in_pixels(size.height), QImage::Format_RGB32);
    if (!resized.isNull()) {
        resized.setDevicePixelRatio(pixel_ratio);
        resized.fill(to_qt(system_color(SystemColor::Window)));
        // The ratio is already set, so the old image lands at the same surface coordinates even if
        // its own ratio differs. The temporary painter ends with this statement, before the image
        // is moved.
        QPainter(&resized).drawImage(QPoint(), state_->image);
    }
    state_->image = std::move(resized);
    // An image that could not be made, or has an empty side, leaves a size of zero, and later
    // drawings find nothing visible. The texts are checked after this because bounds() uses the
    // new size.
    state_->size = state_->image.isNull() ? Size{} : size;
    std::erase_if(state_->texts, [&](const DrawnText& text) { return !text.bounds.intersects(bounds()); });
}

// Replaces the earlier observer; an empty function stops the calls.
void Surface::on_change(std::function<void(const Rect&)> observer) { state_->observer = std::move(observer); }

void Surface::fill(const Clip& clip, const Region& area, const Ink& ink) {
    SurfacePainter painter(*this, clip, area.bounds());
    if (!painter)
        return;
    painter.set_mode(ink.mode);
    const QBrush brush = brush_of(ink);
    for (const Rect& rect : area.intersected(bounds()).rects())
        painter->fillRect(to_qt(rect), brush);
    // The other modes mix with what lies beneath, so texts there stay listed.
    if (ink.mode == RasterMode::Copy)
        painter.cover(area);
}

void Surface::draw_line(const Clip& clip, Point from, Point to, int width, const Ink& ink) {
    // Straight lines go through fill, so in Copy mode they can also drop texts they cover; slanted
    // ones never do.
    if (from.x == to.x || from.y == to.y)
        return fill(clip, straight_line(from, to, width), ink);

    // Grown on each side by the width, since a thick line reaches beyond the box of its end
    // points.
    const Rect ends = Rect::at(from, {1, 1}).united(Rect::at(to, {1, 1}));
    SurfacePainter painter(*this, clip, ends.inset(-width, -width));
    if (!painter)
        return;
    painter.set_mode(ink.mode);
    const QBrush brush = brush_of(ink);
    if (width == 1 && !is_page()) {
        for (const Point point : line_points(from, to))
            painter->fillRect(point.x, point.y, 1, 1, brush);
    } else {
        painter->setPen(QPen(brush, width, Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(to_qt(from), to_qt(to));
    }
}

void Surface::draw_round_rect(const Clip& clip, const Rect& rect, Size corner, std::optional<int> thickness,
                              const Ink& ink) {
    SurfacePainter painter(*this, clip, rect);
    if (!painter)
        return;
    // The path's default odd-even rule turns a second outline into a hole, leaving a ring. If the
    // thickness leaves no inner rectangle, there is no hole and the shape is filled.
    QPainterPath shape;
    const auto add_outline = [&](int inset) {
        // Inner radii shrink with the inset to keep the ring even: a corner of 12 and a thickness
        // of 2 give radii of 6 and 4.
        if (const Rect outline = rect.inset(inset, inset); !outline.is_empty())
            shape.addRoundedRect(to_qt(outline), corner.width / 2.0 - inset, corner.height / 2.0 - inset);
    };
    add_outline(0);
    if (thickness)
        add_outline(*thickness);
    painter.set_mode(ink.mode);
    painter->fillPath(shape, brush_of(ink));
    if (!thickness && ink.mode == RasterMode::Copy)
        painter.cover(rect);
}

void Surface::draw_text(const Clip& clip, const TextRun& run) {
    const FontMetrics& metrics = run.font.metrics();
    const int width = run.font.width(run.text) + run.character_spacing * static_cast<int>(run.text.size());
    // With the baseline at y = 20, an ascent of 12 and a height of 15, the cell spans 8 to 23.
    const Rect cell = Rect::at(run.baseline_start - Point{0, metrics.ascent}, {width, metrics.text_height()});
    // Slanted letters and accents stand out of their cells.
    const int overhang = metrics.ascent / 3 + 1;
    SurfacePainter painter(*this, clip, cell.inset(-overhang, -overhang));
    if (!painter || run.text.empty())
        return;

    QFont font = run.font.qt_font();
    if (run.character_spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, run.character_spacing);
    painter->setFont(font);
    painter->setPen(to_qt(run.color));
    painter->drawText(to_qt(run.baseline_start), Font::qt_text(run.text));

    // Only the cell counts, not the overhang, so a clip that shows no more than a stray accent
    // lists no text.
    const Rect seen = cell.intersected(painter.visible_area());
    if (seen.is_empty())
        return;
    // A text that is drawn again, perhaps only in part, is still one text.
    const auto same = std::ranges::find_if(
        state_->texts, [&](const DrawnText& drawn) { return cell.contains(drawn.bounds) && drawn.text == run.text; });
    // Drawn under a clip of columns 0 to 40 and then of 40 to 100, a text ends up as one entry
    // spanning 0 to 100.
    if (same != state_->texts.end())
        same->bounds = same->bounds.united(seen);
    else
        state_->texts.push_back({seen, std::string(run.text)});
}

void Surface::draw_image(const Clip& clip, const Rect& target, const Image& image, const Rect& source,
                         RasterMode mode) {
    SurfacePainter painter(*this, clip, target);
    if (!painter || source.is_empty())
        return;
    painter.set_mode(mode);
    // Smoothing is for scaling only; at equal sizes the pixels are copied as they are.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, target.size() != source.size());
    // Keeps a PDF from storing the image with lossy JPEG compression.
    painter->setRenderHint(QPainter::LosslessImageRendering);
    painter->drawImage(to_qt(target), image.qt_image(), to_qt(source));
    if (mode == RasterMode::Copy)
        painter.cover(target);
}

void Surface::dim(const Clip& clip, const Region& area) {
    SurfacePainter painter(*this, clip, area.bounds());
    if (!painter)
        return;
    // A page cannot be read back, so it gets a veil.
    const QColor grey = is_page() ? QColor(255, 255, 255, 128) : QColor(140, 140, 140);
    // Lighten takes the larger value of each channel: black becomes 140, white stays 255, and a
    // second pass finds nothing below 140. The texts remain listed, as they can still be read.
    if (!is_page())
        painter->setCompositionMode(QPainter::CompositionMode_Lighten);
    for (const Rect& rect : area.intersected(bounds()).rects())
        painter->fillRect(to_qt(rect), grey);
}

void Surface::scroll(const Region& area, Point by) {
    const Region within = area.intersected(bounds());
    // Only places whose source also lies in the area are repainted. For rows 0 to 100 moved by -10
    // the target is 0 to 90, filled from 10 to 100; rows 90 to 100 stay as they were.
    const Region target = within.intersected(within.moved(by));
    if (is_page() || target.is_empty() || by == Point{})
        return;
    // Source and target overlap: the pixels are taken out first.
    const Rect from = target.bounds().moved(-by);
    const double ratio = state_->image.devicePixelRatio();
    const auto device = [ratio](int length) { return static_cast<int>(std::lround(length * ratio)); };
    QImage moving =
        state_->image.copy(QRect(device(from.left), device(from.top), device(from.width()), device(from.height())));
    moving.setDevicePixelRatio(ratio);

    // Collected before painting, because cover() below drops the texts that lie in the target.
    std::vector<DrawnText> carried;
    for (const DrawnText& text : state_->texts)
        if (const Rect moved = text.bounds.moved(by).intersected(target.bounds());
            within.contains(text.bounds.center()) && !moved.is_empty())
            carried.push_back({moved, text.text});
    {
        // A named variable, since the painter keeps a reference: passing the region directly would
        // bind it to a temporary that is gone by the time cover() reads it.
        const Clip clip = target;
        SurfacePainter painter(*this, clip, target.bounds());
        if (!painter)
            return;
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->drawImage(to_qt(target.bounds().top_left()), moving);
        painter.cover(target);
    }
    // Added after cover(), which would otherwise remove them again.
    state_->texts.insert(state_->texts.end(), carried.begin(), carried.end());
}

std::vector<DrawnText> Surface::texts_in(const Rect& area) const {
    std::vector<DrawnText> found;
    for (const DrawnText& text : state_->texts)
        if (area.contains(text.bounds.center()))
            found.push_back(text);

    // Texts of one line need not share a font, nor therefore a top.
    std::ranges::stable_sort(found, {}, [](const DrawnText& text) { return text.bounds.center().y; });
    // A line holds the texts whose middle lies above the bottom of its first one. After a first
    // text at 10 to 26, one at 12 to 24 joins it, while one at 28 to 44 has its middle at 36 and
    // starts the next line.
    for (auto line = found.begin(); line != found.end();) {
        const int bottom = line->bounds.bottom;
        const auto next =
            std::find_if(line, found.end(), [&](const DrawnText& text) { return text.bounds.center().y >= bottom; });
        std::ranges::stable_sort(line, next, {}, [](const DrawnText& text) { return text.bounds.left; });
        line = next;
    }
    return found;
}

Color Surface::pixel(Point point) const {
    // Samples the middle of the point, away from pixel edges: x = 3 at a ratio of 2 reads column
    // 7. The point must lie on the surface, as Qt has no valid colour outside the image.
    const QPointF middle = (QPointF(to_qt(point)) + QPointF(0.5, 0.5)) * state_->image.devicePixelRatio();
    return from_qt(state_->image.pixelColor(static_cast<int>(middle.x()), static_cast<int>(middle.y())));
}

Image Surface::snapshot() const { return Image(state_->image); }

const QImage& Surface::qt_image() const { return state_->image; }
