// The prices, discounts and commissions that a document row takes from its article: the sale price, a price list, a
// running promotion, the customer's discount class and a framework agreement, each under the five ways the company
// can pay its agents; and the last price at which an article went to a customer.
#include "app/archives/record_window_access.h"
#include "app/program.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/request.h"
#include "records/core/tbva.h"
#include "records/rules/rounding.h"
#include "records/sales/dbag.h"
#include "records/tables/tbcp.h"
#include "records/warehouse/dbli.h"
#include "tests/app/sales/document_archive.h"
#include "tests/app/support/preset_start.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Rates are read with the same text form as amounts, decimal comma included: "0,5" is half of one
// percent and "1,33" is the rounded rate that one of the expected results below needs.
Percent percent(std::string_view text) { return to_percent(euro(text)); }

// Builds a commission category in memory; the caller appends it. The base becomes the fixed
// commission and the scales the variable one, and the pairs go into the steps from the first
// onward in the order given. Callers list the discounts in rising order and must pass no more
// pairs than the record has steps.
TBCPRecord category(std::string_view code, std::string_view base,
                    std::initializer_list<std::pair<const char*, const char*>> scales) {
    TBCPRecord made{};
    made.code = Text<4>(code);
    made.description = Text<40>(std::string("Categoria ") + std::string(code));
    made.base_commission = percent(base);
    std::size_t step = 0;
    for (const auto& [discount, rate] : scales) {
        made.steps[step].discount = DiscountText(discount);
        made.steps[step++].commission = percent(rate);
    }
    // These four bounds are the same for each category made here, so the results of the
    // proportional mode depend on the row's price, discount and cost alone. A markup of 20 pays
    // nothing extra over the range, one of 50 or more reaches the full 6.
    made.minimum_markup = DiscountText("*20");
    made.maximum_markup = DiscountText("*50");
    made.minimum_commission = percent("0,5");
    made.maximum_commission = percent("6");
    return made;
}

/// A document window's descriptor and state without the window: the head as the stored record, and a store of rows.
class DocumentPricing : public testing::Test {
protected:
    // The program has to be started on its archive before the rows can be opened. The assertion
    // sits in a lambda because a fatal assertion returns from its function with no value, which a
    // constructor does not allow; a failure therefore ends the lambda and not the constructor.
    DocumentPricing() {
        start_on_preset_archive(driver);
        driver.call([this] { ASSERT_TRUE(open_document_rows(archive)); });
    }

    // These three accessors return references into the descriptor, so what a test writes through
    // them is what the document functions read next, with no step to save or publish it.
    DocumentWindowState& state() { return document_state(archive); }
    DocumentRowEntry& entry(int row) { return document_row(archive, row); }
    DBDFRecord& head() { return archive.record_of<DBDFRecord>(); }

    /// VITE sells at 10,00 less 5 %, at 8,00 from 1 to 10 March 2026, and is bought at 6,00; list 2 has it at 9,00.
    /// The agent AG1 earns 4 % or by the category CPA, the article 3 % or by the category CPB. The customer C00001
    /// has 12 % off it in its class; the agreement ACC1 sells it at 7,00 less 3 %, bought at 5,00.
    void store_sources() {
        // A failed assertion in here leaves the lambda only, and the test goes on after
        // store_sources, so the first failure reported is the one to look at. The order of the
        // steps matters: the article comes before the list, and the class and the agreement name
        // it by its code.
        driver.call([this] {
            DBMGRecord made{};
            made.code = Text<16>("VITE");
            made.description = Text<40>("Vite a legno");
            made.unit = Text<4>("PZ");
            made.vat_code = Text<4>("22");
            made.sale_price = euros("10");
            // Despite its name, this discount is expected outside the promotion's days too: on 11
            // March the row shows 10 with 5 off, and on 10 March it shows 8 with the same 5 off.
            made.promotional_discount = DiscountText("5");
            made.promotion_start = DTDayFromYMD(2026, 3, 1);
            // The last day belongs to the promotion: the pricing test expects 8 on 10 March and
            // the ordinary price on 11 March.
            made.promotion_end = DTDayFromYMD(2026, 3, 10);
            made.promotional_price = euros("8");
            made.active_supplier = 1;
            made.suppliers[0].price = euros("6");
            made.commission = percent("3");
            made.commission_category = Text<4>("CPB");
            made.has_lots = YesNo::No;
            // The record is appended and then read back by its code, so that the fixture's article
            // is the stored one. A test that modifies the stored article must read it again, since
            // this copy does not follow.
            article_id = must(db::append(made));
            ASSERT_GT(db::value_or_reported(db::find(article, ArticleKey::by_code, made.code)), 0);

            // A new list gives every article a price of its own, which the list's window then sets.
            db::Request<DBLIRecord> list;
            list.record.number = 2;
            list.record.description = Text<10>("Ingrosso");
            ASSERT_GT(must(list.insert()), 0);
            DBLPRecord listed;
            // No list price is appended here: the record looked up is the one that inserting the
            // list made for VITE, which is why the article must already be stored. It is then
            // changed to 9, a figure that differs from the sale price and from the promotional
            // one.
            const RecordId price = must(db::find(listed, ListPriceKey::by_list_and_article, Int16(2),
                                                 Int32(static_cast<std::int32_t>(article_id))));
            ASSERT_GT(price, 0);
            ASSERT_OK(db::modify<DBLPRecord>(price, [](DBLPRecord& stored) { stored.price = euros("9"); }));

            // The agent carries both a flat rate of 4 and a category, as the article carries 3 and
            // its own category. The commission mode decides which of them counts, so each figure
            // in the expected table points to one source.
            DBAGRecord agent{};
            agent.code = Text<4>("AG1");
            agent.name = Text<40>("Agente Uno");
            agent.commission = percent("4");
            agent.commission_category = Text<4>("CPA");
            ASSERT_GT(must(db::append(agent)), 0);
            // The two categories differ in base and in steps, so that a mix-up shows. With 5 off,
            // CPA gives 2 fixed and 3 variable and CPB gives 1 and 2,5; with 12 off, the variable
            // rates become 1,5 and 1.
            ASSERT_GT(must(db::append(category("CPA", "2", {{"10", "3"}, {"20", "1,5"}}))), 0);
            ASSERT_GT(must(db::append(category("CPB", "1", {{"5", "2,5"}, {"30", "1"}}))), 0);

            db::Request<DBCSRecord> discounts;
            discounts.record.party = Text<6>("C00001");
            discounts.record.type = DiscountClassType::OfParty;
            DBRLRow discounted{};
            discounted.article = Text<16>("VITE");
            discounted.discount = DiscountText("12");
            discounts.rows.push_back(discounted);
            ASSERT_OK(discounts.insert());
            // The number is known only after the insertion. Tests put it in the state's
            // discount_class to switch the class on, and zero there stands for no class.
            discount_class = discounts.record.head.number.get();

            db::Request<DBACRecord> agreement;
            agreement.record.code = Text<16>("ACC1");
            DBRQRow agreed{};
            agreed.article = Text<16>("VITE");
            agreed.sale_price = euros("7");
            agreed.sale_discount = DiscountText("3");
            agreed.purchase_price = euros("5");
            // The agreement brings its own purchase price, 5 instead of the supplier's 6, which
            // becomes the row's reference cost and so changes the markup that the proportional
            // commission is worked out from.
            agreement.rows.push_back(agreed);
            ASSERT_GT(must(agreement.insert()), 0);

            // The head is filled in the window's descriptor and not stored. It names no price list
            // and no agreement yet, so a test that adds nothing gets the article's own price.
            head().agent = Text<4>("AG1");
            head().customer = Text<6>("C00001");
        });
    }

    /// The currencies US at 1500 lire a unit, CH at 1200 and ZZ at a rate of zero.
    void store_currencies() {
        // The rates are chosen to give whole results: 1500 over 1200 is 1,25, and 18000 is divided
        // evenly by both. ZZ does exist in the table, so a rate of zero is tested apart from a
        // blank code.
        driver.call([] {
            for (const auto& [code, rate] : {std::pair{"US", "1500"}, std::pair{"CH", "1200"}, std::pair{"ZZ", "0"}}) {
                TBVARecord currency{};
                currency.code = Text<2>(code);
                currency.description = Text<40>(code);
                currency.lire_per_unit = euro(rate);
                ASSERT_GT(must(db::append(currency)), 0);
            }
        });
    }

    /// Row 0 filled from the article and given 10 pieces, as the rows page would after the code and the quantity.
    DocumentRowEntry price_row() {
        // The order is needed: the entry is cleared so that nothing stays from the previous
        // source, the article gives price and discount, the quantity goes in before the totals
        // that multiply by it, and the commissions come last because they depend on the price,
        // discount and cost then in the row.
        driver.call([this] {
            clear_doc_row_entry(state(), 0);
            fill_doc_row_from_article(state(), 0, article, false);
            complete_doc_row_from_article(state(), 0, article, article_id);
            entry(0).shown.riqt = Quantity::from_units(10, 0);
            ASSERT_OK(row_totals_with_global_discount(state(), entry(0)));
            compute_row_commissions(state(), entry(0), &article);
        });
        // A copy is returned, so a caller can go on checking it after row 0 has been filled again.
        return entry(0);
    }

    // The mode belongs to the session and not to the document. It has to be set before price_row,
    // as commissions already in a row are not worked out again by this call.
    void set_commission_mode(CommissionMode mode) {
        driver.call([mode] { session().status.commission_mode = mode; });
    }

    // The driver is declared first, so it is built before the descriptor and destroyed after it.
    Driver driver{moxal_main_proc};
    ArchiveDesc archive;
    DBMGRecord article{};
    RecordId article_id = 0;
    RecordId discount_class = 0;
};

// Crosses five price sources with the five commission modes. Later sources keep some earlier
// settings on purpose: the promotion runs with list 2 still set and must win over it, and the
// agreement runs with the class still set and must win over its 12 off.
TEST_F(DocumentPricing, EachPriceSourceInTurnGivesItsPriceDiscountAndTheCommissionOfEveryMode) {
    store_sources();
    struct Source {
        const char* name;
        int month;
        int day;
        std::int16_t list;
        bool with_class;
        const char* agreement;
        const char* agreement_group;
        const char* price;
        const char* discount;
        const char* cost;
    } const sources[] = {
        {"sale price", 3, 11, 0, false, "", "", "10", "5", "6"},
        {"price list", 3, 11, 2, false, "", "", "9", "5", "6"},
        {"promotion", 3, 10, 2, false, "", "", "8", "5", "6"},
        {"class", 3, 11, 0, true, "", "", "10", "12", "6"},
        {"agreement", 3, 11, 0, true, "ACC1", "CPB", "7", "3", "5"},
    };
    // Fixed and variable rates by source, in the order of the modes: by agent, by agent's category, by article, by
    // article's category, by the markup that the article's category pays.
    const char* const expected[][5][2] = {
        {{"4", "0"}, {"2", "3"}, {"3", "0"}, {"1", "2,5"}, {"6", "0"}},
        {{"4", "0"}, {"2", "3"}, {"3", "0"}, {"1", "2,5"}, {"4,5", "0"}},
        {{"4", "0"}, {"2", "3"}, {"3", "0"}, {"1", "2,5"}, {"1,33", "0"}},
        {{"4", "0"}, {"2", "1,5"}, {"3", "0"}, {"1", "1"}, {"5,33", "0"}},
        // The agreement's group is the category of both kinds of category.
        {{"4", "0"}, {"1", "2,5"}, {"3", "0"}, {"1", "2,5"}, {"3,16", "0"}},
    };
    // The order must match the second index of the expected table, and the labels count the modes
    // from 1.
    const CommissionMode modes[] = {CommissionMode::PerAgent, CommissionMode::PerAgentWithCategory,
                                    CommissionMode::PerArticle, CommissionMode::PerArticleWithCategory,
                                    CommissionMode::PerArticleProportional};
    for (std::size_t source = 0; source < std::size(sources); ++source) {
        const Source& each = sources[source];
        // Moving the clock is what turns the promotion on and off here; the document's own date is
        // not touched.
        driver.set_clock(2026, each.month, each.day);
        driver.call([&] {
            // The four inputs are written for each source, blank or zero included, so that a list,
            // class or agreement does not carry over from the round before.
            head().price_list = each.list;
            head().agreement = Text<16>(each.agreement);
            state().discount_class = each.with_class ? discount_class : 0;
            state().agreement_group = Text<4>(each.agreement_group);
        });
        for (std::size_t mode = 0; mode < std::size(modes); ++mode) {
            set_commission_mode(modes[mode]);
            const DocumentRowEntry row = price_row();
            const std::string label = std::string(each.name) + ", mode " + std::to_string(mode + 1);
            EXPECT_EQ(row.shown.ripu, euros(each.price)) << label;
            EXPECT_EQ(row.shown.risc.trimmed(), each.discount) << label;
            EXPECT_EQ(row.reference_cost, euros(each.cost)) << label;
            EXPECT_EQ(row.agreement.trimmed(), each.agreement) << label;
            // In the last mode the rate is 6 times the markup's place between 20 and 50. List
            // price: 9 less 5 % is 8,55, which over a cost of 6 is a markup of 42,5, and 22,5 / 30
            // x 6 gives 4,5. Agreement: 7 less 3 % is 6,79 over 5, a markup of 35,8, which gives
            // 3,16. The plain sale price has 58,33, above the range, so it stops at 6.
            EXPECT_EQ(row.fixed_commission, percent(expected[source][mode][0])) << label;
            // The variable rate is that of the first step whose discount is not below the row's. A
            // discount equal to the step's still takes it: 5 off gives 2,5 in CPB, while 12 off
            // passes the steps at 5 and 10 and falls to 1 in CPB and 1,5 in CPA.
            EXPECT_EQ(row.variable_commission, percent(expected[source][mode][1])) << label;
        }
    }
}

TEST_F(DocumentPricing, TheRestOfTheRowComesFromTheArticleAndTheHead) {
    store_sources();
    driver.set_clock(2026, 3, 11);
    const DocumentRowEntry row = price_row();
    EXPECT_EQ(row.shown.rica.trimmed(), "VITE");
    EXPECT_EQ(row.shown.ride.trimmed(), "Vite a legno");
    EXPECT_EQ(row.shown.rici.trimmed(), "22");
    EXPECT_EQ(row.agent.trimmed(), "AG1");
    EXPECT_EQ(row.vat_rate, percent("22"));
    EXPECT_EQ(row.purchase_price, euros("6"));
    EXPECT_EQ(row.sale_price, euros("10"));
    EXPECT_EQ(row.article_id.get(), static_cast<std::int32_t>(article_id));
    EXPECT_TRUE(has(row.flags.get(), DocumentRowFlags::InUse | DocumentRowFlags::HasVatCode));
    // Ten pieces at 10 make 100, and the 5 % off leaves 95. The gross is the amount before the
    // row's discount.
    EXPECT_EQ(row.gross, euros("100"));
    EXPECT_EQ(row.net, euros("95"));

    // The customer's own VAT code goes before the article's.
    driver.call([this] { state().customer_vat_code = Text<4>("10"); });
    // The row is filled anew here, because a VAT code set in the state reaches a row when it takes
    // its article's data.
    EXPECT_EQ(price_row().shown.rici.trimmed(), "10");
}

TEST_F(DocumentPricing, ANewCustomersClassRepricesTheRowsOnlyWhenTheUserSaysYes) {
    store_sources();
    driver.set_clock(2026, 3, 11);
    (void)price_row();
    // The two customers exist only in memory and carry just a code. The first has a class because
    // store_sources stored one for that party; none was stored for the second.
    DBCFRecord with_class{};
    with_class.code = Text<6>("C00001");
    DBCFRecord without_class{};
    without_class.code = Text<6>("C00002");
    const auto change_customer = [&](const DBCFRecord& customer) {
        driver.call([&] { apply_customer_discount_class(state(), customer); });
    };

    // "No" comes first, and Esc takes it: the rows stay as they are.
    change_customer(with_class);
    // The call comes back with the question still open, so the test can read its text and then
    // answer it.
    ASSERT_TRUE(driver.alert().has_value());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("classe di sconto"));
    driver.key("Escape");
    // Refusing keeps the rows' discounts but not the old class: the document has the new one from
    // now on, and rows filled later would use it.
    EXPECT_EQ(state().discount_class, discount_class);
    EXPECT_EQ(entry(0).shown.risc.trimmed(), "5");

    // The class is already the document's, and applying an unchanged class asks nothing. Clearing
    // the previous one makes the next call count as a change, so the question comes up again.
    driver.call([this] { state().previous_discount_class = 0; });
    change_customer(with_class);
    driver.answer("Sì");
    EXPECT_EQ(entry(0).shown.risc.trimmed(), "12");
    EXPECT_EQ(entry(0).net, euros("88"));

    // The same class again asks nothing; a customer without one takes the discounts away.
    change_customer(with_class);
    EXPECT_FALSE(driver.alert().has_value());
    change_customer(without_class);
    driver.answer("Sì");
    // Taking the class away leaves the discount blank; the article's own 5 does not come back. The
    // net is then the full 10 x 10.
    EXPECT_TRUE(entry(0).shown.risc.is_blank());
    EXPECT_EQ(entry(0).net, euros("100"));
    EXPECT_EQ(state().discount_class, 0);
}

TEST_F(DocumentPricing, AnArticleOutsideTheAgreementIsToldAndTheRowLeavesTheAgreement) {
    store_sources();
    driver.set_clock(2026, 3, 11);
    driver.call([this] {
        DBMGRecord other = article;
        other.code = Text<16>("CHIODO");
        // The copy still has the header of the stored VITE, which is cleared so that the append
        // makes a record of its own. The prices stay the same, so the row's figures can be told
        // only by where they come from.
        other.head = {};
        ASSERT_GT(must(db::append(other)), 0);
        ASSERT_GT(db::value_or_reported(db::find(article, ArticleKey::by_code, other.code)), 0);
        article_id = static_cast<RecordId>(article.head.number.get());
        head().agreement = Text<16>("ACC1");
    });
    // Filling the row stops at the message, and the entry is checked only after the answer has let
    // it finish. The agreement names VITE alone, so CHIODO falls back to its own 10 with 5 off
    // instead of the agreed 7 with 3 off.
    driver.call([this] { fill_doc_row_from_article(state(), 0, article, false); });
    ASSERT_TRUE(driver.alert().has_value());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("accordo"));
    driver.answer("Continua");
    EXPECT_TRUE(entry(0).agreement.is_blank());
    EXPECT_EQ(entry(0).shown.ripu, euros("10"));
    EXPECT_EQ(entry(0).shown.risc.trimmed(), "5");
}

TEST_F(DocumentPricing, AListPriceInAnotherCurrencyIsBroughtToTheDocumentsCurrencyInItsFirstHalfOnly) {
    store_sources();
    store_currencies();
    driver.call([this] {
        DBLPRecord listed;
        const RecordId price = must(db::find(listed, ListPriceKey::by_list_and_article, Int16(2),
                                             Int32(static_cast<std::int32_t>(article_id))));
        ASSERT_OK(db::modify<DBLPRecord>(price, [](DBLPRecord& stored) {
            stored.price = {euro("30000"), euro("9")};
            // The currency qualifies the first half of the pair only. The second half stays 9
            // whatever the document's currency, and the cases check both halves for that reason.
            stored.currency = Text<2>("US");
        }));
    });
    struct Case {
        const char* document_currency;
        const char* first;
    } const cases[] = {
        {"US", "30000"},    // the list's own currency: as it stands
        {"CH", "37500"},    // 30000 x 1500 / 1200
        {"ZZ", "45000000"}, // a rate of zero divides by nothing: as a currency that the table lacks
        {"  ", "30000"},
    };
    for (const Case& each : cases) {
        AmountPair price;
        driver.call([&] {
            head().currency = Text<2>(each.document_currency);
            // The fallback of 4 differs from each price expected in the cases, so a lookup that
            // failed would show at once.
            price = price_from_price_list(state(), 2, article_id, euros("4"));
        });
        EXPECT_EQ(price.first, euro(each.first)) << each.document_currency;
        EXPECT_EQ(price.second, euro("9")) << each.document_currency;
    }
    // A list without the article, or no list, leaves the price given; a list price of zero is a price.
    driver.call([this] {
        EXPECT_EQ(price_from_price_list(state(), 3, article_id, euros("4")), euros("4"));
        EXPECT_EQ(price_from_price_list(state(), 0, article_id, euros("4")), euros("4"));
        DBLPRecord listed;
        const RecordId price = must(db::find(listed, ListPriceKey::by_list_and_article, Int16(2),
                                             Int32(static_cast<std::int32_t>(article_id))));
        // With the list's record present but at zero, the result must be zero and not the
        // fallback: whether the record exists decides, not its amount.
        ASSERT_OK(db::modify<DBLPRecord>(price, [](DBLPRecord& stored) { stored.price = AmountPair{}; }));
        EXPECT_EQ(price_from_price_list(state(), 2, article_id, euros("4")), AmountPair{});
    });
}

TEST_F(DocumentPricing, ASalePriceIsBroughtToTheDocumentsCurrencyAsAListPriceIsButAPromotionalPriceIsNot) {
    store_sources();
    store_currencies();
    driver.call([this] {
        // The first half of a sale price is taken as lire, unlike a list price, which names its
        // currency. So 18000 becomes 18000 / 1500 = 12 in US and 18000 / 1200 = 15 in CH, while a
        // blank currency or a zero rate leaves it as it is.
        ASSERT_OK(db::modify<DBMGRecord>(article_id, [](DBMGRecord& stored) {
            stored.sale_price = {euro("18000"), euro("10")};
            stored.promotional_price = {euro("9000"), euro("8")};
        }));
        // The fixture's copy still has the old prices, and the filling works from the copy passed
        // to it.
        ASSERT_OK(db::read(article, article_id));
    });
    struct Case {
        const char* name;
        int day;
        std::int16_t list;
        const char* document_currency;
        AmountPair price;
    } const cases[] = {
        {"sale price in US", 11, 0, "US", {euro("12"), euro("10")}},
        {"sale price in CH", 11, 0, "CH", {euro("15"), euro("10")}},
        {"sale price, list without the article", 11, 3, "CH", {euro("15"), euro("10")}},
        {"sale price, rate of zero", 11, 0, "ZZ", {euro("18000"), euro("10")}},
        {"sale price, no currency", 11, 0, "  ", {euro("18000"), euro("10")}},
        {"promotion in CH", 10, 0, "CH", {euro("9000"), euro("8")}},
    };
    for (const Case& each : cases) {
        // The day alone selects the price: on the 11th the sale price is converted, on the 10th
        // the promotion's 9000 stands unconverted even with CH in the head.
        driver.set_clock(2026, 3, each.day);
        driver.call([&] {
            head().price_list = each.list;
            head().currency = Text<2>(each.document_currency);
            clear_doc_row_entry(state(), 0);
            fill_doc_row_from_article(state(), 0, article, false);
        });
        EXPECT_EQ(entry(0).shown.ripu, each.price) << each.name;
    }
}

TEST_F(DocumentPricing, TheRowsStockIsThatOfTheHeadsExitDepositTitleInTheYearInUse) {
    store_sources();
    driver.call([this] {
        // The figures tell the sources apart. The current year holds 50 - 8 = 42 in all and 7 in
        // the second deposit, which the code "02" names; the previous year, at index 1, holds 70
        // and 9.
        ASSERT_OK(db::modify<DBMGRecord>(article_id, [](DBMGRecord& stored) {
            stored.stock[0].latest.opening_stock.quantity = Quantity::from_units(50, 0);
            stored.stock[0].latest.sales.quantity = Quantity::from_units(8, 0);
            stored.stock[0].latest.in_deposit[1] = Quantity::from_units(7, 0);
            stored.stock[1].latest.opening_stock.quantity = Quantity::from_units(70, 0);
            stored.stock[1].latest.in_deposit[1] = Quantity::from_units(9, 0);
        }));
        ASSERT_OK(db::read(article, article_id));
    });
    struct Case {
        FiscalYear year;
        const char* exit_deposit;
        int stock;
    } const cases[] = {
        {FiscalYear::Current, "02", 7},  {FiscalYear::Current, "  ", 42}, // no title: the whole stock of the year
        {FiscalYear::Current, "AB", 42},                                  // nor a code that names none
        {FiscalYear::Previous, "02", 9}, {FiscalYear::Previous, "  ", 70},
    };
    for (const Case& each : cases) {
        driver.call([&] {
            session().fiscal_year = each.year;
            head().exit_deposit = Text<2>(each.exit_deposit);
            clear_doc_row_entry(state(), 0);
            fill_doc_row_from_article(state(), 0, article, false);
            // The stock is checked after both steps, the same pair that price_row uses to take a
            // row from its article.
            complete_doc_row_from_article(state(), 0, article, article_id);
        });
        EXPECT_EQ(entry(0).stock, Quantity::from_units(each.stock, 0))
            << each.exit_deposit << (each.year == FiscalYear::Previous ? ", previous year" : "");

        // A stored document with that head shows the same stock in its row when it is opened again.
        driver.call([&] {
            DBRIRow row{};
            row.article = article.code;
            row.quantity = Quantity::from_units(1, 0);
            // The window keeps its stored rows as raw bytes, so the buffer is sized before the
            // copy and both row counts are set to match the one row in it.
            archive.window.rows.assign(sizeof row, 0);
            std::memcpy(archive.window.rows.data(), &row, sizeof row);
            archive.window.rows_allocated = archive.window.rows_in_use = 1;
            // Without this the entry would still hold the stock from the filling above, and the
            // check after loading would pass even if loading set nothing.
            clear_doc_row_entry(state(), 0);
            load_dbdf_into_window(state(), false);
        });
        EXPECT_EQ(entry(0).stock, Quantity::from_units(each.stock, 0))
            << "loaded, " << each.exit_deposit << (each.year == FiscalYear::Previous ? ", previous year" : "");
    }
}

} // namespace

namespace {

/// A stored document of that kind and day for the customer, with one row for each article and price.
RecordId store_document(DocumentKind kind, DayNumber date, std::string_view customer,
                        std::initializer_list<std::pair<const char*, const char*>> rows) {
    // Stores the document directly in the database, past the window and its state, so a last-price
    // cache made earlier does not learn of it. Only article codes are given: the rows need no
    // article stored by the test.
    db::Request<DBDFRecord> request;
    request.record.kind = kind;
    request.record.date = date;
    request.record.customer = Text<6>(customer);
    for (const auto& [code, price] : rows) {
        DBRIRow row{};
        row.article = Text<16>(code);
        row.quantity = Quantity::from_units(1, 0);
        row.unit_price = euros(price);
        request.rows.push_back(row);
    }
    return must(request.insert());
}

DayNumber march(int day) { return DTDayFromYMD(2026, 3, day); }

TEST_F(DocumentPricing, TheLastPriceToACustomerFollowsTheDayLimitAndTheDocumentsStoredSince) {
    std::int32_t second = 0;
    driver.call([&] {
        (void)store_document(DocumentKind::Invoice, march(2), "C00001", {{"VITE", "10"}, {"DADO", "3"}});
        const RecordId id = store_document(DocumentKind::DeliveryNote, march(5), "C00001", {{"VITE", "11"}});
        DBDFRecord stored;
        ASSERT_OK(db::read(stored, id));
        // The last sale reports the document's number from its header, so the stored record is
        // read back to have that number to compare with.
        second = stored.head.number.get();
        // Neither a pro-forma nor another customer's invoice counts.
        (void)store_document(DocumentKind::ProForma, march(6), "C00001", {{"VITE", "99"}});
        (void)store_document(DocumentKind::Invoice, march(6), "C00002", {{"VITE", "98"}});
    });
    driver.call([&] {
        // The last argument is the day limit, and empty braces mean none. Of the invoice of the
        // 2nd at 10 and the delivery note of the 5th at 11, the later one wins.
        const std::optional<LastSale> last = find_last_customer_price(state(), Text<16>("VITE"), Text<6>("C00001"), {});
        ASSERT_TRUE(last.has_value());
        EXPECT_EQ(last->price, euros("11"));
        EXPECT_EQ(last->document, second);
        EXPECT_EQ(last->date, march(5));
        // The search goes by article and not by last document: the note of the 5th has no DADO, so
        // the price comes from the invoice of the 2nd.
        EXPECT_EQ(find_last_customer_price(state(), Text<16>("DADO"), Text<6>("C00001"), {})->price, euros("3"));
        EXPECT_FALSE(find_last_customer_price(state(), Text<16>("BULLONE"), Text<6>("C00001"), {}).has_value());
        EXPECT_FALSE(find_last_customer_price(state(), Text<16>("VITE"), Text<6>("      "), {}).has_value());

        // Another limit for the same customer: only what came before the day.
        EXPECT_EQ(find_last_customer_price(state(), Text<16>("VITE"), Text<6>("C00001"), march(5))->price, euros("10"));
        EXPECT_FALSE(find_last_customer_price(state(), Text<16>("VITE"), Text<6>("C00001"), march(2)).has_value());
        // Asking for another customer must not answer from what was gathered for C00001. The
        // invoice at 98, left out of the first search, is now the one found.
        EXPECT_EQ(find_last_customer_price(state(), Text<16>("VITE"), Text<6>("C00002"), {})->price, euros("98"));

        // A document stored since the cache was made counts once the window has told it of the save.
        EXPECT_EQ(find_last_customer_price(state(), Text<16>("VITE"), Text<6>("C00001"), {})->price, euros("11"));
        (void)store_document(DocumentKind::Invoice, march(9), "C00001", {{"VITE", "12"}});
        // The query just before filled the cache for this customer with no limit, so the same
        // question could be answered from it with 11. The reset makes the next query search again
        // and find the 12 of the 9th.
        reset_last_price_cache(state());
        EXPECT_EQ(find_last_customer_price(state(), Text<16>("VITE"), Text<6>("C00001"), {})->price, euros("12"));
    });
}

} // namespace
