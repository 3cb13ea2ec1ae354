#include "app/shell/pending_receipts.h"

#include "app/archives/till_receipts.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"

#include <utility>

namespace {

struct PendingReceipts {
    std::vector<std::uint32_t> numbers;
    ReceiptMovementsProc post_movements;
};

PendingReceipts& pending() {
    static PendingReceipts state;
    return state;
}

struct PostingFailure {
    ErrorCode code = ok;
    FourCharCode context = FourCharCode::None;
};

ErrorCode post_rows(std::span<const MovementRowEntry> rows, const DBSNRecord& receipt, FourCharCode context,
                    PostingFailure& failure) {
    if (rows.empty())
        return ok;
    const ErrorCode posted = pending().post_movements(rows, receipt, session().fiscal_meter);
    if (posted.failed())
        failure = {posted, context};
    return posted;
}

/// All of a receipt or none of it: a movement half posted would count the goods twice once the receipt is posted
/// again.
ErrorCode post_in_one_transaction(std::uint32_t number, PostingFailure& failure) {
    SessionArea& area = session();
    db::Transaction transaction;
    TRY(QRMUpdate_Local_CoFix(area.fixed_data));
    TRY(QRMUpdate_Local_Systatus(area.status));
    const std::uint32_t last_posted = area.status.last_final_receipt.get();
    DBSNRecord receipt;
    const RecordId found = TRY_VALUE(db::find(receipt, ReceiptKey::by_number, static_cast<std::int32_t>(number)));
    if (found == 0)
        return ok;
    std::vector<DBRSRow> rows;
    TRY(db::read_rows(rows, found));

    const CompanyRules rules = company_rules();
    ReceiptReplay replay;
    for (const DBRSRow& row : rows)
        (void)build_row_from_sale_line(rules, row, receipt, replay);
    TRY(post_rows(replay.unloads(), receipt, "SCAR"_cc, failure));
    TRY(post_rows(replay.loads(), receipt, "CARI"_cc, failure));

    if (number > last_posted) {
        TRY(QRMUpdate_Local_Systatus(area.status));
        area.status.last_final_receipt = number;
        TRY(QRMWrite_Systatus(area.status));
    }
    return transaction.commit();
}

} // namespace

void register_receipt_movements(ReceiptMovementsProc procedure) { pending().post_movements = std::move(procedure); }

void add_pending_receipt(std::uint32_t receipt) {
    // Without anybody to post them, a receipt waits for nothing.
    if ((program_prefs().receipt_movements.get() & receipt_movements_at_idle) == 0 || !pending().post_movements)
        return;
    // A full list is posted now rather than losing the newest receipt, or the oldest.
    if (pending().numbers.size() >= largest_pending_receipts)
        post_pending_receipts();
    pending().numbers.push_back(receipt);
}

std::vector<std::uint32_t> take_pending_receipts() { return std::exchange(pending().numbers, {}); }

std::size_t pending_receipt_count() { return pending().numbers.size(); }

void post_pending_receipts() {
    // Taken first: a failure shown on the screen lets the till add a receipt meanwhile.
    for (const std::uint32_t receipt : take_pending_receipts())
        post_pending_receipt(receipt);
}

void post_pending_receipt(std::uint32_t receipt) {
    if (!pending().post_movements)
        return;
    PostingFailure failure;
    // Told once the transaction has ended, so that nobody else's work waits on the message.
    if (const ErrorCode posted = post_in_one_transaction(receipt, failure); posted.failed())
        report_error(posted, failure.code.failed() ? failure.context : "SCON"_cc);
}
