/*
 * Converts records and form or value images between stored and host form, in place. Numbers have
 * their bytes reversed, which is its own inverse, while texts change character set and so depend
 * on the direction. The image functions go through flip_image and the size-list walkers; the
 * record functions visit typed fields and hand each to flip_field.
 */
#include "framework/runtime/fields/byte_order.h"

#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/elements.h"
#include "framework/runtime/text_tools.h"

#include <cstdlib>

namespace {

void flip_field(FieldRef field, FlipMode mode, bool numbers_too) {
    if (is_numeric(field.type) && !numbers_too)
        return;
    if (field.type == FieldType::Decimal)
        BOFlipDecimal(field.bytes);
    else if (is_numeric(field.type))
        BOFlipBytes(field.bytes);
    else if (mode == FlipMode::ToHost || mode == FlipMode::TextsToHost)
        TXMacToWinText(characters_of(field.bytes));
    else if (mode == FlipMode::ToStored || mode == FlipMode::TextsToStored)
        TXConvertHighChars(characters_of(field.bytes));
}

// Flips the head, then the entries that follow it, field_count times.
template <class Head>
void flip_image(ByteSpan image, FlipDirection direction, std::initializer_list<int> head_sizes,
                std::initializer_list<int> entry_sizes) {
    if (image.size() < sizeof(Head))
        report_fatal("Flip Image");
    Head head;
    // The copy is taken before the image changes, and only a stored image needs its count
    // reversed: when flipping to stored form the count is still in host order here.
    std::ranges::copy(image.first(sizeof head), writable_bytes_of(head).begin());
    if (direction == FlipDirection::ToHost)
        BOFlipBytes(writable_bytes_of(head.field_count));
    BOFlipFields(image, head_sizes);
    BOFlipFieldsArray(head.field_count, image.subspan(sizeof head), entry_sizes);
}

} // namespace

void BOFlipBytes(ByteSpan bytes) { std::ranges::reverse(bytes); }

// One to three bytes left over at the end stay as they are.
void BOFlipLongs(ByteSpan values) { BOFlipFieldsArray(values.size() / 4, values, {4}); }

// Byte 0 holds the sign and scale and stays first in both forms; only the magnitude is reversed.
void BOFlipDecimal(ByteSpan decimal) {
    if (!decimal.empty())
        BOFlipBytes(decimal.subspan(1));
}

std::size_t BOFlipFields(ByteSpan bytes, std::initializer_list<int> sizes) {
    return BOFlipFieldsArray(1, bytes, sizes);
}

// A negative size skips that many bytes unflipped: {2, -4, 2} over 8 bytes reverses bytes 0-1 and
// 6-7 and returns 8.
std::size_t BOFlipFieldsArray(std::size_t count, ByteSpan bytes, std::initializer_list<int> sizes) {
    std::size_t covered = 0;
    for (std::size_t element = 0; element < count; ++element) {
        for (const int size : sizes) {
            const auto width = static_cast<std::size_t>(std::llabs(size));
            // Stops before a field that would not fit, so a count too large for the buffer cannot
            // run past it; covered never exceeds the size, so the subtraction cannot wrap.
            if (width > bytes.size() - covered)
                return covered;
            if (size > 0)
                BOFlipBytes(bytes.subspan(covered, width));
            covered += width;
        }
    }
    return covered;
}

void BOFlipRecord(RecordDescriptor descriptor, FlipMode mode) {
    if (!descriptor.record.data())
        report_fatal("Flip Card");
    const bool numbers_too = mode != FlipMode::TextsToHost && mode != FlipMode::TextsToStored;
    (void)FVForEachField(descriptor, [&](const FieldVisit& visit) {
        flip_field(visit.field, mode, numbers_too);
        return ok;
    });
}

void BOFlipValueRecord(WideDescriptor descriptor, FlipMode mode) {
    if (!descriptor.record.data())
        report_fatal("Flip Card");
    for_each_wide_element(descriptor, [&](FieldRef field) { flip_field(field, mode, true); });
}

void BOFlipFormImage(ByteSpan image, FlipDirection direction) {
    flip_image<FormImageHead>(image, direction, {2, 2}, {4, 2, 2, 2, 2});
}

void BOFlipValueImage(ByteSpan image, FlipDirection direction) {
    flip_image<ValueImageHead>(image, direction, {4, 4, 4}, {4, 2, 4, 4, 4});
    // flip_image has already ended the process if the image is shorter than its head, so this
    // range lies inside it.
    BOFlipLongs(image.subspan(offsetof(ValueImageHead, table_header), sizeof(ValueImageHead::table_header)));
}

// Returns the length of the text given, even when that is more than the field holds.
std::size_t TXPutPadded(std::span<char> field, std::string_view text) {
    TXPadCopy(text, field);
    return text.size();
}

std::string TXGetTrimmed(std::string_view field, TrailingBlanks blanks) {
    return std::string(blanks == TrailingBlanks::Keep ? field : field.substr(0, TXTrimmedLength(field)));
}
