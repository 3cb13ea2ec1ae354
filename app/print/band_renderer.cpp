// Draws a band at the place the print manager gave it: on the current port item by item, on a character grid from
// its character image, or item by item through the driver. Whatever the destination, the band's expressions run
// here, once per band printed and before it is drawn, and never on the replay of a spool.
#include "app/print/band_renderer.h"

#include "app/print/output_drivers.h"
#include "app/print/print_manager_state.h"
#include "framework/runtime/resources/small_db.h"
#include "framework/ui/graphics/colors.h"
#include "framework/ui/graphics/origin.h"
#include "framework/ui/graphics/pens.h"
#include "framework/ui/graphics/pictures.h"
#include "framework/ui/graphics/rectangles.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/graphics/text.h"

#include <optional>

namespace {

inline constexpr FourCharCode picture_type = "pict"_cc;

FontSpec font_of(std::int16_t font, TextStyleFlag style, std::int16_t size) {
    return {static_cast<FontNumber>(static_cast<std::uint8_t>(font)),
            static_cast<FontStyle>(to_underlying(style) & 0x7), size};
}

int one_point(const PrintContext& job) { return std::max(1, job.vertical_resolution / 72); }

/// The item's own pen, unless it keeps the present one.
void select_item_pen(const PrintContext& job, const PrintItem& item, std::optional<PenScope>& scope) {
    const PenFlag pen = item.head.style.pen;
    if (has(pen, PenFlag::KeepCurrent))
        return;
    const auto colour = static_cast<ColorNumber>(item.head.style.pen_colour.get());
    scope.emplace(GXGetColor(colour), one_point(job) * (has(pen, PenFlag::DoubleWidth) ? 2 : 1));
}

void draw_line(Point from, Point to, bool dotted) {
    if (dotted) {
        GXDrawDottedLine(from.x, from.y, to.x, to.y);
        return;
    }
    GXMoveTo(from);
    GXLineTo(to);
}

void draw_box(const Rect& rect, bool dotted) {
    if (!dotted) {
        GXFrameRect(rect);
        return;
    }
    draw_line({rect.left, rect.top}, {rect.right - 1, rect.top}, true);
    draw_line({rect.right - 1, rect.top}, {rect.right - 1, rect.bottom - 1}, true);
    draw_line({rect.left, rect.bottom - 1}, {rect.right - 1, rect.bottom - 1}, true);
    draw_line({rect.left, rect.top}, {rect.left, rect.bottom - 1}, true);
}

void draw_borders(const PrintContext& job, const PrintItem& item, const Rect& rect) {
    const ItemFlag flags = item.head.flags;
    if (!has(flags, ItemFlag::Borders))
        return;
    std::optional<PenScope> pen;
    if (!has(flags, ItemFlag::BordersWithCurrentPen))
        pen.emplace(black_color, one_point(job));
    if (has(flags, ItemFlag::TopBorder))
        draw_line({rect.left, rect.top}, {rect.right, rect.top}, false);
    if (has(flags, ItemFlag::RightBorder))
        draw_line({rect.right - 1, rect.top}, {rect.right - 1, rect.bottom}, false);
    if (has(flags, ItemFlag::BottomBorder))
        draw_line({rect.left, rect.bottom - 1}, {rect.right, rect.bottom - 1}, false);
    if (has(flags, ItemFlag::LeftBorder))
        draw_line({rect.left, rect.top}, {rect.left, rect.bottom}, false);
}

TextBoxFlags alignment_of(std::uint32_t format) {
    switch (format & alignment_bits) {
        case 0: return TextBoxFlags::Left;
        case align_centre: return TextBoxFlags::Center;
        default: return TextBoxFlags::Right;
    }
}

/// Characters one by one, `__CS` points apart.
void draw_spaced(const PrintContext& job, std::string_view text, const Rect& rect, TextBoxFlags alignment) {
    if (text.empty())
        return;
    // On devices below 150 dots per inch the spacing counts in dots, on finer ones in points.
    const std::int64_t resolution = job.vertical_resolution < 150 ? 72 : job.horizontal_resolution;
    const auto offset = [&](std::size_t i) {
        return static_cast<int>(static_cast<std::int64_t>(i) * job.variables.character_spacing * resolution / 72);
    };
    int start = rect.left;
    if (alignment != TextBoxFlags::Left) {
        const int free = rect.width() - offset(text.size() - 1) - GXCharWidth(text.back());
        start += alignment == TextBoxFlags::Center ? free / 2 : free;
    }
    const ClipScope clip(rect);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int x = start + offset(i);
        const Rect cell{x, rect.top, x + GXCharWidth(text[i]) + 1, rect.bottom};
        GXDrawTextBox(text.substr(i, 1), cell, TextBoxFlags::OneLine | TextBoxFlags::NoErase);
    }
}

/// Texts are clipped to their rectangle; numbers, and texts flagged so, are shrunk to fit it instead.
void draw_text(const PrintContext& job, const PrintItem& item, std::string_view text, Rect rect, bool shrink) {
    const ItemFlag flags = item.head.flags;
    if (has(flags, ItemFlag::RightEdgeIn))
        rect.right -= one_point(job);
    const TextBoxFlags alignment = alignment_of(item.head.format);
    if (has(flags, ItemFlag::Spaced) && job.variables.character_spacing != 0) {
        draw_spaced(job, text, rect, alignment);
        return;
    }
    const TextBoxFlags box =
        alignment | TextBoxFlags::NoErase | (has(flags, ItemFlag::Wrap) ? TextBoxFlags::Wrap : TextBoxFlags::OneLine);
    const ClipScope clip(rect);
    if (shrink || has(flags, ItemFlag::ShrinkToFit)) {
        const FitTextScope fit(text, rect);
        GXDrawTextBox(text, rect, box);
    } else {
        GXDrawTextBox(text, rect, box);
    }
}

ErrorCode draw_picture(PrintContext& job, PrintBand& band, const PrintItem& item, const Rect& rect) {
    if (has(item.head.flags, ItemFlag::UserDrawn)) {
        const ItemProcedure& procedure = PMItemProcedure();
        return procedure ? procedure(job, band, item, rect, item.picture) : ok;
    }
    if (const ByteVector* picture = PMFindPicture(job, item.picture)) {
        const PictureFlags flags =
            has(item.head.flags, ItemFlag::StretchPicture) ? PictureFlags::Fit : PictureFlags::Clip;
        // A damaged picture is left out, as a missing one is; the rest of the page still prints.
        (void)GXDrawPicture(*picture, rect, 0, flags);
    }
    return ok;
}

ErrorCode draw_item(PrintContext& job, PrintBand& band, const PrintItem& item, const Rect& rect) {
    const bool dotted = has(item.head.style.pen.get(), PenFlag::Dotted);
    switch (item.kind()) {
        case ItemKind::FixedText: draw_text(job, item, item.text, rect, false); break;
        case ItemKind::Line: {
            std::optional<PenScope> pen;
            select_item_pen(job, item, pen);
            draw_line(rect.top_left(), rect.bottom_right(), dotted);
            break;
        }
        case ItemKind::Box: {
            std::optional<PenScope> pen;
            select_item_pen(job, item, pen);
            draw_box(rect, dotted);
            break;
        }
        case ItemKind::ZLine: {
            const PenScope pen(black_color, one_point(job));
            draw_line({rect.left, rect.top}, {rect.right, rect.top}, false);
            draw_line({rect.right - 1, rect.top}, {rect.left, rect.bottom - 1}, false);
            break;
        }
        case ItemKind::Picture: TRY(draw_picture(job, band, item, rect)); break;
        case ItemKind::Expression:
        case ItemKind::VariableMarker: break;
        default:
            if (item.shows_value())
                draw_text(job, item, without_blanks(PMFormatItem(job, band, item)), rect, shows_number(band, item));
            break;
    }
    draw_borders(job, item, rect);
    return ok;
}

/// A variable marker sets `__CS` for the items after it on the page. False for the other items.
bool apply_marker(PrintContext& job, const PrintItem& item) {
    if (item.kind() != ItemKind::VariableMarker)
        return false;
    if (item.is_spacing_marker())
        job.variables.character_spacing = item.marker_value;
    return true;
}

/// Before the band is drawn or handed to the driver, so that what they set shows in the band on every destination.
ErrorCode run_expressions(PrintContext& job, PrintBand& band) {
    ErrorCode result = ok;
    for (const PrintItem& item : band.items) {
        if (item.kind() != ItemKind::Expression)
            continue;
        job.current_item = &item;
        if (const ErrorCode ran = PMRunExpression(job, band, item); ran.failed() && result.succeeded())
            result = ran;
    }
    return result;
}

ErrorCode render_graphic(PrintContext& job, PrintBand& band, bool quiet) {
    ErrorCode result = ok;
    const StoredTextStyle& style = band.head.style;
    const FontScope band_font(font_of(style.font, style.style, style.size));
    for (const PrintItem& item : band.items) {
        job.current_item = &item;
        if (apply_marker(job, item) || item.kind() == ItemKind::Expression || quiet)
            continue;
        const Rect points = GXResolveRect(to_rect(item.head.rect), band.resolved);
        std::optional<FontScope> own_font;
        if (has(item.head.flags.get(), ItemFlag::OwnStyle)) {
            const ItemStyle& own = item.head.style;
            own_font.emplace(font_of(own.font, own.style, own.size));
        }
        std::optional<FontScope> bold;
        if (band.has(BandFlag::Bold))
            bold.emplace(FontSpec{.style = GXGetFontDesc().style | FontStyle::Bold});
        if (const ErrorCode drawn = draw_item(job, band, item, PMScaleRect(job, points));
            drawn.failed() && result.succeeded())
            result = drawn;
        job.last_printed = points;
    }
    return result;
}

ErrorCode render_to_driver(PrintContext& job, PrintBand& band, bool quiet) {
    ErrorCode result = ok;
    for (const PrintItem& item : band.items) {
        job.current_item = &item;
        apply_marker(job, item);
        const Rect points = GXResolveRect(to_rect(item.head.rect), band.resolved);
        if (!quiet && job.driver != nullptr)
            if (const ErrorCode sent = job.driver->output_item(job, item, PMScaleRect(job, points));
                sent.failed() && result.succeeded())
                result = sent;
        job.last_printed = points;
    }
    return result;
}

ErrorCode render_on_grid(PrintContext& job, PrintBand& band, bool quiet) {
    for (const PrintItem& item : band.items)
        apply_marker(job, item);
    if (quiet || job.grid == nullptr)
        return ok;
    return print_character_image(job, *job.grid, band);
}

} // namespace

bool shows_number(const PrintBand& band, const PrintItem& item) {
    if (!item.is_field())
        return item.shows_value();
    if (has(item.extras, FieldExtra::TextList))
        return false;
    if (has(item.extras, FieldExtra::AmountPair))
        return true;
    FormField entry;
    const std::span<const FieldKey> steps = item.path.steps();
    if (steps.empty() || FVFindFieldPathEx(band.fields, steps.front(), entry, steps.subspan(1)).failed())
        return false;
    return is_numeric(entry.type);
}

ErrorCode PMRenderBand(PrintContext& job, PrintBand& band, Placement placement) {
    PrintBand* const previous_band = std::exchange(job.current_band, &band);
    const PrintItem* const previous_item = job.current_item;
    job.flags &= ~JobFlag::BandTaken;
    const bool previous_scaling = GXSetPointScaling(true);

    ErrorCode result = run_expressions(job, band);
    // A page outside the page range reaches no device: its driver hears nothing of its bands.
    OutputDriver* const driver = job.has(JobFlag::PageSkipped) ? nullptr : job.driver;
    const ErrorCode begun = driver != nullptr ? driver->begin_band(job, band, placement) : ok;
    if (result.succeeded())
        result = begun;
    const bool quiet = begun.failed() || job.has(JobFlag::PageSkipped) || job.has(JobFlag::BandTaken);
    ErrorCode rendered;
    if (job.has(JobFlag::CharacterGrid))
        rendered = render_on_grid(job, band, quiet);
    else if (job.has(JobFlag::ItemsToDriver))
        rendered = render_to_driver(job, band, quiet);
    else
        rendered = render_graphic(job, band, quiet);
    if (result.succeeded())
        result = rendered;
    const ErrorCode ended = driver != nullptr ? driver->end_band(job, band, placement) : ok;
    if (result.succeeded())
        result = ended;

    GXSetPointScaling(previous_scaling);
    job.last_printed = band.resolved;
    job.current_band = previous_band;
    job.current_item = previous_item;
    return result;
}

const ByteVector* PMFindPicture(PrintContext& job, std::uint32_t picture) {
    if (const auto cached = job.pictures.find(picture); cached != job.pictures.end())
        return &cached->second;
    SDTree* const root = print_manager::state().pictures;
    if (root == nullptr)
        return nullptr;
    SDTree* found_in = nullptr;
    const ErrorCode node =
        SDFindNodeInChain(*root, picture_type, ResourceId(static_cast<std::int32_t>(picture)), found_in);
    if (node.failed() || found_in == nullptr)
        return nullptr;
    const ErrorCode size = SDGetData(*found_in, node.value());
    if (size.failed())
        return nullptr;
    ByteVector bytes(static_cast<std::size_t>(size.value()));
    if (SDGetData(*found_in, node.value(), bytes).failed())
        return nullptr;
    return &job.pictures.emplace(picture, std::move(bytes)).first->second;
}
