/*
 * Checks article lookups, class prices, agreements, notes, deposit titles and till receipt rows
 * against a small company described in text. Each test builds its own `TestCompany` from that same
 * text, so a price or status changed in one does not reach the next. Expected values follow from
 * the rows of the text, and their order matters where a row is read by number. The till test also
 * sets session data and the company status before turning a receipt row into a stock unload.
 */
#include "app/archives/articles.h"
#include "app/archives/till_receipts.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/grow_buffer.h"
#include "resources/archives/rules.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

namespace {

// A DBRL row belongs to the DBCS line above it: three rows to customer C00001's own class, four to
// group GR1, of which both customers are members. Moving or inserting a row changes the row
// numbers and the winners that the tests expect.
constexpr std::string_view articles = R"(
DBMG code=VITE category=VT0001 producer=F00001 alternative_code=V-4 barcode=0000000080019
DBMG code=DADO category=VT0002 producer=F00002
DBMG code=BULL category=BU0001 producer=F00001
DBMG code=PANE category=AL0001 is_priced_by_weight=2 price_with_vat.second=5
DBCF code=C00001 group=GR1
DBCF code=C00002 group=GR1
DBCS party=C00001
DBRL article=VITE net_price.second=3.50
DBRL category=VT0001 discount=10
DBRL article=PANE category=BU0001 discount=4
DBCS group=GR1
DBRL category=VT0002 discount=5
DBRL category=VT     discount=2
DBRL producer=F00001 discount=3
DBRL category=VT0001 producer=F00001 discount=7
DBAC code=ACC1 customer=C00001 first_day=1/1/2026 last_day=31/3/2026 commission_category=CP1
TBDE code=01 description="Magazzino" state=1
TBDE code=50 description="Presso terzisti" state=3
)";

// A successful search rewrites `code` with the article's own code, here V-4 to VITE, so callers
// can go on with the variable they passed.
TEST(Articles, FoundByAnyOfTheirCodes) {
    TestCompany company(articles);
    DBMGRecord article;
    Text<16> code("V-4");
    EXPECT_TRUE(find_dbmg_by_any_code(code, article));
    EXPECT_EQ(code, "VITE");

    // Padded to twelve digits, 8001 is 000000008001. Its EAN-13 check digit is 9, since 8×1 + 1×3
    // = 11 and 9 more makes 20, which gives VITE's barcode 0000000080019.
    code = "8001";
    EXPECT_FALSE(find_dbmg_by_any_code(code, article, ScannerFlags::None));
    EXPECT_TRUE(find_dbmg_by_any_code(code, article, ScannerFlags::Barcode));
    EXPECT_EQ(code, "VITE");

    code = "NONE";
    EXPECT_FALSE(find_dbmg_by_any_code(code, article, ScannerFlags::Barcode));
    // A failed search leaves the typed code as it was.
    EXPECT_EQ(code, "NONE");
    code = "";
    // DADO has no alternative code or barcode, so an empty search must not be taken as matching
    // those blank fields.
    EXPECT_FALSE(find_dbmg_by_any_code(code, article));
}

// The customer's own class is consulted before the group's, and within a class the more specific
// row wins.
TEST(Articles, TheCustomersClassGivesPriceOrDiscount) {
    TestCompany company(articles);
    // Both the VITE row and the VT0001 row of the customer's class fit; the article row wins,
    // giving a net price instead of the 10 discount.
    const ClassPrice own = find_class_price("VITE", "C00001");
    EXPECT_EQ(own.answer, ClassPrice::NetPrice);
    EXPECT_EQ(own.net_price.second, 3.50_dec);
    // The group's class: an exact category wins over a category prefix.
    const ClassPrice dado = find_class_price("DADO", "C00001");
    EXPECT_EQ(dado.answer, ClassPrice::Discount);
    EXPECT_EQ(dado.discount, "5");
    // C00002 has no class of its own, so GR1 decides. Three of its rows fit VITE: prefix VT with
    // 2, producer F00001 with 3, and category plus producer with 7. The row matching on both is
    // taken.
    EXPECT_EQ(find_class_price("VITE", "C00002").discount, "7");
    EXPECT_EQ(find_class_price("BULL", "C00002").discount, "3");
    // A row for another article counts by its category as well.
    EXPECT_EQ(find_class_price("BULL", "C00001").discount, "4");
    // PANE's category AL0001 fits no row of GR1 and it has no producer; the row naming PANE is in
    // C00001's class, which C00002 does not use.
    EXPECT_EQ(find_class_price("PANE", "C00002").answer, ClassPrice::Nothing);

    // Changes the existing VITE row from 3.50 to 3.80. DADO has no article row in this class, so
    // the same call for it answers `ER_NO_KEY`.
    ASSERT_OK(set_class_article_price("VITE", {{}, 3.80_dec}, "C00001"));
    EXPECT_EQ(find_class_price("VITE", "C00001").net_price.second, 3.80_dec);
    EXPECT_EQ(set_class_article_price("DADO", {{}, 1_dec}, "C00001"), ER_NO_KEY);
}

TEST(Articles, AgreementsHoldOnTheirDaysForTheirParty) {
    TestCompany company(articles);
    const auto check = [](DayNumber day, std::string_view party) {
        return check_dbac_limits("ACC1", day, Text<6>(party), AgreementParty::Customer);
    };
    // The last day still belongs to the agreement; 1 April is the first one refused.
    EXPECT_EQ(check(DTDayFromYMD(2026, 3, 31), "C00001").answer, ok);
    EXPECT_EQ(check(DTDayFromYMD(2026, 3, 31), "C00001").commission_category, "CP1");
    EXPECT_EQ(check(DTDayFromYMD(2026, 4, 1), "C00001").answer, msg::day_outside_agreement);
    EXPECT_EQ(check(DTDayFromYMD(2026, 3, 1), "C00002").answer, msg::agreement_of_another_party);
    // An agreement code that is not in the archive sets no limits: even with no day given, the
    // answer is `ok`.
    EXPECT_EQ(check_dbac_limits("NONE", {}, "C00002", AgreementParty::Supplier).answer, ok);
}

TEST(Articles, RecordsByKeyAndRowsByNumber) {
    TestCompany company(articles);
    DBMGRecord article;
    // The returned `ErrorCode` doubles as the record id: positive when found, 0 when no record has
    // the key. A caller testing just for failure would miss the second case.
    const ErrorCode id = read_record_by_key_ref(DBMGRecord::archive_code, 1, ArticleKey::by_code("DADO").view(),
                                                writable_bytes_of(article), Warehouse::Reference);
    EXPECT_GT(id.value(), 0);
    EXPECT_EQ(article.code, "DADO");
    EXPECT_EQ(read_record_by_key_ref(DBMGRecord::archive_code, 1, ArticleKey::by_code("NONE").view(),
                                     writable_bytes_of(article), Warehouse::Reference),
              0);

    DBCSRecord group;
    ASSERT_OK(get_dbcs_by_code("GR1", group));
    DBRLRow row;
    RecordSpec spec{};
    // Rows are numbered within their head, so 3 is GR1's third row, the one for producer F00001.
    // Row 9 is past its four rows and fails.
    ASSERT_OK(read_detail_row_with_id(DBRLRow::archive_code, group.head.number, 3, writable_bytes_of(row), spec));
    EXPECT_EQ(row.producer, "F00001");
    EXPECT_GT(spec.id.get(), 0);
    EXPECT_TRUE(
        read_detail_row_with_id(DBRLRow::archive_code, group.head.number, 9, writable_bytes_of(row), spec).failed());
}

TEST(Articles, NotesAsTextInLinesOfForty) {
    TestCompany company(articles);
    DBMGRecord article;
    const RecordId id = must(db::required(db::find(article, ArticleKey::by_code, "VITE")));
    GrowBuffer notes(0);
    ASSERT_OK(BFAppend(notes, bytes_of(std::string_view("Vite a testa esagonale"))));
    ASSERT_OK(QRMWrite_Notes(DBMGRecord::archive_code, id, bytes_of(article.code), id, 0, notes));

    std::string text;
    ASSERT_OK(read_dbmg_notes_text("VITE", 100, true, text));
    // The text has 22 characters, and 18 spaces fill its line to 40. The limit of 100 does not
    // lengthen it further.
    EXPECT_EQ(text, "Vite a testa esagonale" + std::string(18, ' '));
    // With the flag off and a limit of 4, the text is cut to four characters and no padding is
    // added.
    ASSERT_OK(read_dbmg_notes_text("VITE", 4, false, text));
    EXPECT_EQ(text, "Vite");
}

// Codes are not slot numbers: 01 fills slot 0 and 50 fills slot 30. A slot with no matching table
// row, such as 5, keeps what the caller put there.
TEST(Articles, DepositTitles) {
    TestCompany company(articles);
    DepositTitleTable table{};
    table[5].description = "Non in tabella";
    load_deposit_titles(table);
    EXPECT_EQ(table[0].description, "Magazzino");
    EXPECT_EQ(table[30].state, GoodsState::AtThirdParties);
    EXPECT_EQ(table[5].description, "Non in tabella");
    EXPECT_EQ(classes_of(table).state[30], 3);
}

// C99999 is not among the customers, so the entry takes the session's counter customer, and the
// receipt's agent is not carried over.
TEST(TillReceipts, UnknownCustomersBecomeTheCounterCustomerAndScalesGiveTheQuantity) {
    TestCompany company(articles);
    company.change([](SystemStatus& status) { status.till = TillFlags::NormaliseCodes; });
    session().fiscal_meter.counter_customer = "C00099";
    DBSNRecord receipt;
    receipt.customer = "C99999";
    receipt.agent = "AG1";
    DBRSRow row;
    row.head = {.master = 1, .number = 1};
    row.operation = TillOperation::Sale;
    row.article = "PANE";
    row.quantity = 1_dec;
    row.amount_with_vat = {{}, 2.50_dec};

    ReceiptReplay replay;
    EXPECT_EQ(build_row_from_sale_line(company_rules(), row, receipt, replay), TillOperation::Sale);
    ASSERT_EQ(replay.unloads().size(), 1u);
    const MovementRowEntry& entry = replay.unloads()[0];
    EXPECT_EQ(entry.customer, "C00099");
    EXPECT_TRUE(entry.agent.is_blank());
    // PANE is priced by weight, so the quantity comes from the money: 2.50 paid at 5 per unit
    // gives 0.5, replacing the 1 on the row.
    EXPECT_EQ(entry.quantity, 0.5_dec);
    EXPECT_EQ(entry.unit_price.second, 5_dec);

    // Without a reference currency the price is the first one, which this article lacks.
    company.change([](SystemStatus& status) { status.reference_currency = AccountCurrency::Unset; });
    // A fresh replay keeps the first unload out of the count. With no price to divide by, the
    // quantity becomes zero, yet the unload is still recorded.
    ReceiptReplay unpriced;
    build_row_from_sale_line(company_rules(), row, receipt, unpriced);
    ASSERT_EQ(unpriced.unloads().size(), 1u);
    EXPECT_TRUE(unpriced.unloads()[0].quantity.is_zero());
    EXPECT_EQ(unpriced.unloads()[0].unit_price, AmountPair());
}

} // namespace
