// A row of an order from a customer priced from its article by the records that the company keeps: the sale price,
// the price list, the promotion, the customer's discount class and the framework agreement, each over those before
// it; and the commissions that the agent, the article and their categories give.
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_prices.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/sales/dbag.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcp.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbcs.h"
#include "records/warehouse/dbli.h"
#include "tests/app/support/first_start.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <string>

namespace {

Amount euro(std::string_view text) {
    Amount amount;
    must(DNFromText(2, Rounding::Cut, text, amount));
    return amount;
}
// Fills the second amount of the pair and leaves the first at its initial value. A check that
// compares whole pairs with == therefore also requires the first to be untouched, while one on
// .second looks at the euro figure alone.
AmountPair euros(std::string_view text) { return {{}, euro(text)}; }

// Holds one VAT code and one article, VITE, whose prices all differ (100.00 to sell, 80.00 in
// promotion, 55.00 from the supplier), so the figure found on a row tells which source gave it.
class CustomerOrderPricing : public EmptyArchiveProgram {
protected:
    CustomerOrderPricing() {
        driver.call([this] {
            archive.code = DBORRecord::archive_code;
            (void)archive.record_of<DBORRecord>();
            today = DTToday();
            TBAIRecord vat{};
            vat.code = Text<4>("22");
            vat.rate = Percent::from_units(22, 0);
            ASSERT_OK(db::append(vat));
            DBMGRecord article{};
            article.code = Text<16>("VITE");
            article.description = Text<40>("Vite a testa piana");
            article.unit = Text<4>("PZ");
            article.vat_code = Text<4>("22");
            article.sale_price = euros("100.00");
            // The first test expects this 5 on the row even after the promotion has ended; there
            // the dates below decide on the promotional price and not on the discount.
            article.promotional_discount = DiscountText("5");
            article.promotional_price = euros("80.00");
            article.promotion_start = today - 10;
            article.promotion_end = today - 1;
            article.suppliers[0].price = euros("55.00");
            // A Percent is written as units and a number of decimals: 25 with one decimal is 2.5%,
            // and 375 with two is 3.75%.
            article.commission = Percent::from_units(25, 1);
            article.commission_category = Text<4>("CP2");
            ASSERT_OK(db::append(article));
            // Read back after the append so that vite is the record as stored, with the head
            // number by which a price list names the article.
            vite = stored_article();
        });
    }

    CustomerOrderWindowState& state() { return customer_order_state(archive); }
    DBORRecord& head() { return archive.record_of<DBORRecord>(); }

    static DBMGRecord stored_article() {
        DBMGRecord article{};
        // A positive value means the article was found. EXPECT does not stop the test, so on a
        // miss the failure is recorded and a blank article is still returned.
        EXPECT_GT(db::value_or_reported(db::find(article, ArticleKey::by_code, Text<16>("VITE"))), 0);
        return article;
    }

    /// The row of the article as typed now.
    CustomerOrderRowEntry typed() {
        CustomerOrderRowEntry entry;
        clear_customer_order_row_entry(entry);
        // Works from the fixture's copy of the article and from the head and state as they stand
        // at the call, so a test changes one of them and calls again to see a freshly priced row.
        fill_order_row_from_article(state(), vite, entry);
        return entry;
    }

    void set_status(const std::function<void(SystemStatus&)>& change) {
        driver.call([&] {
            // A reference, so the change lands in the session's own status as well as in what is
            // written. The refresh comes first because, done after the change, it could put the
            // earlier values back.
            SystemStatus& status = session().status;
            ASSERT_OK(QRMUpdate_Local_Systatus(status));
            change(status);
            ASSERT_OK(QRMWrite_Systatus(status));
        });
    }

    ArchiveDesc archive;
    DayNumber today;
    DBMGRecord vite{};
};

// The sources pile up: none is taken away before the next is added, so each new price also proves
// that its source wins over those still present. Reordering the steps would change what they
// prove.
TEST_F(CustomerOrderPricing, EachSourceInTurnGivesItsPriceOverThoseBeforeIt) {
    driver.call([&] {
        CustomerOrderRowEntry entry = typed();
        EXPECT_TRUE(entry.shown.ropu == euros("100.00")) << "the sale price, once the promotion has ended";
        EXPECT_EQ(entry.shown.rosc, DiscountText("5")) << "with the article's own discount";
        EXPECT_TRUE(entry.reference_cost == euros("55.00"));
        EXPECT_EQ(entry.shown.roca, Text<16>("VITE"));
        EXPECT_EQ(entry.shown.roum, Text<4>("PZ"));

        DBLPRecord listed{};
        listed.list = 1;
        // The price list names the article by its record number, unlike the rows of the discount
        // class and of the agreement below, which use its code.
        listed.article = vite.head.number.get();
        listed.price = euros("90.00");
        ASSERT_OK(db::append(listed));
        head().price_list = 1;
        EXPECT_TRUE(typed().shown.ropu == euros("90.00")) << "the order's price list";

        DBMGRecord running = vite;
        running.promotion_end = today;
        // The copy in memory changes and the stored article keeps its ended promotion; that is
        // enough, because typed() hands this copy to the pricing.
        vite = running;
        EXPECT_TRUE(typed().shown.ropu == euros("80.00")) << "the promotion on its last day, over the list";

        db::Request<DBCSRecord> own;
        own.record.party = Text<6>("C00001");
        own.record.type = DiscountClassType::OfParty;
        DBRLRow row{};
        row.article = Text<16>("VITE");
        row.discount = DiscountText("10");
        own.rows = {row};
        // On success the ErrorCode also carries the id of the new record, which the state takes
        // below as its discount class.
        const ErrorCode stored = own.insert();
        ASSERT_OK(stored);
        head().customer = Text<6>("C00001");
        state().discount_class = stored.value();
        entry = typed();
        // The class row gives a discount but no price, so the promotion's 80.00 stays while the 5
        // gives way to 10.
        EXPECT_TRUE(entry.shown.ropu == euros("80.00"));
        EXPECT_EQ(entry.shown.rosc, DiscountText("10")) << "the class's discount in place of the article's";

        db::Request<DBACRecord> agreement;
        agreement.record.code = Text<16>("ACC1");
        DBRQRow agreed{};
        agreed.article = Text<16>("VITE");
        agreed.sale_price = euros("70.00");
        agreed.sale_discount = DiscountText("3");
        agreed.purchase_price = euros("50.00");
        agreement.rows = {agreed};
        ASSERT_OK(agreement.insert());
        head().agreement = Text<16>("ACC1");
        entry = typed();
        EXPECT_TRUE(entry.shown.ropu == euros("70.00")) << "the agreement over them all";
        EXPECT_EQ(entry.shown.rosc, DiscountText("3"));
        EXPECT_TRUE(entry.reference_cost == euros("50.00")) << "the agreement's cost";
        EXPECT_EQ(entry.agreement, Text<16>("ACC1"));
        EXPECT_EQ(entry.shown.rodp, head().expected_delivery);
    });
}

TEST_F(CustomerOrderPricing, AnAgreementWithoutTheArticleIsToldAndTheRowLeavesIt) {
    CustomerOrderRowEntry entry;
    driver.call([&] {
        db::Request<DBACRecord> agreement;
        agreement.record.code = Text<16>("ACC2");
        ASSERT_OK(agreement.insert());
        head().agreement = Text<16>("ACC2");
    });
    driver.call([&] { entry = typed(); });
    // The alert is still open when the call above comes back. The row is read after Continua has
    // let the pricing go on, which is why entry is declared outside the calls.
    ASSERT_TRUE(driver.alert());
    EXPECT_NE(driver.alert()->text.find("accordo quadro"), std::string::npos) << driver.alert()->text;
    driver.answer("Continua");
    EXPECT_TRUE(entry.shown.ropu == euros("100.00")) << "the price found before it";
    EXPECT_EQ(entry.agreement, Text<16>());
}

TEST_F(CustomerOrderPricing, TheCommissionsComeFromTheAgentOrTheArticleAndTheirCategories) {
    driver.call([&] {
        DBAGRecord agent{};
        agent.code = Text<4>("A1");
        agent.commission = Percent::from_units(7, 0);
        agent.commission_category = Text<4>("CP1");
        ASSERT_OK(db::append(agent));
        // CP1 belongs to the agent and CP2 to the article. Their bases, 3 and 4, tell in the
        // results which category was used, since the step and the bounds are the same in both.
        for (const char* code : {"CP1", "CP2"}) {
            TBCPRecord category{};
            category.code = Text<4>(code);
            category.base_commission = Percent::from_units(code == std::string("CP1") ? 3 : 4, 0);
            // The rows below take 5.00 off 100.00, which is 5%, and are expected to earn the 2% of
            // this step.
            category.steps[0].discount = DiscountText("10");
            category.steps[0].commission = Percent::from_units(2, 0);
            category.minimum_markup = DiscountText("10");
            category.maximum_markup = DiscountText("30");
            // The proportional case expects 3.75: a markup of 25 lies 15 points above the lower
            // bound of a range 20 wide, and three quarters of the maximum 5 are 3.75. The minimum
            // of 1 does not enter that figure.
            category.minimum_commission = Percent::from_units(1, 0);
            category.maximum_commission = Percent::from_units(5, 0);
            ASSERT_OK(db::append(category));
        }
    });
    struct Case {
        CommissionMode mode;
        const char* agent;
        Percent fixed, variable;
    };
    // The PerArticle case keeps agent A1, who has 7% of his own, so its 2.5% shows that the
    // article's commission is taken even with an agent on the row. The blank agent of the last two
    // cases leaves the article as the source.
    const Case cases[] = {
        {CommissionMode::PerAgent, "A1", Percent::from_units(7, 0), {}},
        {CommissionMode::PerAgentWithCategory, "A1", Percent::from_units(3, 0), Percent::from_units(2, 0)},
        // The article is read by the row's code.
        {CommissionMode::PerArticle, "A1", Percent::from_units(25, 1), {}},
        {CommissionMode::PerArticleWithCategory, "", Percent::from_units(4, 0), Percent::from_units(2, 0)},
        // A markup of 25 between the bounds 10 and 30, each read as its value.
        {CommissionMode::PerArticleProportional, "", Percent::from_units(375, 2), {}},
    };
    for (const Case& each : cases) {
        set_status([&](SystemStatus& status) { status.commission_mode = each.mode; });
        driver.call([&] {
            CustomerOrderRowEntry entry;
            clear_customer_order_row_entry(entry);
            entry.shown.roca = Text<16>("VITE");
            entry.shown.roqt = Quantity::from_units(1, 0);
            // A net of 95.00 over a cost of 76.00 leaves 19.00, which is the markup of 25% that
            // the proportional case needs.
            entry.gross = euros("100.00");
            entry.discount = euros("5.00");
            entry.net = euros("95.00");
            entry.reference_cost = euros("76.00");
            entry.agent = Text<4>(each.agent);
            compute_order_row_commission(state(), entry, nullptr);
            EXPECT_EQ(entry.fixed_commission, each.fixed) << static_cast<int>(each.mode);
            EXPECT_EQ(entry.variable_commission, each.variable) << static_cast<int>(each.mode);
        });
    }

    // An agreement's category stands for the agent's.
    set_status([](SystemStatus& status) { status.commission_mode = CommissionMode::PerAgentWithCategory; });
    driver.call([&] {
        // The agent's own CP1 would give 3, so the 4 expected below can come from CP2 alone. The
        // entry has no amounts, and the variable part is not checked.
        state().agreement_class = Text<4>("CP2");
        CustomerOrderRowEntry entry;
        clear_customer_order_row_entry(entry);
        entry.shown.roca = Text<16>("VITE");
        entry.agent = Text<4>("A1");
        compute_order_row_commission(state(), entry, nullptr);
        EXPECT_EQ(entry.fixed_commission, Percent::from_units(4, 0));
    });
}

DBRORow stored_row(std::string_view vat_code, std::string_view price, int quantity, std::string_view discount) {
    DBRORow row{};
    row.article = Text<16>("VITE");
    row.description = Text<40>("Vite a testa piana");
    row.quantity = Quantity::from_units(quantity, 0);
    row.unit_price = euros(price);
    row.discount = DiscountText(discount);
    row.vat_code = Text<4>(vat_code);
    row.vat_rate = Percent::from_units(22, 0);
    row.reference_cost = euros("60.00");
    row.delivered = Quantity::from_units(1, 0);
    return row;
}

// The lists and the export sum an order from its stored rows, with no window: each row's amounts under the head's
// global discount, its reference cost, what it delivered.
TEST_F(CustomerOrderPricing, StoredRowsGiveTheOrdersFiguresWithoutAWindow) {
    driver.call([&] {
        const CompanyRules rules = company_rules();
        // The global discount is also handed to each entry as it is built, because the net unit
        // price already includes it: 100.00 less 10% is 90.00, less 5% is 85.50, less 2% is 83.79.
        head().global_discount = DiscountText("2");
        state().entries[0] = entry_of_stored_row(rules, stored_row("22", "100.00", 3, "10+5"), head().global_discount);
        DBRORow text{};
        text.article = Text<16>("################");
        state().entries[1] = entry_of_stored_row(rules, text, head().global_discount);
        EXPECT_TRUE(state().entries[0].net_unit_price == euros("83.79"));
        EXPECT_TRUE(state().entries[0].reference_cost == euros("60.00"));
        EXPECT_FALSE(state().entries[1].has_vat_code()) << "a text row stays out of the figures";

        // Three pieces at 83.79 make 251.37, and 22% of that rounds to 55.30. The cost is 3 times
        // 60.00, and the one piece delivered is worth 83.79.
        const ErrorOr<OrderFigures> figures = compute_customer_order_figures(state());
        ASSERT_TRUE(figures.succeeded());
        EXPECT_EQ(figures.value().taxable.second, euro("251.37"));
        EXPECT_EQ(figures.value().vat.second, euro("55.30"));
        EXPECT_EQ(figures.value().total.second, euro("306.67"));
        EXPECT_EQ(figures.value().summary.cost.second, euro("180.00"));
        EXPECT_EQ(figures.value().fulfilment.delivered_value.second, euro("83.79"));

        // Eight VAT codes fit the lines; a ninth is refused.
        for (int code = 1; code <= 8; ++code)
            state().entries[static_cast<std::size_t>(code) + 1] = entry_of_stored_row(
                rules, stored_row(std::string(1, static_cast<char>('0' + code)), "1.00", 1, ""), {});
        // Entries 2 to 9 hold the codes 1 to 8 and entry 0 still holds 22, which makes nine. The
        // text row in entry 1 has no code and does not count.
        EXPECT_EQ(compute_customer_order_figures(state()).error(), more_than_eight_vat_codes);
    });
}

} // namespace
