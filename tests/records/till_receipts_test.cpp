/*
 * Replays the keys of a till receipt and checks which articles remain as unloads and loads, and at
 * what amounts. The fixture's `key` sends one operation at a time to a single `ReceiptReplay`,
 * which keeps what came before, so the order of the keys matters: corrections act on earlier
 * sales. `sold` turns the unloads into one short text to compare.
 */
#include "records/rules/till_receipts.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

AmountPair euro(const Amount& amount) { return {{}, amount}; }

class Receipt : public testing::Test {
protected:
    void key(TillOperation operation, std::string_view article, const Amount& amount) {
        MovementRowEntry entry{};
        // Rows are numbered from 1, counting corrections and voids as well as sales.
        entry.row = static_cast<std::int16_t>(++rows_);
        entry.article = article;
        entry.quantity = 1_dec;
        entry.amount_with_vat = euro(amount);
        entry.amount_without_vat = euro(amount);
        replay.replay(rules, operation, entry);
    }

    /// The articles sold, each with its amount.
    std::string sold() const {
        std::string rows;
        for (const MovementRowEntry& row : replay.unloads())
            rows += std::string(rows.empty() ? "" : " ") + std::string(row.article.trimmed()) + "=" +
                    DNToText(row.amount_with_vat.second);
        return rows;
    }

    CompanyRules rules = euro_rules();
    ReceiptReplay replay;
    int rows_ = 0;
};

using enum TillOperation;

TEST_F(Receipt, ASubtotalDiscountFallsOnWhatIsLeftAfterAVoid) {
    key(Sale, "A", 50_dec);
    key(Sale, "B", 50_dec);
    key(VoidLastRow, "", 0_dec);
    key(Sale, "C", 50_dec);
    key(SubtotalDiscount, "", 10_dec);
    // The discount of 10 is shared over the 100 still on the receipt, 5 to each article; the
    // voided B takes no part.
    EXPECT_EQ(sold(), "A=45,00 C=45,00");
    EXPECT_EQ(replay.unloads()[0].amount_without_vat.second, 45_dec);
}

TEST_F(Receipt, RowCorrectionsFallOnTheRowJustSold) {
    key(Sale, "A", 50_dec);
    key(Sale, "B", 30_dec);
    key(RowDiscount, "", 5_dec);
    EXPECT_EQ(sold(), "A=50 B=25,00");
    key(Sale, "C", 10_dec);
    key(RowSurcharge, "", 1_dec);
    EXPECT_EQ(sold(), "A=50 B=25,00 C=11,00");
    // Not straight after a sale: nothing.
    key(RowDiscount, "", 1_dec);
    EXPECT_EQ(sold(), "A=50 B=25,00 C=11,00");
}

TEST_F(Receipt, CancelsReturnsAndVoids) {
    key(Sale, "A", 50_dec);
    key(Sale, "B", 30_dec);
    key(CancelArticle, "A", 50_dec);
    EXPECT_EQ(sold(), "B=30");
    key(Return, "R", 7_dec);
    ASSERT_EQ(replay.loads().size(), 1u);
    EXPECT_EQ(replay.loads()[0].direction, StockDirection::Load);
    EXPECT_EQ(replay.unloads()[0].direction, StockDirection::Unload);
    key(VoidLastRow, "", 0_dec);
    EXPECT_TRUE(replay.loads().empty());
    // A second void in a row finds the return already gone and leaves B, sold before it, in place.
    key(VoidLastRow, "", 0_dec);
    EXPECT_TRUE(replay.loads().empty());
    EXPECT_EQ(sold(), "B=30");
}

TEST_F(Receipt, ASubtotalSurchargeRaisesEverySale) {
    key(Sale, "A", 60_dec);
    key(Sale, "B", 40_dec);
    key(SubtotalSurcharge, "", 10_dec);
    // The shares follow the amounts: 10 × 60 / 100 = 6 and 10 × 40 / 100 = 4.
    EXPECT_EQ(sold(), "A=66,00 B=44,00");
}

} // namespace
