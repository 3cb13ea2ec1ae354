// A VAT register: each VAT row of its entries of a range of days, in the order of their dates and protocols, then
// the totals of the period at each VAT code. A definitive print also stores how far the register was printed and adds
// the period's totals to the running VAT summaries that the settlement reads.
#include "app/archives/business_tables.h"
#include "app/fiscal/registers/register_prints.h"
#include "app/fiscal/registers/registers.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbfd.h"
#include "records/ledger/dbpn.h"
#include "records/rules/amounts.h"
#include "records/tables/tbai.h"
#include "records/tables/tbic.h"
#include "records/tables/tbpi.h"
#include "records/tables/tbrv.h"
#include "resources/fiscal/registers.h"
#include "resources/ledger/journal.h"

#include <map>
#include <optional>
#include <string>

namespace {

// Prints one VAT register over a range of days and, when the print is definitive, stores its
// results. run() reads the set-up, prints the entries, adds the VAT that fell due and prints the
// summary, in that order, because the summary and the storing both read the totals that the
// earlier steps gather in totals_. Storing happens after the print has completed without a cancel,
// in a single transaction that first checks that the register and the VAT year have not changed
// since the set-up was read. An attempt that gets past the set-up leaves a journal entry, whatever
// its outcome.
constexpr FourCharCode report_code = "REGV"_cc;
// Goes into the journal entry when the print was stored; other runs pass 0 in its place.
constexpr std::uint32_t journal_stored = 0x08000000;

/// What the period of one register adds up to, for its summary and for the settlement's running totals.
struct RegisterTotals {
    /// By VAT code: the rows of ordinary entries, and apart those of EU entries.
    std::map<std::string, VatRateTotals> ordinary;
    // Kept apart from the ordinary rows because add_to_vat_summaries handles the two kinds
    // differently; the printed summary merges them again by code.
    std::map<std::string, VatRateTotals> eu;
    /// By VAT code: the purchases for resale, the basis on which the VAT of takings is apportioned.
    std::map<std::string, Amount> resale_purchases;
    /// The takings whose VAT is yet to be apportioned, VAT included.
    Amount takings_to_apportion;
    /// VAT of the period's invoices that falls due later, and VAT that fell due in the period.
    Amount deferred_vat;
    Amount chargeable_vat;
    // The highest protocol met, 0 when the period has no numbered entry; in that case the stored
    // protocol stays as it was.
    std::int32_t last_protocol = 0;
};

// Serves a single print: the totals start at zero and grow as entries are printed, so a second run
// on the same object would count them twice.
class VatRegisterPrint {
public:
    explicit VatRegisterPrint(const VatRegisterSelection& selection)
        : selection_(selection), rules_(company_rules()), half_(rules_.currency_of(rules_.selected_year)) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    ErrorCode read_set_up();
    void set_up_pages(ReportPrint& print);
    ErrorCode print_entries(ReportPrint& print);
    ErrorCode print_entry(ReportPrint& print, const DBPNRecord& entry);
    ErrorCode add_chargeable_vat();
    bool print_summary(ReportPrint& print);
    /// The party's code and name, each asked of the archive once.
    Text<38> party_of(const std::vector<DBRNRow>& rows);
    const TBAIRecord* vat_code(const Text<4>& code);

    bool store_print(std::int32_t last_page);
    ErrorCode store_in_transaction(std::int32_t last_page);
    ErrorCode add_to_vat_summaries(const std::map<std::string, VatRateTotals>& totals, bool eu);
    ErrorCode add_to_resale_purchases();
    void add_to_status(SystemStatus& status);

    VatRegisterSelection selection_;
    // Must stay declared before half_, which the constructor computes from it, since members are
    // initialised in the order of their declaration.
    CompanyRules rules_;
    AccountCurrency half_;
    // The register as it stood when the print began. Its last printed date is compared with a
    // fresh read before anything is stored, so it must not be changed in between.
    TBRVRecord register_;
    CompanyFixedData fixed_;
    SystemStatus status_;
    VatEntryCausals causals_;
    bool problem_ = false;
    int lines_printed_ = 0;
    RegisterTotals totals_;
    // An empty optional records that a code was looked up without success, so a missing code is
    // not searched again on later rows.
    std::map<std::string, std::optional<TBAIRecord>> codes_;
    std::map<std::string, Text<38>> parties_;
};

// Checks the selection and loads what the print needs. The register comes first because the first
// day of a definitive print depends on it.
ErrorCode VatRegisterPrint::read_set_up() {
    if (selection_.vat_register.is_blank() ||
        TRY_VALUE(db::find(register_, VatRegisterKey::by_code, selection_.vat_register)) == 0)
        return msg::vat_register_missing;
    // A definitive print goes on from where the last one ended.
    if (selection_.definitive && register_.last_printed_date.is_set())
        selection_.from = register_.last_printed_date + 1;
    // Tested after the start has been moved. A definitive print up to 31 March of a register
    // already printed to that day now starts on 1 April and is refused, which keeps the same days
    // from being added twice to the running summaries.
    if (!selection_.from.is_set() || !selection_.to.is_set() || selection_.to < selection_.from)
        return msg::date_range_wrong;
    TRY(db::read(status_, db::current_company()));
    TRY(db::read(fixed_, db::current_company()));
    session().status = status_;
    causals_ = {.eu_integrative = fixed_.eu_sale_causal,
                .reverse_charge = fixed_.reverse_charge_causal,
                .self_invoice = fixed_.self_invoice_causal};
    return ok;
}

PrintOutcome VatRegisterPrint::run(const std::string& tab_separated_file) {
    if (const ErrorCode refused = read_set_up(); refused.failed()) {
        // These two refusals come from the user's own choices and are shown as plain messages;
        // anything else is a failure of the archive and is reported as an error.
        if (refused == msg::vat_register_missing || refused == msg::date_range_wrong)
            show_message_by_code(refused);
        else
            report_error(refused, report_code);
        return PrintOutcome::Refused;
    }
    bool stored = false;
    bool cancelled = false;
    PrintOutcome outcome = PrintOutcome::Refused;
    {
        // The inner block ends the life of the print object before the journal entry is written.
        ReportPrint print({.report = report_code,
                           .total = db::progress_total(DBPNRecord::archive_code),
                           .tab_separated_file = tab_separated_file});
        if (!print.started()) {
            outcome = print.outcome();
            cancelled = outcome == PrintOutcome::Cancelled;
        } else {
            // A destination other than a printer does not stop the print, but it is passed on as a
            // problem to register_update_allowed, which has its say before a definitive print is
            // stored.
            if (!is_printer_destination(print.destination()))
                problem_ = true;
            set_up_pages(print);
            ErrorCode printed = print_entries(print);
            // Each step runs only if the one before succeeded, so an error or a cancel reaches the
            // tests below unchanged.
            if (printed.succeeded())
                printed = add_chargeable_vat();
            if (printed.succeeded() && !print_summary(print))
                printed = ER_PRINT_CANCELLED;
            if (printed.failed() && printed != ER_PRINT_CANCELLED) {
                report_error(printed, report_code);
                outcome = PrintOutcome::Failed;
            } else {
                cancelled = printed == ER_PRINT_CANCELLED || print.cancelled();
                // Read before finish() closes the print; it becomes the register's last printed
                // page, from which the next print numbers on.
                const std::int32_t last_page = print.job().page_number;
                outcome = print.finish();
                cancelled = cancelled || outcome == PrintOutcome::Cancelled;
                // A register without entries in the period is stored as printed too: the settlement and the
                // journal compare these days.
                if (outcome == PrintOutcome::Completed && !cancelled && selection_.definitive &&
                    register_update_allowed(problem_))
                    stored = store_print(last_page);
            }
        }
    }
    QRMAdd2Journal(report_code, stored ? journal_stored : 0, selection_.from.value(), selection_.to.value(),
                   journal_report | (cancelled ? journal_cancelled : 0));
    return outcome;
}

void VatRegisterPrint::set_up_pages(ReportPrint& print) {
    // With this option the register prints its own heading band, filled with its description;
    // without it the standard header is used. The same option decides in store_in_transaction
    // whether the last page is stored.
    if (has(fiscal_print_options(), FiscalPrintOption::HeadingAndNumbering)) {
        PMSetLayoutBands(print.layout(), "H4RV"_cc, keep_band, keep_band, -1);
        print.header("H4RV"_cc, {});
        fill_register_heading(print.record("H4RV"_cc), std::string(register_.description.trimmed()));
    } else {
        print.header();
    }
    (void)PMSetPageNumber(print.job(), register_.last_printed_page.get() + 1);
}

// Gives the code's record, or null when the code is blank or not found; callers must test for
// null. The pointer stays valid for the whole print, because a std::map does not move its elements
// when others are added.
const TBAIRecord* VatRegisterPrint::vat_code(const Text<4>& code) {
    const auto [place, added] = codes_.try_emplace(std::string(code.trimmed()));
    if (added) {
        TBAIRecord record;
        if (!code.is_blank() && db::value_or_reported(db::find(record, VatCodeKey::by_code, code)) != 0)
            place->second = record;
    }
    return place->second ? &*place->second : nullptr;
}

// Takes the party from the first row that has one, whether or not that is a VAT row. The result is
// the code, a space and the name; the code alone when the party is not found; blank when no row
// names a party.
Text<38> VatRegisterPrint::party_of(const std::vector<DBRNRow>& rows) {
    Text<6> code;
    for (const DBRNRow& row : rows)
        if (!row.party.is_blank()) {
            code = row.party;
            break;
        }
    if (code.is_blank())
        return {};
    const auto [place, added] = parties_.try_emplace(std::string(code.trimmed()));
    if (added) {
        DBCFRecord party;
        std::string shown(code.trimmed());
        if (db::value_or_reported(db::find(party, PartyKey::by_code, code)) != 0)
            shown += " " + std::string(party.name.trimmed());
        place->second = Text<38>(shown);
    }
    return place->second;
}

ErrorCode VatRegisterPrint::print_entries(ReportPrint& print) {
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_register, register_.code);
    entries.from(JournalEntryKey::by_register(register_.code, selection_.from));
    std::int32_t counter = 0;
    for (const DBPNRecord& entry : entries) {
        // The scan runs in date order within the register, so the first entry past the last day
        // ends the work. An index in another order would make this drop entries.
        if (entry.date > selection_.to)
            break;
        print.progress(++counter);
        if (print.cancelled())
            break;
        // When an entry fails, the status of the scan is taken and dropped, so that the caller
        // gets the error of the entry.
        if (const ErrorCode printed = print_entry(print, entry); printed.failed()) {
            (void)entries.status();
            return printed;
        }
    }
    TRY(entries.status());
    // An error of the scan has already been returned by the line above, so it takes precedence
    // over a cancel.
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

// Prints a line for each VAT row and adds the row to the totals before its line goes out. A cancel
// can therefore leave totals that include an unprinted row, which does no harm to the archive
// because a cancelled print is not stored.
ErrorCode VatRegisterPrint::print_entry(ReportPrint& print, const DBPNRecord& entry) {
    std::vector<DBRNRow> rows;
    TRY(db::read_rows(rows, entry.head.number.get()));
    const VatHandling handling = entry.vat_handling.get();
    const bool eu = has(entry.flags.get(), EntryFlags::EuDocument);
    const RegisterType type = register_.type.get();
    bool first = true;
    for (const DBRNRow& row : rows) {
        if (!has(row.flags.get(), EntryRowFlags::VatRow))
            continue;
        bands::regv::Rorv line{};
        // Date, protocol, document and party go on the entry's first printed line alone. The flag
        // is cleared after a line has been printed, so a row skipped below leaves these details to
        // the next one.
        if (first) {
            line.date = entry.date;
            line.protocol = entry.protocol;
            line.document = entry.document_number;
            line.document_date = entry.document_date;
            line.party = party_of(rows);
        }
        line.vat_code = row.vat_code;
        if (has(row.flags.get(), EntryRowFlags::SkipsVatTotals)) {
            // Takings whose VAT the settlement apportions; only a register of such takings counts them.
            if (type != RegisterType::ApportionedTakings)
                continue;
            // The sum includes VAT: a taxable of 100 with VAT of 22 adds 122. These rows stay out
            // of the totals by VAT code.
            add_amount_cur(rules_, sum_amounts(rules_, row.taxable, row.vat), totals_.takings_to_apportion);
            line.taxable = row.taxable;
            line.vat = row.vat;
        } else {
            const TBAIRecord* code = vat_code(row.vat_code);
            // A code that is missing from the table counts as one without reverse charge.
            const bool reverse_charge = code && code->needs_reverse_charge.get() == YesNo::Yes;
            const std::string key(row.vat_code.trimmed());
            VatRateTotals& rate = (eu ? totals_.eu : totals_.ordinary)[key];
            rate.vat_register = register_.code;
            rate.vat_code = row.vat_code;
            // The rate's amounts run on over the whole period, so what this row adds is found as a
            // difference: 40 before and 62 after means that 22 goes to the register's deferred
            // VAT. Both values must be read before add_row_to_vat_summary changes them.
            const Amount before = rate.deferred_vat;
            const Amount cash_before = rate.cash_basis_vat;
            add_row_to_vat_summary(rules_, entry, row, rate, handling, reverse_charge, causals_);
            add_amount_cur(rules_, diff_amounts(rules_, rate.deferred_vat, before), totals_.deferred_vat);
            // VAT on a cash basis also falls due later, so it joins the same total as the deferred
            // VAT.
            add_amount_cur(rules_, diff_amounts(rules_, rate.cash_basis_vat, cash_before), totals_.deferred_vat);
            if (type == RegisterType::Purchases) {
                // The flag tells which side of the row holds the purchase account: credit when it
                // is set, debit otherwise. The taxable counts as a purchase for resale if that
                // account is in the company's list.
                const bool credit = has(entry.flags.get(), EntryFlags::SalesSide);
                if (find_account_in_list(fixed_.apportioned_purchase_accounts, credit ? row.credit : row.debit))
                    add_amount_cur(rules_, row.taxable, totals_.resale_purchases[key]);
            }
            line.taxable = row.taxable;
            line.vat = row.vat;
            line.non_deductible = non_deductible_vat(rules_, row);
        }
        if (!print.band("RORV"_cc, line))
            return ER_PRINT_CANCELLED;
        ++lines_printed_;
        first = false;
    }
    // A maximum rather than the last value seen, since entries come by date first and a later date
    // may carry a lower protocol. Entries without VAT rows count here too.
    if (entry.protocol.get() > totals_.last_protocol)
        totals_.last_protocol = entry.protocol.get();
    return ok;
}

/// The VAT of deferred invoices of this register that their collections or payments of the period made due.
ErrorCode VatRegisterPrint::add_chargeable_vat() {
    // The key holds no register, so the scan meets the collections of every register due in the
    // period, and each one's invoice must be looked up to see whether it belongs here.
    db::Scan<DBRDRow> collections(
        DeferredVatRowKey::by_due_date,
        db::KeyRange{DeferredVatRowKey::by_due_date(selection_.from), DeferredVatRowKey::by_due_date(selection_.to)});
    std::map<std::int32_t, bool> of_register;
    for (const DBRDRow& collection : collections) {
        const std::int32_t item = collection.head.master.get();
        // Several collections can refer to one invoice, which is looked up the first time and
        // remembered. An invoice that is not found stays at false, and its collections are left
        // out.
        auto [place, added] = of_register.try_emplace(item, false);
        if (added) {
            DBFDRecord deferred;
            if (db::value_or_reported(db::find(deferred, DeferredVatKey::by_number, Int32(item))) != 0)
                place->second = deferred.vat_register == register_.code;
        }
        if (place->second)
            add_amount_cur(rules_, half_of(collection.vat, half_), totals_.chargeable_vat);
    }
    return collections.status();
}

// Merges the ordinary and EU totals into one line for each code, then prints the lines and the
// grand total. Returns false as soon as a band is refused.
bool VatRegisterPrint::print_summary(ReportPrint& print) {
    if (!print.band("HTRV"_cc, bands::regv::Htrv{.from = selection_.from, .to = selection_.to}))
        return false;
    std::map<std::string, bands::regv::Torv> lines;
    bands::regv::Ttrv total{};
    for (const auto* totals : {&totals_.ordinary, &totals_.eu})
        for (const auto& [key, rate] : *totals) {
            // The first use of a key creates an empty line and later ones add to it: a code with
            // 100 of ordinary taxable and 50 of EU taxable gives one line of 150.
            bands::regv::Torv& line = lines[key];
            line.vat_code = rate.vat_code;
            if (const TBAIRecord* code = vat_code(rate.vat_code))
                line.description = code->description;
            // The printed figures take in the self-invoiced EU taxable and, below, the split
            // payment VAT, which the rates keep in fields of their own.
            const Amount taxable = sum_amounts(rules_, rate.taxable, rate.eu_self_invoiced_taxable);
            const Amount vat = sum_amounts(rules_, rate.vat, rate.split_payment_vat);
            add_amount_cur(rules_, taxable, line.taxable);
            add_amount_cur(rules_, vat, line.vat);
            add_amount_cur(rules_, rate.non_deductible, line.non_deductible);
            add_amount_cur(rules_, taxable, total.taxable);
            add_amount_cur(rules_, vat, total.vat);
            add_amount_cur(rules_, rate.non_deductible, total.non_deductible);
        }
    for (const auto& [key, line] : lines)
        if (!print.band("TORV"_cc, line))
            return false;
    // These takings still include their VAT, so they get a line of their own without a code and
    // are not added to the grand total.
    if (!totals_.takings_to_apportion.is_zero()) {
        bands::regv::Torv takings{};
        takings.description = Text<40>(program_text("RVCV"_cc));
        takings.taxable = totals_.takings_to_apportion;
        if (!print.band("TORV"_cc, takings))
            return false;
    }
    return print.band("TTRV"_cc, total);
}

bool VatRegisterPrint::store_print(std::int32_t last_page) {
    return store_definitive_print("NSB7"_cc, msg::vat_register_printed_meanwhile,
                                  [&] { return store_in_transaction(last_page); });
}

// Writes the register, the running summaries and the system status together. Any step that fails
// returns before the commit, so the register is not marked as printed without its totals having
// been added.
ErrorCode VatRegisterPrint::store_in_transaction(std::int32_t last_page) {
    db::Transaction transaction;
    // The record is read afresh and then changed, rather than writing back register_, so that
    // other changes made to it during the print are kept.
    TBRVRecord now;
    const RecordId id = TRY_VALUE(db::find(now, VatRegisterKey::by_code, register_.code));
    SystemStatus status;
    TRY(QRMUpdate_Local_Systatus(status));
    // Another workstation has printed the register, or moved the VAT year, since this print began.
    if (id == 0 || now.last_printed_date != register_.last_printed_date || status.vat_year != status_.vat_year)
        return msg::vat_register_printed_meanwhile;
    if (totals_.last_protocol != 0)
        now.last_printed_protocol = Int32(totals_.last_protocol);
    if (has(fiscal_print_options(), FiscalPrintOption::HeadingAndNumbering))
        now.last_printed_page = Int32(last_page);
    // The last day of the range, not the date of the last entry: the next definitive print starts
    // on the day after it.
    now.last_printed_date = selection_.to;
    TRY(db::put(now, id));
    TRY(add_to_vat_summaries(totals_.ordinary, false));
    TRY(add_to_vat_summaries(totals_.eu, true));
    TRY(add_to_resale_purchases());
    add_to_status(status);
    TRY(QRMWrite_Systatus(status));
    TRY(transaction.commit());
    // Changed only after the commit, so that a store that fails leaves the session with the status
    // it had.
    session().status = status;
    return ok;
}

/// The running summary (of settlement 0) of the register at each code takes the period's rows, as a settlement
/// stores its own.
ErrorCode VatRegisterPrint::add_to_vat_summaries(const std::map<std::string, VatRateTotals>& totals, bool eu) {
    for (const auto& [key, rate] : totals) {
        TBPIRecord summary;
        // A code found among both ordinary and EU entries shares one record: the second call finds
        // what the first has written and adds to it.
        const RecordId id =
            TRY_VALUE(db::find(summary, VatSummaryKey::by_settlement, Int32(0), register_.code, rate.vat_code));
        if (id == 0) {
            summary = TBPIRecord{};
            summary.vat_register = register_.code;
            summary.vat_code = rate.vat_code;
            summary.vat_year = status_.vat_year;
        }
        // What is outside the lists' taxable counts as out of scope; a code that no longer exists counts as taxable,
        // as in the summaries that a settlement stores.
        const TBAIRecord* code = vat_code(rate.vat_code);
        const bool out_of_scope = code && code->list_kind.get() == VatListKind::NotListed;
        add_to_vat_summary_record(rules_, half_, rate, eu, out_of_scope, summary);
        TRY(id == 0 ? db::append(summary) : db::put(summary, id));
    }
    return ok;
}

ErrorCode VatRegisterPrint::add_to_resale_purchases() {
    for (const auto& [key, taxable] : totals_.resale_purchases) {
        std::optional<std::pair<RecordId, TBICRecord>> found;
        // Looks through the records of settlement 0 for the same code and VAT year; one of another
        // year is passed over, and a new record is then appended.
        db::Scan<TBICRecord> open(ResalePurchasesKey::by_settlement, Int32(0));
        for (const TBICRecord& purchases : open)
            if (purchases.vat_code.trimmed() == key && purchases.vat_year == status_.vat_year) {
                // The id and a copy of the record are kept, because the write takes place after
                // the scan has ended and its status has been checked.
                found.emplace(open.id(), purchases);
                break;
            }
        TRY(open.status());
        TBICRecord record = found ? found->second : TBICRecord{};
        if (!found) {
            record.vat_code = Text<4>(key);
            record.vat_year = status_.vat_year;
        }
        add_amount_cur(rules_, taxable, half_of(record.taxable, half_));
        TRY(found ? db::put(record, found->first) : db::append(record));
    }
    return ok;
}

// Adds the period to the status in memory; the caller writes it within the transaction. On a
// purchase register the VAT is a credit of the company, on other registers it is VAT owed, so the
// same two totals go to different fields.
void VatRegisterPrint::add_to_status(SystemStatus& status) {
    const auto add = [&](const Amount& amount, AmountPair& pair) {
        add_amount_cur(rules_, amount, half_of(pair, half_));
    };
    // Needs no test of the type, as this total stays at zero except on a register of apportioned
    // takings.
    add(totals_.takings_to_apportion, status.period_apportioned_takings);
    if (register_.type.get() == RegisterType::Purchases) {
        add(totals_.deferred_vat, status.period_deferred_credit);
        add(totals_.chargeable_vat, status.period_deductible_credit);
    } else {
        add(totals_.deferred_vat, status.period_deferred_vat);
        add(totals_.chargeable_vat, status.period_payable_vat);
    }
}

} // namespace

// A new object for each call, so no totals are carried from one print to the next.
PrintOutcome print_vat_register(const VatRegisterSelection& selection, const std::string& tab_separated_file) {
    return VatRegisterPrint(selection).run(tab_separated_file);
}
