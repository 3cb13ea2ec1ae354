/*
 * Encodes each segment of a key so that comparing bytes from the left gives the order of the
 * values. Numbers are turned to put the highest byte first, with signs adjusted; text is folded or
 * padded as its segment and the caller ask. A complete segment has the same encoded width for any
 * value, which keeps the segments after it aligned and lets an index find the parts of an entry by
 * offset.
 */
#include "database/core/key_codec.h"

#include "framework/runtime/decimal.h"
#include "framework/runtime/text_tools.h"
#include "records/record_key.h"

#include <algorithm>

namespace db {
namespace {

/// What a magnitude grows by when it is brought to the largest scale: 10^15 is below 2^56.
constexpr std::size_t scaling_room = 7;

void append_integer(std::string& encoded, ByteView little_endian, bool is_signed) {
    const std::size_t start = encoded.size();
    encoded.append(little_endian.rbegin(), little_endian.rend());
    // Flipping the sign bit puts negatives first. In two bytes, -1 goes from FF FF to 7F FF, 0
    // becomes 80 00 and 1 becomes 80 01.
    if (is_signed)
        encoded[start] ^= '\x80';
}

/// A sign, then the magnitude at the largest scale, complemented if the value is negative.
void append_decimal(std::string& encoded, DecimalView value) {
    std::uint64_t factor = 1;
    for (int scale = value.scale(); scale < max_decimal_scale; ++scale)
        factor *= 10;

    const ByteView magnitude = value.bytes().subspan(1);
    const std::uint8_t complement = value.is_negative() ? 0xFF : 0;
    encoded += value.is_negative() ? '\0' : '\1';
    const std::size_t start = encoded.size();
    std::uint64_t carry = 0;
    // Multiplies byte by byte from the lowest, with the carry going on into the extra bytes. For
    // 300 (2C 01) and a factor of 100, 44 * 100 = 4400 gives 30 and carries 17; 100 + 17 gives 75,
    // so the result is 75 30, or 30000.
    for (std::size_t i = 0; i < magnitude.size() + scaling_room; ++i) {
        carry += i < magnitude.size() ? magnitude[i] * factor : 0;
        // Only the byte written is complemented, not the carry. A larger negative magnitude thus
        // gives smaller bytes and sorts first.
        encoded += static_cast<char>(carry ^ complement);
        carry >>= 8;
    }
    std::reverse(encoded.begin() + start, encoded.end());
}

void append_segment(std::string& encoded, const KeySegment& segment, ByteView given, CutText cut) {
    if (is_text(segment)) {
        const std::size_t start = encoded.size();
        encoded += text_of(given);
        if (segment.kind == ValueKind::FoldedText)
            for (std::size_t i = start; i < encoded.size(); ++i)
                encoded[i] = TXToUpper(encoded[i]);
        // A segment of 6 given 4 bytes gets 2 blanks, and a whole one gets none. Left open, the
        // text is good only as the beginning of a range.
        if (cut == CutText::PadWithBlanks)
            encoded.append(segment.size - given.size(), ' ');
        return;
    }
    if (segment.kind == ValueKind::Bytes) {
        encoded += text_of(given);
        return;
    }

    // A cut number lacks its high bytes.
    std::array<std::uint8_t, max_key_size> widened{};
    std::ranges::copy(given, widened.begin());
    const ByteView number(widened.data(), segment.size);
    if (segment.kind == ValueKind::Decimal)
        append_decimal(encoded, DecimalView(number));
    else
        append_integer(encoded, number, segment.kind == ValueKind::Signed);
}

} // namespace

void append_encoded_key(std::string& encoded, const ArchiveKey& key, ByteView value, CutText cut) {
    for (const KeySegment& segment : key.segments) {
        // Segments that the value does not reach add nothing, so the result is a prefix of every
        // entry that agrees on the others.
        if (value.empty())
            return;
        const ByteView given = value.first(std::min<std::size_t>(segment.size, value.size()));
        append_segment(encoded, segment, given, cut);
        value = value.subspan(given.size());
    }
}

// Must agree with what append_segment() writes. For a decimal, the sign byte takes the place of
// the first byte, and the magnitude grows by the scaling room.
std::size_t encoded_size(const KeySegment& segment) {
    return segment.size + (segment.kind == ValueKind::Decimal ? scaling_room : 0);
}

std::size_t encoded_size(const ArchiveKey& key) {
    std::size_t size = 0;
    for (const KeySegment& segment : key.segments)
        size += encoded_size(segment);
    return size;
}

} // namespace db
