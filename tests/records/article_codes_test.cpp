// The automatic codes of new articles: their layouts, and the numbers that no longer fit.

#include "records/rules/article_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CodeCase {
    const char* name;
    ArticleCodeLayout layout;
    std::int64_t number;
    const char* expected; ///< nullptr: no code
};

TEST(ArticleCodes, EachLayoutPlacesTheNumberAndRefusesOneThatDoesNotFit) {
    const CodeCase cases[] = {
        {"plain", ArticleCodeLayout::Plain, 42, "000042"},
        {"plain, widest", ArticleCodeLayout::Plain, 999999, "999999"},
        {"plain, too wide", ArticleCodeLayout::Plain, 1000000, nullptr},
        {"prefixed", ArticleCodeLayout::Prefixed, 42, "ABC0000042"},
        {"prefixed, too wide", ArticleCodeLayout::Prefixed, 10000000, nullptr},
        {"customer edition", ArticleCodeLayout::CustomerEdition, 7, "ABCVITE00007"},
        {"customer edition, too wide", ArticleCodeLayout::CustomerEdition, 100000, nullptr},
        {"negative", ArticleCodeLayout::Plain, -1, nullptr},
    };
    for (const CodeCase& c : cases) {
        const std::optional<Text<16>> code = build_article_code(c.layout, c.number, Text<4>("ABCD"), Text<6>("VITERI"));
        if (!c.expected) {
            EXPECT_FALSE(code) << c.name;
            continue;
        }
        ASSERT_TRUE(code) << c.name;
        EXPECT_EQ(code->trimmed(), c.expected) << c.name;
    }
}

TEST(ArticleCodes, BarcodesAndDistributorCodesCarryTheirCheckDigit) {
    EXPECT_EQ(build_article_barcode(Text<16>("801234567"), 42)->trimmed(), "8012345670420");
    EXPECT_EQ(build_article_barcode(Text<16>("8012345678888"), 1)->trimmed(), "8012345670017");
    // A fourth digit would make counter 1000 give the code of counter 100.
    EXPECT_FALSE(build_article_barcode(Text<16>("801234567"), 1000));
    EXPECT_FALSE(build_article_barcode(Text<16>("80123A567"), 1));
    EXPECT_FALSE(build_article_barcode(Text<16>(""), 1));

    EXPECT_EQ(build_vuvozivi_code(5)->trimmed(), "2000000000053");
    EXPECT_FALSE(build_vuvozivi_code(100000000000));
}

} // namespace
