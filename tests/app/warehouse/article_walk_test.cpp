/*
 * Checks that the bounds of an article walk apply to the field that orders it. A small company is
 * built from the table of articles, each case runs one walk to its end, and the codes met are
 * compared, in order, with the expected ones.
 */
#include "app/warehouse/reports/article_walk.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

namespace {

// The codes and the alternative codes go in opposite orders, so that a walk by the one that ends at the other loses
// articles.
constexpr std::string_view articles = R"(
DBMG code=A1 alternative_code=Z3 barcode=803 category=VITI
DBMG code=A2 alternative_code=Z2 barcode=802 category=DADI
DBMG code=A3 alternative_code=Z1 barcode=801 category=VITI
DBMG code=B1 alternative_code=Y9 barcode=900 category=VITI
)";

// Every code is followed by a space, so the expected strings end in one, and a walk that meets
// nothing gives an empty string.
std::string walked(const ArticleRange& range) {
    ArticleWalk walk(range);
    std::string codes;
    while (const DBMGRecord* article = walk.next())
        codes += std::string(article->code.trimmed()) + " ";
    // The null that ends the loop does not say why the walk stopped, so the status is checked
    // afterwards.
    EXPECT_OK(walk.status());
    return codes;
}

TEST(ArticleWalk, TheRangeIsOfTheFieldThatGivesTheOrder) {
    TestCompany company(articles);
    struct Case {
        ArticleOrder order;
        const char *from, *to, *category;
        const char* codes;
    };
    // By alternative code, Z1 to Z2 meets A3 (Z1) before A2 (Z2).
    const Case cases[] = {
        {ArticleOrder::ByCode, "A2", "A3", "", "A2 A3 "},
        {ArticleOrder::ByAlternativeCode, "Z1", "Z2", "", "A3 A2 "},
        {ArticleOrder::ByAlternativeCode, "", "Z9", "", "B1 A3 A2 A1 "},
        {ArticleOrder::ByBarcode, "802", "803", "", "A2 A1 "},
        {ArticleOrder::ByCategoryAndCode, "", "", "VITI", "A1 A3 B1 "},
        {ArticleOrder::ByCategoryAndCode, "A2", "A9", "VITI", "A3 "},
        {ArticleOrder::ByDescription, "A2", "A3", "", "A2 A3 "},
        {ArticleOrder::ByCode, "B", "A", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.order) << " " << c.from << "-" << c.to);
        EXPECT_EQ(walked({.order = c.order,
                          .from_code = Text<16>(c.from),
                          .to_code = Text<16>(c.to),
                          .category = Text<6>(c.category)}),
                  c.codes);
    }
}

} // namespace
