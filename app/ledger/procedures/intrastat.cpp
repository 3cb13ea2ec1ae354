/*
 * Builds the records of goods traded within the EU for a period, prints them and, on a definitive
 * run, stores them. Purchases come from stock loads, sales from delivery notes and invoices; both
 * go through `generate`, where `collect_intrastat` hands each record to a callback that prints it
 * and keeps it. `write_intrastat` stores the kept records after a complete print, in the same
 * transaction that moves the last generated day. That day, separate for purchases and sales, is
 * checked before the print and again when writing, so that a new period must start after the last
 * one stored.
 */
#include "app/ledger/procedures/intrastat.h"

#include "app/archives/business_tables.h"
#include "app/fiscal/date_range.h"
#include "app/print/print_front.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/request.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/company_rules.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbtc.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/ledger/vat_communication.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr FourCharCode report_code = "GEDI"_cc;

/// The records of the tables that the rows name, each read once a run.
template <class Record, class Key, class Code>
class Lookup {
public:
    explicit Lookup(Key key) : key_(key) {}

    // The first request for a code makes its place in the map, filled only if the record exists. A
    // missing record is therefore remembered too, and a blank code gives null without a read.
    // After a failed read the place stays empty, so a caller must stop on the error instead of
    // asking again.
    ErrorOr<const Record*> find(const Code& code) {
        const auto [place, added] = known_.try_emplace(std::string(code.view()));
        if (added && !code.is_blank()) {
            Record record;
            if (TRY_VALUE(db::find(record, key_, code)) != 0)
                place->second = record;
        }
        // The pointer stays valid while other codes are added, because a `std::map` does not move
        // its elements. It lasts as long as the lookup.
        return place->second ? &*place->second : nullptr;
    }

private:
    Key key_;
    std::map<std::string, std::optional<Record>> known_;
};

// Each collecting function makes its own set, so a card changed during the run keeps the values
// first read, and the next run reads afresh.
struct Tables {
    Lookup<DBCFRecord, decltype(PartyKey::by_code), Text<6>> parties{PartyKey::by_code};
    Lookup<TBCMRecord, decltype(StockCausalKey::by_code), Text<4>> causals{StockCausalKey::by_code};
    Lookup<TBTCRecord, decltype(DeliveryTermKey::by_code), Text<4>> terms{DeliveryTermKey::by_code};
    Lookup<DBMGRecord, decltype(ArticleKey::by_code), Text<16>> articles{ArticleKey::by_code};
};

/// What the head of a movement or a document gives every record of its rows.
struct Operation {
    DayNumber date;
    Text<6> party;
    Text<4> causal;
    Text<4> delivery_term;
    std::int16_t transport_mode = 0;
};

// Fills what all rows of one operation share. A party, causal or delivery term that is not found
// is no error: its fields keep their initial values and the record is still made.
ErrorOr<DBDIRecord> head_record(const IntrastatRun& run, const Operation& operation, Tables& tables) {
    DBDIRecord record{};
    record.kind = run.kind;
    record.generated_on = run.generated_on;
    record.operation_date = operation.date;
    const CalendarDate date = calendar_date(operation.date);
    record.month = Int16(static_cast<std::int16_t>(date.month));
    // Whole division groups the months by three: May gives (5 - 1) / 3 + 1 = 2, December gives 11
    // / 3 + 1 = 4.
    record.quarter = Int16(static_cast<std::int16_t>((date.month - 1) / 3 + 1));
    record.year = Int16(static_cast<std::int16_t>(date.year));
    record.party = operation.party;
    if (const DBCFRecord* party = TRY_VALUE(tables.parties.find(operation.party))) {
        record.country = party->iso_country;
        record.vat_number = Text<14>(party->vat_number.view());
        (run.kind == IntrastatKind::Purchases ? record.supplier_country : record.customer_country) = party->iso_country;
    }
    if (const TBCMRecord* causal = TRY_VALUE(tables.causals.find(operation.causal)))
        record.transaction_nature = causal->transaction_nature;
    if (const TBTCRecord* term = TRY_VALUE(tables.terms.find(operation.delivery_term)))
        record.delivery_term = term->incoterm;
    record.transport_mode = Int16(operation.transport_mode);
    return record;
}

/// The row's part of the record: its value, and the article's code, nomenclature, net mass and origin.
ErrorCode add_row(const CompanyRules& rules, const TBUTRecord& company, const Text<16>& code, const Quantity& quantity,
                  const AmountPair& unit_value, Tables& tables, DBDIRecord& record) {
    // The unit value is copied because the multiplication works in place.
    AmountPair value = unit_value;
    mul_amount_pair_by_qty(rules, quantity, value);
    record.value = record.statistical_value = value;
    record.article = code;
    const bool purchase = record.kind.get() == IntrastatKind::Purchases;
    // Null when the article has no card, as for a row with a blank code. The record then has its
    // value but no nomenclature or mass.
    const DBMGRecord* article = TRY_VALUE(tables.articles.find(code));
    if (article) {
        record.nomenclature = article->taric_code;
        // The card holds the mass of one unit, so it is multiplied by the row's quantity: 2.5 for
        // each of 4 pieces gives 10.
        Quantity mass = article->net_mass;
        mul_quantity(rules, quantity, mass);
        record.net_mass = mass;
    }
    // A purchase tells the country the goods come from and the province they reach, which is the
    // company's own. A sale tells the province they leave from instead.
    if (purchase) {
        if (article)
            record.origin_country = article->origin_country;
        record.destination_province = company.province;
    } else {
        const bool own = article && !article->origin_province.is_blank();
        // The article's province wins over the company's and is cut to its first two characters.
        record.origin_province = own ? Text<2>(article->origin_province.view().substr(0, 2)) : company.province;
    }
    return ok;
}

/// A load of goods bought within the EU.
ErrorCode collect_purchases(const CompanyRules& rules, const TBUTRecord& company, const IntrastatRun& run,
                            const std::function<bool(const DBDIRecord&)>& take, const std::function<bool()>& step) {
    Tables tables;
    db::Scan<DBMVRecord> movements(StockMovementKey::by_accounting_date);
    // The scan is ordered by accounting date, so it can start at the first day of the period and
    // end at the first movement past the last.
    movements.from(StockMovementKey::by_accounting_date(run.from));
    std::vector<DBRMRow> rows;
    // Used for exits in the middle of the scan, whose own status is dropped in favour of the given
    // code.
    auto stop = [&](ErrorCode code) {
        (void)movements.status();
        return code;
    };
    while (const DBMVRecord* movement = movements.next()) {
        // Without a last day the scan runs on to the end of the index.
        if (run.to.is_set() && movement->accounting_date > run.to)
            break;
        // A cancelled run returns `ok`, not an error, so the caller has to ask the print whether
        // it was cancelled before storing anything.
        if (step && !step())
            return stop(ok);
        if (movement->type.get() != MovementType::Load || movement->is_intra_eu.get() != YesNo::Yes)
            continue;
        const DBMVRecord head = *movement;
        // The accounting date selects the movement, but the record bears the movement's own date.
        // A load dated 30 April and accounted on 3 May falls in a run for May, with month 4 in its
        // records.
        const ErrorOr<DBDIRecord> made = head_record(
            run, {head.date, head.party, head.causal, head.delivery_term, head.transport_mode.get()}, tables);
        if (made.failed())
            return stop(made.error());
        if (const ErrorCode read = db::read_rows(rows, movements.id()); read.failed())
            return stop(read);
        for (const DBRMRow& row : rows) {
            // Each row starts from a fresh copy of the head's part, so nothing is carried from one
            // row to the next.
            DBDIRecord record = made.value();
            record.movement = head.head.number;
            record.movement_row = row.head.number;
            if (const ErrorCode added =
                    add_row(rules, company, row.article, row.quantity, row.unit_value, tables, record);
                added.failed())
                return stop(added);
            // A refusal by `take` ends the collection without an error; the caller knows the
            // reason, having given it.
            if (!take(record))
                return stop(ok);
        }
    }
    return movements.status();
}

/// A definitive delivery note or invoice of goods sold within the EU.
ErrorCode collect_sales(const CompanyRules& rules, const TBUTRecord& company, const IntrastatRun& run,
                        const std::function<bool(const DBDIRecord&)>& take, const std::function<bool()>& step) {
    Tables tables;
    // Documents have one date for both uses: it selects them here and becomes the date of the
    // operation below.
    db::Scan<DBDFRecord> documents(FiscalDocumentKey::by_date);
    documents.from(FiscalDocumentKey::by_date(run.from));
    std::vector<DBRIRow> rows;
    auto stop = [&](ErrorCode code) {
        (void)documents.status();
        return code;
    };
    while (const DBDFRecord* document = documents.next()) {
        if (run.to.is_set() && document->date > run.to)
            break;
        if (step && !step())
            return stop(ok);
        const DocumentKind kind = document->kind.get();
        // All three conditions must hold: a definitive document, one of the two kinds, and marked
        // as intra-EU.
        if (!has(document->flags.get(), DocumentFlags::Definitive) ||
            (kind != DocumentKind::DeliveryNote && kind != DocumentKind::Invoice) ||
            document->is_intra_eu.get() != YesNo::Yes)
            continue;
        const DBDFRecord head = *document;
        // The operation is the document's, on the day it bears.
        const ErrorOr<DBDIRecord> made = head_record(
            run, {head.date, head.customer, head.causal, head.delivery_term, head.transport_mode.get()}, tables);
        if (made.failed())
            return stop(made.error());
        if (const ErrorCode read = db::read_rows(rows, documents.id()); read.failed())
            return stop(read);
        for (const DBRIRow& row : rows) {
            // Rows whose article code starts with '#' give no record; the purchases have no such
            // test.
            if (row.article.view().starts_with('#'))
                continue;
            DBDIRecord record = made.value();
            // The document's number and the row's take the place of the movement's, which stay at
            // their initial values for sales.
            record.document = head.number;
            record.document_row = row.head.number;
            if (const ErrorCode added =
                    add_row(rules, company, row.article, row.quantity, row.net_unit_value, tables, record);
                added.failed())
                return stop(added);
            if (!take(record))
                return stop(ok);
        }
    }
    // Reached at the end of the index or of the period, and also if reading fails; the status
    // tells these apart.
    return documents.status();
}

} // namespace

DayNumber last_intrastat_day(const SystemStatus& status, IntrastatKind kind) {
    return kind == IntrastatKind::Purchases ? status.intrastat_purchases_generated : status.intrastat_sales_generated;
}

ErrorCode check_intrastat_period(const SystemStatus& status, const IntrastatRun& run) {
    const DayNumber last = last_intrastat_day(status, run.kind);
    // The first day must come strictly after the last one generated: with 31 March stored, 31
    // March is refused and 1 April accepted. If nothing was generated yet, the first day is free.
    if (last.is_set() && !(run.from > last))
        return run.kind == IntrastatKind::Purchases ? msg::intrastat_purchases_generated
                                                    : msg::intrastat_sales_generated;
    return ok;
}

ErrorCode collect_intrastat(const CompanyRules& rules, const TBUTRecord& company, const IntrastatRun& run,
                            const std::function<bool(const DBDIRecord&)>& take, const std::function<bool()>& step) {
    return run.kind == IntrastatKind::Purchases ? collect_purchases(rules, company, run, take, step)
                                                : collect_sales(rules, company, run, take, step);
}

ErrorCode write_intrastat(const IntrastatRun& run, std::span<const DBDIRecord> records) {
    db::Transaction transaction;
    // Read again inside the transaction, because the status that `generate` checked dates from
    // before the print.
    SystemStatus status;
    TRY(db::read(status, db::current_company()));
    // Another workstation's run of the same period since the print.
    TRY(check_intrastat_period(status, run));
    for (const DBDIRecord& record : records) {
        db::Request<DBDIRecord> request;
        request.record = record;
        TRY(request.insert());
    }
    // The day moves even when the list is empty, so a period without operations also counts as
    // generated. It shares the commit with the records, so neither is stored without the other.
    TRY(db::modify<SystemStatus>(db::current_company(), [&](SystemStatus& stored) {
        (run.kind == IntrastatKind::Purchases ? stored.intrastat_purchases_generated
                                              : stored.intrastat_sales_generated) = run.to;
    }));
    return transaction.commit();
}

namespace {

/// The client state of the run after its print, while its records are written.
class WritingState {
public:
    // Remembers whether the declaration succeeded, so that the destructor clears only a state that
    // this object set.
    WritingState() : declared_(declare_client_state(report_code).succeeded()) {}
    ~WritingState() {
        if (declared_)
            clear_client_state();
    }
    bool declared() const { return declared_; }

private:
    bool declared_;
};

void generate(const IntrastatRun& run) {
    SystemStatus status;
    if (const ErrorCode read = db::read(status, db::current_company()); read.failed()) {
        report_error(read, report_code);
        return;
    }
    session().status = status;
    // Checked before the print so that a period already generated is refused at once, whether the
    // run is definitive or provisional.
    if (const ErrorCode refused = check_intrastat_period(status, run); refused.failed()) {
        (void)show_message_by_code(refused);
        return;
    }
    const bool purchases = run.kind == IntrastatKind::Purchases;
    // Only sizes the progress, so a failed count is ignored and leaves the total to the minimum of
    // 1 below.
    std::int32_t total = 0;
    (void)QRMGetDBStatus(purchases ? DBMVRecord::archive_code : DBDFRecord::archive_code, 0, total);
    const CompanyRules& rules = company_rules();
    const TBUTRecord& company = session().company;
    std::vector<DBDIRecord> records;
    {
        ReportPrint print({.report = report_code, .layout = report_code, .total = std::max(1, total)});
        if (!print.started())
            return;
        const Text<13> kind(run.definitive ? "(Definitiva)" : "(Provvisoria)");
        if (purchases) {
            print.header(bands::gedi::Hgai{.from = run.from, .to = run.to, .run = kind});
        } else {
            // Purchases and sales share one layout; for sales the header and row bands are chosen
            // here before printing begins.
            PMSetLayoutBands(print.layout(), "HGCI"_cc, keep_band, "RGCI"_cc, -1);
            print.header("HGCI"_cc, bands::gedi::Hgci{.from = run.from, .to = run.to, .run = kind});
        }
        const FourCharCode band = purchases ? "RGAI"_cc : "RGCI"_cc;
        std::int32_t counter = 0;
        bool printed = true;
        const ErrorCode collected = collect_intrastat(
            rules, company, run,
            [&](const DBDIRecord& record) {
                // A record is kept only once its band is printed, so what is stored matches what
                // is on the print.
                printed = print.band(band, record);
                if (printed)
                    records.push_back(record);
                return printed;
            },
            [&] {
                print.progress(++counter);
                return !print.cancelled();
            });
        if (collected.failed()) {
            report_error(collected, report_code);
            printed = false;
        }
        if (printed)
            printed =
                print.band("TOGI"_cc, bands::gedi::Togi{.rows = Int32(static_cast<std::int32_t>(records.size()))});
        // Only a print that reached its destination whole may be stored.
        if (print.finish() != PrintOutcome::Completed || !printed || print.cancelled() || !run.definitive)
            return;
    }
    ErrorCode written = ok;
    {
        const WritingState state;
        // Without the declared state nothing is written, and the user is told that the records
        // were not stored.
        written = state.declared() ? write_intrastat(run, records) : ErrorCode(msg::intrastat_not_written);
    }
    // A period generated meanwhile and an undeclared state are expected outcomes and only give a
    // message. Other errors are reported with their code first, then shown under the general
    // message.
    if (written.failed()) {
        if (written != msg::intrastat_purchases_generated && written != msg::intrastat_sales_generated &&
            written != msg::intrastat_not_written)
            report_error(written, report_code);
        (void)show_message_by_code(written == msg::intrastat_purchases_generated ||
                                           written == msg::intrastat_sales_generated
                                       ? written
                                       : ErrorCode(msg::intrastat_not_written));
        return;
    }
    // Brings the session up to date with the day just stored. If this read fails the session keeps
    // the older status, while the records stay written.
    SystemStatus stored;
    if (db::read(stored, db::current_company()).succeeded())
        session().status = stored;
}

// The value 2 of the option makes the run definitive; any other gives a provisional print. The
// generation date is fixed here once, so all records of a run bear the same one.
IntrastatRun run_of(IntrastatKind kind, const IntrastatData& options, const IntrastatPeriodForm& period) {
    return {.kind = kind,
            .definitive = options.kind.get() == 2,
            .from = period.ddat,
            .to = period.adat,
            .generated_on = DTToday()};
}

} // namespace

void generate_intrastat_purchases(const IntrastatData& options, const IntrastatPeriodForm& period) {
    generate(run_of(IntrastatKind::Purchases, options, period));
}

void generate_intrastat_sales(const IntrastatData& options, const IntrastatPeriodForm& period) {
    generate(run_of(IntrastatKind::Sales, options, period));
}
