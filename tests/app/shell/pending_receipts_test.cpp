// The till's receipts wait for idle time, and their movements reach the warehouse once, all of a receipt or none.
#include "app/shell/pending_receipts.h"
#include "app/shell/program_prefs.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

namespace {

// One call to the poster: a receipt can give two of these, one for each direction of its
// movements.
struct Posted {
    std::int32_t receipt;
    StockDirection direction;
    std::size_t rows;
};

class PendingReceipts : public testing::Test {
protected:
    // The idle setting and a registered poster must both be in place before a receipt can wait, as
    // the last test shows. Receipt 1 holds two sales; receipt 2 holds a return followed by a sale.
    PendingReceipts() {
        program_prefs().receipt_movements = receipt_movements_at_idle;
        register_receipt_movements(
            [this](std::span<const MovementRowEntry> rows, const DBSNRecord& receipt, const TBMFRecord&) -> ErrorCode {
                // The direction is read from the first row and stands for the whole call.
                // `front()` needs at least one row.
                posted.push_back({receipt.head.number.get(), rows.front().direction.get(), rows.size()});
                // The call is recorded before the answer is chosen, so a refused posting appears
                // in `posted` too.
                return receipt.head.number.get() == failing ? ErrorCode(-9) : ok;
            });
        previous = set_error_reporter(
            [this](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
        store_receipt(1, {TillOperation::Sale, TillOperation::Sale});
        store_receipt(2, {TillOperation::Return, TillOperation::Sale});
    }
    ~PendingReceipts() override {
        // The reporter and the poster both capture `this`, so they must be gone before the fixture
        // is. The list of waiting receipts and the preferences outlive the fixture as well, and
        // are emptied and reset for the next test.
        set_error_reporter(std::move(previous));
        register_receipt_movements(nullptr);
        (void)take_pending_receipts();
        program_prefs() = default_program_prefs();
    }

    void store_receipt(std::int32_t number, std::initializer_list<TillOperation> operations) {
        DBSNRecord receipt;
        receipt.head.number = number;
        receipt.receipt_number = static_cast<std::int16_t>(number);
        const ErrorCode id = db::append(receipt);
        ASSERT_OK(id);
        std::int16_t row_number = 0;
        for (const TillOperation operation : operations) {
            DBRSRow row;
            // Rows are tied to the record id that `append` returned, not to the receipt's number,
            // and are numbered from 1.
            row.head = {.master = id.value(), .number = ++row_number};
            row.operation = operation;
            row.article = "PANE";
            row.quantity = 1_dec;
            row.amount_with_vat = {{}, 2.50_dec};
            ASSERT_OK(db::append(row));
        }
    }

    // The session's status is refreshed first, so the number read is the current one and not what
    // the session held earlier.
    std::uint32_t last_posted() {
        EXPECT_OK(QRMUpdate_Local_Systatus(session().status));
        return session().status.last_final_receipt.get();
    }

    TestCompany company;
    std::vector<Posted> posted;
    std::vector<FourCharCode> reported;
    // The number of the receipt that the poster refuses. 0 refuses none, as the stored receipts
    // are 1 and 2.
    std::int32_t failing = 0;
    ErrorReporter previous;
};

TEST_F(PendingReceipts, SalesUnloadAndReturnsLoadInTheOrderIssued) {
    for (const std::uint32_t receipt : {2u, 99u, 1u})
        add_pending_receipt(receipt);
    post_pending_receipts();

    // Receipt 99 is no longer stored, and is passed over.
    ASSERT_EQ(posted.size(), 3u);
    // Receipt 2 has its return first, yet the unload of its sale is posted before the load.
    // Receipt 1 has two sales, which go together as one posting of two rows: 2 + 1 = 3 postings.
    EXPECT_EQ(posted[0].receipt, 2);
    EXPECT_EQ(posted[0].direction, StockDirection::Unload);
    EXPECT_EQ(posted[1].receipt, 2);
    EXPECT_EQ(posted[1].direction, StockDirection::Load);
    EXPECT_EQ(posted[2].receipt, 1);
    EXPECT_EQ(posted[2].rows, 2u);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(pending_receipt_count(), 0u);
    // The highest number posted stays the last one, whatever the order.
    EXPECT_EQ(last_posted(), 2u);
}

// The same receipt is added many times: repeats are not merged, and each gives one posting because
// both its rows are sales. The list is posted when one more receipt arrives, not when it becomes
// full.
TEST_F(PendingReceipts, AFullListIsPostedBeforeTheNextReceiptJoinsIt) {
    for (std::size_t i = 0; i < largest_pending_receipts; ++i)
        add_pending_receipt(1);
    EXPECT_TRUE(posted.empty());
    add_pending_receipt(2);
    EXPECT_EQ(posted.size(), largest_pending_receipts);
    EXPECT_EQ(take_pending_receipts(), std::vector<std::uint32_t>{2});
}

TEST_F(PendingReceipts, AFailedPostingIsToldAndLeavesTheReceiptUnposted) {
    failing = 2;
    add_pending_receipt(2);
    post_pending_receipts();
    // One report, although receipt 2 has movements in two directions.
    EXPECT_EQ(reported, std::vector<FourCharCode>{"SCAR"_cc});
    EXPECT_EQ(last_posted(), 0u);
}

TEST_F(PendingReceipts, WithoutTheIdlePostingOrAPosterNothingWaits) {
    // Any value other than the idle one would serve here; the poster is still registered, so the
    // setting alone keeps the receipt out.
    program_prefs().receipt_movements = 1;
    add_pending_receipt(1);
    EXPECT_EQ(pending_receipt_count(), 0u);
    program_prefs().receipt_movements = receipt_movements_at_idle;
    register_receipt_movements(nullptr);
    add_pending_receipt(1);
    EXPECT_EQ(pending_receipt_count(), 0u);
    // Posting directly without a poster must not mark the receipt as posted.
    post_pending_receipt(1);
    EXPECT_EQ(last_posted(), 0u);
}

} // namespace
