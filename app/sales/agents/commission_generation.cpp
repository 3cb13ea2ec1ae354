// The generation of the agents' commissions from the rows of the definitive documents of a period, and their deletion
// up to the last definitive list. Each run is one transaction: a failure or a cancel leaves the books as they were.
#include "app/fiscal/date_range.h"
#include "app/sales/agents/commission_runs.h"
#include "app/sales/printing/sales_print_forms.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/commission_amounts.h"
#include "records/warehouse/dbmg.h"
#include "resources/sales/agents.h"
#include "resources/sales/commission_runs.h"
#include "resources/sales/sales_print_forms.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

constexpr FourCharCode generation_code = "GEPR"_cc;
constexpr FourCharCode deletion_code = "CLPR"_cc;

/// The commission rate of each agent or article, each read once a run; none for a code that no record has.
template <class Record, class Key>
class RateCache {
public:
    // The key chooses the index that the code is looked up by, so one template serves both agents
    // and articles.
    explicit RateCache(Key key) : key_(key) {}

    /// ok, or the failure of a read, which ends the run.
    template <std::size_t N>
    ErrorOr<std::optional<Percent>> operator()(const Text<N>& code) {
        // A blank code gives no rate without a read and without an entry in the map.
        if (code.is_blank())
            return std::optional<Percent>();
        // The entry goes in before the read, holding no rate. Whether the code was already there
        // tells a first request from a repeat, so a second row of the same agent costs no read.
        const auto [place, added] = known_.try_emplace(std::string(code.view()));
        if (added) {
            Record record{};
            const ErrorOr<RecordId> found = db::find(record, key_, code);
            if (found.failed()) {
                // The empty entry must go, since it would otherwise answer the next request for
                // this code as "no such record" when the read had in fact failed.
                known_.erase(place);
                return found.error();
            }
            // A record id of 0 means that nothing was found. The entry then stays empty, and the
            // miss is remembered like a hit.
            if (found.value() != 0)
                place->second = record.commission;
        }
        return place->second;
    }

private:
    Key key_;
    std::map<std::string, std::optional<Percent>> known_;
};

// A row needs both a quantity and a price: 0 pieces at 50.00, or 3 pieces at a zero price, make no
// commission.
bool has_figures(const DBRIRow& row) { return !row.quantity.is_zero() && is_amount_pair_nonzero(row.unit_price); }

/// The company's status block as the server holds it now: another workstation may have generated or listed
/// commissions since the login.
const SystemStatus& refreshed_status() {
    (void)QRMUpdate_Local_Systatus(session().status);
    return session().status;
}

// One run over the documents. The object is created outside the transaction, so that it can still
// name the document after a failure has ended it. The last day taken builds up in it, so each run
// needs a new object.
class Generation {
public:
    // The request and the progress window are held by reference and must outlive the object.
    Generation(const CommissionGeneration& generation, ProgressWindow& progress)
        : generation_(generation), progress_(progress), rules_(company_rules()), agents_(AgentKey::by_code),
          articles_(ArticleKey::by_code) {}

    /// ok, or the failure of a read or a write, with `failed_document` saying where.
    ErrorCode run(CommissionGenerationOutcome& outcome);

    // Set before a document's rows are read, so a failure on a row or on its commission finds the
    // right document here.
    const DBDFRecord& failed_document() const { return current_; }

private:
    ErrorCode take_document(const DBDFRecord& document, RecordId id, CommissionGenerationOutcome& outcome);
    ErrorCode store_end_of_generation() const;

    const CommissionGeneration& generation_;
    ProgressWindow& progress_;
    const CompanyRules rules_;
    RateCache<DBAGRecord, decltype(AgentKey::by_code)> agents_;
    RateCache<DBMGRecord, decltype(ArticleKey::by_code)> articles_;
    // A copy rather than a pointer into the scan, because the scan ends with run() and the caller
    // reads this afterwards.
    DBDFRecord current_{};
    DayNumber last_taken_;
};

ErrorCode Generation::run(CommissionGenerationOutcome& outcome) {
    // The order by date matters twice: the scan can start at the first day of the period, and it
    // can stop at the first document past the end.
    db::Scan<DBDFRecord> documents(FiscalDocumentKey::by_date);
    if (generation_.from.is_set())
        documents.from(FiscalDocumentKey::by_date(generation_.from));
    int read = 0;
    while (const DBDFRecord* document = documents.next()) {
        progress_.step(++read);
        // Asked before a document is taken, so a cancel falls between two documents. It leaves the
        // loop instead of returning, and the scan's status is still read below.
        if (progress_.is_cancelled()) {
            outcome.cancelled = true;
            break;
        }
        // Ending the loop is right only in date order: with an end of 31 March, the first document
        // of 1 April shows that no later one can belong to the period.
        if (generation_.to.is_set() && document->date > generation_.to)
            break;
        // Documents passed over here move the progress window but do not count as taken, nor do
        // they move the last day taken.
        if (!earns_commissions(*document))
            continue;
        current_ = *document;
        if (const ErrorCode taken = take_document(current_, documents.id(), outcome); taken.failed()) {
            (void)documents.status();
            return taken;
        }
    }
    // The loop also ends when the scan gives no further document, so the status is read before the
    // day is stored: a broken scan must not pass for a finished period.
    TRY(documents.status());
    // A cancel returns ok as well, so the caller has to look at the outcome before it commits.
    if (outcome.cancelled)
        return ok;
    return store_end_of_generation();
}

ErrorCode Generation::take_document(const DBDFRecord& document, RecordId id, CommissionGenerationOutcome& outcome) {
    // Counted before the rows are looked at: a document whose rows all lack an agent or figures
    // still counts as taken, and its date still counts for an open end.
    ++outcome.documents;
    last_taken_ = std::max(last_taken_, document.date);
    std::vector<DBRIRow> rows;
    TRY(db::read_rows(rows, id));
    for (const DBRIRow& row : rows) {
        // Chosen row by row, so one document can give commissions to several agents.
        const Text<4> agent = commission_agent(document, row);
        if (agent.is_blank() || !has_figures(row))
            continue;
        // Only the chosen source is looked up; with the documents as source both stay empty, and
        // the row's own rates are used. An agent or article without a record also leaves its rate
        // empty, and the commission is then stored at a zero rate rather than skipped.
        std::optional<Percent> agent_rate;
        std::optional<Percent> article_rate;
        if (generation_.source == CommissionRateSource::Agents)
            agent_rate = TRY_VALUE(agents_(agent));
        else if (generation_.source == CommissionRateSource::Articles)
            article_rate = TRY_VALUE(articles_(row.article));
        db::Request<DBPRRecord> commission;
        commission.record = commission_from_row(rules_, document, row, agent,
                                                commission_rates(generation_.source, row, agent_rate, article_rate));
        TRY(commission.insert());
        ++outcome.commissions;
    }
    return ok;
}

/// The next generation starts the day after: the end of this one, or with an open end the last document it took;
/// a run with an open end that took none leaves the day as it was.
ErrorCode Generation::store_end_of_generation() const {
    // With an open end and documents taken on 15 and 28 March, the day stored is 28 March.
    const DayNumber end = generation_.to.is_set() ? generation_.to : last_taken_;
    if (!end.is_set())
        return ok;
    // The status is read afresh, changed in one field and written back within the caller's
    // transaction, so the day is stored together with the commissions or not at all. The session's
    // copy is left alone until the commit.
    SystemStatus status;
    TRY(QRMUpdate_Local_Systatus(status));
    status.commissions_updated = end;
    return QRMWrite_Systatus(status);
}

std::string document_reference(const DBDFRecord& document) {
    return TXFormat("%s del %D", format_doc_number(10, document.number.get(), document.suffix).c_str(), document.date);
}

} // namespace

Text<4> commission_agent(const DBDFRecord& document, const DBRIRow& row) {
    return row.agent.is_blank() ? document.agent : row.agent;
}

bool earns_commissions(const DBDFRecord& document) {
    if (!has(document.flags.get(), DocumentFlags::Definitive))
        return false;
    switch (document.kind.get()) {
        case DocumentKind::Invoice:
        case DocumentKind::CreditNote:
        case DocumentKind::FiscalReceipt:
        case DocumentKind::DebitNote:
        case DocumentKind::InvoiceReceipt: return true;
        // A new kind of document earns nothing until it is listed above.
        default: return false;
    }
}

CommissionRates commission_rates(CommissionRateSource source, const DBRIRow& row,
                                 const std::optional<Percent>& agent_rate, const std::optional<Percent>& article_rate) {
    switch (source) {
        case CommissionRateSource::Documents: return {row.fixed_commission, row.variable_commission};
        // The single rate of an agent goes in the fixed place and the variable rate stays zero;
        // the same holds for an article below.
        case CommissionRateSource::Agents: return {agent_rate.value_or(Percent()), {}};
        case CommissionRateSource::Articles: return {article_rate.value_or(Percent()), {}};
    }
    // Reached only by a source that is none of the three above; both rates are then zero.
    return {};
}

// Works only from the fields held in the commission, so these must be filled, and the sign of a
// credit note already turned, before the call.
CommissionFigures commission_figures(const CompanyRules& rules, const DBPRRecord& commission) {
    return compute_commission_figures(rules, {.unit_price = commission.unit_price,
                                              .quantity = commission.quantity,
                                              .discount = commission.discount.view(),
                                              .global_discount = commission.global_discount.view(),
                                              .fixed_rate = commission.fixed_rate,
                                              .variable_rate = commission.variable_rate});
}

DBPRRecord commission_from_row(const CompanyRules& rules, const DBDFRecord& document, const DBRIRow& row,
                               const Text<4>& agent, const CommissionRates& rates) {
    DBPRRecord commission{};
    const bool credit_note = document.kind.get() == DocumentKind::CreditNote;
    commission.agent = agent;
    // The year of the document, not of the run: an invoice of 30 December generated in January
    // belongs to the old year.
    commission.year = static_cast<std::int16_t>(calendar_date(document.date).year);
    commission.document_number = Text<10>(format_doc_number(10, document.number.get(), document.suffix));
    commission.document_date = document.date;
    commission.customer = document.customer;
    commission.causal = document.causal;
    commission.global_discount = document.global_discount;
    commission.article = row.article;
    commission.description = row.description;
    commission.quantity = row.quantity;
    commission.unit_price = row.unit_price;
    commission.net_unit_value = row.net_unit_value;
    // Only the prices change sign. The quantity stays positive, because turning both would make
    // the product positive again: 3 pieces at 100.00 become 3 at -100.00, a net of -300.00, and 5%
    // of it is -15.00.
    if (credit_note) {
        negate_amount_pair(commission.unit_price);
        negate_amount_pair(commission.net_unit_value);
    }
    commission.discount = row.discount;
    commission.markup = row.increase;
    commission.fixed_rate = rates.fixed;
    commission.variable_rate = rates.variable;
    commission.product_category = row.category;
    commission.product_type = row.product_type;
    commission.revenue_account = row.counter_account;
    // Comes after the price, quantity, discounts and rates have been set, since the figures are
    // computed from them.
    const CommissionFigures figures = commission_figures(rules, commission);
    commission.fixed_amount = figures.fixed;
    commission.variable_amount = figures.variable;
    return commission;
}

CommissionGenerationOutcome generate_commissions(const CommissionGeneration& generation) {
    CommissionGenerationOutcome outcome;
    if (const ErrorCode range = check_date_range(generation.from, generation.to); range.failed()) {
        (void)show_message_by_code(range);
        outcome.failure = range;
        return outcome;
    }
    const DayNumber listed = refreshed_status().commissions_printed;
    // The day of the list itself is closed too: after a list up to 31 March the period may start
    // on 1 April at the earliest. Without any definitive list there is no such limit.
    if (listed.is_set() && generation.from <= listed) {
        (void)show_message_by_code(msg::commission_date_listed);
        outcome.failure = msg::commission_date_listed;
        return outcome;
    }
    ProgressWindow progress;
    const int total = db::progress_total(DBDFRecord::archive_code);
    // A progress window that does not start counts as a cancel, before any transaction is opened.
    if (!progress.start(program_text(generation_code), total)) {
        outcome.cancelled = true;
        return outcome;
    }
    Generation run(generation, progress);
    // The function call bounds the life of the transaction: on a failure or a cancel it ends
    // uncommitted here, before the error is reported to the user.
    const ErrorCode done = [&]() -> ErrorCode {
        db::Transaction transaction;
        TRY(run.run(outcome));
        if (outcome.cancelled)
            return ok;
        return transaction.commit();
    }();
    if (done.failed()) {
        outcome.failure = done;
        report_error(
            done, generation_code,
            TXFormat(message_text(msg::commissions_not_generated), document_reference(run.failed_document()).c_str()));
    } else if (!outcome.cancelled) {
        (void)QRMUpdate_Local_Systatus(session().status);
    }
    // The commissions counted so far were undone with the transaction, so none may be reported as
    // stored. The count of documents is left as it stands.
    if (outcome.failure.failed() || outcome.cancelled)
        outcome.commissions = 0;
    progress.finish(total);
    return outcome;
}

CommissionDeletionOutcome delete_commissions(DayNumber through) {
    CommissionDeletionOutcome outcome;
    const DayNumber listed = refreshed_status().commissions_printed;
    // The last listed day itself may be deleted: after a list up to 31 March, 31 March is accepted
    // and 1 April refused.
    if (through > listed) {
        (void)show_message_by_code(msg::commission_deletion_not_listed);
        outcome.failure = msg::commission_deletion_not_listed;
        return outcome;
    }
    ProgressWindow progress;
    const int total = db::progress_total(DBPRRecord::archive_code);
    if (!progress.start(program_text(deletion_code), total)) {
        outcome.cancelled = true;
        return outcome;
    }
    const ErrorCode done = [&]() -> ErrorCode {
        db::Transaction transaction;
        // The whole archive is read in order of agent, whatever the day asked for.
        db::Scan<DBPRRecord> scan(CommissionKey::by_agent);
        int read = 0;
        while (const DBPRRecord* commission = scan.next()) {
            progress.step(++read);
            if (progress.is_cancelled()) {
                outcome.cancelled = true;
                (void)scan.status();
                return ok;
            }
            // Dates start again with each agent in this order, so a later date skips one
            // commission and cannot end the loop.
            if (commission->document_date > through)
                continue;
            if (const ErrorCode deleted = QRMKillArchFromRecID(DBPRRecord::archive_code, scan.id()); deleted.failed()) {
                (void)scan.status();
                return deleted;
            }
            ++outcome.deleted;
        }
        // Read before the commit, so that a scan that broke off halfway does not make a partial
        // deletion final.
        TRY(scan.status());
        return transaction.commit();
    }();
    if (done.failed()) {
        outcome.failure = done;
        // The deletions counted so far were undone with the transaction; the same goes for a
        // cancel below.
        outcome.deleted = 0;
        report_error(done, "SOME"_cc, message_text(msg::commissions_not_deleted));
    } else if (outcome.cancelled) {
        outcome.deleted = 0;
    }
    progress.finish(total);
    return outcome;
}

void register_commission_runs() {
    set_commission_generation([](const CommissionGeneration& generation) {
        const CommissionGenerationOutcome outcome = generate_commissions(generation);
        // A run that stopped has told why; one that ended says what it generated, even when that is nothing.
        if (outcome.cancelled || outcome.failure.failed())
            return;
        // A run can take documents and still make no commission, which has its own text. The other
        // text receives the documents first and then the commissions, an order that its
        // placeholders must follow.
        const std::string text = outcome.commissions == 0
                                     ? program_text("GEP0"_cc)
                                     : TXFormat(program_text("GEPF"_cc), outcome.documents, outcome.commissions);
        (void)show_message_box(text, 0, ButtonSet::Information);
    });
    set_commission_deletion([](DayNumber through) {
        const CommissionDeletionOutcome outcome = delete_commissions(through);
        // Refusals and failures have already shown their message, so only a completed run reports
        // its count, even when that is 0.
        if (!outcome.cancelled && outcome.failure.succeeded())
            (void)show_message_box(TXFormat(program_text("CLPF"_cc), outcome.deleted), 0, ButtonSet::Information);
    });
    set_commissions_list_report([](DialogObject& dialog, ByteView conditions) {
        const auto* range = WMGetFormRecord<CommissionsRangeForm>(dialog, "FM01"_cc);
        if (range == nullptr)
            return;
        const CommissionsPrintData& data = dialog.data<CommissionsPrintData>();
        // Only the value 2 selects the summary or the definitive list. Any other value gives the
        // detailed and the provisional one, so nothing is closed unless definitive was expressly
        // chosen.
        list_commissions({.detail = data.detail == 2 ? CommissionListDetail::Summary : CommissionListDetail::Detailed,
                          .definitive = data.definitive == 2,
                          .from = range->ddat,
                          .to = range->adat,
                          .from_agent = range->dcod,
                          .to_agent = range->acod,
                          .from_category = range->dcat,
                          .to_category = range->acat},
                         conditions);
    });
}
