/*
 * Converts field values from one type to another through a table of functions, with a row for the
 * source type and a column for the destination. FVConvertValue is the way in: it copies groups
 * whole, and for the rest calls the function that conversion_for finds, or refuses where there is
 * none. The functions share one signature, from bytes to bytes, and answer with a length or size
 * on success. Dates, times and decimals are read or worked out in full first, and reach the field
 * only when that succeeded. The helpers in the fields namespace also serve the display of values.
 */
#include "framework/runtime/big_integer.h"
#include "framework/runtime/bits.h"
#include "framework/runtime/fields/elements.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/fields/value_text.h"
#include "framework/runtime/international.h"
#include "framework/runtime/text_tools.h"

using namespace fields;

namespace {

/// From this size on, a text field gets a date or a time with its separators.
constexpr std::size_t separated_text_size = 8;

// A success is thus a positive number and not ok, so callers have to ask failed() instead of
// comparing with ok.
ErrorCode size_of(ByteSpan field) { return static_cast<std::int32_t>(field.size()); }

ErrorCode store_decimal(DecimalView value, ByteSpan field) {
    if (!DecimalView::is_valid_size(field.size()))
        return ER_PARAM;
    // Resized in a room of its own, so a value that does not fit leaves the field unchanged.
    BigInt<sizeof(Decimal<16>)> room{};
    const ByteSpan resized = ByteSpan(room).first(field.size());
    if (DNResize(value, DecimalRef(resized)).failed())
        return ER_VALUE_TOO_LARGE;
    return FVSetFieldBytes(resized, {field});
}

// The conversions. Each gives the length of a text or the size of a number.

ErrorCode copy_unsigned(ByteView from, ByteSpan to) {
    // The added bytes are zero: FF FF becomes 65535 in a larger field, where copy_signed would
    // give -1. Dates and times are widened this way.
    BOWidenUnsigned(from, to);
    return size_of(to);
}

ErrorCode copy_signed(ByteView from, ByteSpan to) {
    BOWidenSigned(from, to);
    return size_of(to);
}

ErrorCode copy_text(ByteView from, ByteSpan to) { return put_text(text_of(from), characters_of(to)); }

ErrorCode text_to_integer(ByteView from, ByteSpan to) {
    DNBigIntFromText(std::string(text_of(from)), to);
    return size_of(to);
}

ErrorCode text_to_date(ByteView from, ByteSpan to) { return store_date_text(text_of(from), to); }

ErrorCode text_to_time(ByteView from, ByteSpan to) { return store_time_text(text_of(from), to); }

ErrorCode text_to_decimal(ByteView from, ByteSpan to) {
    return store_decimal_text(own_scale, Rounding::Cut, text_of(from), to);
}

ErrorCode integer_to_text(ByteView from, ByteSpan to) {
    // A number wider than the field becomes asterisks, since cut digits would show another number:
    // 12345 in four places gives "****".
    return put_text(fitted_number(DNBigIntToText(from), to.size()), characters_of(to));
}

ErrorCode integer_to_decimal(ByteView from, ByteSpan to) {
    Decimal<16> value;
    // Goes through the largest decimal at scale 0, then down to the field's size. Either step may
    // find the number too large.
    return DNFromInteger(0, from, value).failed() ? ER_VALUE_TOO_LARGE : store_decimal(value, to);
}

ErrorCode date_to_text(ByteView from, ByteSpan to) {
    const DayNumber day = day_in(from);
    const DateText style = to.size() >= separated_text_size ? DateText::Separators : DateText::Digits;
    // A date that is not set gives blanks and the length 0.
    return put_text(day.is_set() ? DTDateToText(day, style) : "", characters_of(to));
}

ErrorCode time_to_text(ByteView from, ByteSpan to) {
    const TimeOfDay time = time_in(from);
    const TimeText style = to.size() >= separated_text_size ? TimeText::Separators : TimeText::Digits;
    return put_text(time != no_time ? DTTimeToText(time, style | TimeText::Seconds) : "", characters_of(to));
}

ErrorCode decimal_to_text(ByteView from, ByteSpan to) {
    return put_text(fitted_number(DNToText(DecimalView(from)), to.size()), characters_of(to));
}

ErrorCode decimal_to_integer(ByteView from, ByteSpan to) {
    // The integer is made in a room as large as the largest decimal, and only then brought to the
    // field's size with its sign.
    BigInt<sizeof(Decimal<16>)> integer{};
    DNToInteger(DecimalView(from), integer);
    return copy_signed(integer, to);
}

ErrorCode decimal_to_decimal(ByteView from, ByteSpan to) { return store_decimal(DecimalView(from), to); }

using Conversion = ErrorCode (*)(ByteView from, ByteSpan to);
// A null entry in the table, so it must be tested for before the call.
constexpr Conversion refused = nullptr;

// The order here is that of both the rows and the columns of the table. A type added or moved here
// needs the same change in both.
constexpr std::array known_types = {FieldType::Text,      FieldType::Integer,     FieldType::Date,   FieldType::Time,
                                    FieldType::CodedText, FieldType::CodedNumber, FieldType::Decimal};

// clang-format off
/// A row for each source type, in the order of the columns.
constexpr Conversion conversions[known_types.size()][known_types.size()] = {
//   to Text          Integer             Date           Time           CodedText        CodedNumber      Decimal
    {copy_text,       text_to_integer,    text_to_date,  text_to_time,  copy_text,       text_to_integer, text_to_decimal},
    {integer_to_text, copy_signed,        copy_unsigned, copy_unsigned, integer_to_text, copy_signed,     integer_to_decimal},
    {date_to_text,    copy_unsigned,      copy_unsigned, refused,       refused,         copy_unsigned,   refused},
    {time_to_text,    copy_unsigned,      refused,       copy_unsigned, refused,         copy_unsigned,   refused},
    {copy_text,       refused,            refused,       refused,       copy_text,       refused,         refused},
    {integer_to_text, copy_signed,        copy_signed,   copy_signed,   refused,         copy_signed,     refused},
    {decimal_to_text, decimal_to_integer, refused,       refused,       refused,         refused,         decimal_to_decimal},
};
// clang-format on

/// The count of known types for any other.
std::size_t place_of(FieldType type) { return std::ranges::find(known_types, type) - known_types.begin(); }

bool is_known(FieldType type) { return place_of(type) < known_types.size(); }

Conversion conversion_for(FieldType source, FieldType destination) {
    // Both types are tested first because place_of gives an unknown type the place after the last,
    // which lies outside the table.
    return is_known(source) && is_known(destination) ? conversions[place_of(source)][place_of(destination)] : refused;
}

} // namespace

std::string_view fields::without_blanks(std::string_view text) {
    // The end is cut first, so a wholly blank text is already empty when its leading spaces are
    // counted. Spaces between words stay: "  A B " gives "A B".
    text = text.substr(0, TXTrimmedLength(text));
    return text.substr(TXLeadingSpaces(text));
}

std::int32_t fields::put_text(std::string_view text, std::span<char> place, bool align_right) {
    // The pad character is a setting that outlives the call, so it is set to a blank before every
    // copy.
    TXSetPadChar(' ');
    TXPadCopy(text, place, align_right);
    // Counts the characters of the text that had room, without the padding: 10 characters put in 6
    // places give 6.
    return static_cast<std::int32_t>(std::min(text.size(), place.size()));
}

std::string fields::fitted_number(std::string number, std::size_t width) {
    if (number.size() <= width)
        return number;
    // Only decimals may be cut. "123.456" gives "123.4" in five places, but "**" in two, where the
    // point lies beyond the width. A number without a point also becomes asterisks, as rfind then
    // gives the largest size.
    if (number.rfind(international().decimal_point) > width)
        return std::string(width, '*');
    return number.substr(0, width);
}

DayNumber fields::day_in(ByteView field) {
    DayNumber day;
    BOWidenUnsigned(field, writable_bytes_of(day));
    return day;
}

TimeOfDay fields::time_in(ByteView field) {
    TimeOfDay time = 0;
    BOWidenUnsigned(field, writable_bytes_of(time));
    return time;
}

ErrorCode fields::store_date_text(std::string_view text, ByteSpan field) {
    std::string digits(text);
    // The later separator goes first, so that the earlier one is still at place 2: "12/31/99"
    // becomes "123199". The size is tested before the places are read.
    if ((text.size() == 8 || text.size() == 10) && (text[2] == '/' || text[2] == '-') && text[5] == text[2])
        digits.erase(5, 1).erase(2, 1);
    if (digits.size() != 6 && digits.size() != 8)
        return ER_PARAM;
    DayNumber day;
    TRY(DTParseDate(digits, YearWindow::On, day));
    return copy_unsigned(bytes_of(day), field);
}

ErrorCode fields::store_time_text(std::string_view text, ByteSpan field) {
    TimeOfDay time = 0;
    // A text that cannot be read ends here, with the field unchanged.
    TRY(DTParseTimeField(text, time));
    return copy_unsigned(bytes_of(time), field);
}

ErrorCode fields::store_decimal_text(int scale, Rounding mode, std::string_view text, ByteSpan field) {
    Decimal<16> value;
    if (const ErrorCode parsed = DNFromText(scale, mode, text, value); parsed.failed())
        return parsed == ER_RANGE ? ER_VALUE_TOO_LARGE : parsed;
    return store_decimal(value, field);
}

bool can_convert(FieldType source, FieldType destination) {
    // Groups convert only to groups. Their sizes are not known here, so FVConvertValue may still
    // refuse a pair for which this is true.
    return (is_group(source) && is_group(destination)) || conversion_for(source, destination) != refused;
}

ErrorCode FVConvertValue(ConstFieldRef source, FieldRef destination) {
    if (is_group(source.type) || is_group(destination.type)) {
        const bool alike =
            can_convert(source.type, destination.type) && source.bytes.size() == destination.bytes.size();
        return alike ? FVSetFieldBytes(source.bytes, destination) : ER_PARAM;
    }
    // A source of an unknown type counts as done, and the destination keeps its bytes.
    if (!is_known(source.type))
        return ok;
    const Conversion convert = conversion_for(source.type, destination.type);
    // The size of a decimal is checked here because the conversion functions make a DecimalView of
    // the source without a check of their own.
    if (convert == refused || (source.type == FieldType::Decimal && !DecimalView::is_valid_size(source.bytes.size())))
        return ER_PARAM;
    // Blanks around a text go before the conversion, so dates and numbers are read without them
    // and a copied text starts at the left. Coded text is copied with its blanks.
    if (source.type == FieldType::Text)
        source.bytes = bytes_of(without_blanks(text_of(source.bytes)));
    return convert(source.bytes, destination.bytes);
}

ErrorCode FVConvertField(const FormField& source, ByteView source_record, const FormField& destination,
                         ByteSpan destination_record) {
    return convert_entry(source, source_record, destination, destination_record);
}
