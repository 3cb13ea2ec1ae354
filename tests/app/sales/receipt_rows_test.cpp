// A till receipt brought into a fiscal document: the receipt of the number, day and cash register chosen, a text row
// that names it, and its lines priced without VAT; what the articles lack is named, and a document whose goods moved
// already takes no receipt.
#include "app/archives/till_receipts.h"
#include "app/shell/messages.h"
#include "records/sales/dbsn.h"
#include "resources/warehouse/lot_messages.h"
#include "resources/warehouse/messages.h"
#include "tests/app/sales/document_fixture.h"

namespace {

// Imports stored till receipts into an open document and checks the rows, the flags and the
// messages that result. A test stores receipts with add_receipt(), whose lines are of this type,
// names one with choose(), and runs the import through the driver. The import then writes a text
// row that names the receipt, followed by its lines priced without VAT, or raises an alert. Once a
// receipt is in, the document's from_receipts flag is set, and later tests rely on it to keep the
// goods from moving again. When an alert is expected, the tests answer it before they look at the
// rows.
struct Line {
    std::string article;
    int quantity;
    std::string amount; ///< VAT included
};

class DocumentReceipts : public DocumentStore {
protected:
    DocumentReceipts() {
        add(article("PANE"));
        DBMGRecord scanned = article("LATTE");
        scanned.barcode = Text<16>("8001234567890");
        add(scanned);
        // Till lines name articles by their code unless a test switches the setting to barcodes.
        set_status([](SystemStatus& status) { status.till_code = ArticleCodeKind::ArticleCode; });
    }

    /// A receipt stored with raw puts, its lines as sales.
    void add_receipt(int number, int till, DayNumber day, const std::vector<Line>& lines) {
        driver.call([&] {
            DBSNRecord receipt{};
            // This running number is separate from the receipt's own, so two tills can both have a
            // receipt 12.
            receipt.head.number = ++last_receipt;
            receipt.receipt_number = static_cast<std::int16_t>(number);
            receipt.till = static_cast<std::int16_t>(till);
            receipt.date = day;
            // On success the returned value carries the new record's id, which ties the rows below
            // to their receipt.
            const ErrorCode id = db::append(receipt);
            ASSERT_OK(id);
            std::int16_t row_number = 0;
            for (const Line& line : lines) {
                DBRSRow row{};
                // Row numbers start at 1 for each receipt, since the counter is incremented before
                // use.
                row.head = {.master = id.value(), .number = ++row_number};
                row.operation = TillOperation::Sale;
                row.article = Text<16>(line.article);
                row.quantity = units(line.quantity);
                row.amount_with_vat = euros(line.amount);
                ASSERT_OK(db::append(row));
            }
        });
    }
    void choose(int number, int till, DayNumber day) {
        // The choice is put where the receipt dialog would leave it, so the import runs without
        // opening the dialog.
        sub_dialogs(archive).receipt = ChosenReceipt{
            .number = static_cast<std::int16_t>(number), .date = day, .till = static_cast<std::int16_t>(till)};
    }

    DayNumber day = day_from_calendar({2026, 3, 15}).value();
    std::int32_t last_receipt = 0;
};

TEST_F(DocumentReceipts, TheChosenTillsReceiptFollowsTheLastRowPricedWithoutVat) {
    add_receipt(12, 1, day, {{"PANE", 1, "1.22"}});
    // Both receipts have the same number and day, so only the till tells them apart. The second
    // line, with quantity 0, tests the unit price where there is nothing to divide by.
    add_receipt(12, 2, day, {{"PANE", 3, "36.60"}, {"PANE", 0, "0"}});
    driver.call([&] {
        // The gap between R1 and R2 shows that the import starts after the last filled row and
        // does not use the first empty one.
        type_codes({"R1", "", "R2"});
        choose(12, 2, day);
        ASSERT_OK(import_receipt_into_document(state()));
        // Row 3 is the text row, marked by sixteen # signs in place of an article code; the
        // receipt's two lines follow in rows 4 and 5.
        EXPECT_EQ(codes(0, 6), (std::vector<std::string>{"R1", "", "R2", std::string(16, '#'), "PANE", "PANE"}));
        EXPECT_EQ(text_of(entry(3).shown.ride), "Scontrino n.12 del 15/03/26 (Cassa 2)");
        EXPECT_EQ(entry(4).shown.riqt, units(3));
        // 36,60 for three pieces is 12,20 each with VAT, and 12,20 / 1,22 gives 10,00.
        EXPECT_TRUE(entry(4).shown.ripu == euros("10.00")) << DNToText(entry(4).shown.ripu.second);
        EXPECT_TRUE(entry(5).shown.riqt.is_zero()) << "a line of no quantity divides by nothing";
        EXPECT_TRUE(entry(5).shown.ripu == AmountPair{});
        EXPECT_TRUE(state().from_receipts);
        EXPECT_FALSE(sub_dialogs(archive).receipt) << "the choice is taken once";

        const std::vector<ReceiptOfDay> listed = db::value_or_reported(receipts_of_day(day));
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[1].head.till.get(), 2);
        EXPECT_EQ(listed[1].total.second, 36.60_dec);
    });
}

TEST_F(DocumentReceipts, AReceiptThatIsNotThereIsNotReplacedByTheNextOne) {
    // Only receipt 13 is stored while 12 is asked for: a search that settles for the next record
    // would bring in the wrong one.
    add_receipt(13, 1, day, {{"PANE", 1, "1.22"}});
    driver.call([&] {
        type_codes({"R1"});
        choose(12, 1, day);
        (void)import_receipt_into_document(state());
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("Lo scontrino scelto non c"));
    driver.answer("Correggi");
    driver.call([&] {
        // Not even the text row is written when the receipt is not found.
        EXPECT_EQ(codes(0, 2), (std::vector<std::string>{"R1", ""}));
        EXPECT_FALSE(state().from_receipts);
    });
}

TEST_F(DocumentReceipts, ByBarcodeWithTheLinesThatTheArticlesLackNamed) {
    set_status([](SystemStatus& status) { status.till_code = ArticleCodeKind::Barcode; });
    // Only the first line matches a barcode. 9999 is unknown, and PANE exists as an article code
    // but not as a barcode, so both are reported as lacking.
    add_receipt(5, 1, day, {{"8001234567890", 1, "2.44"}, {"9999", 1, "1.00"}, {"PANE", 1, "1.00"}});
    driver.call([&] {
        choose(5, 1, day);
        (void)import_receipt_into_document(state());
    });
    ASSERT_TRUE(driver.alert());
    // The codes that were not found are gathered into one message, in the order of the receipt's
    // lines.
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("9999, PANE"));
    driver.answer("Correggi");
    driver.call([&] {
        // The lines that were not found leave no empty rows: the text row and LATTE stand next to
        // each other.
        EXPECT_EQ(codes(0, 3), (std::vector<std::string>{std::string(16, '#'), "LATTE", ""}));
        // 2,44 with VAT for one piece is 2,00 without it.
        EXPECT_TRUE(entry(1).shown.ripu == euros("2.00"));
    });
}

TEST_F(DocumentReceipts, AssociatedArticlesThatNameEachOtherStopTheImport) {
    DBMGRecord first = article("ASSO1", "0", ArticleType::Associated);
    // Each of the two articles names the other as its primary one, so following the link from
    // either never reaches an ordinary article.
    first.primary_article = Text<16>("ASSO2");
    DBMGRecord second = article("ASSO2", "0", ArticleType::Associated);
    second.primary_article = Text<16>("ASSO1");
    add(first);
    add(second);
    // The order of the lines matters: one is written, one is missed, the third stops the import,
    // and the last PANE must not be reached.
    add_receipt(7, 1, day, {{"PANE", 1, "1.22"}, {"9999", 1, "1.00"}, {"ASSO1", 1, "1.22"}, {"PANE", 2, "2.44"}});
    driver.call([&] {
        choose(7, 1, day);
        (void)import_receipt_into_document(state());
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->text, message_text(msg::linked_article_unreadable));
    // The second alert comes up only after the first is answered, so the two are checked in turn.
    driver.answer("Correggi");
    ASSERT_TRUE(driver.alert()) << "the lines missed before the stop are named too";
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("9999"));
    driver.answer("Correggi");
    driver.call([&] {
        EXPECT_EQ(codes(0, 3), (std::vector<std::string>{std::string(16, '#'), "PANE", ""}))
            << "the rows written before stay";
    });
}

TEST_F(DocumentReceipts, AStoredDocumentWhoseGoodsMovedTakesNoReceipt) {
    add_receipt(8, 1, day, {{"PANE", 1, "1.22"}});
    driver.call([&] {
        // The record id makes the window's document a stored one, and the movement number says
        // that its goods have already moved.
        archive.window.record_id = 40;
        state().movement_number = 3;
        type_codes({"R1"});
        choose(8, 1, day);
        (void)import_receipt_into_document(state());
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("un movimento di magazzino"));
    driver.answer("Correggi");
    driver.call([&] {
        EXPECT_EQ(codes(0, 2), (std::vector<std::string>{"R1", ""}));
        EXPECT_FALSE(state().from_receipts);
    });
}

// A stored document takes a receipt only where its head makes no movement of its own, whatever its rows: a save
// keeps its flags, so the receipt's goods would otherwise move again.
TEST_F(DocumentReceipts, AStoredDocumentTakesAReceiptOnlyWhereItsHeadMovesNothing) {
    struct Case {
        const char* causal;
        DocumentKind kind;
        DocumentFlags flags;
        bool refused;
    };
    // Only the first case is refused: a stored invoice with a causal and no flags. Each of the
    // others changes one thing, the causal, the kind or the deferred flag, and that alone lets the
    // receipt in.
    const Case cases[] = {
        {"V", DocumentKind::Invoice, DocumentFlags::None, true},
        {"", DocumentKind::Invoice, DocumentFlags::None, false},
        {"V", DocumentKind::ProForma, DocumentFlags::None, false},
        {"V", DocumentKind::Invoice, DocumentFlags::Deferred, false},
    };
    add_receipt(8, 1, day, {{"PANE", 1, "1.22"}});
    for (const Case& tried : cases) {
        SCOPED_TRACE(std::string("causal '") + tried.causal + "', kind " + std::to_string(int(tried.kind)));
        driver.call([&] {
            // All cases share one open document, so the rows and the receipt flag left by the
            // previous case are cleared first.
            for (int row = 0; row < 3; ++row)
                clear_doc_row_entry(state(), row);
            archive.window.record_id = 40;
            state().from_receipts = false;
            state().flags = tried.flags;
            head().causal = Text<4>(tried.causal);
            head().kind = tried.kind;
            // The text row moves no goods, so a refusal can come only from the head. It also fills
            // row 0, which puts the receipt's text in row 1 and PANE in row 2.
            set_text_row(state(), 0, "solo testo");
            choose(8, 1, day);
            (void)import_receipt_into_document(state());
        });
        EXPECT_EQ(driver.alert().has_value(), tried.refused);
        if (driver.alert()) {
            EXPECT_THAT(driver.alert()->text, testing::HasSubstr("un movimento di magazzino"));
            driver.answer("Correggi");
        }
        driver.call([&] {
            // A refused import leaves row 2 empty and the flag unset; an accepted one changes
            // both.
            EXPECT_EQ(text_of(entry(2).shown.rica), tried.refused ? "" : "PANE");
            EXPECT_EQ(state().from_receipts, !tried.refused);
        });
    }
}

// A stored document without a causal takes a receipt; given a causal afterwards, it still moves none of the goods that
// moved at the till.
TEST_F(DocumentReceipts, AStoredDocumentThatTookAReceiptMovesNoGoodsWhenGivenACausalLater) {
    add_receipt(10, 1, day, {{"PANE", 1, "1.22"}});
    driver.call([&] {
        archive.window.record_id = 40;
        state().flags = DocumentFlags::None;
        // The import is accepted because the head has no causal at this point; giving it one
        // afterwards is what the test is about.
        head().causal = Text<4>();
        head().kind = DocumentKind::Invoice;
        choose(10, 1, day);
        ASSERT_OK(import_receipt_into_document(state()));
        head().causal = Text<4>("V");
        EXPECT_FALSE(document_makes_movement(state()));
        // Clearing the flag by hand changes the answer with the same rows and head, which shows
        // that the flag alone held the movement back.
        state().from_receipts = false;
        EXPECT_TRUE(document_makes_movement(state())) << "the same rows typed would move the goods";
    });
}

// A new document made from receipts moves no goods of its own: its rows kept by lots are marked for their quantity,
// yet the save asks for no lots.
TEST_F(DocumentReceipts, ANewDocumentFromAReceiptAsksForNoLots) {
    DBMGRecord lotted = article("LOTTO");
    lotted.has_lots = YesNo::Yes;
    add(lotted);
    keep_unload_lots(day);
    add_receipt(9, 1, day, {{"LOTTO", 2, "2.44"}});
    driver.call([&] {
        head().causal = Text<4>("V");
        head().kind = DocumentKind::Invoice;
        choose(9, 1, day);
        ASSERT_OK(import_receipt_into_document(state()));
        // The row is still marked as needing lots; the check below passes because the document
        // comes from a receipt, not because the mark is missing.
        EXPECT_EQ(entry(1).shown.risl, document_lot_due);
        EXPECT_OK(check_row_lots_complete(state()));
        state().from_receipts = false;
        EXPECT_EQ(check_row_lots_complete(state()), msg::lots_not_matching) << "the same rows typed would need lots";
    });
}

// Shown on a later page that is still empty, the receipt starts at that page's first row.
TEST_F(DocumentReceipts, OnAnEmptyLaterPageTheReceiptStartsAtItsFirstRow) {
    add_receipt(10, 1, day, {{"PANE", 1, "1.22"}});
    driver.call([&] {
        type_codes({"R1"});
        // Rows for two pages must exist before the window is moved to the second.
        ASSERT_TRUE(ensure_document_rows(state(), 2 * document_page_rows));
        // Pages count from zero, so page 1 begins at row document_page_rows.
        archive.window.current_page = 1;
        choose(10, 1, day);
        ASSERT_OK(import_receipt_into_document(state()));
        // The row after R1 stays empty: the page on show, not the last filled row of the document,
        // decides where the receipt goes here.
        EXPECT_EQ(codes(0, 2), (std::vector<std::string>{"R1", ""}));
        EXPECT_EQ(codes(document_page_rows, document_page_rows + 3),
                  (std::vector<std::string>{std::string(16, '#'), "PANE", ""}));
    });
}

} // namespace
