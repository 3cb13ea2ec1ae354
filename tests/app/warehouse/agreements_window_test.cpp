// The agreements' record window: the article a typed row takes, the rows a save keeps, with the bytes that no page
// shows, and the limits that documents then read from what was entered.
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/agreement_import.h"
#include "app/warehouse/articles/agreements.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/warehouse/dbac.h"
#include "resources/archives/rules.h"
#include "resources/warehouse/messages.h"
#include "tests/app/support/first_start.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

namespace {

// The record is zeroed first, so a field that a test does not set stays empty or 0. The
// description is built from the code: "ART1" gives "Articolo ART1", which the tests then look for
// in a filled row.
DBMGRecord article(std::string_view code, std::string_view alternative, ArticleType type = ArticleType::Standard) {
    DBMGRecord made{};
    made.code = code;
    made.description = std::string("Articolo ") + std::string(code);
    made.alternative_code = alternative;
    made.type = type;
    return made;
}

/// In euro, and in lire at about their rate.
AmountPair pair(std::int64_t euros) {
    // `second` holds the euros with two decimals and `first` the lire with none: pair(10) gives
    // 10,00 and 19360. The tests read the euro side back from the page.
    AmountPair made;
    must(DNFromLong(2, euros, made.second));
    must(DNFromLong(0, euros * 1936, made.first));
    return made;
}

class AgreementWindow : public EmptyArchiveProgram {
protected:
    // The assertion stands inside the lambda, so a failed append marks the test as failed but
    // leaves only the lambda; the lines after add() still run.
    void add(const DBMGRecord& made) {
        driver.call([&] { ASSERT_OK(db::append(made)); });
    }

    // The session's status is brought up to date before the one field is changed, and the whole
    // record is written back, so the other settings keep their values. The tests call this before
    // they open the window that is to follow the mode.
    void set_purchase_price_mode(ProposedPurchasePrice mode) {
        driver.call([&] {
            SystemStatus& status = session().status;
            ASSERT_OK(QRMUpdate_Local_Systatus(status));
            status.proposed_purchase_price = mode;
            ASSERT_OK(QRMWrite_Systatus(status));
        });
    }

    /// The agreement's window on a new agreement, or on a stored one.
    DialogDriver open(RecordCommand command = RecordCommand::New, RecordId id = 0) {
        // The default id of 0 goes with a new agreement; ShowRecord needs the id of a stored one.
        return open_table("DBAC"_cc, command, id);
    }

    /// Types the code into the row's article and leaves it; the alert that this raised, if any.
    std::string type_article(FormDriver& rows, std::string_view code, int row) {
        // The code is looked up when the field is left, hence the Tab. The alert's text is copied
        // before the answer, because answering closes the alert. An empty result means that no
        // alert came up, and the tests compare with "" to say that a code was accepted.
        rows.enter("RQCA", code, row);
        driver.key("Tab");
        if (!driver.alert())
            return {};
        std::string text = driver.alert()->text;
        driver.answer("Correggi");
        return text;
    }
};

// Four ways to type an article in one window: by its alternative code, through associated
// articles, as a kit, and by a code that nothing has. Each uses a row of its own, counted from 1,
// so an earlier row cannot hide what a later one does.
TEST_F(AgreementWindow, AnArticleTypedByAnyCodeFillsItsRowAndAnAssociatedOneGivesWayToItsPrimary) {
    DBMGRecord screw = article("ART1", "ALT1");
    screw.list_price = pair(10);
    screw.sale_price = pair(15);
    screw.promotional_discount = "5";
    // Suppliers are counted from 1 here and from 0 in the array: 2 is suppliers[1]. Its price of 9
    // differs from the list price of 10, so the row shows which of the two was taken.
    screw.active_supplier = 2;
    screw.suppliers[1].discount = "10+5";
    screw.suppliers[1].price = pair(9);
    add(screw);
    DBMGRecord first_link = article("ASS1", "", ArticleType::Associated);
    // Two links are needed to show that the search goes on past the first: ASS1 leads to ASS2, and
    // that to ART1. ASS1 is stored while ASS2 does not exist yet, which the append accepts.
    first_link.primary_article = "ASS2";
    DBMGRecord second_link = article("ASS2", "", ArticleType::Associated);
    second_link.primary_article = "ART1";
    add(first_link);
    add(second_link);
    add(article("KIT1", "", ArticleType::Kit));

    set_purchase_price_mode(ProposedPurchasePrice::ListPrice);
    DialogDriver window = open();
    FormDriver rows(driver, window, "FM02");
    EXPECT_EQ(type_article(rows, "ALT1", 1), "");
    EXPECT_EQ(rows.text("RQCA", 1), "ART1");
    EXPECT_EQ(rows.text("RQAF", 1), "ALT1");
    EXPECT_EQ(rows.text("RQDE", 1), "Articolo ART1");
    EXPECT_EQ(rows.text("RQQT", 1), "1,00");
    EXPECT_EQ(rows.text("RQPA", 1), "10,00") << "the list price, with the active supplier's discount";
    EXPECT_EQ(rows.text("RQSA", 1), "10+5");
    EXPECT_EQ(rows.text("RQPV", 1), "15,00");
    EXPECT_EQ(rows.text("RQSV", 1), "5");
    rows.enter("RQSA", "10+x", 1);
    driver.key("Tab");
    ASSERT_TRUE(driver.alert()) << "a discount that is no expression";
    driver.answer("Correggi");
    // The valid discount is typed again so that the row is in order before the next ones are
    // filled.
    rows.enter("RQSA", "10+5", 1);
    driver.key("Tab");

    // Through two associated articles to the primary; the page names it already, so the row is not filled again.
    EXPECT_EQ(type_article(rows, "ASS1", 2), "");
    EXPECT_EQ(rows.text("RQCA", 2), "ART1");
    EXPECT_EQ(rows.text("RQDE", 2), "");

    EXPECT_EQ(type_article(rows, "KIT1", 3), "");
    EXPECT_EQ(rows.text("RQCA", 3), "KIT1");
    EXPECT_EQ(rows.text("RQQT", 3), "") << "a kit keeps only its code";
    EXPECT_EQ(type_article(rows, "NOPE", 4), "");
    EXPECT_EQ(rows.text("RQCA", 4), "NOPE") << "a code that no article has stays as typed";
}

// ListPrice takes the list price with the supplier's discount, and PurchasePrice takes the
// supplier's own price without it. Variable depends on the discount: ART1 has 20, so it gets 10,00
// and 20; ART2 has none, so it gets the supplier's 8,00.
TEST_F(AgreementWindow, ThePurchasePriceModeChoosesTheListPriceOrTheActiveSuppliersPrice) {
    DBMGRecord with_discount = article("ART1", "");
    with_discount.list_price = pair(10);
    with_discount.active_supplier = 4; // read as 1
    with_discount.suppliers[0].discount = "20";
    with_discount.suppliers[0].price = pair(8);
    // A copy, so that the two articles differ in code and discount alone and any difference in the
    // result comes from the discount.
    DBMGRecord without_discount = with_discount;
    without_discount.code = "ART2";
    without_discount.suppliers[0].discount = DiscountText();
    add(with_discount);
    add(without_discount);

    const struct {
        ProposedPurchasePrice mode;
        const char* code;
        const char* price;
        const char* discount;
    } cases[] = {
        {ProposedPurchasePrice::ListPrice, "ART1", "10,00", "20"},
        {ProposedPurchasePrice::ListPrice, "ART2", "10,00", ""},
        {ProposedPurchasePrice::PurchasePrice, "ART1", "8,00", ""},
        {ProposedPurchasePrice::Variable, "ART1", "10,00", "20"},
        {ProposedPurchasePrice::Variable, "ART2", "8,00", ""},
    };
    int row = 0;
    for (const auto& c : cases) {
        set_purchase_price_mode(c.mode);
        DialogDriver window = open();
        FormDriver rows(driver, window, "FM02");
        // Each case opens a new window but types one row further down, so the fifth case fills row
        // 5 with the four above it blank.
        ++row;
        EXPECT_EQ(type_article(rows, c.code, row), "");
        EXPECT_EQ(rows.text("RQPA", row), c.price) << c.code << " in mode " << static_cast<int>(c.mode);
        EXPECT_EQ(rows.text("RQSA", row), c.discount) << c.code << " in mode " << static_cast<int>(c.mode);
        // Leaving a window with a typed row asks for confirmation. The answer drops the agreement,
        // so no case leaves one behind for the next.
        window.press("Annulla");
        driver.answer("Continua");
    }
}

// Associated articles that named each other were followed for ever.
TEST_F(AgreementWindow, AssociatedArticlesThatLeadBackToThemselvesOrToNothingAreRefused) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> links; ///< each article and its primary
    } cases[] = {
        {"two that name each other", {{"ASS1", "ASS2"}, {"ASS2", "ASS1"}}},
        {"one that names itself", {{"ASS1", "ASS1"}}},
        {"a chain of three back to its second", {{"ASS1", "ASS2"}, {"ASS2", "ASS3"}, {"ASS3", "ASS2"}}},
        {"a primary that does not exist", {{"ASS1", "GONE"}}},
        {"no primary", {{"ASS1", ""}}},
    };
    for (const auto& c : cases) {
        // Each case stores its links, follows them from ASS1 and deletes them again, since the
        // next case uses the same codes.
        driver.call([&] {
            for (const auto& [code, primary] : c.links) {
                DBMGRecord link = article(code, "", ArticleType::Associated);
                link.primary_article = primary;
                ASSERT_OK(db::append(link));
            }
            Text<16> code("ASS1");
            DBMGRecord found;
            // ASS1 itself must be found, because the walk starts from the record read here. The
            // refusal then comes from its primaries alone, and a loop and a missing primary give
            // the same answer.
            ASSERT_TRUE(find_dbmg_by_any_code(code, found)) << c.what;
            EXPECT_EQ(follow_primary_articles(code, found), msg::linked_article_unreadable) << c.what;
            for (const auto& [code, primary] : c.links) {
                DBMGRecord stored;
                const RecordId id = must(db::find(stored, ArticleKey::by_code, Text<16>(code)));
                ASSERT_OK(QRMKillArchFromRecID("DBMG"_cc, id));
            }
        });
    }
    // The same refusal seen from the window, with the simplest case, an article without a primary.
    // Its alert too says that the article leads back to itself.
    add(article("ASS1", "", ArticleType::Associated));
    DialogDriver window = open();
    FormDriver rows(driver, window, "FM02");
    EXPECT_THAT(type_article(rows, "ASS1", 1), testing::HasSubstr("torna su se stessa"));
}

/// Rows of a stored agreement, each with its two hidden quantities set apart from the others.
RecordId store_agreement(std::string_view code, std::initializer_list<const char*> articles) {
    db::Request<DBACRecord> agreement;
    agreement.record.code = code;
    // Raised before it is used, so the rows get 1, 2 and 3. No row gets 0, and bytes that a save
    // had cleared would be told from the first row's.
    std::uint8_t mark = 0;
    for (const char* each : articles) {
        DBRQRow row{};
        row.article = each;
        row.reserved_84.fill(++mark);
        agreement.rows.push_back(row);
    }
    return must(agreement.insert());
}

// A form that did not show them would clear the two quantities at 84 and 90 of every row at each save.
TEST_F(AgreementWindow, ASaveDropsTheRowsLeftBlankKeepsTheOthersInTheirOrderAndTheQuantitiesNoPageShows) {
    for (const char* code : {"ART1", "ART2", "ART3"})
        add(article(code, ""));
    RecordId id = 0;
    driver.call([&] { id = store_agreement("ACC1", {"ART1", "ART2", "ART3"}); });
    DialogDriver window = open(RecordCommand::ShowRecord, id);
    FormDriver head(driver, window);
    EXPECT_EQ(head.text("ACCD"), "ACC1");
    EXPECT_TRUE(head.is_protected("ACCD"));
    FormDriver rows(driver, window, "FM02");
    EXPECT_EQ(rows.text("RQDE", 2), "Articolo ART2");
    // The window was opened to show the record; the fields are typed into only after this button.
    window.press("Modifica");
    // An emptied article code is what makes the second row blank. Its hidden bytes are still 2 at
    // this point, and the save has to drop them with the row.
    rows.enter("RQCA", "", 2);
    driver.key("Tab");
    EXPECT_TRUE(rows.is_protected("RQDE", 1)) << "the description is the article's: it cannot be typed away";
    head.enter("ACDE", "Viti");
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    driver.call([&] {
        std::vector<DBRQRow> stored;
        ASSERT_OK(db::read_rows(stored, id));
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].article, Text<16>("ART1"));
        EXPECT_EQ(stored[1].article, Text<16>("ART3"));
        // The two quantities at 84 and 90 make 12 bytes, so index 0 is the first byte of the first
        // and index 11 the last of the second.
        EXPECT_EQ(stored[0].reserved_84[0], 1);
        EXPECT_EQ(stored[1].reserved_84[11], 3) << "the third row's quantities go with it";
        // The rows are numbered again without a gap: ART3 was the third and is now number 2.
        EXPECT_EQ(stored[1].head.number.get(), 2);
    });
}

TEST_F(AgreementWindow, ATakenCodeIsRefusedAndANewAgreementShowsTheNextInternalNumber) {
    // This agreement takes internal number 1, which is why the new one opened below shows 2. It
    // has no rows, as only its code and number matter.
    driver.call([&] { store_agreement("ACC1", {}); });
    DialogDriver window = open();
    FormDriver head(driver, window);
    EXPECT_EQ(head.text("ACNI"), "2");
    head.enter("ACCD", "ACC1");
    driver.key("Tab");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("gi")) << "the code is there already";
    driver.answer("Correggi");
}

// The documents' check reads what the window stored.
TEST_F(AgreementWindow, TheLimitsThatDocumentsReadAreThoseEnteredInTheWindow) {
    driver.call([] {
        // Two suppliers, so that the agreement of the first can be asked for in the name of the
        // second.
        for (const char* code : {"F00001", "F00002"}) {
            DBCFRecord supplier{};
            supplier.code = code;
            supplier.name = "Fornitore";
            ASSERT_OK(db::append(supplier));
        }
    });
    DialogDriver window = open();
    FormDriver head(driver, window);
    head.enter("ACCD", "ACC1");
    head.enter("ACFO", "F00001");
    head.enter("ACDI", "01/03/2025");
    head.enter("ACDF", "31/03/2025");
    driver.key("Tab");
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    driver.call([] {
        const Text<16> code("ACC1");
        // 14 March lies between the two dates typed above, 1 and 31 March, so the date cannot be
        // the reason for a refusal.
        const DayNumber inside = *day_from_calendar({2025, 3, 14});
        const AgreementCheck held = check_dbac_limits(code, inside, Text<6>("F00001"), AgreementParty::Supplier);
        EXPECT_EQ(held.answer, ok);
        // 1 April is the first day after the end. The party is the right one, so only the day can
        // fail, as below only the party can.
        EXPECT_EQ(check_dbac_limits(code, *day_from_calendar({2025, 4, 1}), Text<6>("F00001"), AgreementParty::Supplier)
                      .answer,
                  msg::day_outside_agreement);
        EXPECT_EQ(check_dbac_limits(code, inside, Text<6>("F00002"), AgreementParty::Supplier).answer,
                  msg::agreement_of_another_party);
    });
}

// The outcome that the window prints after an import.
TEST_F(AgreementWindow, TheOutcomeOfAnImportCountsItsRowsAndNamesEachLineLeftOutByItsNumberAndWhy) {
    AgreementImportOutcome outcome;
    outcome.stored = {{1, 248}};
    // One line for each kind of fault that the report treats differently: an unknown article, a
    // bad number and an unknown agreement.
    outcome.refused = {{.number = 101, .fault = LineFault::Article, .article = Text<16>("NOPE")},
                       {.number = 12345, .fault = LineFault::SalePrice, .article = Text<16>("ALT1")},
                       {.number = 4, .fault = LineFault::Agreement, .agreement = Text<16>("ACCX")}};
    ImportOutcomeLog log;
    driver.call([&] {
        // The log is set up before it is filled; the counters and lines checked below come from
        // both calls together.
        ASSERT_OK(init_import_report(log));
        ASSERT_OK(fill_import_report(log, outcome));
    });
    ASSERT_EQ(log.line_list().size(), 3u);
    EXPECT_EQ(log.counters[0], 248) << "the rows count as imported";
    EXPECT_EQ(log.counters[1], 2) << "the lines of a bad number or an unknown agreement count as rejected";
    EXPECT_EQ(log.counters[3], 1) << "the line of an unknown article counts as not modified";
    const ImportOutcomeLine& unknown = log.line_list()[0];
    EXPECT_EQ(unknown.outcome.get(), static_cast<std::int16_t>(ImportOutcome::NotModified));
    EXPECT_EQ(log.line_list()[1].outcome.get(), static_cast<std::int16_t>(ImportOutcome::Rejected));
    EXPECT_EQ(unknown.archive.get(), "DBRQ"_cc);
    EXPECT_EQ(unknown.key, Text<16>("NOPE"));
    EXPECT_EQ(unknown.text.trimmed(), "Riga 101: articolo");
    // "Riga 12345: " takes 12 of the 20 characters and "prz.vend" the other 8, so a five-digit
    // line number still leaves room for a readable reason.
    EXPECT_EQ(log.line_list()[1].text.trimmed(), "Riga 12345: prz.vend") << "cut to its 20 characters";
    // The unknown agreement's code goes into `more`, while the unknown article's code above is the
    // line's key.
    EXPECT_EQ(log.line_list()[2].more, Text<16>("ACCX"));
    EXPECT_FALSE(log.comparison(unknown)) << "a line of a file has no comparison entry";
}

} // namespace
