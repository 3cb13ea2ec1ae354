// A request that brings others with it: they are checked with it, their warnings join its own, and all of them are
// stored in one transaction or none is.
#include "tests/database/books.h"

namespace {

constexpr ErrorCode article_without_stock = -4011;

/// The sample books, where a new article brings an entry without description, which warns; the article "ROTTO" one
/// whose account is missing, which its posting refuses, and "VUOTO" one without rows, which its check refuses.
class ArticlesBringEntries : public Books {
protected:
    const db::Definition& books() const override {
        static const db::Definition bringing = [] {
            db::Definition books = definition_with_rules();
            books.rules.check<Article>(
                [](const db::RuleContext&, const db::WithRows<Article>*, const db::WithRows<Article>& now) {
                    return now.record.stock.is_zero() ? article_without_stock : ok;
                });
            books.rules.bring<Article>([](const db::RuleContext&, const db::WithRows<Article>* old,
                                          const db::WithRows<Article>& now,
                                          db::DependentRequests& requests) -> ErrorCode {
                if (old)
                    return ok;
                auto entry = withdrawal(1_dec);
                entry.record.description = Text<40>();
                if (now.record.code == "ROTTO")
                    entry.rows[0].debit = "NESSUNO";
                if (now.record.code == "VUOTO")
                    entry.rows.clear();
                requests.push_back(db::DependentRequest::insert<Entry>(entry));
                return ok;
            });
            return books;
        }();
        return bringing;
    }
};

INSTANTIATE_TEST_SUITE_P(On, ArticlesBringEntries, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

db::Request<Article> article(std::string_view code) {
    db::Request<Article> made;
    made.record.code = Text<16>(code);
    return made;
}

TEST_P(ArticlesBringEntries, ACheckAnswersEveryWarningOfTheRecordAndOfWhatItBringsAndStoresNothing) {
    const auto vite = article("VITE");
    std::vector<ErrorCode> warnings;
    EXPECT_EQ(vite.check_insert(&warnings), article_without_stock);
    EXPECT_EQ(warnings, (std::vector{article_without_stock, entry_has_no_description}));

    // The request block of a window's check carries them too.
    const QRMRequestRef check = new_request("DBXM"_cc, RequestCode::CheckInsert, 0, bytes_of(vite.record));
    EXPECT_EQ(QRMProcessReq(*check), article_without_stock);
    EXPECT_EQ(check->warnings, (std::vector{article_without_stock, entry_has_no_description}));
    auto stocked = article("VITE");
    stocked.record.stock = 5_dec;
    EXPECT_EQ(stocked.check_insert(&warnings), entry_has_no_description);
    EXPECT_EQ(warnings, std::vector{entry_has_no_description});

    EXPECT_EQ(article("VUOTO").check_insert(&warnings), entry_has_no_rows);
    EXPECT_EQ(db::count("DBXM"_cc), 0);
    EXPECT_EQ(db::count("DBXN"_cc), 0);
    EXPECT_EQ(stored_status().last_journal_entry, 0);
}

TEST_P(ArticlesBringEntries, AnInsertStoresTheRecordAndWhatItBringsOrNoneOfThem) {
    EXPECT_EQ(article("VITE").insert(), 1);
    EXPECT_EQ(db::count("DBXN"_cc), 1);
    EXPECT_TRUE(balance_of("CASSA") == 3_dec);

    for (const std::string_view refused : {"ROTTO", "VUOTO"}) {
        SCOPED_TRACE(refused);
        EXPECT_TRUE(article(refused).insert().failed());
        EXPECT_EQ(db::count("DBXM"_cc), 1);
        EXPECT_EQ(db::count("DBXN"_cc), 1);
        EXPECT_EQ(stored_status().last_journal_entry, 1);
        EXPECT_TRUE(balance_of("CASSA") == 3_dec);
    }
    // Inside a procedure's transaction the refusal undoes only the request.
    db::Transaction procedure;
    ASSERT_OK(withdrawal(1_dec).insert());
    EXPECT_TRUE(article("ROTTO").insert().failed());
    ASSERT_OK(procedure.commit());
    EXPECT_EQ(db::count("DBXN"_cc), 2);
    EXPECT_TRUE(balance_of("CASSA") == 6_dec);

    // An update brings nothing.
    auto vite = article("VITE");
    ASSERT_OK(vite.load(1));
    vite.record.stock = 2_dec;
    ASSERT_OK(vite.update());
    EXPECT_EQ(db::count("DBXN"_cc), 2);
}

} // namespace
