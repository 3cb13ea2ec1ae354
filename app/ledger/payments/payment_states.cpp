// The payment states that window 1630 writes: only the state word of each open item and of the journal entry that
// made it changes, under the locks of both, in one transaction.
#include "app/ledger/payments/payment_orders.h"
#include "database/database.h"
#include "database/record_lock.h"

#include <functional>
#include <map>
#include <memory>

namespace {

/// A record that another workstation deleted after the proposals were read.
bool is_gone(ErrorCode read) { return read == ER_NO_KEY || read == ER_NOT_FOUND || read == ER_RECORD_VANISHED; }

std::string named(const DBPARecord& item) {
    return std::string(item.party.trimmed()) + " " + std::string(item.document_number.trimmed());
}

/// The entry's state, when the item has a link and the entry can be read; ER_RECORD_LOCKED when another
/// workstation holds the entry.
ErrorCode write_entry_state(const DBPARecord& item, PaymentState state, std::unique_ptr<db::RecordLock>& lock) {
    const RecordId link = item.journal_entry.get();
    if (link == 0)
        return ok;
    lock = std::make_unique<db::RecordLock>(DBPNRecord::archive_code, link);
    DBPNRecord entry;
    const ErrorCode read = db::read(entry, link);
    if (is_gone(read))
        return ok;
    TRY(read);
    TRY(lock->status());
    entry.payment_state = state;
    return db::put(entry, link);
}

} // namespace

ErrorCode write_payment_states(std::span<const PaymentProposal> proposals, std::vector<std::string>& locked,
                               const std::function<void(int)>& step) {
    // An item of several instalments takes the state chosen last for any of them: it is written at that proposal.
    std::map<RecordId, std::size_t> last_chosen;
    for (std::size_t n = 0; n < proposals.size(); ++n)
        if (proposals[n].chosen != proposals[n].state)
            last_chosen[proposals[n].item] = n;

    db::Transaction transaction;
    int changed = 0;
    std::vector<std::unique_ptr<db::RecordLock>> held;
    for (std::size_t n = 0; n < proposals.size(); ++n) {
        if (step)
            step(static_cast<int>(n + 1));
        const RecordId id = proposals[n].item;
        const auto last = last_chosen.find(id);
        if (last == last_chosen.end() || last->second != n)
            continue;
        const PaymentState state = proposals[n].chosen;
        // Read under the lock, so that what is put back is what is stored now.
        auto item_lock = std::make_unique<db::RecordLock>(DBPARecord::archive_code, id);
        DBPARecord item;
        const ErrorCode read = db::read(item, id);
        // An item deleted meanwhile has no state left to change.
        if (is_gone(read))
            continue;
        TRY(read);
        std::unique_ptr<db::RecordLock> entry_lock;
        ErrorCode status = item_lock->status();
        if (status.succeeded())
            status = write_entry_state(item, state, entry_lock);
        if (status == ER_RECORD_LOCKED) {
            locked.push_back(named(item));
            continue;
        }
        TRY(status);
        item.payment_state = state;
        TRY(db::put(item, id));
        ++changed;
        held.push_back(std::move(item_lock));
        if (entry_lock)
            held.push_back(std::move(entry_lock));
    }
    TRY(transaction.commit());
    return changed;
}
