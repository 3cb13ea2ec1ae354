// The yearly VAT communication and its window.
#include "app/ledger/procedures/vat_communication.h"

#include "app/fiscal/date_range.h"
#include "app/ledger/procedures/accounting_procedures.h"
#include "app/shell/archive_desc.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/ledger/dbfd.h"
#include "records/rules/amounts.h"
#include "records/rules/company_rules.h"
#include "records/rules/journal_row_parts.h"
#include "resources/ledger/vat_communication.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>

using journal_row_parts::add_to;
using journal_row_parts::difference_of;

namespace {

constexpr FourCharCode report_code = "COIV"_cc;
constexpr FourCharCode form_item = "FM01"_cc;
constexpr std::int32_t write_failure_detail = -20046;

// Subtracts in place: the total is both the first operand and the destination. It undoes an add_to
// of the same amount.
ErrorCode take_back(Amount& total, const Amount& amount) { return difference_of(total, amount, total); }

bool is_exempt(VatListKind kind) { return kind == VatListKind::Exempt || kind == VatListKind::OtherExempt; }

/// The VAT codes of the run, each read once.
class VatCodes {
public:
    // Gives null for a blank code and for one the archive lacks, and remembers either, so the
    // archive is asked at most once for each code of the run. The pointer stays good while this
    // object lives, because a std::map does not move its nodes as it grows.
    ErrorOr<const TBAIRecord*> find(const Text<4>& code) {
        const auto [place, added] = known_.try_emplace(std::string(code.view()));
        if (added && !code.is_blank()) {
            TBAIRecord record;
            if (TRY_VALUE(db::find(record, VatCodeKey::by_code, code)) != 0)
                place->second = record;
        }
        return place->second ? &*place->second : nullptr;
    }

private:
    std::map<std::string, std::optional<TBAIRecord>> known_;
};

// Hands every row of the register's entries in the range to add_vat_communication_row, which
// decides what counts. The first failure ends the walk, and `totals` then keeps what the earlier
// rows added, so a caller has to discard it.
ErrorCode add_register_entries(const TBRVRecord& vat_register, const IntegrationCausals& causals, DayNumber from,
                               DayNumber to, VatCodes& codes, VatCommunicationTotals& totals,
                               const std::function<void()>& step) {
    const bool purchases = vat_register.type.get() == RegisterType::Purchases;
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_register,
                                 db::KeyRange{JournalEntryKey::by_register(vat_register.code, from),
                                              JournalEntryKey::by_register(vat_register.code, to)});
    std::vector<DBRNRow> rows;
    while (const DBPNRecord* entry = entries.next()) {
        if (step)
            step();
        if (const ErrorCode read = db::read_rows(rows, entries.id()); read.failed()) {
            (void)entries.status();
            return read;
        }
        for (const DBRNRow& row : rows) {
            // A code that the archive lacks comes back as null without an error and the row still
            // counts; only a failed lookup stops the run.
            const ErrorOr<const TBAIRecord*> code = codes.find(row.vat_code);
            ErrorCode added = code.failed()
                                  ? code.error()
                                  : add_vat_communication_row(*entry, row, code.value(), purchases, causals, totals);
            if (added.failed()) {
                (void)entries.status();
                return added;
            }
        }
    }
    return entries.status();
}

/// The deferred VAT of the register's documents that falls due in the period.
ErrorCode add_deferred_vat(const CompanyRules& rules, const TBRVRecord& vat_register, DayNumber from, DayNumber to,
                           VatCommunicationTotals& totals) {
    const bool purchases = vat_register.type.get() == RegisterType::Purchases;
    const AccountCurrency currency = rules.currency_of(rules.selected_year);
    // The range is by due date alone and so brings the rows of all registers.
    // add_up_vat_communication calls this once for each register, so a due row is met again in
    // every call and is added only in the one whose register its document bears.
    db::Scan<DBRDRow> due(DeferredVatRowKey::by_due_date,
                          db::KeyRange{DeferredVatRowKey::by_due_date(from), DeferredVatRowKey::by_due_date(to)});
    // Remembers for each document whether it is of this register, so that a document with several
    // due rows is read once in the call.
    std::map<RecordId, bool> of_register;
    while (const DBRDRow* row = due.next()) {
        const RecordId master = row->head.master;
        auto [place, added] = of_register.try_emplace(master, false);
        if (added) {
            DBFDRecord document;
            if (const ErrorCode read = db::read(document, master); read.failed()) {
                (void)due.status();
                return read;
            }
            place->second = document.vat_register == vat_register.code;
        }
        if (!place->second)
            continue;
        if (const ErrorCode summed =
                add_to(purchases ? totals.vat_deducted : totals.vat_payable, half_of(row->vat, currency));
            summed.failed()) {
            (void)due.status();
            return summed;
        }
    }
    return due.status();
}

} // namespace

ErrorCode add_vat_communication_row(const DBPNRecord& entry, const DBRNRow& row, const TBAIRecord* code,
                                    bool purchases_register, const IntegrationCausals& causals,
                                    VatCommunicationTotals& totals) {
    // The party's row, the VAT account's and the split payment's own VAT row carry no VAT of their own.
    if (!has(row.flags.get(), EntryRowFlags::VatRow) || has(row.flags.get(), EntryRowFlags::SkipsVatTotals))
        return ok;
    const Amount& taxable = row.taxable;
    const Amount& side = has(row.flags.get(), EntryRowFlags::SalesSide) ? row.credit_amount : row.debit_amount;
    // What the row's amount holds beyond the taxable is the VAT that may not be deducted.
    Amount cost_part, vat;
    // With a taxable amount of 100.00, VAT of 22.00 and 8.80 of it not deductible, the row's
    // amount is 108.80: cost_part is 8.80 and vat 13.20. When the whole VAT may be deducted the
    // amount equals the taxable one, cost_part is zero and vat stays 22.00.
    TRY(difference_of(side, taxable, cost_part));
    TRY(difference_of(row.vat, cost_part, vat));
    const VatHandling handling = entry.vat_handling.get();
    // Only the VAT is cleared: the taxable amount still counts at registration, while deferred VAT
    // enters through add_deferred_vat when it falls due. Keeping it here as well would count it
    // twice.
    if (handling == VatHandling::Deferred || handling == VatHandling::CashBasis)
        vat = Amount{};
    const VatListKind kind = code ? code->list_kind.get() : VatListKind::Taxable;
    // Leaves before any total is touched, so such a row is absent from sales and purchases as well
    // as from the partial totals.
    if (kind == VatListKind::NotListed)
        return ok;
    const bool eu = has(row.flags.get(), EntryRowFlags::EuDocument);

    if (purchases_register) {
        // The partial totals are shares of purchases, not additions to it: an EU row of 500.00
        // with a non-taxable code adds 500.00 to purchases, to non_taxable_purchases and to
        // eu_purchases.
        TRY(add_to(totals.purchases, taxable));
        TRY(add_to(totals.vat_deducted, vat));
        if (kind == VatListKind::NonTaxable)
            TRY(add_to(totals.non_taxable_purchases, taxable));
        else if (is_exempt(kind))
            TRY(add_to(totals.exempt_purchases, taxable));
        if (eu)
            TRY(add_to(totals.eu_purchases, taxable));
        return ok;
    }

    // The row is counted as an ordinary sale first; the causals below then take back its taxable
    // amount only, and the VAT added to vat_payable stays.
    TRY(add_to(totals.sales, taxable));
    TRY(add_to(totals.vat_payable, vat));
    const Text<4>& causal = entry.causal;
    if (eu) {
        TRY(add_to(totals.eu_sales, taxable));
        // The sale that integrates an EU purchase from a foreign supplier is no sale of the company.
        if (!causals.eu_sale.is_blank() && causal == causals.eu_sale && !entry.foreign_supplier.is_blank()) {
            // A taxable amount of 1,000.00 with 220.00 of VAT leaves sales and eu_sales as they
            // were and vat_payable 220.00 higher. Returning here also keeps the row out of the
            // non-taxable and exempt totals.
            TRY(take_back(totals.eu_sales, taxable));
            return take_back(totals.sales, taxable);
        }
    }
    // Blank causals in the company's data are ruled out first, as they would otherwise match every
    // entry without a causal and take its sale back. These rows too skip the partial totals below.
    if ((!causals.reverse_charge.is_blank() && causal == causals.reverse_charge) ||
        (!causals.self_invoice.is_blank() && causal == causals.self_invoice))
        return take_back(totals.sales, taxable);
    if (kind == VatListKind::NonTaxable)
        TRY(add_to(totals.non_taxable_sales, taxable));
    else if (is_exempt(kind))
        TRY(add_to(totals.exempt_sales, taxable));
    return ok;
}

ErrorCode add_up_vat_communication(const CompanyRules& rules, const IntegrationCausals& causals, DayNumber from,
                                   DayNumber to, VatCommunicationTotals& totals, const std::function<void()>& step) {
    totals = {};
    VatCodes codes;
    db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
    while (const TBRVRecord* vat_register = registers.next()) {
        // A copy, so that the register passed on does not depend on the record the outer scan
        // holds while the scans of entries and due rows run.
        const TBRVRecord current = *vat_register;
        ErrorCode added = add_register_entries(current, causals, from, to, codes, totals, step);
        if (added.succeeded())
            added = add_deferred_vat(rules, current, from, to, totals);
        if (added.failed()) {
            (void)registers.status();
            return added;
        }
    }
    return registers.status();
}

TBDPRecord vat_communication_record(const TBUTRecord& company, int vat_year, VatCommunicationTotals totals) {
    // Rounding comes before the balance is taken, so that the debit or credit is the exact
    // difference of the two VAT totals as the record shows them. The parameter is a copy, and the
    // caller's totals keep their decimals.
    for (Amount* total : {&totals.sales, &totals.non_taxable_sales, &totals.exempt_sales, &totals.eu_sales,
                          &totals.purchases, &totals.non_taxable_purchases, &totals.exempt_purchases,
                          &totals.eu_purchases, &totals.vat_payable, &totals.vat_deducted})
        make_amount_whole(*total);
    TBDPRecord record{};
    record.tax_code = company.tax_code;
    record.vat_number = company.vat_number;
    if (company.is_natural_person.get() == YesNo::Yes) {
        record.surname = Text<24>(company.surname.trimmed().substr(0, 24));
        record.first_name = Text<20>(company.first_name.trimmed().substr(0, 20));
    } else {
        record.name = Text<60>(company.name.trimmed());
    }
    record.activity_code = company.activity_codes[0];
    record.year = Int16(static_cast<std::int16_t>(vat_year));
    record.sales = totals.sales;
    record.non_taxable_sales = totals.non_taxable_sales;
    record.exempt_sales = totals.exempt_sales;
    record.eu_sales = totals.eu_sales;
    record.purchases = totals.purchases;
    record.non_taxable_purchases = totals.non_taxable_purchases;
    record.exempt_purchases = totals.exempt_purchases;
    record.eu_purchases = totals.eu_purchases;
    record.vat_payable = totals.vat_payable;
    record.vat_deducted = totals.vat_deducted;
    Amount balance;
    if (difference_of(totals.vat_payable, totals.vat_deducted, balance).succeeded()) {
        // Payable less deducted: 1,000 against 400 gives a debit of 600, while 300 against 500
        // gives -200, which is negated into a credit of 200. A zero balance goes to the debit. If
        // the subtraction fails, both fields stay as the empty record has them.
        if (DNSign(balance) >= 0 || balance.is_zero()) {
            record.period_debit = balance;
        } else {
            (void)DNNegate(balance);
            record.period_credit = balance;
        }
    }
    record.is_signed = YesNo::Yes;
    record.has_separate_accounts = YesNo::No;
    record.has_exceptional_events = YesNo::No;
    record.is_of_group_member = YesNo::No;
    record.kind = VatReturnKind::Yearly;
    return record;
}

ErrorCode write_vat_model_record(const TBDPRecord& record, std::int32_t* number) {
    // Sent as a request of its own, so that a window that shows the returns keeps the edit it holds.
    db::Request<TBDPRecord> request;
    request.record = record;
    ErrorCode written = request.check_insert();
    // The insert runs only when is_ok_or_warning returns 0 for the check's result; otherwise the
    // check's own result is the one returned.
    if (is_ok_or_warning(written) == 0)
        written = request.insert();
    if (written.failed())
        QRMAdd_Internal_Err("CRDP"_cc, written, write_failure_detail);
    else if (number)
        *number = request.record.head.number.get();
    return written;
}

void put_decimal_right_aligned(std::span<char> field, DecimalView value, bool round_to_units) {
    // The blanks go in first, so that whatever the text does not cover is blank: "1235" in a field
    // of eight is written after four blanks. In a field of three it leaves "123".
    std::ranges::fill(field, ' ');
    // Rounding works in place, so it is done on a copy and the caller's value keeps its decimals:
    // 1234.50 is written as 1235 and stays 1234.50 outside. The copy holds 16 bytes, and a value
    // must not be longer.
    std::array<std::uint8_t, 16> copy{};
    const ByteView bytes = value.bytes();
    std::copy(bytes.begin(), bytes.end(), copy.begin());
    const DecimalRef number(ByteSpan(copy).first(bytes.size()));
    if (round_to_units)
        (void)DNRound(0, Rounding::HalfUp, number);
    const std::string text = DNToText(number);
    const std::size_t length = std::min(text.size(), field.size());
    std::copy_n(text.begin(), length, field.end() - static_cast<std::ptrdiff_t>(length));
}

namespace {

/// 1 January to 31 December of the calendar year in which the working fiscal year begins.
void set_period_defaults(VatCommunicationPeriodForm& period) {
    const CompanyRules& rules = company_rules();
    // A fiscal year from 1 July 2023 to 30 June 2024 gives the whole of 2023, so the period can
    // begin before the fiscal year does.
    const int year = calendar_date(rules.dates_of(rules.selected_year).first).year;
    period.ddat = *day_from_calendar({year, 1, 1});
    period.adat = *day_from_calendar({year, 12, 31});
}

ErrorCode period_fields(FieldCall& call) {
    VatCommunicationPeriodForm* shown = call.form<VatCommunicationPeriodForm>();
    if (!shown)
        return ok;
    // The defaults are given only while both dates are empty, so that a period already typed, even
    // in part, is not overwritten when the form is formatted again.
    if (call.n == field_event::reformatted && !shown->ddat.is_set() && !shown->adat.is_set()) {
        set_period_defaults(*shown);
        for (const FourCharCode field : {"DDAT"_cc, "ADAT"_cc})
            (void)call.view.update_field(field);
        return ok;
    }
    if (call.n != field_event::leaving)
        return ok;
    if (!shown->adat.is_set())
        return msg::date_range_wrong;
    return check_date_range(shown->ddat, shown->adat);
}

} // namespace

void run_vat_communication(const VatCommunicationPeriodForm& options) {
    // This count only sizes the progress bar. It starts from 0, and std::max below keeps the limit
    // at 1 or more. The steps taken are entries, and `finish` gets their real number.
    std::int32_t rows = 0;
    (void)QRMGetDBStatus(DBRNRow::archive_code, 0, rows);
    ProgressWindow progress;
    if (!progress.start(program_text(report_code), std::max(1, 2 * rows)))
        return;
    QRMAdd2Journal(report_code, journal_start, options.ddat.value(), options.adat.value());
    const CompanyRules& rules = company_rules();
    CompanyFixedData fixed{};
    VatCommunicationTotals totals;
    int stepped = 0;
    ErrorCode result = db::read(fixed, db::current_company());
    if (result.succeeded()) {
        session().fixed_data = fixed;
        result = add_up_vat_communication(rules, IntegrationCausals::of(fixed), options.ddat, options.adat, totals,
                                          [&] { progress.step(++stepped); });
    }
    progress.finish(stepped);
    // The end is journalled before the result is looked at, so a failed run is closed in the
    // journal as well.
    QRMAdd2Journal(report_code, journal_end, options.ddat.value(), options.adat.value(), 0);
    if (result.failed()) {
        // Totals that missed some registrations would be a wrong return: none is written.
        report_error(result, report_code);
        return;
    }
    if (!find_archive_desc(TBDPRecord::archive_code))
        return;
    // When the status cannot be read, the run goes on with the one the session holds. The year of
    // the return comes from that status and not from the dates of the period.
    SystemStatus status;
    if (db::read(status, db::current_company()).succeeded())
        session().status = status;
    const TBDPRecord record = vat_communication_record(session().company, session().status.vat_year.get(), totals);
    std::int32_t number = 0;
    if (write_vat_model_record(record, &number).failed()) {
        (void)show_message_by_code(msg::vat_communication_not_written);
        return;
    }
    (void)show_message_box(TXFormat(program_text("CICO"_cc), number), 0, ButtonSet::Continue);
}

void register_vat_communication() {
    add_accounting_procedure({
        .code = report_code,
        .member = members::coiv,
        .window = windows::vat_communication,
        .form_fields = period_fields,
        .report =
            [](DialogObject& dialog, ByteView) {
                if (const auto* options = WMGetFormRecord<VatCommunicationPeriodForm>(dialog, form_item))
                    run_vat_communication(*options);
            },
        .closes_after_report = true,
    });
}
