// The work of the new fiscal year and of the closing of the previous one, without windows.
#include "app/ledger/procedures/new_year.h"

#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/text_format.h"
#include "records/core/syst.h"
#include "records/core/tbma.h"
#include "records/core/tbut.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "records/rules/amounts.h"
#include "records/sales/dbag.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/ledger/new_year.h"
#include "resources/shell/shell.h"

#include <optional>
#include <string>
#include <vector>

namespace {

/// The details that the database's error log gives a record that could not be marked.
constexpr std::int32_t journal_mark_detail = -20012;
constexpr std::int32_t stock_mark_detail = -20020;
constexpr std::int32_t document_mark_detail = -20021;

/// One archive's part of a run: its first failure, or the user's cancel, which ends the whole run.
struct ArchiveRun {
    // Both are references, so a run must not outlive the rules and the visit it was made with. The
    // callers make a new run for each archive, and `cancel` therefore starts clean each time.
    const CompanyRules& rules;
    const YearRecordVisit& visit;
    ErrorCode result = ok;
    // Kept apart from the archive's own failure because the callers treat the two differently: a
    // failure lets the next archives be tried, a cancel leaves at once.
    ErrorCode cancel = ok;

    // Reports one record to the user's callback and tells whether to continue. An empty callback
    // never cancels. Once a cancel is stored the callback isn't called again, so the first
    // cancelling code is the one returned.
    bool goes_on(std::string_view shown) {
        if (visit && cancel.succeeded())
            cancel = visit(shown);
        return cancel.succeeded();
    }
};

std::string number_text(std::int32_t number) { return std::to_string(number); }

/// The records read before a batch of them is written: writes in the middle of a scan would have it look for its
/// place again at every step.
constexpr std::size_t batch_size = 512;

// Skip leaves the record as stored and reads on, Write queues the changed copy, Stop ends the
// reading but not the writing of what is already queued.
enum class Prepared { Skip, Write, Stop };

/// Reads the records in the scan's order a batch at a time, and writes each batch that `prepare` changed.
template <class Record, class Prepare, class Write>
ErrorCode rewrite_records(db::Scan<Record>& records, const Prepare& prepare, const Write& write) {
    // The batch holds copies, each with its record id, so the writes don't depend on the record
    // the scan is standing on.
    std::vector<std::pair<RecordId, Record>> batch;
    batch.reserve(batch_size);
    bool more = true;
    while (more) {
        batch.clear();
        // Skipped records take no place in the batch. With 1000 records to write the loop makes
        // batches of 512 and 488; with exactly 512 it makes a full one, then an empty one that
        // ends the work.
        while (batch.size() < batch_size) {
            Record* record = records.next();
            const Prepared prepared = record ? prepare(*record) : Prepared::Stop;
            // Reached both at the end of the scan and when `prepare` asks to stop. Only the inner
            // loop is left, so the records queued before it are still written below; after a
            // cancel it is the missing commit that keeps them from being confirmed.
            if (prepared == Prepared::Stop) {
                more = false;
                break;
            }
            if (prepared == Prepared::Write)
                batch.emplace_back(records.id(), *record);
        }
        for (const auto& [id, record] : batch)
            if (const ErrorCode written = write(id, record); written.failed()) {
                (void)records.status();
                // The write's error is the one to report, so the scan's own status is read and
                // dropped here.
                return written;
            }
    }
    // The end of the records and a failed read both give a null record above; only this status
    // tells them apart.
    return records.status();
}

/// Scans by the key, rewrites each record with its archive's company part, and stops at the first failure.
template <class Record, class Key, class Change>
ErrorCode roll_archive(ArchiveRun& run, Key key, Warehouse warehouse, const Change& change) {
    db::Scan<Record> records(warehouse, key);
    return rewrite_records(
        records,
        [&](Record& record) {
            // `change` works on the record in memory and returns the text to show the user, or
            // nothing when the record is to be left alone. A skipped record is not reported to the
            // visit either.
            const std::optional<std::string> shown = change(record);
            if (!shown)
                return Prepared::Skip;
            // The visit is asked after the change but before the record is queued, so the record
            // on which the user cancels is not written.
            return run.goes_on(*shown) ? Prepared::Write : Prepared::Stop;
        },
        [&](RecordId id, const Record& record) { return db::put(record, id, warehouse); });
}

/// Marks every record as of the previous year; a record that cannot be written is logged and the scan goes on.
template <class Record, class Key, class Mark>
ErrorCode mark_archive(ArchiveRun& run, Key key, std::int32_t detail, const Mark& mark) {
    // Holds the first write failure only; later ones go to the error log without replacing it.
    ErrorCode result = ok;
    db::Scan<Record> records(key);
    TRY(rewrite_records(
        records,
        [&](Record& record) {
            // Asked before marking, by the number in the record's head, so a cancel leaves this
            // record untouched.
            if (!run.goes_on(number_text(record.head.number.get())))
                return Prepared::Stop;
            mark(record);
            return Prepared::Write;
        },
        [&](RecordId id, const Record& record) {
            const ErrorCode written = QRMPutRecordFromRecID(Record::archive_code, id, bytes_of(record));
            if (written.failed()) {
                QRMAdd_Internal_Err(Record::archive_code, written, detail, TXFormat("%d", id));
                if (result.succeeded())
                    result = written;
            }
            // Success is answered even after a failed write, because rewrite_records would
            // otherwise stop at the first one. The failure survives in `result`, which makes the
            // whole archive fail at the end.
            return ErrorCode(ok);
        }));
    return result;
}

// Element 0 is the current year and element 1 the previous one. Totals of {500, 300} become {0,
// 500}: the 300 is dropped for good, so rolling twice would lose a year. The copy must come before
// the clearing.
template <class Totals, class Openings>
void roll_card(Totals& totals, Openings& openings) {
    totals[1] = totals[0];
    totals[0] = {};
    openings[1] = openings[0];
    openings[0] = {};
}

// The same shift as roll_card for groups passed one by one: the older figures are overwritten and
// the current ones start empty.
template <class Group>
void roll_pair(Group& current, Group& previous) {
    previous = current;
    current = {};
}

// Articles are rolled warehouse by warehouse, unlike the other archives. The list of warehouses is
// read to its end first, so a failed read of the table stops the step before any article is
// changed.
ErrorCode roll_articles(ArchiveRun& run) {
    std::vector<Warehouse> warehouses;
    db::Scan<TBMARecord> table(WarehouseKey::by_code);
    for (const TBMARecord& warehouse : table)
        warehouses.push_back(warehouse_from_code(warehouse.code.view()));
    TRY(table.status());
    for (const Warehouse warehouse : warehouses) {
        TRY(roll_archive<DBMGRecord>(run, ArticleKey::by_code, warehouse,
                                     [](DBMGRecord& article) -> std::optional<std::string> {
                                         // Articles of other types keep their figures and are not
                                         // reported to the user.
                                         if (article.type.get() != ArticleType::Standard)
                                             return std::nullopt;
                                         roll_pair(article.stock[0], article.stock[1]);
                                         roll_pair(article.recalculation[0], article.recalculation[1]);
                                         roll_pair(article.rotation[0], article.rotation[1]);
                                         roll_pair(article.fifo[0], article.fifo[1]);
                                         return std::string(article.code.trimmed());
                                     }));
        // A cancel ends the inner scan without an error, so it must be tested here or the next
        // warehouse would be started. The ok returned afterwards does no harm, since the caller
        // looks at `cancel` before the result.
        if (run.cancel.failed())
            break;
    }
    return ok;
}

// The code names the archive to the `started` callback and in the list of failed archives; the
// function does its part of the work.
struct ArchiveStep {
    FourCharCode archive;
    std::function<ErrorCode(ArchiveRun&)> run;
};

// The archives in the order in which they are rolled, built at the first call. Cards with yearly
// figures are shifted, entries and documents are only marked. An archive added here must also be
// added to year_change_record_count, which keeps its own list.
const std::vector<ArchiveStep>& new_year_steps() {
    static const std::vector<ArchiveStep> steps = {
        {DBCFRecord::archive_code,
         [](ArchiveRun& run) {
             return roll_archive<DBCFRecord>(run, PartyKey::by_code, Warehouse::Reference,
                                             [](DBCFRecord& party) -> std::optional<std::string> {
                                                 roll_card(party.totals, party.openings);
                                                 return std::string(party.code.trimmed());
                                             });
         }},
        {DBSKRecord::archive_code,
         [](ArchiveRun& run) {
             return roll_archive<DBSKRecord>(run, AccountKey::by_code, Warehouse::Reference,
                                             [](DBSKRecord& account) -> std::optional<std::string> {
                                                 roll_card(account.totals, account.openings);
                                                 return std::string(account.code.trimmed());
                                             });
         }},
        {DBPNRecord::archive_code,
         [](ArchiveRun& run) {
             return mark_archive<DBPNRecord>(run, JournalEntryKey::by_number, journal_mark_detail,
                                             [](DBPNRecord& entry) {
                                                 // The bit is added to the others, which stay as they
                                                 // are. The year is stored in a field of its own as
                                                 // well, and the two must agree.
                                                 entry.flags = entry.flags.get() | EntryFlags::PreviousYear;
                                                 entry.year = EntryYear::Previous;
                                             });
         }},
        {DBRNRow::archive_code,
         [](ArchiveRun& run) {
             return mark_archive<DBRNRow>(run, JournalRowKey::by_master, journal_mark_detail, [](DBRNRow& row) {
                 row.flags = row.flags.get() | EntryRowFlags::PreviousYear;
                 row.year_mark = 1;
             });
         }},
        {DBAGRecord::archive_code,
         [](ArchiveRun& run) {
             return roll_archive<DBAGRecord>(
                 run, AgentKey::by_code, Warehouse::Reference, [&run](DBAGRecord& agent) -> std::optional<std::string> {
                     // The previous year's figures are taken from `current_year` before it is
                     // emptied below.
                     agent.previous_turnover = agent.current_year.turnover;
                     agent.previous_commissions = agent.current_year.fixed_commissions;
                     // The previous year keeps one commission figure, fixed plus variable: 100
                     // fixed and 40 variable give 140. The fixed part is assigned first, which
                     // also discards the older year's figure.
                     add_amount_pair(run.rules, agent.current_year.variable_commissions, agent.previous_commissions);
                     agent.current_year = {};
                     return std::string(agent.code.trimmed());
                 });
         }},
        {DBMGRecord::archive_code, roll_articles},
        {DBMVRecord::archive_code,
         [](ArchiveRun& run) {
             return mark_archive<DBMVRecord>(
                 run, StockMovementKey::by_number, stock_mark_detail,
                 [](DBMVRecord& movement) { movement.flags = movement.flags.get() | MovementFlags::PreviousYear; });
         }},
        {DBRMRow::archive_code,
         [](ArchiveRun& run) {
             return mark_archive<DBRMRow>(run, StockMovementRowKey::by_master, stock_mark_detail, [](DBRMRow& row) {
                 row.flags = row.flags.get() | MovementRowFlags::PreviousYear;
                 // Rows carry the year in a field besides the flag, while their movement has only
                 // the flag set.
                 row.year = FiscalYear::Previous;
             });
         }},
        {DBDFRecord::archive_code,
         [](ArchiveRun& run) {
             return mark_archive<DBDFRecord>(
                 run, FiscalDocumentKey::by_number, document_mark_detail,
                 [](DBDFRecord& document) { document.flags = document.flags.get() | DocumentFlags::PreviousYear; });
         }},
        {TBTDRecord::archive_code,
         [](ArchiveRun& run) {
             return roll_archive<TBTDRecord>(run, DocumentTypeKey::by_code, Warehouse::Reference,
                                             [](TBTDRecord& type) -> std::optional<std::string> {
                                                 type.last_number_previous_year = type.last_number.get();
                                                 type.last_date_previous_year = type.last_date;
                                                 // Numbering restarts from 0, except where the last
                                                 // number is -1, which is kept. A type at 57 ends
                                                 // with 57 for the previous year and 0 for the
                                                 // current; a type at -1 ends with -1 in both.
                                                 if (type.last_number.get() != -1)
                                                     type.last_number = 0;
                                                 type.last_date = DayNumber();
                                                 return std::string(type.code.trimmed());
                                             });
         }},
    };
    return steps;
}

// This workstation is itself counted, so 1 is accepted and 2 or more are refused.
ErrorCode refuse_other_workstations() {
    return QRMClientNum() >= 2 ? ErrorCode(msg::other_workstations_connected) : ok;
}

/// The company's dates and its status block, once every archive has been rolled.
ErrorCode open_second_year() {
    // The next year is worked out from the current end before that field is overwritten, and the
    // current dates are copied to the previous ones before they are replaced.
    TRY(db::modify<TBUTRecord>(db::current_company(), [](TBUTRecord& company) {
        const FiscalYearDays next = following_fiscal_year(company.current_year_end);
        company.previous_year_start = company.current_year_start;
        company.previous_year_end = company.current_year_end;
        company.current_year_start = next.start;
        company.current_year_end = next.end;
    }));
    // The current values are copied and left in place, not cleared. The flag set last is what
    // makes a second start refuse until the previous year is closed.
    return db::modify<SystemStatus>(db::current_company(), [](SystemStatus& status) {
        status.last_entry_date_previous_year = status.last_entry_date;
        status.balances_taken_over_previous_year = status.balances_taken_over;
        status.last_movement_date_previous_year = status.last_movement_date;
        status.stock_taken_over_previous_year = status.stock_taken_over;
        status.previous_year_currency = status.current_year_currency;
        status.flags = status.flags.get() | StatusFlags::TwoYearsOpen;
    });
}

ErrorCode start_in_transaction(YearChangeOutcome& outcome, const YearRecordVisit& visit,
                               const YearArchiveStart& started) {
    const CompanyRules rules = company_rules();
    db::Transaction transaction;
    // A workstation may have connected since the window was opened.
    TRY(refuse_other_workstations());
    // Read from the database inside the transaction, not taken from the session, whose copy may be
    // older than another run's change.
    SystemStatus status;
    TRY(db::read(status, db::current_company()));
    // A second roll with two years already open would overwrite the previous year's figures with
    // those of the new one.
    if (has(status.flags.get(), StatusFlags::TwoYearsOpen))
        return msg::two_years_open_already;
    // A failing archive doesn't stop the loop: the others are still tried, so that
    // `failed_archives` names all that failed, while the code returned is that of the first.
    ErrorCode first = ok;
    for (const ArchiveStep& step : new_year_steps()) {
        if (started)
            started(step.archive);
        ArchiveRun run{rules, visit};
        const ErrorCode result = step.run(run);
        // Tested before the result, since a cancelled step may well return ok. The archive is not
        // listed as failed, and the function leaves without committing.
        if (run.cancel.failed())
            return run.cancel;
        if (result.failed()) {
            outcome.failed_archives.push_back(step.archive);
            if (first.succeeded())
                first = result;
        }
    }
    // One failed archive is enough to leave here, before the dates and the status are touched and
    // without the commit.
    TRY(first);
    TRY(open_second_year());
    return transaction.commit();
}

/// The first record of the previous year in the archive, by its number.
template <class Record, class Key, class Flag>
ErrorCode find_previous_year_record(ArchiveRun& run, Key key, Flag previous_year) {
    // Only reads, and stops at the first record that carries the flag. With none left, the whole
    // archive is passed through and reported record by record.
    db::Scan<Record> records(key);
    for (const Record& record : records) {
        if (!run.goes_on(number_text(record.head.number.get())))
            break;
        if (has(record.flags.get(), previous_year)) {
            (void)records.status();
            return msg::previous_year_records_left;
        }
    }
    return records.status();
}

ErrorCode close_in_transaction(YearChangeOutcome& outcome, const YearRecordVisit& visit,
                               const YearArchiveStart& started) {
    const CompanyRules rules = company_rules();
    db::Transaction transaction;
    // The year can be closed only when journal entries, stock movements and documents have no
    // record marked as previous. The rows of entries and movements are not looked at.
    const std::pair<FourCharCode, std::function<ErrorCode(ArchiveRun&)>> checks[] = {
        {DBPNRecord::archive_code,
         [](ArchiveRun& run) {
             return find_previous_year_record<DBPNRecord>(run, JournalEntryKey::by_number, EntryFlags::PreviousYear);
         }},
        {DBMVRecord::archive_code,
         [](ArchiveRun& run) {
             return find_previous_year_record<DBMVRecord>(run, StockMovementKey::by_number,
                                                          MovementFlags::PreviousYear);
         }},
        {DBDFRecord::archive_code,
         [](ArchiveRun& run) {
             return find_previous_year_record<DBDFRecord>(run, FiscalDocumentKey::by_number,
                                                          DocumentFlags::PreviousYear);
         }},
    };
    // As in the start of the year, all three archives are checked before refusing, so the user
    // learns every one that still holds records.
    ErrorCode first = ok;
    for (const auto& [archive, check] : checks) {
        if (started)
            started(archive);
        ArchiveRun run{rules, visit};
        const ErrorCode result = check(run);
        if (run.cancel.failed())
            return run.cancel;
        if (result.failed()) {
            outcome.failed_archives.push_back(archive);
            if (first.succeeded())
                first = result;
        }
    }
    TRY(first);
    // Closing changes nothing but this bit: the previous year's dates and figures stay stored. A
    // new year can be started again from here on.
    TRY(db::modify<SystemStatus>(db::current_company(), [](SystemStatus& status) {
        status.flags = status.flags.get() & ~StatusFlags::TwoYearsOpen;
    }));
    return transaction.commit();
}

} // namespace

// The new year begins the day after `end` and finishes on the same day one year later: 30 June
// 2024 gives 1 July 2024 to 30 June 2025. February needs care because its length changes.
FiscalYearDays following_fiscal_year(DayNumber end) {
    const CalendarDate last = calendar_date(end);
    // 29 February is brought to 28 first, since the year after a leap year has no such day.
    DayNumber next_end = DTDayFromYMD(last.year + 1, last.month, last.day == 29 && last.month == 2 ? 28 : last.day);
    // A year ending on 28 or 29 February goes on ending with the month: 28 February 2023 gives 29
    // February 2024, and 29 February 2024 gives 28 February 2025. An end on 27 February is left at
    // the 27th.
    if (last.month == 2 && last.day >= 28)
        next_end = DTMonthEnd(next_end);
    return {.start = end + 1, .end = next_end};
}

// Other workstations are refused before the transaction is opened, then once more inside it.
ErrorCode start_new_year(YearChangeOutcome& outcome, const YearRecordVisit& visit, const YearArchiveStart& started) {
    outcome = {};
    QRMAdd2Journal("PNES"_cc, journal_start);
    // Switched off after the opening entry and on again before the closing one, so both entries
    // are written with the mode on. Nothing between the two calls may return early, or the mode
    // would stay off.
    QRMSetJournalMode(false);
    ErrorCode result = refuse_other_workstations();
    if (result.succeeded())
        result = start_in_transaction(outcome, visit, started);
    QRMSetJournalMode(true);
    // Written for a refusal, a cancel or a failure as well, with the code of the result.
    QRMAdd2Journal("PNES"_cc, journal_end, 0, result.value());
    return result;
}

ErrorCode close_previous_year(YearChangeOutcome& outcome, const YearRecordVisit& visit,
                              const YearArchiveStart& started) {
    // Emptied first, so an outcome used for an earlier run doesn't keep its failed archives.
    outcome = {};
    QRMAdd2Journal("CHPR"_cc, journal_start);
    const ErrorCode result = close_in_transaction(outcome, visit, started);
    QRMAdd2Journal("CHPR"_cc, journal_end, 0, result.value());
    return result;
}

// The number of records in the archives that the chosen run reads: the three checked for a
// closing, the ten rolled for a new year. The lists repeat those of close_in_transaction and
// new_year_steps and must follow them.
int year_change_record_count(bool closing) {
    const std::vector<FourCharCode> read =
        closing
            ? std::vector<FourCharCode>{DBPNRecord::archive_code, DBMVRecord::archive_code, DBDFRecord::archive_code}
            : std::vector<FourCharCode>{DBCFRecord::archive_code, DBSKRecord::archive_code, DBPNRecord::archive_code,
                                        DBRNRow::archive_code,    DBAGRecord::archive_code, DBMGRecord::archive_code,
                                        DBMVRecord::archive_code, DBRMRow::archive_code,    DBDFRecord::archive_code,
                                        TBTDRecord::archive_code};
    int total = 0;
    for (const FourCharCode archive : read) {
        const ErrorCode count = db::count(archive);
        // A successful count comes back as the value of the ErrorCode itself. An archive that
        // can't be counted adds nothing and raises no error, so the total may be lower than the
        // records really read.
        if (count.succeeded() && count.value() > 0)
            total += count.value();
    }
    return total;
}
