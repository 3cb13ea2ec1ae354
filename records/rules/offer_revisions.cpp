/*
 * Works out the code of an offer's next revision by editing the text of the current one; each path
 * ends either padded to the width or, when the result is too long, as dashes.
 */
#include "records/rules/offer_revisions.h"

#include <cstdint>

namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

/// The leading digits of the text, as a number; none reads as 0. Sixteen digits at most fit a revision.
std::int64_t leading_number(std::string_view text) {
    std::int64_t number = 0;
    for (const char c : text) {
        // The bound stops the number below 10^18, so neither the next digit nor the caller's + 1
        // can overflow 64 bits.
        if (c < '0' || c > '9' || number > 99'999'999'999'999'999)
            break;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string failed(std::size_t width) { return std::string(width, '-'); }

} // namespace

std::string next_revision_code(std::optional<std::string_view> current, RevisionStep step, std::size_t width) {
    if (!current)
        return width >= 2 ? padded("01", width) : failed(width);
    const std::string_view text = trimmed(*current);
    if (step == RevisionStep::Below) {
        std::string below = std::string(text) + ".01";
        return below.size() <= width ? padded(std::move(below), width) : failed(width);
    }
    const std::size_t point = text.rfind('.');
    // The prefix keeps its point: "1.09" splits into "1." and "09", and gives "1.10".
    const std::string_view prefix = point == std::string_view::npos ? std::string_view() : text.substr(0, point + 1);
    if (prefix.size() >= width)
        return failed(width);
    const std::string_view rest = text.substr(prefix.size());
    // With no text after the last point there is nothing to count up, so a blank code stays blank.
    if (rest.empty())
        return padded(std::string(prefix), width);
    // Whatever follows the leading digits is dropped: "02A" gives "03", and "A" gives "01".
    std::string number = std::to_string(leading_number(rest) + 1);
    if (number.size() < 2)
        number.insert(0, "0");
    std::string next = std::string(prefix) + number;
    return next.size() <= width ? padded(std::move(next), width) : failed(width);
}
