// The suppliers' schedule by the company bank that pays them: under each bank the open instalments of its suppliers
// with what is overdue on the day of the print and in all, or only a line for each bank. Suppliers without a bank
// stand together, first.
#include "app/ledger/banks/company_banks.h"
#include "app/ledger/open_item_prints/open_item_statements.h"
#include "app/ledger/open_item_prints/schedule_figures.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "records/rules/amounts.h"
#include "resources/ledger/open_item_statements.h"

#include <map>
#include <optional>

namespace {

// Both layouts print this as the description of the group whose bank code is blank, since there is
// no code to look a description up by.
constexpr std::string_view no_bank = "Nessuna Banca assegnata";

/// What a bank's group, or all of them, adds up to.
struct DueTotals {
    // Overdue is a part of the total, not a second sum beside it: print_line adds each open amount
    // to the total and the overdue ones here too. What is not yet due is therefore total minus
    // overdue.
    AmountPair overdue;
    AmountPair total;
};

// Calls must come in one order: add() for every scanned item, then print() once. Printing sorts
// the whole list by bank, so an item added later would miss its group.
class BankSchedule {
public:
    BankSchedule(ReportPrint& print, const OpenItemsSelection& selection, DayNumber reference)
        : print_(print), selection_(selection), rules_(company_rules()), reference_(reference),
          // "Primi 50" has nothing to rank here: like "Solo Totali", it prints a line for each bank.
          lines_(selection.style == ScheduleStyle::Standard) {}

    /// Adds the item's open instalments to the list.
    void add(const ScannedItem& scanned);
    /// The list by bank; false once the print was cancelled.
    bool print();

private:
    bool print_line(const DueRecord& due);
    bool open_group(const Text<6>& bank);
    bool close_group();

    ReportPrint& print_;
    const OpenItemsSelection& selection_;
    const CompanyRules rules_;
    const DayNumber reference_;
    const bool lines_;
    DueList dues_;
    PaymentTerms terms_;
    // Names kept from the scan by party code, because an index entry holds only the code when the
    // lines are printed.
    std::map<Text<6>, Text<40>> names_;

    // Empty until the first group opens. A blank code is different: it is the real group of the
    // suppliers without a bank.
    std::optional<Text<6>> bank_;
    DueTotals group_;
    DueTotals grand_;
};

void BankSchedule::add(const ScannedItem& scanned) {
    const DBPARecord& item = scanned.item;
    // Settled items stay out before any instalment is built for them.
    if (balance_half(rules_, item.balance).is_zero())
        return;
    DueIndexEntry entry{.id = scanned.id, .party = item.party, .group = item.group};
    if (scanned.party != nullptr) {
        entry.company_bank = scanned.party->company_bank;
        // A supplier with several items keeps the name stored for the first of them.
        names_.try_emplace(item.party, scanned.party->name);
    }
    dues_.add(entry, build_open_due_records(rules_, item, terms_.find(item.payment_term), scanned.party));
}

// The group's sums restart here, so close_group must have carried the old ones into the grand
// totals first.
bool BankSchedule::open_group(const Text<6>& bank) {
    bank_ = bank;
    group_ = {};
    if (!lines_)
        return true;
    bands::psfb::Scbz head{};
    head.code = bank;
    if (bank.is_blank())
        head.description = Text<40>(no_bank);
    else
        prn_fill_dbbz_fields(bank, RecordDescriptor(head));
    return print_.band("SCBZ"_cc, head);
}

// Does nothing before the first group, so print() can call it at every change of bank and once
// more at the end, even for an empty list.
bool BankSchedule::close_group() {
    if (!bank_)
        return true;
    // The grand totals grow here, once per bank and in both layouts, before the group's own line
    // goes out.
    add_amount_pair(rules_, group_.overdue, grand_.overdue);
    add_amount_pair(rules_, group_.total, grand_.total);
    if (lines_) {
        bands::psfb::Rstb total{};
        total.reference = reference_;
        total.overdue = group_.overdue;
        total.total = group_.total;
        return print_.band("RSTB"_cc, total);
    }
    bands::psst::Rfb2 line{};
    line.code = *bank_;
    if (bank_->is_blank())
        line.description = Text<40>(no_bank);
    else
        prn_fill_dbbz_fields(*bank_, RecordDescriptor(line));
    line.reference = reference_;
    line.overdue = group_.overdue;
    line.total = group_.total;
    // Starts from the total and takes the overdue part away: with 1000 in all and 300 overdue, 700
    // is left as not due.
    line.not_due = group_.total;
    subtract_amount_pair(rules_, group_.overdue, line.not_due);
    return print_.band("RFB2"_cc, line);
}

// The sums are taken before the test of the layout, so a print with one line per bank counts every
// instalment that the standard one lists.
bool BankSchedule::print_line(const DueRecord& due) {
    add_amount_pair(rules_, due.open, group_.total);
    if (is_overdue(due.due, reference_))
        add_amount_pair(rules_, due.open, group_.overdue);
    if (!lines_)
        return true;
    const DueIndexEntry& entry = dues_.entry_of(due);
    // The list holds only the item's id, so the document's fields are read back for each line. A
    // failed read is reported and ends the list just as a cancelled print does.
    DBPARecord item{};
    if (const ErrorCode read = db::read(item, entry.id); read.failed()) {
        report_error(read, "LIPA"_cc);
        return false;
    }
    bands::psfb::Rfbz line{};
    FVCopyMatchingFields(ConstRecordDescriptor(item), RecordDescriptor(line));
    if (const auto name = names_.find(entry.party); name != names_.end())
        line.name = Text<34>(name->second.trimmed());
    line.instalment = static_cast<std::int16_t>(due.instalment);
    line.due = due.due;
    line.amount = due.amount;
    line.open = due.open;
    return print_.band("RFBZ"_cc, line);
}

bool BankSchedule::print() {
    dues_.sort_by_bank();
    while (const DueRecord* due = dues_.next()) {
        // Tested before the group opens, so a bank whose instalments all fall outside the dates
        // gets neither heading nor total.
        if (!selection_.within_dates(due->due))
            continue;
        // An empty bank_ differs from every code, blank included, so the first instalment always
        // opens a group. The old group closes before the new one opens, as opening clears the
        // sums.
        if (bank_ != due->company_bank && (!close_group() || !open_group(due->company_bank)))
            return false;
        if (!print_line(*due))
            return false;
    }
    // No change of bank follows the last group, so it is closed here, before the grand totals are
    // used.
    if (!close_group())
        return false;
    AmountPair not_due = grand_.total;
    subtract_amount_pair(rules_, grand_.overdue, not_due);
    if (lines_) {
        bands::psfb::Tgfb total{};
        total.overdue = grand_.overdue;
        total.not_due = not_due;
        total.total = grand_.total;
        return print_.band("TGFB"_cc, total);
    }
    bands::psst::Tgf2 total{};
    total.overdue = grand_.overdue;
    total.not_due = not_due;
    total.total = grand_.total;
    return print_.band("TGF2"_cc, total);
}

// The two layouts have header types of their own with the same fields, and the caller picks the
// type that matches the layout it opened.
template <class Header>
void print_bank_header(ReportPrint& print, const OpenItemsSelection& selection, DayNumber reference) {
    Header header{};
    header.title = Text<20>(program_text("FOBZ"_cc));
    header.from = selection.from;
    header.reference = reference;
    print.header(header);
}

} // namespace

// The layout is chosen by the same test that BankSchedule uses for its bands. The two must agree,
// or bands of one layout would be sent to the other.
void print_bank_schedule(const OpenItemsSelection& selection) {
    const bool lines = selection.style == ScheduleStyle::Standard;
    ReportPrint print({.report = "LIPA"_cc, .layout = lines ? "PSFB"_cc : "PSST"_cc, .total = open_item_count()});
    if (!print.started())
        return;
    const DayNumber reference = schedule_reference(selection);
    if (lines)
        print_bank_header<bands::psfb::Hsf2>(print, selection, reference);
    else
        print_bank_header<bands::psst::Hdst>(print, selection, reference);

    // The schedule lists what falls due, whenever the document was made: its dates bound the instalments only.
    OpenItemsSelection items = selection;
    items.from = DayNumber();
    items.to = last_day_number;
    // The schedule gets the original selection, whose dates bound the instalments in print(). Only
    // the scan uses the copy with open dates.
    BankSchedule schedule(print, selection, reference);
    if (scan_party_items(print, items, 'F', [&](const ScannedItem& scanned) {
            schedule.add(scanned);
            return true;
        }))
        (void)schedule.print();
    (void)print.finish();
}
