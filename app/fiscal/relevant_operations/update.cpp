// The update of the VAT-relevant operations: an operation for each VAT entry of the journal, or for each till receipt
// of at least 3,600.00, of the registration dates chosen, with a log of what could not be made.
#include "app/archives/business_tables.h"
#include "app/fiscal/relevant_operations/relevant_operations.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/dbpn.h"
#include "records/sales/dbsn.h"
#include "records/tables/tbai.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace {

constexpr FourCharCode report_code = "AOIR"_cc;
constexpr FourCharCode layout_code = "LIIR"_cc;
constexpr FourCharCode log_band = "ROIR"_cc;

/// Receipts below this total are not communicated.
constexpr std::int64_t receipt_threshold_units = 3600;

std::string error_text(ErrorCode code) {
    std::string text = message_text(code);
    return text.empty() ? TXFormat(program_text("ILEU"_cc), static_cast<int>(code.value())) : text;
}

/// The counterparts and VAT codes of the run, each read once.
class Lookups {
public:
    /// The records stay where they are for the rest of the run.
    ErrorOr<const DBCFRecord*> party(const Text<6>& code) {
        const auto [place, added] = parties_.try_emplace(std::string(code.view()));
        if (added && !code.is_blank()) {
            DBCFRecord record;
            if (TRY_VALUE(db::find(record, PartyKey::by_code, code)) != 0)
                place->second = record;
        }
        return place->second ? &*place->second : nullptr;
    }

    /// None for a code that the table does not have.
    ErrorOr<std::optional<VatListKind>> reference(const Text<4>& code) {
        const auto [place, added] = references_.try_emplace(std::string(code.view()));
        if (added) {
            TBAIRecord record;
            if (TRY_VALUE(db::find(record, VatCodeKey::by_code, code)) != 0)
                place->second = record.list_kind.get();
        }
        return place->second;
    }

private:
    // Thousands of counterparts of two kilobytes each: a hash finds one without walking through the others.
    std::unordered_map<std::string, std::optional<DBCFRecord>> parties_;
    std::map<std::string, std::optional<VatListKind>> references_;
};

/// An entry of the journal whose causal may give an operation: the operation as its head fills it in, and where the
/// rows of it that may count lie once they are read.
struct JournalCandidate {
    RelevantOperationSource source;
    bool split_payment = false;
    bool rows_read = false;
    std::size_t first_row = 0;
    std::size_t row_count = 0;
};

/// What row `n` of its entry gives the operation: the counterpart, from the row that names it, and the row itself,
/// added to `counting`, when it may count.
void take_row(JournalCandidate& candidate, std::size_t n, const DBRNRow& row, std::vector<DBRNRow>& counting) {
    // A split payment has its VAT row first, on the customer; every other entry has its counterpart's row first.
    if (n == (candidate.split_payment ? 0 : 1))
        candidate.source.party = row.party;
    if ((n == 0 && !candidate.split_payment) || has(row.flags.get(), EntryRowFlags::SkipsVatTotals))
        return;
    if (candidate.row_count++ == 0)
        candidate.first_row = counting.size();
    counting.push_back(row);
}

class Update {
public:
    Update(const RelevantOperationsRequest& request, const RelevantOperationsUpdateHooks& hooks)
        : request_(request), form_(request.form), hooks_(hooks),
          self_invoice_causal_(session().fixed_data.self_invoice_causal) {
        run_.communication_kind = form_.iltc.get();
        run_.year = form_.anno.get();
        run_.period = form_.ilpe;
    }

    /// Stops at the end, at a cancel, or when the log can no longer print.
    ErrorCode delete_old_records();
    ErrorCode from_receipts();
    ErrorCode from_journal();
    void print_summary();
    int errors() const { return errors_; }
    int created() const { return created_; }
    bool cancelled() const { return cancelled_; }

private:
    bool past_the_end(DayNumber day) const { return form_.adat.is_set() && day > form_.adat; }
    bool log(std::string_view line);
    /// The operation of the source; false when the log of its refusal could not print.
    bool write(const RelevantOperationSource& source, const DBCFRecord& party);
    ErrorCode insert(const RelevantOperationSource& source, const DBCFRecord& party);
    /// Counts the refusal and logs it; false when the log could not print.
    bool tell_refused(const RelevantOperationSource& source, ErrorCode written);
    bool counterpart_missing(const Text<6>& code, std::int32_t number) {
        ++errors_;
        return log(TXFormat(program_text("ILNT"_cc), code.view(), number));
    }
    /// The entry as an operation's source before its rows count; none when its causal gives no operation.
    std::optional<JournalCandidate> candidate(const DBPNRecord& entry);
    /// Reads the rows of the candidates gathered, in the order of their numbers.
    void read_candidate_rows();
    ErrorCode read_rows_of(std::span<const std::size_t> stretch);
    /// The operations of the candidates gathered, in the journal's order; false when the update stops there.
    ErrorOr<bool> take_candidates();
    /// The source of a candidate once its rows have counted; none when no row counts.
    ErrorOr<std::optional<RelevantOperationSource>> entry_source(const JournalCandidate& candidate,
                                                                 std::span<const DBRNRow> counting);

    /// False once the user has cancelled.
    bool step(std::int32_t n) {
        cancelled_ = cancelled_ || !hooks_.step(n);
        return !cancelled_;
    }

    /// The operations found, written once the journal has been read: a walk that is not written into keeps its pace.
    ErrorCode write_found();

    const RelevantOperationsRequest& request_;
    const RelevantOperationsSelectionForm& form_;
    const RelevantOperationsUpdateHooks& hooks_;
    std::vector<std::pair<RelevantOperationSource, const DBCFRecord*>> found_;
    std::map<std::string, std::optional<std::pair<CausalType, TBCCRecord>>> causals_;
    std::vector<JournalCandidate> candidates_;
    std::vector<DBRNRow> candidate_rows_;
    bool cancelled_ = false;
    Text<4> self_invoice_causal_;
    RelevantOperationsRun run_;
    Lookups lookups_;
    int errors_ = 0;
    int created_ = 0;
    std::int32_t stepped_ = 0;
};

bool Update::log(std::string_view line) {
    cancelled_ = cancelled_ || !hooks_.log(line);
    return !cancelled_;
}

ErrorCode Update::delete_old_records() {
    hooks_.total(db::progress_total(DBILRecord::archive_code));
    db::Scan<DBILRecord> old(RelevantOperationKey::by_number);
    std::int32_t n = 0;
    while (old.next()) {
        if (!step(++n))
            break;
        const ErrorCode removed = db::remove<DBILRecord>(old.id());
        if (removed.failed()) {
            ++errors_;
            if (!log(error_text(removed)))
                break;
        }
    }
    return old.status();
}

ErrorCode Update::insert(const RelevantOperationSource& source, const DBCFRecord& party) {
    std::optional<VatListKind> reference;
    if (!source.vat_code.is_blank()) {
        const ErrorOr<std::optional<VatListKind>> found = lookups_.reference(source.vat_code);
        if (found.succeeded())
            reference = found.value();
    }
    const ErrorCode written = db::append(make_relevant_operation(run_, source, party, reference));
    return written.failed() ? written : ok;
}

bool Update::write(const RelevantOperationSource& source, const DBCFRecord& party) {
    const ErrorCode written = insert(source, party);
    if (written.succeeded()) {
        ++created_;
        return true;
    }
    return tell_refused(source, written);
}

bool Update::tell_refused(const RelevantOperationSource& source, ErrorCode written) {
    ++errors_;
    if (source.receipt)
        return log(TXFormat(program_text("ILSN"_cc), source.source_number, error_text(written)));
    return log(TXFormat(program_text("ILPN"_cc), source.source_number, source.party.view(), error_text(written)));
}

ErrorCode Update::from_receipts() {
    Amount threshold;
    (void)DNFromLong(2, receipt_threshold_units, threshold);
    db::Scan<DBSNRecord> receipts(ReceiptKey::by_date);
    if (form_.ddat.is_set())
        receipts.from(ReceiptKey::by_date(form_.ddat));
    while (const DBSNRecord* receipt = receipts.next()) {
        if (!step(++stepped_) || past_the_end(receipt->date))
            break;
        std::vector<DBRSRow> rows;
        TRY(db::read_rows(rows, receipt->head.number.get()));
        Amount total;
        for (const DBRSRow& row : rows)
            TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, row.amount_with_vat.second, total));
        // A receipt below the threshold is not communicated, whoever the customer is.
        if (total < threshold)
            continue;
        const DBCFRecord* party = TRY_VALUE(lookups_.party(receipt->customer));
        if (party == nullptr) {
            if (!counterpart_missing(receipt->customer, receipt->head.number.get()))
                break;
            continue;
        }
        RelevantOperationSource source;
        source.receipt = true;
        source.party = receipt->customer;
        source.causal_type = CausalType::CustomerInvoice;
        source.services = YesNo::No;
        source.registered_on = source.document_date = receipt->date;
        source.source_number = receipt->head.number.get();
        source.document_number = std::to_string(receipt->receipt_number.get());
        source.taxable = total;
        if (!is_left_out_of_relevant_operations(*party) && !write(source, *party))
            break;
    }
    return receipts.status();
}

std::optional<JournalCandidate> Update::candidate(const DBPNRecord& entry) {
    // Intra-EU documents go to the Intrastat lists, not to this communication.
    if (has(entry.flags.get(), EntryFlags::EuDocument))
        return std::nullopt;
    auto [causal, added] = causals_.try_emplace(std::string(entry.causal.view()));
    if (added) {
        TBCCRecord record{};
        if (const std::optional<CausalType> type = get_tbcc(entry.causal, &record))
            causal->second.emplace(*type, record);
    }
    if (!causal->second)
        return std::nullopt;
    const CausalType type = causal->second->first;
    if (type != CausalType::SupplierInvoice && type != CausalType::SupplierCreditNote &&
        type != CausalType::CustomerInvoice && type != CausalType::CustomerCreditNote)
        return std::nullopt;
    JournalCandidate candidate;
    candidate.split_payment = entry.vat_handling.get() == VatHandling::SplitPayment;
    RelevantOperationSource& source = candidate.source;
    source.causal_type = type;
    source.vat_handling = causal->second->second.vat_handling.get();
    source.services = entry.services.get() == YesNo::Yes ? YesNo::Yes : YesNo::No;
    source.registered_on = entry.date;
    source.document_date = entry.document_date;
    source.source_number = entry.head.number.get();
    source.vat_protocol = entry.protocol.get();
    source.document_number = entry.document_number;
    source.self_invoice_causal = !self_invoice_causal_.is_blank() && entry.causal == self_invoice_causal_;
    return candidate;
}

void Update::read_candidate_rows() {
    // The rows lie in the order of their entries' numbers, which the journal's dates do not follow: read by number,
    // the rows of entries that lie close come in one walk, and the few of other entries between them are passed over.
    constexpr std::int32_t widest_gap = 16;
    const auto number = [this](std::size_t index) { return candidates_[index].source.source_number; };
    std::vector<std::size_t> order(candidates_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::sort(order, {}, number);
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first + 1;
        while (last < order.size() && number(order[last]) - number(order[last - 1]) <= widest_gap)
            ++last;
        const std::span<const std::size_t> stretch(order.data() + first, last - first);
        // The rows of a walk that fails are read again entry by entry in the journal's order, so that the update
        // stops at the entry whose rows cannot be read, as it stops without this walk.
        if (read_rows_of(stretch).failed())
            for (const std::size_t index : stretch) {
                candidates_[index].source.party = Text<6>();
                candidates_[index].row_count = 0;
            }
        first = last;
    }
}

ErrorCode Update::read_rows_of(std::span<const std::size_t> stretch) {
    const auto number = [this](std::size_t index) { return candidates_[index].source.source_number; };
    db::Scan<DBRNRow> rows(JournalRowKey::by_master, {JournalRowKey::by_master(Int32(number(stretch.front()))),
                                                      JournalRowKey::by_master(Int32(number(stretch.back())))});
    auto next = stretch.begin();
    std::int32_t master_read = 0;
    std::size_t n = 0;
    for (const DBRNRow& row : rows) {
        const std::int32_t master = row.head.master.get();
        n = master == master_read ? n + 1 : 0;
        master_read = master;
        while (next != stretch.end() && number(*next) < master)
            ++next;
        if (next != stretch.end() && number(*next) == master)
            take_row(candidates_[*next], n, row, candidate_rows_);
    }
    TRY(rows.status());
    for (const std::size_t index : stretch)
        candidates_[index].rows_read = true;
    return ok;
}

ErrorOr<std::optional<RelevantOperationSource>> Update::entry_source(const JournalCandidate& candidate,
                                                                     std::span<const DBRNRow> counting) {
    RelevantOperationSource source = candidate.source;
    bool counted = false;
    for (const DBRNRow& row : counting) {
        const std::optional<VatListKind> reference = TRY_VALUE(lookups_.reference(row.vat_code));
        if (!reference && !row.vat_code.is_blank() &&
            !log(TXFormat(program_text("ILIV"_cc), row.vat_code.view(), source.source_number)))
            return ER_PRINT_CANCELLED;
        if (!request_.options.include_not_listed.get() && reference == VatListKind::NotListed)
            continue;
        source.vat_code = row.vat_code;
        TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, row.taxable, source.taxable));
        TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, row.vat, source.vat));
        counted = true;
    }
    if (!counted)
        return std::optional<RelevantOperationSource>();
    return std::optional(source);
}

ErrorOr<bool> Update::take_candidates() {
    read_candidate_rows();
    for (JournalCandidate& candidate : candidates_) {
        std::vector<DBRNRow> read_alone;
        std::span<const DBRNRow> counting;
        if (candidate.rows_read) {
            counting = std::span(candidate_rows_).subspan(candidate.first_row, candidate.row_count);
        } else {
            std::vector<DBRNRow> rows;
            TRY(db::read_rows(rows, candidate.source.source_number));
            for (std::size_t n = 0; n < rows.size(); ++n)
                take_row(candidate, n, rows[n], read_alone);
            counting = std::span(read_alone).subspan(candidate.first_row, candidate.row_count);
        }
        const ErrorOr<std::optional<RelevantOperationSource>> found = entry_source(candidate, counting);
        if (found.error() == ER_PRINT_CANCELLED)
            return false;
        TRY(found.error());
        if (!found.value())
            continue;
        RelevantOperationSource source = *found.value();
        const DBCFRecord* party = TRY_VALUE(lookups_.party(source.party));
        if (party == nullptr) {
            if (!counterpart_missing(source.party, source.source_number))
                return false;
            continue;
        }
        source.summary_party = party->note.view().starts_with("*RIEP") || party->note.view().starts_with("*riep");
        if (!is_left_out_of_relevant_operations(*party))
            found_.push_back({source, party});
    }
    candidates_.clear();
    candidate_rows_.clear();
    return true;
}

ErrorCode Update::from_journal() {
    // The entries are gathered thousands at a time, so that their rows can be read in the order in which they lie.
    constexpr std::size_t entries_together = 10'000;
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_date);
    if (form_.ddat.is_set())
        entries.from(JournalEntryKey::by_date(form_.ddat));
    bool goes_on = true;
    while (const DBPNRecord* entry = entries.next()) {
        if (!step(++stepped_) || past_the_end(entry->date)) {
            goes_on = !cancelled_;
            break;
        }
        if (std::optional<JournalCandidate> found = candidate(*entry))
            candidates_.push_back(std::move(*found));
        if (candidates_.size() < entries_together)
            continue;
        const ErrorOr<bool> taken = take_candidates();
        if (taken.failed()) {
            (void)entries.status();
            return taken.error();
        }
        if (goes_on = taken.value(); !goes_on)
            break;
    }
    TRY(entries.status());
    if (goes_on)
        TRY(take_candidates());
    return write_found();
}

ErrorCode Update::write_found() {
    if (cancelled_)
        return ok;
    hooks_.total(std::max(1, static_cast<int>(found_.size())));
    // Thousands of operations go to the database together; each that is refused undoes only itself, and is told
    // once the batch is in, so that nothing waits on the user while the others' writes are held up. In the journal's
    // order the operations land all over the keys by party and by VAT number, and each commit writes again every page
    // of those keys that its batch touched: batches of a few hundred would write those keys nearly whole at each
    // commit, and the update would slow down as the archive grows. Five thousand go in a fraction of a second on a
    // file. A batch then takes as many as the run has written before it, up to twenty thousand, so that those keys,
    // which grow with the run, are written again a few times rather than once for every five thousand.
    constexpr std::size_t first_batch = 5'000;
    constexpr std::size_t largest_batch = 20'000;
    for (std::size_t first = 0; first < found_.size() && !cancelled_;) {
        const std::size_t batch = std::clamp(first, first_batch, largest_batch);
        const std::size_t last = std::min(found_.size(), first + batch);
        std::vector<std::pair<std::size_t, ErrorCode>> refused;
        db::Transaction transaction;
        for (std::size_t n = first; n < last; ++n)
            if (const ErrorCode written = insert(found_[n].first, *found_[n].second); written.failed())
                refused.emplace_back(n, written);
        TRY(transaction.commit());
        created_ += static_cast<int>(last - first - refused.size());
        for (const auto& [n, error] : refused)
            if (!tell_refused(found_[n].first, error))
                break;
        if (!step(static_cast<std::int32_t>(last)))
            break;
        first = last;
    }
    found_.clear();
    return ok;
}

void Update::print_summary() {
    const std::string created = TXFormat(program_text(created_ == 1 ? "ILC1"_cc : "ILCN"_cc), created_);
    std::string line;
    if (errors_ > 0)
        line = TXFormat(program_text("ILER"_cc), TXFormat(program_text(errors_ == 1 ? "ILE1"_cc : "ILEN"_cc), errors_),
                        created);
    else
        line = TXFormat(program_text("ILOK"_cc), created);
    (void)log(line);
}

} // namespace

ErrorCode update_relevant_operations(const RelevantOperationsRequest& request,
                                     const RelevantOperationsUpdateHooks& hooks,
                                     RelevantOperationsUpdateOutcome& outcome) {
    const bool from_receipts = (request.options.source.get() & source_receipts) != 0;
    Update update(request, hooks);
    ErrorCode result = request.options.delete_first.get() != 0 ? update.delete_old_records() : ok;
    if (result.succeeded() && !update.cancelled()) {
        hooks.total(db::progress_total(from_receipts ? DBSNRecord::archive_code : DBPNRecord::archive_code));
        result = from_receipts ? update.from_receipts() : update.from_journal();
    }
    if (result.succeeded() && !update.cancelled())
        update.print_summary();
    outcome = {.created = update.created(), .errors = update.errors(), .cancelled = update.cancelled()};
    return result;
}

void build_relevant_operations(const RelevantOperationsRequest& request) {
    const bool delete_first = request.options.delete_first.get() != 0;
    if (delete_first && show_message_box(program_text("ELIL"_cc), 0, ButtonSet::NoYes) != 0)
        return;
    const bool from_receipts = (request.options.source.get() & source_receipts) != 0;
    ReportPrint print(
        {.report = report_code,
         .layout = layout_code,
         .total = db::progress_total(from_receipts ? DBSNRecord::archive_code : DBPNRecord::archive_code)});
    if (!print.started())
        return;
    const std::int16_t year = request.form.anno.get();
    QRMAdd2Journal(report_code, journal_start, year);
    bands::liir::Hdir header{};
    header.from = request.form.ddat;
    header.to = request.form.adat;
    print.header(header);
    // The old records go only once the log has begun, so that a print that cannot start leaves them all.
    const RelevantOperationsUpdateHooks hooks{
        .log =
            [&print](std::string_view line) {
                bands::liir::Roir row{};
                row.text = line;
                return print.band(log_band, row);
            },
        .step =
            [&print](std::int32_t n) {
                print.progress(n);
                return !print.cancelled();
            },
        .total = [&print](std::int32_t total) { print.set_total(total); },
    };
    RelevantOperationsUpdateOutcome outcome;
    if (const ErrorCode result = update_relevant_operations(request, hooks, outcome); result.failed())
        report_error(result, report_code);
    (void)print.finish();
    QRMAdd2Journal(report_code, journal_end, year);
    if (outcome.errors > 0)
        (void)show_message_by_code(msg::relevant_operations_update_errors);
}
