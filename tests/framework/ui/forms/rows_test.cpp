/*
 * Drives a form of 100 rows, three fields each, by keys, window messages and direct calls, then
 * compares what is shown, where the caret is and what the record holds. Fields are numbered from 1
 * across the rows, so a field code and a row number together give one field number. The tests
 * count rows from 1, while first_visible_row counts from 0. Calls that move or fill the form go
 * through driver.call, and the checks read the outcome afterwards.
 */
#include "tests/framework/ui/forms/form_fixture.h"

namespace {

class Rows : public FormFixture {
protected:
    FormDriver form = open(windows::rows);
    DemoRowsForm& record() { return record_of<DemoRowsForm>(form); }
    void go_to(int row, FourCharCode field) {
        // Each row adds three fields, so row 12 begins 33 fields after row 1.
        driver.call(
            [&] { (void)FMGotoField(form.view(), false, (row - 1) * 3 + FMFieldIndex(form.view(), field) - 1); });
    }
};

TEST_F(Rows, MovingOnIntoARowOutOfViewScrollsByOne) {
    go_to(12, "QUAN"_cc);
    EXPECT_EQ(form.view().first_visible_row(), 0);
    // TOTA, the third field, is passed over, so Tab goes from QUAN to ARTI of the next row. Twelve
    // rows are in view, and one step of scrolling brings in row 13.
    driver.key("Tab");
    EXPECT_EQ(form.current(), "ARTI");
    EXPECT_EQ(form.current_row(), 13);
    EXPECT_EQ(form.view().first_visible_row(), 1);

    driver.type("vite");
    driver.key("Alt+Return");
    EXPECT_EQ(form.current_row(), 14) << "left Alt with Return moves down a row";
    EXPECT_EQ(text_of(form.view().record().subspan(12 * sizeof(DemoRowsRow), 16)), "VITE            ");
    EXPECT_EQ(record().rows[12].arti.view(), "VITE            ");

    // A distance past the end is cut to the last full view: 100 rows less 12 gives 88, counted
    // from 0.
    driver.call([&] { form.view().scroll_rows(32767); });
    EXPECT_EQ(form.view().first_visible_row() + 1, 89) << "rows 89 to 100 are the last to be shown";
    EXPECT_EQ(form.text("Articolo", 100), "");
}

TEST_F(Rows, TheArrowsGoUpAndDownTheRowsInTheSameColumn) {
    go_to(2, "QUAN"_cc);
    driver.type("4");
    driver.key("Down");
    EXPECT_EQ(form.current(), "QUAN");
    EXPECT_EQ(form.current_row(), 3);
    EXPECT_EQ(form.text("Q.tà", 2), "4") << "what was typed is kept";
    driver.key("Up");
    driver.key("Up");
    EXPECT_EQ(form.current_row(), 1);
    driver.key("Up");
    EXPECT_EQ(form.current(), "QUAN") << "the first row stays, in the form";
    EXPECT_EQ(form.current_row(), 1);
}

TEST_F(Rows, AProcedureThatSetsAnotherFieldShowsItAtOnce) {
    react = [&](FieldCall& call) {
        if (call.code == "QUAN"_cc) {
            // For QUAN of row 3, which is field 8, this gives (8 - 1) / 3 + 1 = 3.
            const int row = (FMCurrentField(call.view) - 1) / 3 + 1;
            AmountPair total;
            total.first = 25.50_dec;
            total.second = 25.50_dec;
            (void)FMSetFieldAndUpdate(call.view, FMRowField(call.view, "TOTA"_cc, row).value(), total);
        }
        return ok;
    };
    go_to(3, "QUAN"_cc);
    driver.type("2");
    driver.key("Tab");
    EXPECT_EQ(form.text("Importo", 3), "25,50");
    EXPECT_TRUE(form.is_protected("Importo", 3));
    EXPECT_EQ(form.current_row(), 4);
}

TEST_F(Rows, FillingEveryFieldByNumberChangesOnlyTheRecordUntilRedrawn) {
    driver.call([&] {
        // 1, 4, 7 and so on up to 298 are the ARTI fields of the 100 rows.
        for (int field = 1; field <= 300; field += 3)
            (void)FMSetFieldText(form.view(), field, "PEZZO");
        // Field 0 names no single field: the message redraws the form from the record.
        WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, 0, nullptr);
    });
    EXPECT_EQ(record().rows[99].arti.view().substr(0, 5), "PEZZO");
    EXPECT_EQ(form.text("Articolo", 1), "PEZZO");
    EXPECT_EQ(FMSetFieldText(form.view(), 301, "x"), ER_PARAM);

    form.enter("Articolo", "vite");
    driver.call([&] {
        (void)FMSetFieldText(form.view(), 1, "BULLONE");
        (void)FMSetFieldText(form.view(), 4, "BULLONE");
        WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, 0, nullptr);
    });
    EXPECT_EQ(form.text("Articolo", 1), "VITE") << "what is being typed stays";
    EXPECT_EQ(form.text("Articolo", 2), "BULLONE");
    // Leaving the field writes the typed text over the BULLONE that the call had put in the
    // record.
    driver.key("Tab");
    EXPECT_EQ(record().rows[0].arti.view().substr(0, 5), "VITE ");
}

} // namespace

namespace {

TEST_F(Rows, AVerticalMoveStepsTheCaretOrScrollsTheRows) {
    std::int32_t answer = -1;
    driver.call([&] { answer = WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_VMOVE, 2).answer; });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(form.current_row(), 3);
    driver.call([&] {
        (void)WMSetFocusItem(form.dialog(), "buts"_cc);
        answer = WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_VMOVE, 5).answer;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(form.view().first_visible_row(), 5) << "with no field open the rows scroll";
}

TEST_F(Rows, TheOpenFieldScrollsWithItsRow) {
    go_to(2, "ARTI"_cc);
    const Rect opened = form.view().edit().field_rect;
    go_to(3, "ARTI"_cc);
    driver.call([&] { (void)form.view().scroll_rows(1); });
    EXPECT_EQ(form.view().edit().field_rect, opened) << "where the row above had it";
}

TEST_F(Rows, ARowIsDescribedApart) {
    RecordDescriptor row;
    ASSERT_EQ(FMGetRowRecordDesc(form.view(), 13, row), ok);
    // The descriptor points into the form's own record and holds no copy of the row.
    EXPECT_EQ(row.record.data(), form.view().record().data() + 12 * sizeof(DemoRowsRow));
    EXPECT_EQ(row.record.size(), sizeof(DemoRowsRow));
    EXPECT_EQ(row.fields.size(), 3u);
    EXPECT_EQ(FMGetRowRecordDesc(form.view(), 101, row), ER_PARAM);
    EXPECT_EQ(FMRowField(form.view(), "QUAN"_cc, 13), ErrorCode(12 * 3 + 2));
}

} // namespace
