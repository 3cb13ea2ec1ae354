/*
 * Spells an amount in Italian by cutting it into millions, thousands and the last three digits.
 * Each group goes through the same routine for numbers below 1000 and is followed by its scale
 * word. Everything is appended to one string without spaces, so 2001000 becomes duemilionimille.
 */
#include "records/rules/words.h"

namespace {

constexpr const char* units_and_teens[20] = {
    "",       "uno",         "due",      "tre",        "quattro", "cinque",  "sei",         "sette",
    "otto",   "nove",        "dieci",    "undici",     "dodici",  "tredici", "quattordici", "quindici",
    "sedici", "diciassette", "diciotto", "diciannove",
};
constexpr const char* tens[10] = {"",          "",         "venti",    "trenta",  "quaranta",
                                  "cinquanta", "sessanta", "settanta", "ottanta", "novanta"};

/// Past this the millions would need words for thousands of millions.
constexpr std::int64_t first_amount_without_words = 1'000'000'000;

} // namespace

void format_hundreds_in_words(int number, std::string& text) {
    const int hundreds = number / 100 % 10, ten = number / 10 % 10, unit = number % 10;
    if (hundreds != 0) {
        // A single hundred takes no uno before it: 100 is cento, 200 is duecento.
        if (hundreds > 1)
            text += units_and_teens[hundreds];
        text += "cento";
    }
    // Ten to nineteen have words of their own that already contain the unit: 317 ends in
    // diciassette.
    if (ten == 1) {
        text += units_and_teens[10 + unit];
        return;
    }
    // venti and uno make ventuno, trenta and otto trentotto; but cento keeps its o: centootto.
    text += tens[ten];
    // Without the test on ten, a bare 1 or 8 would drop a letter already in the text, or pop from
    // an empty string.
    if (ten != 0 && (unit == 1 || unit == 8))
        text.pop_back();
    text += units_and_teens[unit];
}

std::string format_amount_in_words(std::int64_t amount, UnitsAs units) {
    std::string text;
    if (amount <= 0 || amount >= first_amount_without_words)
        return text;
    const int millions = static_cast<int>(amount / 1'000'000);
    const int thousands = static_cast<int>(amount % 1'000'000 / 1000);
    const int rest = static_cast<int>(amount % 1000);
    if (millions == 1)
        text += "unmilione";
    else if (millions > 1) {
        format_hundreds_in_words(millions, text);
        text += "milioni";
    }
    if (thousands == 1)
        text += "mille";
    else if (thousands > 1) {
        format_hundreds_in_words(thousands, text);
        text += "mila";
    }
    // A rest of zero adds nothing in either style, so 2000 as digits is duemila without a slash.
    if (rest != 0) {
        if (units == UnitsAs::Words)
            format_hundreds_in_words(rest, text);
        else
            text += "/" + std::to_string(rest);
    }
    return text;
}
