// A band's character image on a character grid: its bytes, blanks, repeats, moves, styles and field values.
#include "app/print/band_renderer.h"
#include "app/print/output_drivers.h"
#include "framework/runtime/fields/field_value.h"

#include <algorithm>

namespace {

std::uint16_t big_endian_u16(ByteView bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::uint32_t big_endian_u32(ByteView bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

std::uint32_t little_endian_u32(ByteView bytes, std::size_t at) {
    return std::uint32_t{bytes[at + 3]} << 24 | std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 1]} << 8 |
           bytes[at];
}

/// How many bytes follow the command byte, or none when the command is unknown or does not fit.
std::optional<std::size_t> command_length(ByteView image, std::size_t at) {
    const auto fits = [&](std::size_t length) -> std::optional<std::size_t> {
        return at + 1 + length <= image.size() ? std::optional(length) : std::nullopt;
    };
    if (at >= image.size())
        return std::nullopt;
    switch (static_cast<ImageCommand>(image[at])) {
        case ImageCommand::Literal1: return fits(0);
        case ImageCommand::Repeat:
        case ImageCommand::MoveTo:
        case ImageCommand::MoveBy: return fits(2);
        case ImageCommand::Style: return fits(1);
        case ImageCommand::Field: return fits(6);
        case ImageCommand::Expression: {
            // The length counts the bytes after the command byte, its own two included.
            if (!fits(4))
                return std::nullopt;
            const std::size_t length = big_endian_u16(image, at + 1);
            if (length < 4 || big_endian_u16(image, at + 3) > length - 4)
                return std::nullopt;
            return fits(length);
        }
        case ImageCommand::NestedField: {
            if (!fits(5))
                return std::nullopt;
            return fits(5 + std::size_t{image[at + 5]} * 4);
        }
    }
    return std::nullopt;
}

ErrorCode put_text(PrintContext& job, CharacterGrid& grid, std::string_view text) {
    for (const char character : text)
        TRY(grid.put(job, static_cast<std::uint8_t>(character)));
    return ok;
}

/// The bytes of a field of the band's record, reached by its first key and further steps; empty when there is none.
ByteView field_bytes(const PrintBand& band, FieldKey key, std::span<const FieldKey> further) {
    FormField entry;
    if (FVFindFieldPathEx(band.fields, key, entry, further).failed())
        return {};
    return entry.in(ByteView(band.record)).bytes;
}

/// The band's item that prints the same field as a list's entry, or the pair that the field is or is a half of: the
/// image's command carries only a format, and would print the entry's number and the first currency's decimals.
const PrintItem* item_with_extras(const PrintBand& band, ByteView field) {
    if (field.empty())
        return nullptr;
    for (const PrintItem& item : band.items) {
        if (!item.is_field() || !has(item.extras, FieldExtra::TextList | FieldExtra::AmountPair))
            continue;
        const std::span<const FieldKey> steps = item.path.steps();
        if (steps.empty())
            continue;
        const ByteView printed = field_bytes(band, steps.front(), steps.subspan(1));
        if (printed.empty())
            continue;
        const bool same = printed.data() == field.data() && printed.size() == field.size();
        const bool half = has(item.extras, FieldExtra::AmountPair) && field.data() >= printed.data() &&
                          field.data() + field.size() <= printed.data() + printed.size();
        if (same || half)
            return &item;
    }
    return nullptr;
}

/// The text cut or padded to the command's width, aligned as the command's format says.
std::string fitted(std::string_view text, std::uint32_t format) {
    text = without_blanks(text);
    const std::size_t width = FieldFormat::from_word(format).width();
    if (width == 0)
        return std::string(text);
    text = text.substr(0, width);
    const std::size_t free = width - text.size();
    const std::size_t before = (format & alignment_bits) == 0              ? 0
                               : (format & alignment_bits) == align_centre ? free / 2
                                                                           : free;
    return std::string(before, ' ') + std::string(text) + std::string(free - before, ' ');
}

/// A field's value as the image prints it: as its item in the band does, when that item shows a list's entry or a
/// pair's half.
std::string field_text(PrintContext& job, const PrintBand& band, FieldKey key, std::span<const FieldKey> further,
                       std::uint32_t format) {
    // Most bands have neither, and their fields are not looked up twice.
    const bool has_extras = std::ranges::any_of(band.items, [](const PrintItem& item) {
        return item.is_field() && has(item.extras, FieldExtra::TextList | FieldExtra::AmountPair);
    });
    if (const PrintItem* item = has_extras ? item_with_extras(band, field_bytes(band, key, further)) : nullptr)
        return fitted(PMFormatItem(job, band, *item), format);
    return format_band_value(job, band, key, further, format);
}

ErrorCode run_command(PrintContext& job, CharacterGrid& grid, const PrintBand& band, ByteView image, std::size_t at) {
    switch (static_cast<ImageCommand>(image[at])) {
        case ImageCommand::Literal1: return grid.put(job, image_escape);
        case ImageCommand::Repeat:
            for (int count = 0; count < image[at + 1]; ++count)
                TRY(grid.put(job, image[at + 2]));
            return ok;
        case ImageCommand::MoveTo: return grid.move_to(job, image[at + 1], image[at + 2]);
        case ImageCommand::MoveBy: return grid.move_to(job, grid.line() + image[at + 1], grid.column() + image[at + 2]);
        case ImageCommand::Style: return grid.style(job, static_cast<PrintStyle>(image[at + 1]));
        case ImageCommand::Field:
            return put_text(
                job, grid,
                field_text(job, band, FieldKey(big_endian_u16(image, at + 5)), {}, little_endian_u32(image, at + 1)));
        case ImageCommand::NestedField: {
            const std::size_t count = image[at + 5];
            if (count == 0)
                return ok;
            std::vector<FieldKey> steps;
            for (std::size_t step = 0; step < count; ++step)
                steps.emplace_back(static_cast<int>(big_endian_u32(image, at + 6 + step * 4)));
            return put_text(
                job, grid,
                field_text(job, band, steps.front(), std::span(steps).subspan(1), little_endian_u32(image, at + 1)));
        }
        case ImageCommand::Expression:
            // A band's expressions are its expression items, which have run already.
            return ok;
    }
    return ok;
}

ErrorCode print_image(PrintContext& job, CharacterGrid& grid, const PrintBand& band) {
    const ByteView image = band.image;
    std::size_t at = 0;
    while (at < image.size() && image[at] != 0) {
        const std::uint8_t byte = image[at++];
        if (byte == image_blank) {
            TRY(grid.put(job, ' '));
        } else if (byte != image_escape) {
            TRY(grid.put(job, byte));
        } else {
            const auto length = command_length(image, at);
            if (!length)
                return ER_LAYOUT_DAMAGED;
            TRY(run_command(job, grid, band, image, at));
            at += 1 + *length;
        }
    }
    return ok;
}

/// A line of asterisks, then one asterisk on each line below at two thirds of the width, down to the band's bottom.
ErrorCode print_z_line(PrintContext& job, CharacterGrid& grid, const Rect& place) {
    const int width = std::max(1, place.width());
    for (int column = 0; column < width; ++column)
        TRY(grid.put(job, '*'));
    for (int line = place.top + 1; line < place.bottom; ++line) {
        TRY(grid.move_to(job, line, std::max(1, width * 2 / 3)));
        TRY(grid.put(job, '*'));
    }
    return ok;
}

bool is_z_line(const PrintBand& band) {
    return std::ranges::any_of(band.items, [](const PrintItem& item) { return item.kind() == ItemKind::ZLine; });
}

} // namespace

std::optional<std::size_t> character_image_length(ByteView image) {
    std::size_t at = 0;
    while (at < image.size() && image[at] != 0) {
        if (image[at++] != image_escape)
            continue;
        const auto length = command_length(image, at);
        if (!length)
            return std::nullopt;
        at += 1 + *length;
    }
    if (at >= image.size())
        return std::nullopt;
    return at + 1;
}

ErrorCode print_character_image(PrintContext& job, CharacterGrid& grid, const PrintBand& band) {
    int top = band.resolved.top;
    if (top < 0)
        top += 1 + job.printable.bottom;
    TRY(grid.move_to(job, top, 1));
    const bool bold = band.has(BandFlag::Bold);
    if (bold)
        TRY(grid.style(job, PrintStyle::BoldOn));
    TRY(is_z_line(band) ? print_z_line(job, grid, band.resolved) : print_image(job, grid, band));
    if (bold)
        TRY(grid.style(job, PrintStyle::BoldOff));
    return grid.move_to(job, band.resolved.bottom, 1);
}
