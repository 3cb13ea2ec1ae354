// A kit typed into a fiscal document: its components times the kits, under the header rows that the company or the
// workstation asks for, the rows after it moved down, priced by the kit rows or sharing the class's special price.
#include "app/shell/program_prefs.h"
#include "database/request.h"
#include "records/warehouse/dbcs.h"
#include "resources/warehouse/lot_messages.h"
#include "tests/app/sales/document_fixture.h"

namespace {

DBMXRow part(std::string_view code, int quantity, std::string_view price) {
    DBMXRow made{};
    made.article = Text<16>(code);
    made.quantity = units(quantity);
    made.price = euros(price);
    return made;
}

class DocumentKits : public DocumentStore {
protected:
    DocumentKits() {
        for (const char* code : {"R1", "R2", "R3", "A", "B", "C"})
            add(article(code, "5.00"));
    }
    ~DocumentKits() override { program_prefs().feature_flags = 0; }

    void add_kit(std::string_view code, const std::vector<DBMXRow>& parts, std::string_view alternative = {}) {
        driver.call([&] {
            db::Request<DBMGRecord> kit;
            kit.record = article(code, "0", ArticleType::Kit);
            kit.record.description = Text<40>("Kit di prova");
            kit.record.alternative_code = Text<16>(alternative);
            kit.rows = parts;
            ASSERT_OK(kit.insert());
        });
    }
    /// The kit typed on `row` of the codes, and the kit dialog accepted with that many kits.
    void expand(const std::vector<std::string>& rows, int row, int kits) {
        type_codes(rows);
        state().current_row = row % document_page_rows;
        archive.window.current_page = row / document_page_rows;
        sub_dialogs(archive).result_quantity = units(kits);
        ASSERT_OK(expand_kit_into_rows(state()));
    }
    void with_headers(bool on) {
        set_status([on](SystemStatus& status) { status.uses_kit_description = on ? 1 : 0; });
    }
    void as_one_article(bool on) { program_prefs().feature_flags = on ? document_option::kit_as_one_article : 0; }
};

TEST_F(DocumentKits, HeaderRowsThenEachComponentTimesTheKitsAndTheRowsBelowMoveDown) {
    add_kit("KIT", {part("A", 1, "2.00"), part("B", 2, "3.00"), part("C", 3, "0.50")});
    with_headers(true);
    driver.call([&] {
        row_lots(state(), 2).push_back(LotListEntry{.identifier = Text<30>("L3")});
        expand({"R1", "KIT", "R3"}, 1, 2);
        EXPECT_EQ(codes(0, 8),
                  (std::vector<std::string>{"R1", "#Articolo in Kit", "#Composto da:", "A", "B", "C", "R3", ""}));
        EXPECT_EQ(text_of(entry(1).shown.ride), "Kit di prova");
        EXPECT_EQ(text_of(entry(2).shown.ride), std::string(40, '#'));
        EXPECT_TRUE(entry(1).in_use() && entry(1).is_text());
        EXPECT_EQ(entry(3).shown.riqt, units(2));
        EXPECT_EQ(entry(4).shown.riqt, units(4));
        EXPECT_EQ(entry(5).shown.riqt, units(6));
        EXPECT_TRUE(entry(4).shown.ripu == euros("3.00")) << "the kit row's price";
        EXPECT_EQ(text_of(row_lots(state(), 6).at(0).identifier), "L3") << "a moved row keeps its lots";
        EXPECT_EQ(net_of_rows(), 19.00_dec);
        const RecordId kit = db::value_or_reported(db::find_id(ArticleKey::by_code, Text<16>("KIT")));
        EXPECT_EQ(count_kit_rows(kit, Warehouse::Reference), 5);
    });
}

// The workstation invoices the kit as one article: its two header rows are counted, so the rows after the kit keep
// their places below it, and the kit's article on the first header row costs what one kit's rows are worth.
TEST_F(DocumentKits, AsOneArticleTheHeaderRowsAreCountedAndTheKitsArticleCarriesTheTotal) {
    add(article("KITART", "0"));
    add_kit("KIT", {part("A", 1, "60.00"), part("B", 2, "20.00")}, "KITART");
    add_kit("SOLO", {part("A", 1, "60.00")}, "NOTHERE");
    as_one_article(true);
    driver.call([&] {
        expand({"R1", "KIT", "R2", "R3"}, 1, 2);
        EXPECT_EQ(codes(0, 7), (std::vector<std::string>{"R1", "KITART", "#Composto da:", "A", "B", "R2", "R3"}));
        EXPECT_EQ(entry(1).shown.riqt, units(2));
        EXPECT_TRUE(entry(1).shown.ripu == euros("100.00"));
        EXPECT_EQ(text_of(entry(1).shown.ride), "Kit di prova");
        EXPECT_TRUE(entry(3).shown.ripu == AmountPair{}) << "the components carry no price";
        EXPECT_TRUE(entry(4).shown.ripu == AmountPair{});
        EXPECT_EQ(net_of_rows(), 200.00_dec);

        // An alternative code that the articles lack names the kit on a text row.
        for (int row = 0; row < 10; ++row)
            clear_doc_row_entry(state(), row);
        expand({"SOLO", "R1"}, 0, 1);
        EXPECT_EQ(codes(0, 4), (std::vector<std::string>{"#Articolo N/D", "#Composto da:", "A", "R1"}));
        EXPECT_EQ(text_of(entry(0).shown.ride), "Kit di prova");
    });
}

// The class's special price of a kit is the price of one kit, whatever the number of kits; the components share it by
// what their rows are worth. Expanded near the end of a page, the kit adds the pages it needs and loses no row.
TEST_F(DocumentKits, ASpecialPriceIsOfOneKitAndTheStoreGrowsWithoutLosingARow) {
    add_kit("KIT", {part("A", 1, "60.00"), part("B", 1, "40.00")});
    driver.call([&] {
        db::Request<DBCSRecord> own;
        own.record.party = Text<6>("C00001");
        own.record.type = DiscountClassType::OfParty;
        DBRLRow special{};
        special.article = Text<16>("KIT");
        special.net_price = euros("90.00");
        own.rows = {special};
        const ErrorCode stored = own.insert();
        ASSERT_OK(stored);
        state().discount_class = stored.value();
        head().customer = Text<6>("C00001");

        ASSERT_TRUE(ensure_document_rows(state(), 200));
        std::vector<std::string> rows(150, "R1");
        rows[98] = "KIT";
        rows[149] = "R3";
        expand(rows, 98, 2);
        EXPECT_EQ(codes(98, 101), (std::vector<std::string>{"A", "B", "R1"}));
        EXPECT_EQ(text_of(entry(150).shown.rica), "R3") << "the last row moved down by one";
        EXPECT_TRUE(entry(98).shown.ripu == euros("54.00"));
        EXPECT_TRUE(entry(99).shown.ripu == euros("36.00"));
        EXPECT_TRUE(entry(98).shown.risc.is_blank());
        Amount kit;
        add_amount_2dec(half_of(entry(98).net, AccountCurrency::Euro), kit);
        add_amount_2dec(half_of(entry(99).net, AccountCurrency::Euro), kit);
        EXPECT_EQ(kit, 180.00_dec);
    });
}

// A component kept by lots is marked for the quantity that the kit gives it, so the save asks for its lots.
TEST_F(DocumentKits, AComponentWithLotsIsDueItsLotsForTheKitsQuantity) {
    DBMGRecord lotted = article("LOTTO", "1.00");
    lotted.has_lots = YesNo::Yes;
    add(lotted);
    add_kit("KIT", {part("A", 1, "1.00"), part("LOTTO", 2, "1.00")});
    keep_unload_lots(day_from_calendar({2026, 3, 15}).value());
    driver.call([&] {
        head().causal = Text<4>("V");
        head().kind = DocumentKind::Invoice;
        expand({"KIT"}, 0, 1);
        EXPECT_EQ(entry(0).shown.risl, document_lot_none);
        EXPECT_EQ(entry(1).shown.riqt, units(2));
        EXPECT_EQ(entry(1).shown.risl, document_lot_due);
        EXPECT_EQ(check_row_lots_complete(state()), msg::lots_not_matching);
    });
}

TEST_F(DocumentKits, AKitWorthNothingOrARowOfNoQuantityDividesByNothing) {
    add_kit("ZERO", {part("A", 1, "0"), part("B", 0, "0"), part("C", 3, "0")});
    driver.call([&] {
        db::Request<DBCSRecord> own;
        own.record.party = Text<6>("C00002");
        DBRLRow special{};
        special.article = Text<16>("ZERO");
        special.net_price = euros("40.00");
        own.rows = {special};
        const ErrorCode stored = own.insert();
        ASSERT_OK(stored);
        state().discount_class = stored.value();
        head().customer = Text<6>("C00002");
        expand({"ZERO"}, 0, 1);
        // Worth nothing, the kit shares its price by quantity: 10,00 a unit over four units.
        EXPECT_TRUE(entry(0).shown.ripu == euros("10.00"));
        EXPECT_TRUE(entry(1).shown.riqt.is_zero());
        EXPECT_TRUE(entry(2).shown.ripu == euros("10.00"));
        EXPECT_EQ(net_of_rows(), 40.00_dec);
    });
}

TEST_F(DocumentKits, ExtendedDescriptionsFollowTheirComponentsAndAMissingOneIsNamed) {
    DBMGRecord described = article("D", "1.00");
    described.long_description = Text<120>(std::string(40, 'x') + "seconda riga");
    add(described);
    add_kit("KIT", {part("GONE", 1, "0"), part("D", 1, "1.00"), part("A", 1, "1.00")});
    set_status([](SystemStatus& status) { status.article_texts = ArticleTextFlags::ExtraDescription; });
    driver.call([&] { expand({"KIT", "R1"}, 0, 1); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("GONE"));
    driver.answer("Correggi");
    driver.call([&] {
        EXPECT_EQ(codes(0, 6),
                  (std::vector<std::string>{"", "D", std::string(16, '#'), std::string(16, '#'), "A", "R1"}));
        EXPECT_EQ(text_of(entry(3).shown.ride), "seconda riga");
    });
}

TEST_F(DocumentKits, AKitWithoutComponentsStaysForTheUserToCorrect) {
    add_kit("VUOTO", {});
    with_headers(true);
    driver.call([&] { expand({"VUOTO", "R1"}, 0, 1); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("VUOTO"));
    driver.answer("Correggi");
    driver.call([&] { EXPECT_EQ(codes(0, 3), (std::vector<std::string>{"VUOTO", "R1", ""})); });
}

TEST_F(DocumentKits, ACancelledKitLeavesItsRowWithoutACode) {
    add_kit("KIT", {part("A", 1, "1.00")});
    driver.call([&] {
        type_codes({"R1", "KIT", "R2"});
        entry(1).shown.riqt = units(3);
        state().current_row = 1;
        cancel_kit_row(state());
        EXPECT_EQ(codes(0, 3), (std::vector<std::string>{"R1", "", "R2"}));
        EXPECT_EQ(entry(1).shown.riqt, units(3));
    });
}

} // namespace
