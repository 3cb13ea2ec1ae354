// Marking the bills that a confirmed run went through: issued, presented or paid, or deleted once paid.
#include "app/ledger/bills/bill_prints.h"
#include "app/shell/messages.h"
#include "database/database.h"
#include "database/errors.h"
#include "framework/runtime/text_format.h"

namespace {

/// The detail of a failed write or deletion in the database's error log.
constexpr std::int32_t bill_write_failed = -20010;
constexpr std::int32_t bill_delete_failed = -20026;

std::string failure_reason(ErrorCode result) {
    const std::string& reason = last_error_text();
    return reason.empty() ? message_text(result) : reason;
}

/// The reason the bill kept its state; empty when it was changed or has gone.
std::string update_bill(std::int32_t number, BillState flag, BillUpdate update) {
    DBEFRecord bill;
    const ErrorOr<RecordId> found = db::find(bill, BillKey::by_number, Stored<std::int32_t>(number));
    if (found.failed())
        return failure_reason(found.error());
    if (found.value() == 0)
        return {};
    const RecordId id = found.value();
    const db::RecordLock lock(DBEFRecord::archive_code, id);
    if (lock.status() == ER_RECORD_LOCKED)
        return holder_of(lock);
    if (update == BillUpdate::Delete) {
        const ErrorCode deleted = QRMDeleteArc(DBEFRecord::archive_code, id);
        if (deleted == ER_NO_KEY)
            return {};
        if (deleted.failed()) {
            QRMAdd_Internal_Err(DBEFRecord::archive_code, deleted, bill_delete_failed);
            return failure_reason(deleted);
        }
        return {};
    }
    // Through the rules, so that the customer's bills falling due follow the paid flag.
    db::Request<DBEFRecord> request;
    if (const ErrorCode loaded = request.load(id); loaded.failed())
        return loaded == ER_NO_KEY ? std::string() : failure_reason(loaded);
    request.record.state = request.record.state.get() | flag;
    if (const ErrorCode written = request.update(); written.failed()) {
        QRMAdd_Internal_Err(DBEFRecord::archive_code, written, bill_write_failed);
        return failure_reason(written);
    }
    return {};
}

} // namespace

std::string holder_of(const db::RecordLock& lock) {
    const std::string holder = lock.holder_name();
    return holder.empty() ? "in uso su un'altra postazione" : "in uso sulla postazione " + holder;
}

std::vector<BillNotUpdated> update_selected_bills(const std::vector<std::int32_t>& numbers, BillState flag,
                                                  BillUpdate update) {
    std::vector<BillNotUpdated> kept;
    for (const std::int32_t number : numbers)
        if (std::string reason = update_bill(number, flag, update); !reason.empty())
            kept.push_back({number, std::move(reason)});
    return kept;
}

void tell_bills_not_updated(const std::vector<BillNotUpdated>& bills) {
    if (bills.empty())
        return;
    std::string text = message_text(msg::bills_not_updated);
    constexpr std::size_t most_named = 10;
    for (std::size_t i = 0; i < bills.size() && i < most_named; ++i)
        text += TXFormat("\rEffetto nr. %d: %s", bills[i].number, bills[i].reason);
    if (bills.size() > most_named)
        text += TXFormat("\r... e altri %d.", static_cast<int>(bills.size() - most_named));
    (void)show_message_box(text, 1, ButtonSet::Error);
}
