#include "framework/runtime/fields/key_entry.h"

#include <algorithm>

namespace {

constexpr std::size_t document_code_length = 6;
constexpr std::size_t document_year_length = 2;
constexpr std::size_t document_key_length = 18;

std::uint8_t folded(char character) {
    return static_cast<std::uint8_t>(character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character);
}

int compare_lengths(std::string_view a, std::string_view b) {
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

int compare_ignoring_case(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (const int difference = folded(a[i]) - folded(b[i]))
            return difference;
    return compare_lengths(a, b);
}

std::string_view leading_digits(std::string_view text) { return text.substr(0, text.find_first_not_of("0123456789")); }

/// By value, however many digits they have.
int compare_numbers(std::string_view a, std::string_view b) {
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    return a.size() != b.size() ? compare_lengths(a, b) : a.compare(b);
}

int compare_signed(std::string_view a, std::string_view b) {
    const auto is_negative = [](std::string_view key) { return !key.empty() && (key.front() & 0x80) != 0; };
    return is_negative(a) && is_negative(b) ? b.compare(a) : a.compare(b);
}

/// The years 00 to 31 follow 99.
int document_year(std::string_view key) {
    const auto digit = [&](std::size_t i) { return static_cast<std::uint8_t>(key[document_code_length + i]) - '0'; };
    const int year = digit(0) * 10 + digit(1);
    return year <= 31 ? year + 100 : year;
}

int compare_document_numbers(std::string_view a, std::string_view b) {
    const std::string_view a_digits = leading_digits(a);
    const std::string_view b_digits = leading_digits(b);
    if (a_digits.empty() || b_digits.empty())
        return compare_ignoring_case(a, b);
    if (const int order = compare_numbers(a_digits, b_digits))
        return order;
    const std::size_t rest = a.size() - std::max(a_digits.size(), b_digits.size());
    if (const int order = compare_ignoring_case(a.substr(a_digits.size(), rest), b.substr(b_digits.size(), rest)))
        return order;
    return compare_lengths(a_digits, b_digits);
}

int compare_documents(std::string_view a, std::string_view b) {
    if (a.size() < document_key_length || b.size() < document_key_length)
        return compare_ignoring_case(a, b);
    if (const int order = compare_ignoring_case(a.substr(0, document_code_length), b.substr(0, document_code_length)))
        return order;
    if (const int order = document_year(a) - document_year(b))
        return order;
    constexpr std::size_t number_start = document_code_length + document_year_length;
    return compare_document_numbers(a.substr(number_start), b.substr(number_start));
}

int compare_leading_numbers(std::string_view sought, std::string_view key) {
    const std::string_view sought_digits = leading_digits(sought);
    const std::string_view key_digits = leading_digits(key);
    if (sought_digits.empty() || key_digits.empty())
        return sought.compare(key);
    if (const int order = compare_numbers(sought_digits, key_digits))
        return order;
    if (const int order = sought_digits.compare(key.substr(0, sought_digits.size())))
        return order;
    return std::max(0, compare_lengths(key_digits, sought_digits));
}

std::string_view key_text(const KeyShape& shape, ByteView body) {
    if (!shape.is_counted())
        return text_of(body).substr(0, shape.key_length);
    return body.empty() ? std::string_view() : text_of(body).substr(1, body.front());
}

std::size_t stored_key_size(const KeyShape& shape, const FIKeyEntry& entry) {
    return FIKeyGetText(shape, entry).size() + (shape.is_counted() ? 1 : 0);
}

bool holds_text(KeyType type) {
    return type == KeyType::TextIgnoringCase || type == KeyType::Document || type == KeyType::LeadingNumber;
}

void put_padded(ByteView bytes, ByteSpan place, std::uint8_t filler) {
    for (std::size_t i = 0; i < place.size(); ++i)
        place[i] = i < bytes.size() ? bytes[i] : filler;
}

} // namespace

ErrorCode FIKeyBuild(const KeyShape& shape, FIKeyEntry& entry, std::optional<ByteView> key, std::int32_t record_id) {
    const ByteSpan body = entry.body;
    std::size_t size = shape.key_length;
    if (shape.max_key_length() > (shape.is_counted() ? KeyShape::longest_text : body.size()))
        return ER_RANGE;

    entry.record_id = record_id;
    if (key && shape.is_counted()) {
        const std::size_t length = text_of(*key).substr(0, shape.max_key_length()).find_last_not_of(' ') + 1;
        put_padded(*key, body.subspan(1, length), ' ');
        body[0] = static_cast<std::uint8_t>(length);
        size = length + 1;
    } else if (key) {
        put_padded(*key, body.first(size), holds_text(shape.type) ? ' ' : 0);
    }
    return static_cast<std::int32_t>(FIKeyEntry::head_size + size);
}

ErrorCode FIKeyBuildWithData(const KeyShape& shape, FIKeyEntry& entry, std::optional<ByteView> key,
                             std::int32_t record_id, std::optional<ByteView> data) {
    FIKeyEntry built = entry;
    const std::size_t key_size = TRY_VALUE(FIKeyBuild(shape, built, key, record_id)) - FIKeyEntry::head_size;
    if (key_size + shape.data_size() > built.body.size())
        return ER_RANGE;
    if (data)
        put_padded(*data, ByteSpan(built.body).subspan(key_size, shape.data_size()), 0);
    entry = built;
    return static_cast<std::int32_t>(FIKeyEntry::head_size + key_size + shape.data_size());
}

std::string_view FIKeyGetText(const KeyShape& shape, const FIKeyEntry& entry) { return key_text(shape, entry.body); }

ByteView FIKeyGetData(const KeyShape& shape, const FIKeyEntry& entry) {
    const ByteView rest = ByteView(entry.body).subspan(stored_key_size(shape, entry));
    return rest.first(std::min(shape.data_size(), rest.size()));
}

int compare_keys(const KeyShape& shape, ByteView sought, ByteView key) {
    const std::string_view a = key_text(shape, sought);
    const std::string_view b = key_text(shape, key);
    switch (shape.type) {
        case KeyType::SignAndMagnitude:
        case KeyType::Decimal: return compare_signed(a, b);
        case KeyType::TextIgnoringCase:
        case KeyType::CountedTextIgnoringCase: return compare_ignoring_case(a, b);
        case KeyType::Document:
            return compare_documents(text_of(sought).substr(0, document_key_length),
                                     text_of(key).substr(0, document_key_length));
        case KeyType::LeadingNumber: return compare_leading_numbers(a, b);
        default: return a.compare(b);
    }
}
