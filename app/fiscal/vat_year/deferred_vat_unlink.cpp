/*
 * Cuts deferred VAT items and rows off from the journal by setting their link to 0 when their date
 * lies in a period. Items go first, by VAT date, then rows by due date; both passes share one
 * template and add to the same outcome. Records are written one by one, so those already done stay
 * unlinked when a later one fails.
 */
#include "app/fiscal/vat_year/vat_year.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "records/ledger/dbfd.h"
#include "resources/fiscal/vat_year.h"

namespace {

/// The detail of a failed unlinking write in the database's error log.
constexpr std::int32_t unlink_failed = 19000;

/// Clears the journal link of each record read by `key` whose date (`dated`) falls from `from` to `to`.
template <class Record, auto dated, class Key>
void unlink_records(Key key, DayNumber from, DayNumber to, ProgressBox* progress, DeferredVatUnlinking& outcome) {
    int n = 0;
    db::Scan<Record> records(key);
    for (Record& record : records) {
        if (progress)
            progress->step(++n);
        // Both ends are included: for 1 January to 31 March, a record dated 31 March is unlinked
        // and one dated 1 April is not. Records already at 0 are neither written nor counted.
        if (record.journal_entry.get() == 0 || record.*dated < from || record.*dated > to)
            continue;
        record.journal_entry = 0;
        if (const ErrorCode written = db::put(record, records.id()); written.failed()) {
            QRMAdd_Internal_Err(Record::archive_code, written, unlink_failed);
            ++outcome.failed;
        } else {
            ++outcome.unlinked;
        }
    }
    // A scan that breaks off adds one failure, however many records it did not reach.
    if (const ErrorCode read = records.status(); read.failed()) {
        QRMAdd_Internal_Err(Record::archive_code, read, unlink_failed);
        ++outcome.failed;
    }
}

int record_count(FourCharCode archive) {
    std::int32_t count = 0;
    (void)QRMGetDBStatus(archive, 0, count);
    // An empty archive, or a count that stays at 0, gives 100, so the progress total is above
    // zero.
    return count > 0 ? count : 100;
}

} // namespace

bool confirm_unlink_deferred_vat(DayNumber from, DayNumber to) {
    if (!from.is_set() || !to.is_set() || from > to)
        return false;
    return show_message_box(program_text("UPD2"_cc), 1, ButtonSet::NoYes) == 0;
}

DeferredVatUnlinking unlink_deferred_vat(DayNumber from, DayNumber to, ProgressBox* progress) {
    DeferredVatUnlinking outcome;
    // The same test as in confirm_unlink_deferred_vat, so a direct call with such a period returns
    // zero counts.
    if (!from.is_set() || !to.is_set() || from > to)
        return outcome;
    // Each write on its own: one that fails leaves the others done.
    if (progress)
        progress->set_total(record_count(DBFDRecord::archive_code));
    unlink_records<DBFDRecord, &DBFDRecord::vat_date>(DeferredVatKey::by_number, from, to, progress, outcome);
    if (progress) {
        progress->set_text(program_text("SIDR"_cc));
        progress->set_total(record_count(DBRDRow::archive_code));
    }
    unlink_records<DBRDRow, &DBRDRow::due_date>(DeferredVatRowKey::by_master, from, to, progress, outcome);
    return outcome;
}
