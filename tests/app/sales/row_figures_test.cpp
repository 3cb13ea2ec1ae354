// The stock figures of a fiscal document's row as the document leaves them: the rows of the same article count
// together, the rows as loaded are taken back from the stock that already holds them, the causal's class says which
// way the goods go, and a document that makes no movement changes nothing.
#include "app/archives/row_pages.h"
#include "app/sales/documents/document_state.h"
#include "tests/app/sales/document_archive.h"
#include "tests/support/testing.h"

namespace {

constexpr std::int32_t screws = 7;
constexpr std::int32_t nails = 8;

/// A document window's descriptor and state without the window: its head record and a page of rows.
class RowFigures : public testing::Test {
protected:
    RowFigures() {
        archive.code = DBDFRecord::archive_code;
        archive.page_row_width = sizeof(DocumentRowsRow);
        archive.page_row_stride = sizeof(DocumentRowEntry);
        archive.flags = ArchiveFlags::PagedRows;
        head().causal = Text<4>("VE");
        set_kind(DocumentKind::DeliveryNote, DocumentMovement::Unload);
        EXPECT_TRUE(ensure_document_rows(state(), document_page_rows));
    }

    DocumentWindowState& state() { return document_state(archive); }
    DBDFRecord& head() { return archive.record_of<DBDFRecord>(); }
    DocumentRowEntry& entry(int row) { return document_row(archive, row); }

    void set_kind(DocumentKind kind, DocumentMovement movement) {
        TBTDRecord type{};
        type.kind = kind;
        state().type = type;
        state().movement = movement;
    }

    /// A row of goods of the article, with the article's figures as the row read them.
    DocumentRowEntry& goods(int row, std::int32_t article, int quantity) {
        DocumentRowEntry& made = entry(row);
        made.shown.rica = Text<16>(article == screws ? "VITE" : "CHIODO");
        made.shown.riqt = units(quantity);
        made.fiscal_quantity = units(quantity);
        made.article_id = article;
        made.flags = DocumentRowFlags::InUse;
        made.stock = units(10);
        made.on_customer_orders = units(6);
        made.on_supplier_orders = units(3);
        return made;
    }
    /// As a stored document loads it: the article's stock already holds the row.
    DocumentRowEntry& loaded_goods(int row, std::int32_t article, int quantity) {
        DocumentRowEntry& made = goods(row, article, quantity);
        made.loaded_article_id = article;
        made.loaded_fiscal_quantity = units(quantity);
        return made;
    }

    /// A stored document whose movement moved its rows as the causal's class then said.
    void reopened(DocumentMovement loaded) {
        state().movement_number = 41;
        state().loaded_movement = loaded;
    }

    Quantity stock_after(int row) {
        compute_row_availability(state(), row);
        return entry(row).stock_after;
    }

    ArchiveDesc archive;
};

TEST_F(RowFigures, TwoRowsOfOneArticleShowTheStockAfterBothAndOrdersDeliveredAreNoLongerCommitted) {
    goods(0, screws, 3);
    goods(1, nails, 4);
    goods(2, screws, 2).shown.rino = 12;
    // A text row and a row left blank in between count for nothing.
    set_text_row(state(), 3, "Consegna al magazzino");
    goods(5, screws, 1).flags = DocumentRowFlags::None;

    for (const int row : {0, 2}) {
        compute_row_availability(state(), row);
        EXPECT_EQ(entry(row).stock_after, units(5)) << row;
        EXPECT_EQ(entry(row).committed_after, units(4)) << "only the row from the order delivers it";
        EXPECT_EQ(entry(row).available, units(1));
        EXPECT_EQ(entry(row).future_stock, units(4)) << "available and what the suppliers will bring";
    }
    EXPECT_EQ(stock_after(1), units(6));
}

TEST_F(RowFigures, AReopenedDocumentTakesBackWhatItsMovementAlreadyMoved) {
    set_kind(DocumentKind::Invoice, DocumentMovement::Unload);
    reopened(DocumentMovement::Unload);
    loaded_goods(0, screws, 3);
    EXPECT_EQ(stock_after(0), units(10)) << "unchanged, it shows the stock read";

    entry(0).fiscal_quantity = units(5);
    EXPECT_EQ(stock_after(0), units(8)) << "two more go out";

    // The row now names another article, and a new row the first one: it gets the row's three back.
    DocumentRowEntry& changed = goods(0, nails, 1);
    changed.stock = units(20);
    EXPECT_EQ(stock_after(0), units(19));
    goods(1, screws, 1);
    EXPECT_EQ(stock_after(1), units(12));
}

TEST_F(RowFigures, AStoredDocumentWhoseCausalChangesTakesItsRowsBackAsTheLoadedCausalMovedThem) {
    // A delivery note that unloaded 3: the 10 read were 13 before it.
    reopened(DocumentMovement::Unload);
    loaded_goods(0, screws, 3);
    const struct {
        const char* what;
        DocumentMovement now;
        const char* causal;
        int expected;
    } cases[] = {
        {"still unloading", DocumentMovement::Unload, "VE", 10},
        {"now loading: the 3 come back and 3 more come in", DocumentMovement::Load, "RE", 16},
        {"now between warehouses: only the 3 come back", DocumentMovement::Other, "TR", 13},
        {"now without causal", DocumentMovement::None, "", 13},
    };
    for (const auto& c : cases) {
        set_kind(DocumentKind::DeliveryNote, c.now);
        head().causal = Text<4>(c.causal);
        EXPECT_EQ(stock_after(0), units(c.expected)) << c.what;
    }
}

TEST_F(RowFigures, ARowsLoadedQuantityIsCommittedAgainToTheOrderItHadWhenLoadedNotToTheOneItHasNow) {
    // A delivery note that delivered 3 (the 6 read are what the orders still want after it).
    reopened(DocumentMovement::Unload);
    const struct {
        const char* what;
        std::int32_t loaded_order;
        std::int32_t order_now;
        int expected;
    } cases[] = {
        {"from an order, still from it", 12, 12, 6},
        {"from an order, its link now cleared: the 3 are wanted again", 12, 0, 9},
        {"from no order, now linked to one: 3 more delivered", 0, 12, 3},
        {"from no order, still from none", 0, 0, 6},
    };
    for (const auto& c : cases) {
        DocumentRowEntry& row = loaded_goods(0, screws, 3);
        row.loaded_order = c.loaded_order;
        row.shown.rino = c.order_now;
        compute_row_availability(state(), 0);
        EXPECT_EQ(entry(0).committed_after, units(c.expected)) << c.what;
    }
}

TEST_F(RowFigures, TheCausalsClassSaysWhichWayTheStockGoesAndADocumentWithoutMovementChangesNothing) {
    struct Case {
        const char* what;
        DocumentKind kind;
        DocumentMovement movement;
        const char* causal;
        DocumentFlags flags;
        int expected;
    };
    const Case cases[] = {
        {"a credit note's causal loads", DocumentKind::CreditNote, DocumentMovement::Load, "RE", DocumentFlags::None,
         12},
        {"a credit note whose causal unloads", DocumentKind::CreditNote, DocumentMovement::Unload, "VE",
         DocumentFlags::None, 8},
        {"an invoice whose causal takes goods back", DocumentKind::Invoice, DocumentMovement::Load, "RE",
         DocumentFlags::None, 12},
        {"a transfer between titles", DocumentKind::DeliveryNote, DocumentMovement::Other, "TR", DocumentFlags::None,
         10},
        {"a pro-forma", DocumentKind::ProForma, DocumentMovement::Unload, "VE", DocumentFlags::None, 10},
        {"no causal", DocumentKind::Invoice, DocumentMovement::None, "", DocumentFlags::None, 10},
        {"a deferred invoice", DocumentKind::Invoice, DocumentMovement::Unload, "VE", DocumentFlags::Deferred, 10},
    };
    goods(0, screws, 2);
    for (const Case& c : cases) {
        set_kind(c.kind, c.movement);
        head().causal = Text<4>(c.causal);
        state().flags = c.flags;
        EXPECT_EQ(stock_after(0), units(c.expected)) << c.what;
    }

    // A stored pro-forma made no movement: its loaded rows are not in the stock either.
    set_kind(DocumentKind::ProForma, DocumentMovement::Unload);
    state().flags = DocumentFlags::None;
    state().movement_number = 0;
    loaded_goods(0, screws, 2);
    entry(0).fiscal_quantity = units(7);
    EXPECT_EQ(stock_after(0), units(10));
}

TEST_F(RowFigures, ARowWithoutArticleShowsNoStock) {
    DocumentRowEntry& row = goods(0, screws, 2);
    row.stock_after = units(4);
    row.article_id = -1;
    EXPECT_EQ(stock_after(0), units(0));
    row.article_id = 0;
    row.stock_after = units(4);
    EXPECT_EQ(stock_after(0), units(4)) << "a row being filled keeps what it showed";
}

} // namespace
