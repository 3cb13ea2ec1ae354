/*
 * Writes amounts in Italian words into fields of fixed width and checks both the text and the
 * length reported. The helper first fills the field with '#', so a position left unwritten differs
 * from the blanks expected after the words.
 */
#include "app/shell/amount_words.h"
#include "tests/support/testing.h"

#include <string>

namespace {

std::string written(std::size_t width, const char* amount, int decimals, std::size_t* length = nullptr) {
    std::string field(width, '#');
    Amount value;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, amount, value));
    const std::size_t wrote = write_amount_words_field(field, value, decimals);
    if (length)
        *length = wrote;
    return field;
}

TEST(AmountWords, TheWordsAndTheCentsFillTheFieldWhenTheyFit) {
    std::size_t length = 0;
    const std::string field = written(80, "1234.05", 2, &length);
    EXPECT_EQ(field.substr(0, length), "milleduecentotrentaquattro/05");
    EXPECT_EQ(field.substr(length), std::string(80 - length, ' '));
    EXPECT_EQ(written(40, "7.50", 2).substr(0, 8), "sette/50");
    EXPECT_EQ(written(40, "0.05", 2).substr(0, 3), "/05");
}

TEST(AmountWords, AFieldTooShortForTheCentsEndsWithTheWords) {
    const std::string words = "milleduecentotrentaquattro";
    // The words take 26 characters, so the widths are 26 and 29. At 29 the words and "/05" would
    // come to exactly the width, yet the words alone are expected.
    for (const std::size_t width : {words.size(), words.size() + 3}) {
        std::size_t length = 0;
        const std::string field = written(width, "1234.05", 2, &length);
        EXPECT_EQ(length, words.size()) << width;
        EXPECT_EQ(field, words + std::string(width - words.size(), ' '));
    }
    std::size_t length = 0;
    EXPECT_EQ(written(5, "1234.05", 2, &length), "mille");
    EXPECT_EQ(length, 5u);
}

} // namespace
