/*
 * Builds article codes and 13-digit barcodes from a running number. Every part has a fixed width,
 * filled with zeros or blanks, so that the parts stay in the same columns. A number that does not
 * fit its width gives nullopt instead of a shortened and possibly duplicate code.
 */
#include "records/rules/article_codes.h"

#include "records/rules/codes.h"

#include <algorithm>
#include <string>

namespace {

/// The number in `width` digits, zero-filled; nothing when it needs more, or is negative.
std::optional<std::string> digits(std::int64_t number, int width) {
    if (number < 0)
        return std::nullopt;
    std::string text = std::to_string(number);
    if (static_cast<int>(text.size()) > width)
        return std::nullopt;
    return std::string(static_cast<std::size_t>(width) - text.size(), '0') + text;
}

// Cuts or blank-fills to exactly `count` characters.
std::string first(std::string_view text, std::size_t count) {
    std::string part(text.substr(0, std::min(count, text.size())));
    part.resize(count, ' ');
    return part;
}

/// A base with a letter or a blank in its first 12 characters makes no EAN-13 code.
std::optional<Text<16>> with_check_digit(const std::string& twelve) {
    if (!std::ranges::all_of(twelve, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return Text<16>(twelve + ean13_check_char(twelve));
}

} // namespace

std::optional<Text<16>> build_article_code(ArticleCodeLayout layout, std::int64_t number, const Text<4>& prefix,
                                           const Text<6>& category) {
    // Stays empty for a layout outside the cases below, which then also gives nullopt.
    std::optional<std::string> number_part;
    std::string code;
    switch (layout) {
        case ArticleCodeLayout::Plain: number_part = digits(number, 6); break;
        case ArticleCodeLayout::Prefixed:
            number_part = digits(number, 7);
            // Number 42 with prefix "AB" gives "AB 0000042".
            code = first(prefix.view(), 3);
            break;
        case ArticleCodeLayout::CustomerEdition:
            number_part = digits(number, 5);
            // 3 + 4 + 5 makes 12 characters, within the 16 of the code.
            code = first(prefix.view(), 3) + first(category.view(), 4);
            break;
    }
    if (!number_part)
        return std::nullopt;
    return Text<16>(code + *number_part);
}

std::optional<Text<16>> build_article_barcode(const Text<16>& base, std::int64_t counter) {
    const std::optional<std::string> counter_part = digits(counter, 3);
    if (!counter_part)
        return std::nullopt;
    // 9 characters of the base and 3 of the counter make the 12 that the check digit needs; a base
    // shorter than 9 is filled with blanks and therefore refused. Counters run from 0 to 999.
    return with_check_digit(first(base.view(), 9) + *counter_part);
}

std::optional<Text<16>> build_vuvozivi_code(std::int64_t number) {
    const std::optional<std::string> number_part = digits(number, 11);
    if (!number_part)
        return std::nullopt;
    // The leading "2" and 11 digits make the 12: 42 gives "200000000042" before the check digit.
    return with_check_digit("2" + *number_part);
}
