// The portfolio window's run: one pass over the chosen bills that, by the kind of run, prints the list of bills, the
// bank-receipt or bill-of-exchange forms, writes the RiBa or RID file or lists the bills to be marked as paid, and at
// the end offers to mark the bills it went through.
#include "app/ledger/banks/bank_branches.h"
#include "app/ledger/bills/bank_collection_files.h"
#include "app/ledger/bills/bill_prints.h"
#include "app/print/print_front.h"
#include "app/print/print_layout.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"

namespace {

/// Within a range whose ends, when not given, are open.
template <class Value>
bool within(const Value& value, const Value& from, const Value& to, bool has_from, bool has_to) {
    return (!has_from || !(value < from)) && (!has_to || !(to < value));
}

bool takes_by_state(PortfolioKind kind, const PortfolioRunRequest& request, BillState state, bool diagnostic) {
    const bool issued = has(state, BillState::Issued);
    switch (kind) {
        case PortfolioKind::List:
            if (request.options.delete_paid.get() != 0)
                return has(state, BillState::Paid) && !has(state, BillState::Unpaid);
            return !issued;
        case PortfolioKind::BankReceipts:
        case PortfolioKind::Drafts:
        case PortfolioKind::BankReceiptsFile:
        case PortfolioKind::DirectDebitsFile: return diagnostic || !issued;
        case PortfolioKind::Payment: return !has(state, BillState::Paid);
        case PortfolioKind::BanksSituation: return true;
    }
    return false;
}

/// Which runs a kind of bill may go into: a bank receipt is never a bill of exchange nor a direct debit, and a
/// promissory note goes into no form and no bank file.
bool takes_by_kind(PortfolioKind kind, std::uint32_t chosen, BillKind bill) {
    using enum PortfolioKind;
    switch (bill) {
        case BillKind::BankReceipt:
            return (chosen & bill_kind_bit(bill)) != 0 && kind != Drafts && kind != DirectDebitsFile;
        case BillKind::Draft:
            return (chosen & bill_kind_bit(bill)) != 0 && kind != BankReceipts && kind != BankReceiptsFile &&
                   kind != DirectDebitsFile;
        case BillKind::PromissoryNote:
            return (chosen & bill_kind_bit(bill)) != 0 && (kind == List || kind == Payment || kind == BanksSituation);
        case BillKind::DirectDebit:
            return (chosen & bill_kind_bit(bill)) != 0 && kind != BankReceipts && kind != Drafts &&
                   kind != BankReceiptsFile;
    }
    return true;
}

bool is_form(PortfolioKind kind) { return kind == PortfolioKind::BankReceipts || kind == PortfolioKind::Drafts; }

bool is_file(PortfolioKind kind) {
    return kind == PortfolioKind::BankReceiptsFile || kind == PortfolioKind::DirectDebitsFile;
}

/// The title of the list at the head of its pages.
FourCharCode title_of(PortfolioKind kind) {
    switch (kind) {
        case PortfolioKind::BankReceiptsFile: return "GNRB"_cc;
        case PortfolioKind::Payment: return "PGEF"_cc;
        case PortfolioKind::DirectDebitsFile: return "GNRD"_cc;
        default: return "LSEF"_cc;
    }
}

/// The question that ends a run whose bills can be marked.
FourCharCode question_of(PortfolioKind kind) {
    switch (kind) {
        case PortfolioKind::BankReceipts:
        case PortfolioKind::Drafts: return "LIE1"_cc;
        case PortfolioKind::BankReceiptsFile: return "LIE2"_cc;
        case PortfolioKind::Payment: return "LIE3"_cc;
        case PortfolioKind::DirectDebitsFile: return "LIE5"_cc;
        default: return "LIE4"_cc;
    }
}

/// The bill's state in short: "Di" in a presentation list, "Df" issued, "Pg" paid, "In" unpaid.
Text<11> state_text(BillState state) {
    std::string text;
    for (const auto& [flag, mark] : {std::pair{BillState::Presented, "Di"}, std::pair{BillState::Issued, "Df"},
                                     std::pair{BillState::Paid, "Pg"}, std::pair{BillState::Unpaid, "In"}})
        if (has(state, flag))
            text += text.empty() ? mark : std::string(" ") + mark;
    return Text<11>(text);
}

class PortfolioRun {
public:
    explicit PortfolioRun(const PortfolioRunRequest& request)
        : request_(request), kind_(request.kind()), rules_(company_rules()) {}

    void run();

private:
    /// The company bank and the file of a RiBa or RID run; false when the run ends here.
    bool open_file();
    /// Writes the bill into the file; false when the loop is to end.
    bool write_bill(const DBEFRecord& bill, const DBBARecord& bank);
    /// Ends the file: whole, or with nothing of the run left when it failed.
    void close_file();
    /// Prints what the run is for, bill by bill, and the totals of a list that went through its scan.
    template <class Key>
    void scan_bills(ReportPrint& print, Key key);
    /// False when the loop is to end.
    bool take(ReportPrint& print, const DBEFRecord& bill);
    bool print_row(ReportPrint& print, const DBEFRecord& bill, const DBBARecord& bank);
    void print_totals(ReportPrint& print);
    void print_bills(ReportPrint& print);
    void offer_marking();

    const PortfolioRunRequest& request_;
    const PortfolioKind kind_;
    const CompanyRules rules_;
    bool diagnostic_ = false;
    bool failed_ = false;
    std::int32_t scanned_ = 0;
    std::int32_t listed_ = 0;
    AmountPair total_{};
    std::vector<std::int32_t> remembered_;
    std::unique_ptr<BankCollectionFile> file_;
    DBBZRecord company_bank_{};
    DBBARecord company_branch_{};
};

bool PortfolioRun::open_file() {
    const Text<6>& code = request_.selection.bank;
    if (code.is_blank()) {
        (void)show_message_box(program_text("NDBA"_cc), 1, ButtonSet::Error);
        return false;
    }
    // Read before the file is named, so that a company bank that cannot be read leaves no file.
    if (const ErrorCode read = db::required(db::find(company_bank_, CompanyBankKey::by_code, code)); read.failed()) {
        report_error(read, "EFBZ"_cc);
        return false;
    }
    if (const ErrorCode read = db::required(db::find(company_branch_, BankKey::by_code, company_bank_.branch));
        read.failed()) {
        report_error(read, "EFBA"_cc);
        return false;
    }
    file_ = BankCollectionFile::open(
        kind_ == PortfolioKind::BankReceiptsFile ? CollectionFileKind::BankReceipts : CollectionFileKind::DirectDebits,
        {.line_ends = request_.options.line_ends.get() != 0, .cbi_variant = request_.options.cbi_variant.get() != 0});
    return file_ != nullptr;
}

bool PortfolioRun::write_bill(const DBEFRecord& bill, const DBBARecord& bank) {
    const BillWrite written = file_->write_bill(bill, bank, company_bank_, company_branch_);
    switch (written) {
        case BillWrite::Written:
            // Remembered as soon as it is in the file, so that the bills offered for marking are those of the file.
            remembered_.push_back(bill.head.number);
            return true;
        case BillWrite::CompanyBankIncomplete:
        case BillWrite::DebtorBankIncomplete:
            show_bank_data_error(written, bank.code, request_.selection.bank, bill.head.number);
            break;
        case BillWrite::Failed: break;
    }
    failed_ = true;
    return false;
}

void PortfolioRun::close_file() {
    if (file_ && file_->close(failed_, company_bank_, company_branch_).failed())
        failed_ = true;
}

void PortfolioRun::run() {
    if (is_file(kind_) && !open_file())
        return;
    {
        const std::int32_t bills = std::max(0, db::count(DBEFRecord::archive_code).value());
        ReportPrint print(
            {.report = "LIEF"_cc, .layout = is_form(kind_) ? "LIRT"_cc : "LISE"_cc, .total = std::max(bills, 1)});
        if (!print.started())
            failed_ = true;
        if (failed_) {
            close_file();
            return;
        }
        diagnostic_ = print_state().diagnostic;
        if (kind_ != PortfolioKind::BanksSituation)
            print_bills(print);
        if (!failed_ && (kind_ == PortfolioKind::List || kind_ == PortfolioKind::BanksSituation) &&
            !print.cancelled()) {
            // The situation has its own page header and rows.
            PMSetLayoutBands(print.layout(), "HSCB"_cc, keep_band, "RSCB"_cc, -1);
            const bool on_new_page = kind_ == PortfolioKind::BanksSituation || print.new_page();
            if (on_new_page)
                (void)print_company_banks_situation(print);
        }
        // A print that did not reach its destination marks nothing.
        if (print.finish() == PrintOutcome::Failed)
            failed_ = true;
    }
    // The file is finished before its bills are offered for marking.
    close_file();
    offer_marking();
}

void PortfolioRun::print_bills(ReportPrint& print) {
    if (!is_form(kind_)) {
        bands::lise::Hdle header{};
        header.title = Text<30>(program_text(title_of(kind_)));
        print.header(header);
    }
    const BillOrder order = kind_ == PortfolioKind::List ? request_.order() : BillOrder::DueDate;
    switch (order) {
        case BillOrder::Number: scan_bills(print, BillKey::by_number); break;
        case BillOrder::Customer: scan_bills(print, BillKey::by_customer); break;
        default: scan_bills(print, BillKey::by_due_date); break;
    }
}

template <class Key>
void PortfolioRun::scan_bills(ReportPrint& print, Key key) {
    db::Scan<DBEFRecord> bills(key);
    bool band_cancelled = false;
    for (const DBEFRecord& bill : bills) {
        if (print.cancelled()) {
            failed_ = true;
            break;
        }
        print.progress(++scanned_);
        if (!portfolio_takes_bill(request_, bill, diagnostic_))
            continue;
        if (!take(print, bill)) {
            band_cancelled = !failed_;
            break;
        }
    }
    if (const ErrorCode scanned = bills.status(); scanned.failed()) {
        report_error(scanned, "SCAN"_cc);
        failed_ = true;
    }
    if (!failed_ && !band_cancelled && !is_form(kind_))
        print_totals(print);
}

bool PortfolioRun::take(ReportPrint& print, const DBEFRecord& bill) {
    const DBBARecord bank = find_bank(bill.bank).value_or(DBBARecord{});
    if (is_form(kind_)) {
        fill_bill_form(print, kind_ == PortfolioKind::BankReceipts ? "ROE2"_cc : "ROE3"_cc, bill, bank,
                       request_.selection.luda);
        if (!print.print(kind_ == PortfolioKind::BankReceipts ? "ROE2"_cc : "ROE3"_cc))
            return false;
        remembered_.push_back(bill.head.number);
        return true;
    }
    if (is_file(kind_)) {
        if (!in_bank_group(request_, bank))
            return true;
        if (!write_bill(bill, bank))
            return false;
    }
    if (!print_row(print, bill, bank))
        return false;
    if (kind_ == PortfolioKind::Payment || (kind_ == PortfolioKind::List && request_.options.delete_paid.get() != 0))
        remembered_.push_back(bill.head.number);
    return true;
}

bool PortfolioRun::print_row(ReportPrint& print, const DBEFRecord& bill, const DBBARecord& bank) {
    bands::lise::Role row{};
    row.number = bill.head.number;
    row.due_date = bill.due_date;
    row.kind = static_cast<std::int16_t>(bill.kind.get());
    row.customer = bill.customer;
    DBCFRecord customer{};
    if (!bill.customer.is_blank() && db::value_or_reported(db::find(customer, PartyKey::by_code, bill.customer)) != 0)
        row.customer_name = Text<24>(customer.name.view());
    row.bank_name = Text<25>(bank.description.view());
    row.company_bank = bill.company_bank;
    row.state = state_text(bill.state.get());
    row.amount = bill.amount;
    if (!print.band("ROLE"_cc, row))
        return false;
    ++listed_;
    add_amount_pair(rules_, bill.amount, total_);
    return true;
}

void PortfolioRun::print_totals(ReportPrint& print) {
    bands::lise::Fole totals{};
    totals.bills = listed_;
    totals.total = total_;
    (void)print.band("FOLE"_cc, totals);
}

void PortfolioRun::offer_marking() {
    const bool deletes = kind_ == PortfolioKind::List && request_.options.delete_paid.get() != 0;
    const bool marks = kind_ != PortfolioKind::List && kind_ != PortfolioKind::BanksSituation;
    if (failed_ || remembered_.empty() || !(marks || deletes))
        return;
    if (show_message_box(program_text(question_of(kind_)), 1, ButtonSet::NoYes) != 0)
        return;
    const BillState flag = kind_ == PortfolioKind::Payment ? BillState::Paid : BillState::Issued;
    tell_bills_not_updated(
        update_selected_bills(remembered_, flag, deletes ? BillUpdate::Delete : BillUpdate::SetState));
}

} // namespace

bool portfolio_takes_bill(const PortfolioRunRequest& request, const DBEFRecord& bill, bool diagnostic) {
    const PortfolioSelectionForm& selection = request.selection;
    if (!within(bill.due_date, selection.ddat, selection.adat, selection.ddat.is_set(), selection.adat.is_set()) ||
        !within(bill.head.number.get(), selection.dnum.get(), selection.anum.get(), selection.dnum.get() != 0,
                selection.anum.get() != 0) ||
        !within(bill.customer.view(), selection.dcli.view(), selection.acli.view(), !selection.dcli.is_blank(),
                !selection.acli.is_blank()))
        return false;
    if (request.options.assign_all.get() == 0 && !selection.bank.is_blank() && bill.company_bank != selection.bank)
        return false;
    const PortfolioKind kind = request.kind();
    if (!takes_by_state(kind, request, bill.state.get(), diagnostic) ||
        !takes_by_kind(kind, request.options.bills.get(), bill.kind.get()))
        return false;
    // Only what was presented and issued can have been paid, promissory notes apart.
    if (kind == PortfolioKind::Payment && bill.kind.get() != BillKind::PromissoryNote &&
        !(has(bill.state.get(), BillState::Presented) && has(bill.state.get(), BillState::Issued)))
        return false;
    return true;
}

bool in_bank_group(const PortfolioRunRequest& request, const DBBARecord& bank) {
    return request.selection.grup.is_blank() || bank.grouping == request.selection.grup;
}

void print_bills_portfolio(const PortfolioRunRequest& request) { PortfolioRun(request).run(); }
