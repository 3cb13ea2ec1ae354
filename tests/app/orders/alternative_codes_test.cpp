// The articles that a typed code may stand for: by their code, their alternative code and their bar code, each once.
#include "app/orders/alternative_codes.h"
#include "database/database.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <set>
#include <string>
#include <vector>

namespace {

// VITE is also BULLONE's alternative code; DADO is reached by its alternative code and its bar code alike.
constexpr std::string_view articles = R"(
DBMG code=VITE
DBMG code=BULLONE alternative_code=VITE
DBMG code=DADO alternative_code=D-8 barcode=D-8
DBMG code=DADO-INOX barcode=D-8
DBMG code=ROSETTA alternative_code=R-1
)";

// A failed search gives an empty list, just as a code without matches does, so any case that
// expects articles also proves that the search succeeded.
std::vector<std::string> codes(const ErrorOr<std::vector<DBMGRecord>>& found) {
    std::vector<std::string> listed;
    if (found.succeeded())
        for (const DBMGRecord& article : found.value())
            listed.emplace_back(article.code.trimmed());
    return listed;
}

// Lists are compared in order, so the cases fix the sequence too. For R-1 and then VITE, the first
// code gives ROSETTA; the second gives BULLONE, through its alternative code, and then VITE
// itself.
TEST(AlternativeCodes, EachArticleThatACodeNamesIsListedOnce) {
    TestCompany company(articles);
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        const char* third;
        std::vector<std::string> expected;
    };
    // DADO carries D-8 both as alternative code and as bar code, yet must appear once. A code that
    // finds nothing, such as NONE, does not stop the codes after it.
    const Case cases[] = {
        {"own code first, then the alternative", "VITE", "", "", {"VITE", "BULLONE"}},
        {"alternative and bar code give one row", "D-8", "", "", {"DADO", "DADO-INOX"}},
        {"repeated and blank codes add nothing", "VITE", "", "VITE", {"VITE", "BULLONE"}},
        {"second code: alternatives before its article", "R-1", "VITE", "", {"ROSETTA", "BULLONE", "VITE"}},
        {"third code after the second", "NONE", "D-8", "R-1", {"DADO", "DADO-INOX", "ROSETTA"}},
        {"a code that names nothing", "NONE", "", "", {}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(
            codes(collect_alternative_code_articles(Text<16>(each.first), Text<16>(each.second), Text<16>(each.third))),
            each.expected)
            << each.name;
}

// Each article matches COMUNE twice, by alternative code and by bar code, so 240 matches must come
// down to 120 rows.
TEST(AlternativeCodes, ManyArticlesWithOneBarcodeAreNotRepeated) {
    std::string records;
    for (int n = 0; n < 120; ++n)
        records += "DBMG code=ART" + std::to_string(n) + " alternative_code=COMUNE barcode=COMUNE\n";
    TestCompany company(records);
    const std::vector<std::string> listed = codes(collect_alternative_code_articles(Text<16>("COMUNE")));
    ASSERT_EQ(listed.size(), 120u);
    // The size alone could hide one article missing and another repeated; 120 distinct codes rule
    // that out.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 120u);
}

} // namespace
