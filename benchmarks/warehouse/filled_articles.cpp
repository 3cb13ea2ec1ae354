/*
 * Derives codes and bar codes from the article's number alone, so a benchmark can name any article
 * without reading it back; the database's name carries the count, which keeps databases of
 * different sizes apart.
 */
#include "benchmarks/warehouse/filled_articles.h"

#include "records/rules/codes.h"
#include "records/warehouse/dbmg.h"
#include "tests/database/support/test_database.h"

#include <cstdio>

Text<16> article_code(int number) {
    char code[16];
    std::snprintf(code, sizeof code, "A%06d", number);
    return Text<16>(code);
}

Text<16> article_barcode(int number) {
    char twelve[16];
    // Twelve digits, 12 giving "800000000012", to which the check character is added as the
    // thirteenth.
    std::snprintf(twelve, sizeof twelve, "80%010d", number);
    return Text<16>(std::string(twelve) + ean13_check_char(twelve));
}

db::Location ArticleDatabases::with(int count) {
    return databases_.with("articles-" + std::to_string(count), [count] {
        for (int number = 0; number < count; ++number) {
            DBMGRecord article;
            article.code = article_code(number);
            article.description = Text<40>("Articolo " + std::to_string(number));
            article.barcode = article_barcode(number);
            article.type = ArticleType::Standard;
            must(db::append(article));
        }
    });
}
