// The totals of the open fiscal document: its rows in use make the summary, the stamp duty that the term calls for is
// computed and goes into the total, and is cleared once the term no longer calls for it, while a typed one stays;
// the instalments follow the date and the term.
#include "app/archives/row_pages.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/session_area.h"
#include "tests/support/testing.h"

namespace {

AmountPair euros(int count) { return {{}, Amount::from_units(count, 0)}; }

class DocumentTotalsOfTheWindow : public testing::Test {
protected:
    DocumentTotalsOfTheWindow() {
        archive.code = DBDFRecord::archive_code;
        archive.page_row_width = sizeof(DocumentRowsRow);
        archive.page_row_stride = sizeof(DocumentRowEntry);
        archive.flags = ArchiveFlags::PagedRows;
        EXPECT_TRUE(ensure_document_rows(state(), document_page_rows));
        saved_fixed = session().fixed_data;
        session().fixed_data.draft_stamp_per_thousand = Percent::from_units(12, 0);
        head().date = DayNumber(45000);
        head().charges_expenses = YesNo::Yes;
        draft.code = Text<8>("TR30");
        draft.kind = PaymentKind::Draft;
        draft.instalment_count = 1;
        draft.intervals[0] = 30;
        cash.code = Text<8>("CONT");
        cash.kind = PaymentKind::Cash;
        cash.instalment_count = 1;
    }
    ~DocumentTotalsOfTheWindow() override { session().fixed_data = saved_fixed; }

    DocumentWindowState& state() { return document_state(archive); }
    DBDFRecord& head() { return archive.record_of<DBDFRecord>(); }

    void sell(int row, int price, std::string_view vat_code, int rate) {
        DocumentRowEntry& entry = document_row(archive, row);
        entry.shown.rica = Text<16>("VITE");
        entry.shown.riqt = Quantity::from_units(1, 0);
        entry.shown.ripu = euros(price);
        entry.shown.rici = Text<4>(vat_code);
        entry.vat_rate = Percent::from_units(rate, 0);
        entry.flags = DocumentRowFlags::InUse | DocumentRowFlags::HasVatCode;
    }

    /// The totals again, and the stamp as a save would take it from the head.
    void refresh() {
        ASSERT_OK(refresh_doc_totals(state()));
        head().stamp_duty = state().totals.stamp.amount;
    }

    ArchiveDesc archive;
    CompanyFixedData saved_fixed;
    TBPGRecord draft{};
    TBPGRecord cash{};
};

TEST_F(DocumentTotalsOfTheWindow, TheComputedStampGoesWithTheTermAndATypedOneStays) {
    sell(0, 1000, "22", 22);
    sell(1, 500, "22", 22);
    document_row(archive, 1).flags = DocumentRowFlags::None; // typed, not yet counted
    set_text_row(state(), 2, "Consegna in cantiere");
    state().payment_term = draft;

    refresh();
    EXPECT_EQ(state().totals.taxable, euros(1000));
    EXPECT_EQ(state().totals.vat, euros(220));
    ASSERT_TRUE(state().totals.stamp.computed);
    ASSERT_TRUE(state().totals.stamp.amount.second.is_positive());
    AmountPair expected = euros(1220);
    expected.second = Amount::from_units(1220 + DNToInteger(state().totals.stamp.amount.second), 0);
    EXPECT_EQ(state().totals.total, expected) << "the total holds the stamp";
    EXPECT_EQ(state().summary.used_lines(), 1);
    const DayNumber first_due = state().due_dates.table[0].due;
    EXPECT_TRUE(first_due.is_set());

    // Cash calls for no stamp: the computed one goes, and the total with it.
    state().payment_term = cash;
    refresh();
    EXPECT_TRUE(state().totals.stamp.amount.second.is_zero());
    EXPECT_EQ(state().totals.total, euros(1220));

    // A stamp typed in the head stays under any term that does not compute one.
    head().stamp_duty = euros(2);
    ASSERT_OK(refresh_doc_totals(state()));
    EXPECT_EQ(state().totals.stamp.amount, euros(2));
    EXPECT_EQ(state().totals.total, euros(1222));

    // A new date gives the instalments of the new date.
    state().payment_term = draft;
    head().stamp_duty = {};
    refresh();
    head().date = DayNumber(45010);
    refresh();
    EXPECT_EQ(state().due_dates.table[0].due, DayNumber(first_due.value() + 10));
}

} // namespace
