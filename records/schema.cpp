/*
 * Searches constant archive tables for archives, keys, fields and record kinds, and writes blank
 * or textual values into the raw bytes of a record. set_field_from_text cuts out the field's bytes
 * and passes them to the store function for its kind. Those functions parse and check the value
 * before they copy anything, which is what leaves the record unchanged after an error. Schemas
 * hold pointers to the tables, so merging two of them copies no table.
 */
#include "records/schema.h"

#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"

#include <algorithm>
#include <charconv>

namespace {

template <class Element, class Value, class Member>
const Element* find_by(std::span<const Element> elements, const Value& value, Member member) {
    const auto found = std::ranges::find(elements, value, member);
    return found == elements.end() ? nullptr : &*found;
}

std::optional<std::int64_t> parse_digits(std::string_view digits, int base = 10) {
    std::int64_t value = 0;
    // from_chars stops at the first character that is no digit, so the end is checked as well: 12a
    // is refused, not read as 12. Empty and overflowing text come back as errors.
    const auto [end, error] = std::from_chars(digits.begin(), digits.end(), value, base);
    return error == std::errc() && end == digits.end() ? std::optional(value) : std::nullopt;
}

void store_low_bytes(std::int64_t value, ByteSpan bytes) {
    // The low bytes come first in little-endian order, so a two-byte field takes the first two of
    // the eight.
    std::ranges::copy(bytes_of(value).first(bytes.size()), bytes.begin());
}

ErrorCode store_text(std::string_view text, ByteSpan bytes) {
    if (text.size() > bytes.size())
        return ER_RANGE;
    std::fill(std::ranges::copy(text, bytes.begin()).out, bytes.end(), ' ');
    return ok;
}

ErrorCode store_integer(std::optional<std::int64_t> value, bool is_signed, ByteSpan bytes) {
    if (!value || bytes.size() > sizeof(std::int32_t))
        return ER_PARAM;
    // Two signed bytes give a limit of 1 << 15, so -32768 to 32767 pass; unsigned, the limit is 1
    // << 16 and 0 to 65535 pass. With at most four bytes the shift stays well inside 64 bits.
    const std::int64_t limit = std::int64_t{1} << (bytes.size() * 8 - (is_signed ? 1 : 0));
    if (*value >= limit || *value < (is_signed ? -limit : 0))
        return ER_RANGE;
    store_low_bytes(*value, bytes);
    return ok;
}

std::optional<std::int64_t> parse_integer(std::string_view text, int this_year) {
    if (text == "this_year")
        return this_year;
    return text.starts_with("0x") ? parse_digits(text.substr(2), 16) : parse_digits(text);
}

/// Takes the digits before the next slash; 0, which no date has, if they are not a small number.
int take_date_part(std::string_view& text) {
    const std::string_view digits = text.substr(0, text.find('/'));
    // The last part has no slash after it, so min keeps the removal from running past the end of
    // the text.
    text.remove_prefix(std::min(digits.size() + 1, text.size()));
    return digits.size() <= 4 ? static_cast<int>(parse_digits(digits).value_or(0)) : 0;
}

ErrorCode store_date(std::string_view text, int this_year, ByteSpan bytes) {
    CalendarDate date{};
    date.day = take_date_part(text);
    date.month = take_date_part(text);
    // Nothing left after the month means this year. Text still left after the year makes the date
    // malformed.
    date.year = text.empty() ? this_year : take_date_part(text);
    const std::optional<DayNumber> day = day_from_calendar(date);
    if (!day || !text.empty())
        return ER_PARAM;
    store_low_bytes(day->value(), bytes);
    return ok;
}

ErrorCode store_decimal(std::string_view text, ByteSpan bytes) {
    std::string digits(text);
    int scale = 0;
    if (const std::size_t point = digits.find('.'); point != std::string::npos) {
        digits.erase(point, 1);
        // For 1936.27 the point is at 4 and six digits remain once it is erased, so the scale is
        // 2.
        scale = static_cast<int>(digits.size() - point);
    }
    const std::optional<std::int64_t> units = parse_digits(digits);
    if (!units || scale > max_decimal_scale)
        return ER_PARAM;

    const auto widest = Decimal<16>::from_units(*units, scale);
    const ByteView value = bytes_of(widest);
    // Bytes beyond the field's size must be zero, or the copy below would cut off part of the
    // value.
    if (std::ranges::any_of(value.subspan(bytes.size()), [](std::uint8_t byte) { return byte != 0; }))
        return ER_RANGE;
    std::ranges::copy(value.first(bytes.size()), bytes.begin());
    return ok;
}

} // namespace

const ArchiveKey* ArchiveSchema::find_key(int number) const {
    if (head == HeadKind::Row && number == static_cast<int>(code_value("ROWS"_cc)))
        number = 1;
    return find_by(keys, number, &ArchiveKey::number);
}

const ArchiveField* ArchiveSchema::find_field(std::string_view name) const {
    return find_by(fields, name, &ArchiveField::name);
}

const RecordKind* ArchiveSchema::find_kind(int kind) const { return find_by(kinds, kind, &RecordKind::kind); }

ByteVector ArchiveSchema::cleared_record() const {
    ByteVector record(size);
    for (const ArchiveField& field : fields)
        clear_field(field, record);
    return record;
}

Schema::Schema(std::span<const ArchiveSchema* const> archives) : archives_(archives.begin(), archives.end()) {}

const ArchiveSchema* Schema::find(FourCharCode code) const {
    const auto found = std::ranges::find(archives_, code, &ArchiveSchema::code);
    return found == archives_.end() ? nullptr : *found;
}

Schema Schema::with(const Schema& more) const {
    Schema both = *this;
    for (const ArchiveSchema* archive : more.archives_) {
        // A replaced archive keeps its place in the order, and new ones follow at the end in the
        // order of `more`.
        const auto same = std::ranges::find(both.archives_, archive->code, &ArchiveSchema::code);
        if (same == both.archives_.end())
            both.archives_.push_back(archive);
        else
            *same = archive;
    }
    return both;
}

void clear_field(const ArchiveField& field, ByteSpan record) {
    std::ranges::fill(record.subspan(field.offset, field.size), field.kind == ValueKind::Text ? ' ' : 0);
}

ErrorCode set_field_from_text(const ArchiveField& field, ByteSpan record, std::string_view text, int this_year) {
    const ByteSpan bytes = record.subspan(field.offset, field.size);
    switch (field.kind) {
        case ValueKind::Text:
        case ValueKind::FoldedText: return store_text(text, bytes);
        case ValueKind::Signed: return store_integer(parse_integer(text, this_year), true, bytes);
        case ValueKind::Unsigned: return store_integer(parse_integer(text, this_year), false, bytes);
        case ValueKind::Date: return store_date(text, this_year, bytes);
        case ValueKind::Decimal: return store_decimal(text, bytes);
        // Opaque bytes have no textual form, so they end in the same ER_PARAM as a malformed
        // value.
        case ValueKind::Bytes: break;
    }
    return ER_PARAM;
}
