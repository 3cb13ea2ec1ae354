// The descriptive rows of an order from a customer on its one page of 100 rows: the description dialog's lines over
// the rows it took and below them, a long text split below the current row, one text row in the first blank row;
// what does not fit the page leaves every row as it was.
#include "app/archives/sub_dialogs.h"
#include "app/orders/customer/customer_order_kits.h"
#include "app/orders/customer/customer_order_state.h"
#include "resources/sales/document_window.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// The rows of an order without its window: the entries that the window keeps beside the page.
class OrderDescriptionRows : public testing::Test {
protected:
    OrderDescriptionRows() {
        archive.code = DBORRecord::archive_code;
        register_customer_order_kits();
    }

    CustomerOrderWindowState& state() { return customer_order_state(archive); }
    CustomerOrderRowEntry& operator[](int row) { return order_row_entry(state(), row); }

    /// Rows `first` to `end` (not included) of goods, "A<row>" each.
    void articles(int first, int end) {
        for (int row = first; row < end; ++row) {
            CustomerOrderRowEntry& entry = (*this)[row];
            entry.shown.roca = Text<16>("A" + std::to_string(row));
            entry.shown.rode = Text<40>("Articolo " + std::to_string(row));
            entry.flags = OrderEntryFlags::InUse | OrderEntryFlags::HasVatCode;
        }
    }

    std::string code(int row) { return std::string((*this)[row].shown.roca.trimmed()); }
    std::string description(int row) { return std::string((*this)[row].shown.rode.trimmed()); }
    std::vector<std::string> codes() {
        std::vector<std::string> all;
        for (int row = 0; row < customer_order_rows; ++row)
            all.push_back(code(row));
        return all;
    }

    /// The description dialog's answer: its lines over the `taken` rows from `current` on.
    ErrorCode write_lines(int current, int taken, const std::vector<std::string>& lines) {
        SubDialogState& shared = sub_dialogs(archive);
        shared.rows.fill(Text<description_width>());
        for (std::size_t n = 0; n < lines.size(); ++n)
            shared.rows[n] = Text<description_width>(lines[n]);
        shared.row_flags.fill(PrintOn::Orders);
        state().current_row = current;
        order_description_dialog_rows(state()) = {.row = current, .taken = taken};
        return insert_order_description_lines(state());
    }

    ArchiveDesc archive;
};

TEST_F(OrderDescriptionRows, MoreLinesMoveTheRowsBelowDownWithinThePage) {
    // 98 rows in use: a description on row 6 made three lines takes the two blank rows at the end.
    articles(0, 98);
    make_order_text_row(state(), 5, "Nota");
    ASSERT_OK(write_lines(5, 1, {"Prima riga", "Seconda riga", "Terza riga"}));
    EXPECT_EQ(code(5), "################");
    EXPECT_EQ(description(5), "Prima riga");
    EXPECT_EQ(description(6), "Seconda riga");
    EXPECT_EQ(description(7), "Terza riga");
    EXPECT_EQ((*this)[7].article_id.get(), -1);
    EXPECT_TRUE((*this)[7].in_use());
    EXPECT_EQ((*this)[7].row_flags.get(), 1) << "the line's print flags";
    EXPECT_EQ(code(8), "A6");
    EXPECT_EQ(code(99), "A97") << "the last row of the page";

    // One more line has no room: nothing changes.
    const std::vector<std::string> before = codes();
    EXPECT_EQ(write_lines(5, 1, {"1", "2", "3"}), msg::rows_not_changed);
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(description(5), "Prima riga");
}

TEST_F(OrderDescriptionRows, FewerLinesBlankTheRowsTheyLeaveInPlace) {
    articles(0, 2);
    for (int row = 2; row < 6; ++row)
        make_order_text_row(state(), row, "Riga " + std::to_string(row));
    articles(6, 7);
    ASSERT_OK(write_lines(2, 4, {"Uno", "Due"}));
    EXPECT_EQ(description(2), "Uno");
    EXPECT_EQ(description(3), "Due");
    EXPECT_EQ(code(4), "");
    EXPECT_EQ(code(5), "");
    EXPECT_EQ(code(6), "A6") << "nothing moves up";

    // An article row that the dialog took keeps its code and takes the line as its description.
    ASSERT_OK(write_lines(6, 1, {"Articolo descritto"}));
    EXPECT_EQ(code(6), "A6");
    EXPECT_EQ(description(6), "Articolo descritto");
    EXPECT_EQ((*this)[6].description, "Articolo descritto");
}

TEST_F(OrderDescriptionRows, ALongTextGoesBelowTheCurrentRowFortyCharactersARow) {
    articles(0, 4);
    state().current_row = 1;
    const std::string text = std::string(40, 'a') + std::string(40, 'b') + "c";
    ASSERT_OK(insert_order_description_rows(state(), text));
    EXPECT_EQ(description(2), std::string(40, 'a'));
    EXPECT_EQ(description(3), std::string(40, 'b'));
    EXPECT_EQ((*this)[4].shown.rode, Text<40>("c")) << "the last holds one character, padded with blanks";
    EXPECT_EQ(code(5), "A2");
    EXPECT_EQ(code(6), "A3");

    // On a page with two blank rows at the end, three rows do not fit: nothing changes.
    articles(7, 98);
    const std::vector<std::string> before = codes();
    EXPECT_EQ(insert_order_description_rows(state(), std::string(81, 'x')), msg::rows_not_changed);
    EXPECT_EQ(codes(), before);
    // After the last row there is no row 101.
    state().current_row = 99;
    EXPECT_EQ(insert_order_description_rows(state(), "x"), msg::rows_not_changed);
}

TEST_F(OrderDescriptionRows, OneTextRowTakesTheFirstBlankRowAfterTheCurrentOne) {
    articles(0, 3);
    articles(4, 5);
    state().current_row = 0;
    const ErrorOr<int> row = append_order_description_row(state(), "Spedire con corriere");
    ASSERT_TRUE(row.succeeded());
    EXPECT_EQ(row.value(), 3);
    EXPECT_EQ(description(3), "Spedire con corriere");
    EXPECT_EQ((*this)[3].row_flags.get(), 15);

    // With rows 2 to 100 in use there is no room: an answer, not a row.
    articles(1, 100);
    EXPECT_EQ(append_order_description_row(state(), "Altro").error(), msg::rows_not_changed);
}

} // namespace
