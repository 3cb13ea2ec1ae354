// The repairs that rewrite stored records with the raw calls, which post nothing. Each record is rewritten under its
// lock, read again once the lock is held, so that a change made meanwhile on another workstation is kept.
#include "app/shell/repairs/repairs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbcf.h"
#include "records/rules/commission_recalculation.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcp.h"
#include "records/tables/tbtc.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"

namespace {

/// Changes a record and answers whether it did; a failed lookup is a failure.
template <class Record>
using Repair = std::function<ErrorOr<bool>(Record&)>;

void count_failure(ErrorCode failure, FourCharCode tag, RepairOutcome& outcome) {
    report_error(failure, tag);
    ++outcome.failed;
}

void end_walk(ErrorCode scanned, RepairOutcome& outcome) {
    if (scanned.failed()) {
        report_error(scanned, "FILE"_cc);
        outcome.stopped = scanned;
    }
}

template <class Record>
ErrorCode rewrite(RecordId id, const Repair<Record>& repair, bool& changed) {
    db::Transaction transaction;
    Record record{};
    TRY(db::read(record, id));
    changed = TRY_VALUE(repair(record));
    if (!changed)
        return ok;
    TRY(db::put(record, id));
    return transaction.commit();
}

/// The records that the repair would change, each rewritten under its lock.
template <class Record, class... Segments>
RepairOutcome repair_each(RecordKey<Record, Segments...> key, const Repair<Record>& repair,
                          const RepairProgress& progress) {
    RepairOutcome outcome;
    db::Scan<Record> records(key);
    int read = 0;
    for (const Record& found : records) {
        if (progress)
            progress(++read);
        Record copy = found;
        const ErrorOr<bool> needed = repair(copy);
        if (needed.failed()) {
            count_failure(needed.error(), "FILE"_cc, outcome);
            continue;
        }
        if (!needed.value())
            continue;
        const db::RecordLock lock(Record::archive_code, records.id());
        if (lock.status() == ER_RECORD_LOCKED) {
            ++outcome.locked;
            continue;
        }
        bool changed = false;
        const ErrorCode written = lock.status().failed() ? lock.status() : rewrite(records.id(), repair, changed);
        if (written.failed())
            count_failure(written, "PUTR"_cc, outcome);
        else if (changed)
            ++outcome.changed;
    }
    end_walk(records.status(), outcome);
    return outcome;
}

/// Whether any row of the master would change.
template <class Row>
ErrorOr<bool> rows_need_repair(std::int32_t master, const Repair<Row>& repair) {
    db::Scan<Row> rows(Row::Key::by_master, master);
    for (const Row& found : rows) {
        Row copy = found;
        if (TRY_VALUE(repair(copy))) {
            TRY(rows.status());
            return true;
        }
    }
    TRY(rows.status());
    return false;
}

/// The rows of one master, together. A row that cannot be written is reported and the others still are.
template <class Row>
ErrorCode rewrite_rows(std::int32_t master, const Repair<Row>& repair, RepairOutcome& outcome) {
    db::Transaction transaction;
    db::Scan<Row> rows(Row::Key::by_master, master);
    int written = 0;
    for (const Row& found : rows) {
        Row row = found;
        if (!TRY_VALUE(repair(row)))
            continue;
        if (const ErrorCode put = db::put(row, rows.id()); put.failed())
            count_failure(put, "PUTR"_cc, outcome);
        else
            ++written;
    }
    TRY(rows.status());
    TRY(transaction.commit());
    outcome.changed += written;
    return ok;
}

/// The rows of each master that the repair would change, under the master's lock: the lock that a record window
/// takes while its rows are edited.
template <class Master, class Row>
RepairOutcome repair_rows(const Repair<Row>& repair, const RepairProgress& progress) {
    RepairOutcome outcome;
    db::Scan<Master> masters(Master::Key::by_number);
    int read = 0;
    for (const Master& master : masters) {
        if (progress)
            progress(++read);
        const std::int32_t number = master.head.number.get();
        const ErrorOr<bool> needed = rows_need_repair<Row>(number, repair);
        if (needed.failed()) {
            count_failure(needed.error(), "FILE"_cc, outcome);
            continue;
        }
        if (!needed.value())
            continue;
        const db::RecordLock lock(Master::archive_code, masters.id());
        if (lock.status() == ER_RECORD_LOCKED) {
            ++outcome.locked;
            continue;
        }
        const ErrorCode written = lock.status().failed() ? lock.status() : rewrite_rows<Row>(number, repair, outcome);
        if (written.failed())
            count_failure(written, "PUTR"_cc, outcome);
    }
    end_walk(masters.status(), outcome);
    return outcome;
}

ErrorOr<bool> replace_unknown_destination(DBMVRecord& movement) {
    if (movement.destination.is_blank() || TRY_VALUE(db::exists(PartyKey::by_code, movement.destination)))
        return false;
    movement.destination = movement.party;
    return true;
}

ErrorOr<bool> clear_unknown_delivery_term(DBMVRecord& movement) {
    if (movement.delivery_term.is_blank() || TRY_VALUE(db::exists(DeliveryTermKey::by_code, movement.delivery_term)))
        return false;
    movement.delivery_term = Text<4>();
    return true;
}

ErrorOr<bool> clear_job(DBRBRow& row) {
    if (row.job.is_blank())
        return false;
    row.job = Text<8>();
    return true;
}

/// What the recalculation of one row reads: the rules, the currency of the markup, the categories met so far.
class CommissionRecalculation {
public:
    CommissionRecalculation() : rules_(company_rules()) {
        // The currency is the company's, as stored now.
        SystemStatus& status = session().status;
        (void)QRMUpdate_Local_Systatus(status);
        currency_ =
            status.reference_currency.get() == AccountCurrency::Lire ? AccountCurrency::Lire : AccountCurrency::Euro;
    }

    ErrorOr<bool> operator()(DBRIRow& row) {
        DBMGRecord article{};
        if (row.article.is_blank() || TRY_VALUE(db::find(article, ArticleKey::by_code, row.article)) == 0)
            return false;
        TBCPRecord category{};
        if (article.commission_category.is_blank() ||
            TRY_VALUE(db::find(category, CommissionCategoryKey::by_code, article.commission_category)) == 0)
            return false;
        const Percent markup = row_markup(rules_, row.quantity, row.net_unit_value, row.reference_cost, currency_);
        const Percent rate = commission_for_markup(rules_, category, markup);
        if (row.fixed_commission == rate && row.variable_commission.is_zero())
            return false;
        row.fixed_commission = rate;
        row.variable_commission = {};
        return true;
    }

private:
    CompanyRules rules_;
    AccountCurrency currency_ = AccountCurrency::Euro;
};

} // namespace

RepairOutcome clean_movement_destinations(const RepairProgress& progress) {
    return repair_each<DBMVRecord>(StockMovementKey::by_number, replace_unknown_destination, progress);
}

RepairOutcome clean_movement_consignment_types(const RepairProgress& progress) {
    return repair_each<DBMVRecord>(StockMovementKey::by_number, clear_unknown_delivery_term, progress);
}

RepairOutcome clean_cost_centre_assets(const RepairProgress& progress) {
    return repair_rows<DBMCRecord, DBRBRow>(clear_job, progress);
}

RepairOutcome recalc_commissions(const RepairProgress& progress) {
    CommissionRecalculation recalculation;
    return repair_rows<DBDFRecord, DBRIRow>(std::ref(recalculation), progress);
}
