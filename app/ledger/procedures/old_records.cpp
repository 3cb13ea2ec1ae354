/*
 * Deletes old records of one archive in two passes within a single transaction. purge_old_records
 * picks the key and a rule for the archive, and purge_archive applies that rule to each record
 * scanned, remembers the ids to delete and removes them after the scan. Every early return skips
 * the commit, and the promise that a stop deletes nothing rests on that. run_old_records_purge
 * adds the progress window and reports failures.
 */
#include "app/ledger/procedures/old_records.h"

#include "app/shell/dictionary.h"
#include "app/shell/progress.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbfd.h"
#include "records/ledger/dbpm.h"
#include "records/rules/amounts.h"

#include <algorithm>
#include <vector>

namespace {

constexpr FourCharCode report_code = "ELSP"_cc;

// What the second pass needs of a record: its id, and whether it bypasses the rules.
struct Doomed {
    RecordId id = 0;
    bool linked = false;
};

// The take function answers in three ways: no value keeps the record, false deletes it through the
// rules, true deletes it without them. An error from it ends the purge.
template <class Record, class Key, class Take>
ErrorCode purge_archive(const PurgeProgress& progress, Key key, Take take) {
    if (progress.start) {
        // The total covers the whole archive, because every record is read to be judged. A
        // negative count is raised to 0.
        const std::int32_t total = std::max(0, db::count(Record::archive_code).value());
        if (!progress.start(total))
            return ER_CANCELLED;
    }
    db::Transaction transaction;
    std::vector<Doomed> doomed;
    {
        // The scan has a block of its own, so it is over before the first deletion changes the
        // archive it walks.
        db::Scan<Record> records(key);
        for (const Record& record : records) {
            if (progress.step && !progress.step()) {
                (void)records.status();
                return ER_CANCELLED;
            }
            const std::optional<bool> linked = TRY_VALUE(take(record, records.id()));
            if (linked)
                doomed.push_back({records.id(), *linked});
        }
        TRY(records.status());
    }
    for (const Doomed& record : doomed) {
        // The rules keep what a journal entry made: only the user's Ctrl lets such a record go, without them.
        if (record.linked) {
            TRY(QRMKillArchFromRecID(Record::archive_code, record.id));
            continue;
        }
        const ErrorCode removed = db::remove<Record>(record.id);
        TRY(removed);
        // TRY lets record_in_use pass, so it needs its own test. Returning here also gives up the
        // deletions already made.
        if (removed == record_in_use)
            return ER_RECORD_LOCKED;
    }
    TRY(transaction.commit());
    // The count travels in the ErrorCode, and 0 means that no record qualified.
    return static_cast<int>(doomed.size());
}

} // namespace

ErrorCode purge_old_records(const OldRecordsPurge& purge, const PurgeProgress& progress) {
    switch (purge.archive) {
        case OldRecords::DeferredVat: {
            std::vector<DBRDRow> rows;
            return purge_archive<DBFDRecord>(
                progress, DeferredVatKey::by_number,
                [&](const DBFDRecord& record, RecordId id) -> ErrorOr<std::optional<bool>> {
                    // A record dated on the last day itself still goes, but one with an open
                    // balance stays whatever its date.
                    if (is_amount_pair_nonzero(record.balance) || record.vat_date > purge.last_day)
                        return std::optional<bool>();
                    // The rows are read only for records that passed the first test. A link on the
                    // head or on a single row is enough to make the whole record linked.
                    TRY(db::read_rows(rows, id));
                    const bool linked =
                        record.journal_entry.get() != 0 ||
                        std::ranges::any_of(rows, [](const DBRDRow& row) { return row.journal_entry.get() != 0; });
                    if (linked && !purge.linked_too)
                        return std::optional<bool>();
                    return std::optional<bool>(linked);
                });
        }
        case OldRecords::Fees:
            return purge_archive<DBPMRecord>(progress, FeeKey::by_number,
                                             [&](const DBPMRecord& record, RecordId) -> ErrorOr<std::optional<bool>> {
                                                 // The year must match exactly. Fees always answer
                                                 // false, so they go through the rules and linked_too
                                                 // has no effect on them.
                                                 if (record.certificate_year.get() != purge.certification_year)
                                                     return std::optional<bool>();
                                                 return std::optional<bool>(false);
                                             });
        case OldRecords::CostMovements:
            return purge_archive<DBMCRecord>(progress, CostMovementKey::by_number,
                                             [&](const DBMCRecord& record, RecordId) -> ErrorOr<std::optional<bool>> {
                                                 const bool linked = record.journal_entry.get() != 0;
                                                 // A movement of the last day is taken, and a linked
                                                 // one only when linked_too is set.
                                                 if (record.date > purge.last_day || (linked && !purge.linked_too))
                                                     return std::optional<bool>();
                                                 return std::optional<bool>(linked);
                                             });
    }
    // Reached when the archive is none of the three values, for example 3.
    return ER_BAD_CALL;
}

void run_old_records_purge(const OldRecordsPurge& purge) {
    ProgressWindow window;
    std::int32_t n = 0;
    const ErrorCode result = purge_old_records(
        purge,
        {
            .start = [&](std::int32_t total) { return window.start(program_text("ELSP"_cc), std::max(1, total)); },
            .step =
                [&] {
                    window.step(++n);
                    return !window.is_cancelled();
                },
        });
    window.finish(n);
    // A positive count is no failure, and a cancel ends without a message.
    if (result.failed() && result != ER_CANCELLED)
        report_error(result, report_code);
}
