// The presentation list: the issued bills that the company hands to one of its banks, up to a maximum amount, with
// the debtors' payment addresses and banks; once printed they can be marked as presented.
#include "app/ledger/banks/bank_branches.h"
#include "app/ledger/bills/bill_prints.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"

namespace {

/// The kind of a bill as the banks know it.
Text<2> kind_mark(BillKind kind) {
    // The four marks are what the list prints in the row's kind column, so a new BillKind needs a
    // mark here and a wider range in PresentationChoice::take, which refuses kinds outside 1 to 4.
    switch (kind) {
        case BillKind::BankReceipt: return Text<2>("RB");
        case BillKind::Draft: return Text<2>("TR");
        case BillKind::PromissoryNote: return Text<2>("PG");
        case BillKind::DirectDebit: return Text<2>("RI");
    }
    return {};
}

/// Where the debtor pays: the correspondence address when the customer has one, else the main one.
void fill_payment_address(const DBCFRecord& customer, bands::dist::Rodp& row) {
    // The mail name alone decides for all four parts, so an address is never mixed from both sets,
    // even when a part of the chosen one is blank.
    const bool by_mail = !customer.mail_name.is_blank();
    const auto& address = by_mail ? customer.mail_address : customer.address;
    const auto& postcode = by_mail ? customer.mail_postcode : customer.postcode;
    const auto& town = by_mail ? customer.mail_town : customer.town;
    const auto& province = by_mail ? customer.mail_province : customer.province;
    row.payment_address = Text<34>(address.view());
    // Postcode 20121, town Milano and province MI give "20121 Milano (MI)"; a blank postcode
    // leaves no leading space and a blank province no empty brackets.
    std::string place = std::string(postcode.trimmed());
    if (!place.empty())
        place += ' ';
    place += town.trimmed();
    if (!province.is_blank())
        place += " (" + std::string(province.trimmed()) + ")";
    row.payment_town = Text<34>(place);
}

// One printing of the list, from the check for an empty one to the marking of the bills. It keeps
// a reference to the request, which must outlive it.
class PresentationRun {
public:
    explicit PresentationRun(const PresentationListRequest& request)
        : request_(request), rules_(company_rules()), choice_(request, rules_) {}

    void run();

private:
    bool print_row(ReportPrint& print, const DBEFRecord& bill);

    const PresentationListRequest& request_;
    // Declared before choice_, which the constructor builds from it: members are initialised in
    // order of declaration.
    const CompanyRules rules_;
    PresentationChoice choice_;
    bool failed_ = false;
    std::int16_t rows_ = 0;
    AmountPair total_{};
    std::vector<std::int32_t> remembered_;
};

/// Whether any bill would enter the list: an empty list is not printed, and the user is told what a bill needs.
bool has_bills_to_present(const PresentationListRequest& request, const CompanyRules& rules) {
    // take() adds each accepted bill to its running total, so this trial uses a choice of its own
    // and leaves the run's at zero.
    PresentationChoice choice(request, rules);
    db::Scan<DBEFRecord> scan(BillKey::by_number);
    for (const DBEFRecord& bill : scan)
        if (choice.take(bill))
            return true;
    // A scan that fails is told by the print's own.
    return scan.status().failed();
}

void PresentationRun::run() {
    if (!has_bills_to_present(request_, rules_)) {
        (void)show_message_by_code(msg::nothing_to_present);
        return;
    }
    {
        // Progress counts every bill scanned, not just those chosen, so the total is the whole
        // archive's count, kept at 1 or more.
        const std::int32_t bills = std::max(0, db::count(DBEFRecord::archive_code).value());
        ReportPrint print({.report = "DIST"_cc, .total = std::max(bills, 1)});
        if (!print.started())
            return;
        const PresentationListForm& list = request_.list;
        bands::dist::Hddp header{};
        header.bank = list.bank;
        header.piaz = list.piaz;
        header.tipo = list.tipo;
        header.luda = list.luda;
        print.header(header);

        std::int32_t scanned = 0;
        bool stopped = false;
        db::Scan<DBEFRecord> scan(BillKey::by_number);
        for (const DBEFRecord& bill : scan) {
            print.progress(++scanned);
            if (!choice_.take(bill))
                continue;
            if (!print_row(print, bill)) {
                stopped = true;
                break;
            }
        }
        // A failing scan merely ends the loop, so its status has to be asked for afterwards.
        if (const ErrorCode status = scan.status(); status.failed()) {
            report_error(status, "SCAN"_cc, "distinta di presentazione");
            failed_ = true;
        }
        // The totals are printed only under a complete list; a refused row or a failed scan leaves
        // them out.
        if (!stopped && !failed_) {
            bands::dist::Fod2 footer{};
            footer.bills = rows_;
            footer.total = total_;
            DBBZRecord company_bank{};
            if (!list.baas.is_blank() &&
                db::value_or_reported(db::find(company_bank, CompanyBankKey::by_code, list.baas)) != 0)
                footer.account_number = company_bank.account_number;
            (void)print.band("FOD2"_cc, footer);
        }
        if (print.finish() == PrintOutcome::Failed)
            failed_ = true;
    }
    // The print object is gone by now, its block having ended, and a failed print must not lead to
    // bills being marked.
    if (failed_ || remembered_.empty())
        return;
    // Only the answer 0 goes on to the marking.
    if (show_message_box(program_text("DPDF"_cc), 1, ButtonSet::NoYes) != 0)
        return;
    tell_bills_not_updated(update_selected_bills(remembered_, BillState::Presented, BillUpdate::SetState));
}

// Prints one chosen bill and, only once its band is accepted, counts it, adds it to the total and
// remembers its number. A customer or bank that isn't found doesn't stop the row; its fields are
// just not filled in.
bool PresentationRun::print_row(ReportPrint& print, const DBEFRecord& bill) {
    bands::dist::Rodp row{};
    FVCopyMatchingFields(bill, row);
    row.kind = kind_mark(bill.kind.get());
    DBCFRecord customer{};
    if (!bill.customer.is_blank() && db::value_or_reported(db::find(customer, PartyKey::by_code, bill.customer)) != 0) {
        row.customer_name = Text<34>(customer.name.view());
        fill_payment_address(customer, row);
    }
    if (const std::optional<DBBARecord> bank = find_bank(bill.bank)) {
        row.abi = Text<5>(bank->abi.view());
        row.cab = Text<5>(bank->cab.view());
        row.bank_name = Text<24>(bank->description.view());
    }
    // Numbered from 1, while rows_ itself moves on only after the band has printed.
    row.row = static_cast<std::int16_t>(rows_ + 1);
    if (!print.band("RODP"_cc, row))
        return false;
    ++rows_;
    remembered_.push_back(bill.head.number);
    add_amount_pair(rules_, bill.amount, total_);
    return true;
}

} // namespace

// Accepting a bill changes the running total, so each bill must be offered once, and the order
// counts: bills offered earlier use up the maximum first.
bool PresentationChoice::take(const DBEFRecord& bill) {
    const PresentationListForm& list = request_.list;
    const BillState state = bill.state.get();
    const auto kind = static_cast<int>(bill.kind.get());
    // A bill due on the list's own date is still accepted. The range test on the kind comes before
    // bill_kind_bit, which therefore sees only 1 to 4.
    if (bill.due_date > list.data || !has(state, BillState::Issued) || has(state, BillState::Presented) || kind < 1 ||
        kind > 4 || (request_.bills & bill_kind_bit(bill.kind.get())) == 0)
        return false;
    if (!list.baas.is_blank() && bill.company_bank != list.baas)
        return false;
    const Amount& amount = half_of(bill.amount, rules_.currency_of(rules_.selected_year));
    const Amount total = sum_amounts(rules_, total_, amount);
    // A zero maximum means no limit, and reaching it exactly is allowed. A refused bill leaves the
    // total alone, so a smaller one may still fit: with 1000 and bills of 600, 500 and 300, the
    // first and third are taken, making 900.
    if (!list.impm.is_zero() && list.impm < total)
        return false;
    total_ = total;
    return true;
}

void print_presentation_list(const PresentationListRequest& request) { PresentationRun(request).run(); }
