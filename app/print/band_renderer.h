// What the band renderer's files share: the character image of a band, and the text of the values it prints.
#pragma once

#include "app/print/print_job.h"
#include "framework/runtime/text_tools.h"

#include <optional>
#include <span>
#include <string_view>

class PMTextDriver;
using CharacterGrid = PMTextDriver;

/// The text without the blanks before and after it.
inline std::string_view without_blanks(std::string_view text) {
    text = text.substr(0, TXTrimmedLength(text));
    return text.substr(TXLeadingSpaces(text));
}

/// Whether the item prints a number, which is shrunk to fit its place rather than clipped: a list's entry is text, a
/// pair's half a number.
bool shows_number(const PrintBand& band, const PrintItem& item);

/// Prints the band's character image at the band's lines, and ends at the line below it, in column 1.
ErrorCode print_character_image(PrintContext& job, CharacterGrid& grid, const PrintBand& band);

/// The text of a field of the band, reached by its first key and further steps, or of the page number, print date or
/// print time (the image_* numbers as a key). Empty for a field that the band does not have.
std::string format_band_value(const PrintContext& job, const PrintBand& band, FieldKey key,
                              std::span<const FieldKey> further, std::uint32_t format);

/// The length of the character image at the start of `image`, its final 0 included; none when its commands do not
/// hold within it or it has no end. Commands carry bytes 0, so the end is found by reading them.
std::optional<std::size_t> character_image_length(ByteView image);
