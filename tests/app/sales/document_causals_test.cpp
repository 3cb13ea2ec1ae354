// The causals a fiscal document takes: a type or a causal that does not suit the document's kind is refused and the
// one before stays, and a warehouse causal of another class marks the rows' lots again.
#include "app/sales/documents/document_head_parts.h"
#include "records/rules/causals.h"
#include "records/tables/tbcc.h"
#include "resources/archives/rules.h"
#include "resources/tables/sales_tables.h"
#include "tests/app/sales/document_fixture.h"

namespace {

class DocumentCausals : public DocumentStore {
protected:
    DocumentCausals() {
        driver.call([&] {
            put_stock_causal("XV", StockCausalType::Sale);
            put_stock_causal("XR", StockCausalType::CustomerReturn);
            put_accounting_causal("XF", CausalType::CustomerInvoice);
            put_accounting_causal("XG", CausalType::General);
            put_type("X1", DocumentKind::Invoice, "XV", "XF");
            put_type("X2", DocumentKind::CreditNote, "XV", "XF");
            put_type("X3", DocumentKind::Invoice, "XV", "XG");
            put_type("X4", DocumentKind::CreditNote, "XR", "XF");
        });
    }

    static void put_stock_causal(std::string_view code, StockCausalType type) {
        if (must(db::find_id(StockCausalKey::by_code, Text<4>(code))) != 0)
            return;
        TBCMRecord causal{};
        causal.code = Text<4>(code);
        causal.description = "Causale";
        causal.goods = CausalGoods::Own;
        causal.type = type;
        causal.is_to_invoice = YesNo::Yes;
        ASSERT_OK(db::append(causal));
    }
    static void put_accounting_causal(std::string_view code, CausalType type) {
        if (must(db::find_id(AccountingCausalKey::by_code, Text<4>(code))) != 0)
            return;
        TBCCRecord causal{};
        causal.code = Text<4>(code);
        causal.description = "Fattura";
        causal.type = type;
        ASSERT_OK(db::append(causal));
    }
    static void put_type(std::string_view code, DocumentKind kind, std::string_view stock,
                         std::string_view accounting) {
        if (must(db::find_id(DocumentTypeKey::by_code, Text<2>(code))) != 0)
            return;
        TBTDRecord type{};
        type.code = Text<2>(code);
        type.description = "Tipo";
        type.kind = kind;
        type.stock_causal = Text<4>(stock);
        type.accounting_causal = Text<4>(accounting);
        ASSERT_OK(db::append(type));
    }
};

TEST_F(DocumentCausals, ATypeWhoseCausalsDoNotSuitItsKindIsRefusedAndTheTypeBeforeStays) {
    struct Case {
        const char* type;
        ErrorCode answer;
        const char* kept;
    };
    const Case cases[] = {
        {"X1", ok, "X1"},
        {"X2", msg::causal_does_not_fit_document, "X1"}, // a credit note that would unload the goods
        {"X3", msg::causal_not_for_sales, "X1"},         // an accounting causal of no customer's document
        {"X4", ok, "X4"},                                // a credit note that takes the goods back
        {"ZZ", ok, "X4"},                                // no such type: nothing to preview
    };
    for (const Case& c : cases)
        driver.call([&] {
            EXPECT_EQ(preview_document_number(state(), Text<2>(c.type)), c.answer) << c.type;
            ASSERT_TRUE(state().type) << c.type;
            EXPECT_EQ(text_of(state().type->code), c.kept) << c.type;
        });
    driver.call([&] {
        EXPECT_EQ(state().movement, DocumentMovement::Load) << "the return's causal is the one taken";
        // A causal typed that does not suit the credit note keeps the one taken before.
        EXPECT_EQ(take_stock_causal(state(), Text<4>("XV")), msg::causal_does_not_fit_document);
        EXPECT_EQ(state().movement, DocumentMovement::Load);
        EXPECT_EQ(text_of(state().causal->code), "XR");
        EXPECT_EQ(check_document_causals(DocumentKind::DeliveryNote, Text<4>("XV"), Text<4>()), ok);
    });
}

TEST_F(DocumentCausals, ACausalOfAnotherClassMarksTheRowsLotsAgain) {
    const DayNumber day = day_from_calendar({2026, 3, 15}).value();
    set_status([&](SystemStatus& status) {
        status.lot_managed_in = LotMovementFlags::Unload;
        status.lot_unloads_since = day;
    });
    head().date = day;
    DocumentRowEntry& row = entry(0);
    row.shown.rica = Text<16>("VITE");
    row.shown.riqt = units(3);
    row.shown.risl = document_lot_none;
    row.lot_flag = document_article_uses_lots;
    row.flags = DocumentRowFlags::InUse;
    type_codes({"VITE", "CHIODO"});
    entry(1).shown.risl = document_lot_none;
    driver.call([&] {
        // A delivery note that unloads: lots are due for the row of an article kept by lots, not for the other.
        ASSERT_OK(take_stock_causal(state(), Text<4>("XV")));
        EXPECT_EQ(entry(0).shown.risl, document_lot_due);
        EXPECT_EQ(entry(1).shown.risl, document_lot_none);
        ASSERT_OK(take_stock_causal(state(), Text<4>()));
        EXPECT_EQ(entry(0).shown.risl, document_lot_none);
    });
}

} // namespace
