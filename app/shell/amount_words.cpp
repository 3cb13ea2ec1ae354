/*
 * Writes an amount into a fixed-width text field as words followed by the cents, with blanks
 * filling the rest. Words too long for the field are cut.
 */
#include "app/shell/amount_words.h"

#include "records/rules/words.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

/// Places that the cents need after the words: the slash, two digits and one to spare.
constexpr std::size_t cents_room = 4;

} // namespace

std::size_t write_amount_words_field(std::span<char> field, const Amount& amount, int decimals) {
    std::ranges::fill(field, ' ');
    const std::string words = format_amount_in_words(DNToInteger(amount), UnitsAs::Words);
    const std::size_t length = std::min(words.size(), field.size());
    std::ranges::copy(words.substr(0, length), field.begin());
    // In a field of 20 places, 16 characters of words still leave room for the cents; 17 do not.
    if (field.size() - length < cents_room)
        return length;
    Amount hundredths = amount;
    Amount hundred;
    (void)DNFromLong(0, 100, hundred);
    if (DNMultiply(std::max(decimals, 0), Rounding::HalfUp, hundred, hundredths).failed())
        return length;
    // 1234.05 becomes 123405 hundredths, whose remainder 5 prints as "/05"; llabs drops a negative
    // sign.
    const int cents = static_cast<int>(std::llabs(DNToInteger(hundredths) % 100));
    char text[4];
    std::snprintf(text, sizeof text, "/%02d", cents);
    std::ranges::copy(std::string_view(text, 3), field.begin() + static_cast<std::ptrdiff_t>(length));
    return length + 3;
}
