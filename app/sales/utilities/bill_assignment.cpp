// The assignment of bills to a company bank: the open bills that no bank collects yet, chosen by the user's limits and
// taken in due-date order up to a maximum, listed by kind and due date under the bank; a definitive run then writes
// the bank, the day and the presentation into exactly the bills listed.
#include "app/ledger/banks/bank_branches.h"
#include "app/print/print_front.h"
#include "app/sales/utilities/sales_utilities.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "database/request.h"
#include "database/transaction.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbcf.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

/// The kind of a bill as the list shows it.
Text<2> kind_mark(BillKind kind) {
    switch (kind) {
        case BillKind::BankReceipt: return Text<2>("RB");
        case BillKind::Draft: return Text<2>("TR");
        case BillKind::PromissoryNote: return Text<2>("PG");
        case BillKind::DirectDebit: return Text<2>("RD");
    }
    return {};
}

bool is_gone(ErrorCode read) { return read == ER_NO_KEY || read == ER_NOT_FOUND || read == ER_RECORD_VANISHED; }

class AssignmentRun {
public:
    AssignmentRun(const BillAssignmentRequest& request, ByteView conditions)
        : request_(request), rules_(company_rules()), choice_(request, conditions, rules_) {}

    void run();

private:
    /// The bills taken, in due-date order; false when the user cancelled.
    bool select(ReportPrint& print);
    /// False when the user cancelled.
    bool print_rows(ReportPrint& print);
    bool print_row(ReportPrint& print, const DBEFRecord& bill);
    void fill_header(ReportPrint& print) const;
    void assign() const;

    const BillAssignmentRequest& request_;
    const CompanyRules rules_;
    BillAssignmentChoice choice_;
    std::vector<BillEntry> entries_;
    /// The bills as the list printed them, which the assignment compares with what is stored then.
    std::vector<DBEFRecord> listed_;
    AmountPair total_{};
};

void AssignmentRun::run() {
    PrintOutcome outcome = PrintOutcome::Refused;
    {
        const std::int32_t bills = std::max(0, db::count(DBEFRecord::archive_code).value());
        ReportPrint print(
            {.report = "ASEF"_cc, .total = std::max(bills, 1), .tab_separated_file = request_.tab_separated_file});
        if (!print.started())
            return;
        fill_header(print);
        const bool whole = select(print) && print_rows(print);
        if (whole) {
            bands::asef::Foae footer{};
            footer.bills = static_cast<std::int32_t>(listed_.size());
            footer.total = total_;
            (void)print.band("FOAE"_cc, footer);
        }
        outcome = whole ? print.finish() : print.finish_without_footer();
        if (!whole)
            return;
    }
    // Only a list that reached its destination whole may be assigned: it is what the user confirms.
    if (!request_.definitive || outcome != PrintOutcome::Completed || listed_.empty())
        return;
    if (show_message_box(program_text("AEDF"_cc), 1, ButtonSet::NoYes) != 0)
        return;
    assign();
}

void AssignmentRun::fill_header(ReportPrint& print) const {
    bands::asef::Hdae header{};
    copy_company_bank_to_band(request_.form.bank, header);
    copy_bank_branch_to_band(header.branch, header);
    header.presentation = request_.form.pres;
    print.header(header);
}

bool AssignmentRun::select(ReportPrint& print) {
    db::Scan<DBEFRecord> scan(BillKey::by_due_date);
    if (request_.form.ddat.is_set())
        scan.from(BillKey::by_due_date(request_.form.ddat));
    std::int32_t scanned = 0;
    bool cancelled = false;
    for (const DBEFRecord& bill : scan) {
        if (print.cancelled()) {
            cancelled = true;
            break;
        }
        print.progress(++scanned);
        if (request_.form.adat.is_set() && bill.due_date > request_.form.adat)
            break;
        if (choice_.take(bill))
            entries_.push_back({bill.kind.get(), bill.due_date, bill.head.number});
    }
    if (const ErrorCode status = scan.status(); status.failed()) {
        report_error(status, "SCAN"_cc, "assegnazione effetti");
        return false;
    }
    return !cancelled;
}

bool AssignmentRun::print_rows(ReportPrint& print) {
    std::ranges::sort(entries_, compare_bill_entries);
    print.set_total(std::max<std::int32_t>(static_cast<std::int32_t>(entries_.size()), 1));
    std::int32_t printed = 0;
    for (const BillEntry& entry : entries_) {
        print.progress(++printed);
        DBEFRecord bill;
        // A bill that has gone since the selection is not listed, and so never assigned.
        if (db::value_or_reported(db::find(bill, BillKey::by_number, Stored<std::int32_t>(entry.number))) == 0)
            continue;
        if (!print_row(print, bill))
            return false;
    }
    return true;
}

bool AssignmentRun::print_row(ReportPrint& print, const DBEFRecord& bill) {
    bands::asef::Roae row{};
    FVCopyMatchingFields(bill, row);
    row.kind = kind_mark(bill.kind.get());
    DBCFRecord customer{};
    if (!bill.customer.is_blank() && db::value_or_reported(db::find(customer, PartyKey::by_code, bill.customer)) != 0)
        FVCopyMatchingFields(customer, row);
    copy_bank_branch_to_band(bill.bank, row);
    if (!print.band("ROAE"_cc, row))
        return false;
    listed_.push_back(bill);
    add_amount_pair(rules_, bill.amount, total_);
    return true;
}

void AssignmentRun::assign() const {
    const ErrorOr<BillAssignment> done = assign_listed_bills(listed_, request_.form);
    if (done.failed()) {
        report_error(done.error(), "ASEF"_cc, "assegnazione effetti: nessun effetto è stato assegnato");
        return;
    }
    tell_bills_not_updated(done.value().skipped);
}

} // namespace

bool compare_bill_entries(const BillEntry& a, const BillEntry& b) {
    const auto key = [](const BillEntry& entry) {
        return std::tuple(static_cast<int>(entry.kind), entry.due_date.value(), entry.number);
    };
    return key(a) < key(b);
}

bool BillAssignmentChoice::matches(const DBEFRecord& bill) const {
    const BillAssignmentForm& form = request_.form;
    if (!form.dcli.is_blank() && bill.customer < form.dcli)
        return false;
    if (!form.acli.is_blank() && bill.customer > form.acli)
        return false;
    const std::int32_t number = bill.head.number;
    if ((form.dnum != 0 && number < form.dnum) || (form.anum != 0 && number > form.anum))
        return false;
    const auto kind = static_cast<int>(bill.kind.get());
    if (kind < 1 || kind > 4 || (request_.kinds & bill_kind_bit(bill.kind.get())) == 0)
        return false;
    // A bill in a presentation list or already issued has gone to a bank; a paid or unpaid one is settled.
    constexpr BillState closed = BillState::Presented | BillState::Issued | BillState::Paid | BillState::Unpaid;
    if ((bill.state.get() & closed) != BillState::None || !bill.company_bank.is_blank())
        return false;
    return match_record_filter(DBEFRecord::archive_code, bytes_of(bill), conditions_);
}

bool BillAssignmentChoice::take(const DBEFRecord& bill) {
    if (!matches(bill))
        return false;
    const Amount& amount = half_of(bill.amount, rules_.currency_of(rules_.selected_year));
    const Amount total = sum_amounts(rules_, total_, amount);
    if (!request_.form.impm.is_zero() && request_.form.impm < total)
        return false;
    total_ = total;
    return true;
}

ErrorOr<BillAssignment> assign_listed_bills(std::span<const DBEFRecord> listed, const BillAssignmentForm& form) {
    BillAssignment done;
    const DayNumber today = DTToday();
    db::Transaction transaction;
    // Held until the commit, so that no bill changes between its check and the end.
    std::vector<std::unique_ptr<db::RecordLock>> held;
    for (const DBEFRecord& as_listed : listed) {
        const std::int32_t number = as_listed.head.number;
        DBEFRecord found;
        const RecordId id = TRY_VALUE(db::find(found, BillKey::by_number, Stored<std::int32_t>(number)));
        if (id == 0) {
            done.skipped.push_back({number, "eliminato dopo la stampa della lista"});
            continue;
        }
        auto lock = std::make_unique<db::RecordLock>(DBEFRecord::archive_code, id);
        if (lock->status() == ER_RECORD_LOCKED) {
            done.skipped.push_back({number, holder_of(*lock)});
            continue;
        }
        TRY(lock->status());
        // Read again under the lock: what is written is what is stored now.
        db::Request<DBEFRecord> request;
        if (const ErrorCode loaded = request.load(id); loaded.failed()) {
            if (!is_gone(loaded))
                return loaded;
            done.skipped.push_back({number, "eliminato dopo la stampa della lista"});
            continue;
        }
        if (std::memcmp(&request.record, &as_listed, sizeof(DBEFRecord)) != 0) {
            done.skipped.push_back({number, "modificato dopo la stampa della lista"});
            continue;
        }
        request.record.company_bank = form.bank;
        request.record.assignment_date = today;
        request.record.presentation = static_cast<BillPresentation>(form.pres.get());
        TRY(request.update());
        done.assigned.push_back(number);
        held.push_back(std::move(lock));
    }
    TRY(transaction.commit());
    return done;
}

void assign_bills_to_bank(const BillAssignmentRequest& request, ByteView conditions) {
    AssignmentRun(request, conditions).run();
}

void copy_company_bank_to_band(const Text<6>& code, RecordDescriptor band) {
    DBBZRecord bank{};
    if (code.is_blank() || db::value_or_reported(db::find(bank, CompanyBankKey::by_code, code)) == 0)
        return;
    FVCopyMatchingFields(bank, band);
}

void copy_bank_branch_to_band(const Text<6>& code, RecordDescriptor band) {
    if (const std::optional<DBBARecord> branch = find_bank(code))
        FVCopyMatchingFields(*branch, band);
}
