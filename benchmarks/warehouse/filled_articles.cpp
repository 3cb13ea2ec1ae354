#include "benchmarks/warehouse/filled_articles.h"

#include "database/transaction.h"
#include "records/rules/codes.h"
#include "records/warehouse/dbmg.h"
#include "tests/database/support/test_database.h"

#include <unistd.h>

#include <cstdio>

Text<16> article_code(int number) {
    char code[16];
    std::snprintf(code, sizeof code, "A%06d", number);
    return Text<16>(code);
}

Text<16> article_barcode(int number) {
    char twelve[16];
    std::snprintf(twelve, sizeof twelve, "80%010d", number);
    return Text<16>(std::string(twelve) + ean13_check_char(twelve));
}

ArticleDatabases::ArticleDatabases(std::string_view kind)
    : folder_(std::filesystem::temp_directory_path() /
              ("moxal-" + std::string(kind) + "-" + std::to_string(getpid()))) {}

ArticleDatabases::~ArticleDatabases() { std::filesystem::remove_all(folder_); }

db::Location ArticleDatabases::with(int count) {
    const auto location = db::Location::file(folder_ / ("articles-" + std::to_string(count) + ".moxl"));
    if (std::filesystem::exists(location.address))
        return location;
    std::filesystem::create_directories(folder_);
    must(create_database(location, {}, db::program_definition()));
    db::Connection connection(db::program_definition());
    must(connection.open(location));
    db::Transaction transaction;
    for (int number = 0; number < count; ++number) {
        DBMGRecord article;
        article.code = article_code(number);
        article.description = Text<40>("Articolo " + std::to_string(number));
        article.barcode = article_barcode(number);
        article.type = ArticleType::Standard;
        must(db::append(article));
    }
    must(transaction.commit());
    return location;
}
