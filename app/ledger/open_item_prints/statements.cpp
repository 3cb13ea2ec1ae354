// The account statements of customers and suppliers: for each party its items, each with the movements of the
// period and its balance, the party's total balance, and how late it pays on average; with "Riep.Esposizione" how
// far its open items use up its credit.
#include "app/ledger/open_item_prints/open_item_statements.h"
#include "app/ledger/open_item_prints/statement_delays.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"
#include "resources/ledger/open_item_statements.h"

#include <vector>

namespace {

using bands::eccf::Ecs2;
using bands::eccf::Ecsa;
using bands::eccf::Rec1;
using bands::eccf::Rpec;

/// "(media gg. 18)", or nothing without an average.
std::string average_text(std::optional<int> average) {
    return average ? "(media gg. " + std::to_string(*average) + ")" : std::string();
}

/// The balance line of an item ("Saldo") or of a party ("Saldo Totale"), with its average delay when it has one.
bool print_statement_balance(ReportPrint& print, const AmountPair& balance, bool of_party, std::optional<int> average) {
    // "Saldo Totale" fills the 12 characters exactly.
    const Text<12> label(of_party ? "Saldo Totale" : "Saldo");
    if (!average) {
        Ecs2 line{};
        line.label = label;
        line.balance = balance;
        return print.band("ECS2"_cc, line);
    }
    Ecsa line{};
    // The fixed words take 12 of the 18 characters, which leaves six for the number and its sign.
    line.average = Text<18>(average_text(average));
    line.label = label;
    line.balance = balance;
    return print.band("ECSA"_cc, line);
}

/// The head of a party's lines: its code, and what its record says when it exists.
bands::eccf::Rcec party_head(const ScannedItem& scanned) {
    bands::eccf::Rcec head{};
    head.code = scanned.item.party;
    // Without a record the head keeps its code alone, and the credit limit that `begin_party`
    // takes from it stays at its initial value.
    if (scanned.party != nullptr)
        FVCopyMatchingFields(ConstRecordDescriptor(*scanned.party), RecordDescriptor(head));
    return head;
}

// The order of the arguments gives the sign: a due date before today comes out negative, which
// `add_due` counts as overdue.
int days_between(DayNumber later, DayNumber earlier) { return DTDayDifference(later, earlier); }

// Prints the statement from a stream of items in which those of one party follow each other.
// `take` gets each item in turn and `close` comes once, after the last. An item's balance line is
// held back until the next item, the next party or the close, so `print_item` leaves its figures
// in the fields for `close_item`.
class Statement {
public:
    Statement(ReportPrint& print, const OpenItemsSelection& selection)
        : print_(print), selection_(selection), rules_(company_rules()), today_(DTToday()) {}

    bool take(const ScannedItem& scanned);
    /// The last item and party, the average of the run and the last exposure.
    bool close();

private:
    bool begin_party(const ScannedItem& scanned);
    bool close_item();
    bool close_party();
    bool print_exposure();
    void add_exposure(const DBPARecord& item);
    bool print_item(const ScannedItem& scanned);

    ReportPrint& print_;
    const OpenItemsSelection& selection_;
    const CompanyRules rules_;
    // Read once, so that a run that passes midnight still ages its instalments from a single day.
    const DayNumber today_;
    PaymentTerms terms_;
    PaymentDelays delays_;
    ExposureSummary exposure_;

    // Empty until the first item; an empty optional equals no code, so that item always begins a
    // party.
    std::optional<Text<6>> party_;
    int parties_ = 0;
    int party_items_ = 0;
    AmountPair party_total_;
    /// The item printed last: whether it had movements, its balance and its average.
    bool item_moved_ = false;
    AmountPair item_balance_;
    std::optional<int> item_average_;
};

bool Statement::take(const ScannedItem& scanned) {
    // A new party closes the item before it inside `begin_party`; within the same party only the
    // item is closed.
    if (party_ != scanned.item.party) {
        if (!begin_party(scanned))
            return false;
    } else if (!close_item()) {
        return false;
    }
    return print_item(scanned);
}

bool Statement::close_item() {
    // An item without movements in the period gets no balance line, since its own line already
    // shows the same amount.
    if (!item_moved_)
        return true;
    // Cleared here because `print_item` only ever sets it: left on, it would give the next item a
    // balance line even without movements.
    item_moved_ = false;
    return print_statement_balance(print_, item_balance_, false, item_average_);
}

bool Statement::close_party() {
    // With a single item the total would only repeat that item's balance.
    if (party_items_ < 2)
        return true;
    return print_statement_balance(print_, party_total_, true, delays_.party_average());
}

bool Statement::print_exposure() {
    bands::eccf::Eces line{};
    line.overdue = exposure_.overdue;
    line.bank_bills = exposure_.bank_bills;
    // The positions are those that `ageing_column` returns, 0 for up to 30 days through 3 for more
    // than 90.
    line.within_30 = exposure_.falling_due[0];
    line.within_60 = exposure_.falling_due[1];
    line.within_90 = exposure_.falling_due[2];
    line.beyond_90 = exposure_.falling_due[3];
    line.credit = exposure_.credit;
    return print_.band("ECES"_cc, line);
}

bool Statement::begin_party(const ScannedItem& scanned) {
    // The previous party is finished before anything is reset, because its lines still read the
    // total, the item count, the delays and the exposure held in the fields. The first party has
    // none before it.
    if (parties_ > 0) {
        if (!close_item() || !close_party())
            return false;
        if (selection_.has(OpenItemsOptions::Exposure) && !print_exposure())
            return false;
        // The page changes between parties only; `close` asks for no new page after the last one.
        if (selection_.has(OpenItemsOptions::PageBreak) && !print_.new_page())
            return false;
    }
    party_ = scanned.item.party;
    ++parties_;
    party_items_ = 0;
    party_total_ = {};
    // The run's sums stay, for the average that `close` prints.
    delays_.begin_party();

    const bands::eccf::Rcec head = party_head(scanned);
    exposure_.begin(head.credit_limit);
    return print_.band("RCEC"_cc, head);
}

void Statement::add_exposure(const DBPARecord& item) {
    const TBPGRecord* term = terms_.find(item.payment_term);
    const PaymentKind kind = term != nullptr ? term->kind.get() : PaymentKind{};
    // What the bank collects goes in whole, with no split by due date. Returning here keeps the
    // same item from being counted again through its instalments.
    if (kind == PaymentKind::BankReceipt || kind == PaymentKind::Draft) {
        exposure_.add_bank_bills(rules_, item.balance);
        return;
    }
    for (const DueRecord& due : build_open_due_records(rules_, item, term))
        exposure_.add_due(rules_, due.open, days_between(due.due, today_));
}

bool Statement::print_item(const ScannedItem& scanned) {
    const DBPARecord& item = scanned.item;
    ++party_items_;
    // The exposure looks at the item as it stands today, so the dates of the selection do not
    // limit it.
    if (selection_.has(OpenItemsOptions::Exposure))
        add_exposure(item);

    const AccountCurrency currency = balance_currency(rules_);
    delays_.begin_item(half_of(item.total, currency));
    // The running balance starts from the item's total, not from its stored balance, because the
    // rows below bring it down step by step.
    AmountPair balance = item.total;
    Rec1 line{};
    FVCopyMatchingFields(ConstRecordDescriptor(item), RecordDescriptor(line));
    // Set after the copy, so that these values win over fields the record shares with the band.
    line.amount = item.total;
    line.balance = balance;
    if (!print_.band("REC1"_cc, line))
        return false;

    std::vector<DBRPRow> rows;
    if (!read_item_rows(scanned.id, rows))
        return false;
    for (const DBRPRow& row : rows) {
        // A row outside the period is left out of the balance and of the delays alike, so the
        // balance printed can differ from the one stored in the item.
        if (!selection_.within_dates(row.date))
            continue;
        const bool decreases = has(row.flags.get(), OpenItemRowFlags::Decreases);
        // The amount goes in with the row's own sign, as `decreases` already tells a payment from
        // a charge; the sign is turned only for the printed movement.
        delays_.note_movement(half_of(row.amount, currency), days_between(row.date, item.document_date), decreases);
        Rpec movement{};
        FVCopyMatchingFields(ConstRecordDescriptor(row), RecordDescriptor(movement));
        movement.amount = row.amount;
        if (decreases)
            negate_amount_pair(movement.amount);
        // On a total of 100, a payment of 60 prints as -60 and leaves a balance of 40; a charge of
        // 5 then brings it to 45.
        add_amount_pair(rules_, movement.amount, balance);
        movement.balance = balance;
        if (!print_.band("RPEC"_cc, movement))
            return false;
        item_moved_ = true;
    }
    add_amount_pair(rules_, balance, party_total_);
    item_balance_ = balance;
    // Closed for items without movements too, and before `close_party` can ask for the party's
    // average, which must include this item.
    item_average_ = delays_.end_item();
    return true;
}

bool Statement::close() {
    if (parties_ == 0)
        return true;
    if (!close_item() || !close_party())
        return false;
    // The last party's exposure belongs under its own items, not under the run's average.
    if (selection_.has(OpenItemsOptions::Exposure) && !print_exposure())
        return false;
    // With one party the run's average would repeat that party's own. It can also be missing
    // although items were settled, when the amounts paid add up to zero.
    if (const std::optional<int> average = delays_.run_average();
        parties_ > 1 && delays_.settled_items() > 0 && average) {
        bands::eccf::Ecs3 line{};
        line.average = *average;
        if (!print_.band("ECS3"_cc, line))
            return false;
    }
    return true;
}

/// The page header: the kind of list and whose, from the first day to the last, or to today.
void print_statement_header(ReportPrint& print, const OpenItemsSelection& selection, FourCharCode title) {
    bands::eccf::Hdec header{};
    header.title = Text<25>(program_text(title));
    header.from = selection.from;
    header.to = selection.has_to_date() ? selection.to : DTToday();
    print.header(header);
}

} // namespace

void print_account_statement(const OpenItemsSelection& selection, char letter) {
    ReportPrint print({.report = "LIPA"_cc, .layout = "ECCF"_cc, .total = open_item_count()});
    if (!print.started())
        return;
    // Any letter other than 'C' gets the suppliers' title.
    print_statement_header(print, selection, letter == 'C' ? "ECCL"_cc : "ECFO"_cc);
    Statement statement(print, selection);
    // A scan that stops early skips the closing lines, so that no total or average is printed over
    // part of the items; the print is finished either way.
    if (scan_party_items(print, selection, letter, [&](const ScannedItem& item) { return statement.take(item); }))
        (void)statement.close();
    (void)print.finish();
}

void print_supplier_list(const OpenItemsSelection& selection, SupplierList list) {
    ReportPrint print({.report = "LIPA"_cc, .layout = "ECCF"_cc, .total = open_item_count()});
    if (!print.started())
        return;
    print_statement_header(print, selection, list == SupplierList::Payments ? "LIPF"_cc : "LIFF"_cc);
    const CompanyRules rules = company_rules();
    AmountPair total;
    // A supplier's head comes before its first line, so that one with nothing to list does not show.
    std::optional<Text<6>> supplier;
    const auto print_head = [&](const ScannedItem& scanned) {
        // Returning true without printing lets the callers ask for the head before every line.
        if (supplier == scanned.item.party)
            return true;
        supplier = scanned.item.party;
        return print.band("RCEC"_cc, party_head(scanned));
    };
    const bool scanned = scan_party_items(print, selection, 'F', [&](const ScannedItem& scanned) {
        const DBPARecord& item = scanned.item;
        // Invoices take one line for each item, with the item's total and its stored balance, and
        // read no rows; payments take one line for each row in the period.
        if (list == SupplierList::Invoices) {
            if (!print_head(scanned))
                return false;
            add_amount_pair(rules, item.total, total);
            Rec1 line{};
            FVCopyMatchingFields(ConstRecordDescriptor(item), RecordDescriptor(line));
            line.amount = item.total;
            line.balance = item.balance;
            return print.band("REC1"_cc, line);
        }
        std::vector<DBRPRow> rows;
        if (!read_item_rows(scanned.id, rows))
            return false;
        for (const DBRPRow& row : rows) {
            if (!selection.within_dates(row.date))
                continue;
            if (!print_head(scanned))
                return false;
            Rpec payment{};
            FVCopyMatchingFields(ConstRecordDescriptor(row), RecordDescriptor(payment));
            // What was paid shows as positive, and what was charged on top of the invoice as negative.
            payment.amount = row.amount;
            // The opposite sign to the account statement's movements: a payment of 60 and a charge
            // of 5 add 55 to the total.
            if (!has(row.flags.get(), OpenItemRowFlags::Decreases))
                negate_amount_pair(payment.amount);
            add_amount_pair(rules, payment.amount, total);
            if (!print.band("RPEC"_cc, payment))
                return false;
        }
        return true;
    });
    // The total is printed only after a complete scan, since a stopped one has summed just part of
    // the items.
    if (scanned) {
        bands::eccf::Ectf line{};
        line.label = Text<12>("Totale");
        line.amount = total;
        (void)print.band("ECTF"_cc, line);
    }
    (void)print.finish();
}
