/*
 * Builds one bank file per run: open asks for the name and fixes the format, currency and company
 * data, write_bill appends one bill at a time, and close adds the trailer and puts the file in
 * place. The three share one State, whose stamp and counters make the trailer agree with what was
 * written before it. The text of the records comes from the collection_* functions; the code here
 * gathers their input and writes the result. A failed write ends the run for good, and the file
 * takes its name only through a close that succeeds.
 */
#include "app/ledger/bills/bank_collection_files.h"

#include "app/ledger/bills/bank_master_data.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/ui/windows/file_dialogs.h"
#include "records/ledger/dbcf.h"
#include "records/rules/bank_records.h"

#include <string>
#include <vector>

namespace bank_files {

/// What one file's run keeps from its opening to its close.
struct CollectionRun {
    CollectionFormat format = CollectionFormat::CbiReceipts;
    BankCollectionFile::Options options;
    FourCharCode tag; ///< under which a failed write is reported
    bool euro = true;
    AtomicFile file;
    std::int64_t bills = 0;
    std::int64_t total = 0; ///< in the file's coding
    // Includes the header, which is written together with the first bill.
    std::int64_t records = 0;
    BankFileStamp stamp;
    BankFileCompany company;
    ErrorCode failure = ok; ///< the first failed write; the file is then given up
};

} // namespace bank_files

// Deriving from CollectionRun lets the free functions below take the run by reference, although
// State itself is private to the class.
struct BankCollectionFile::State : bank_files::CollectionRun {};

namespace {

using namespace bank_files;
using Run = CollectionRun;

CollectionFormat format_of(CollectionFileKind kind, const BankCollectionFile::Options& options) {
    if (kind == CollectionFileKind::DirectDebits)
        return CollectionFormat::DirectDebits;
    return options.cbi_variant ? CollectionFormat::CbiReceipts : CollectionFormat::PlainReceipts;
}

// Rebuilt for each bill and again for the trailer, so the trailer carries the bank handed to
// close, whichever one the bills were written with. The two take_ calls fill different fields of
// the account, so their order does not matter.
CollectionSender sender_of(const Run& state, const DBBZRecord& company_bank, const DBBARecord& company_branch) {
    CollectionSender sender{.sia = company_bank.sia_code, .company = state.company, .euro = state.euro};
    take_branch(company_branch, sender.account);
    take_company_bank(company_bank, sender.account);
    return sender;
}

/// The bill with its customer, blank when the customer is missing.
ErrorCode bill_values(const DBEFRecord& bill, const DBBARecord& debtor_bank, CollectionBill& values) {
    DBCFRecord customer{}; // a failed read leaves it as it is
    // A missing customer comes back as 0, which TRY lets through, so the bill goes on with blank
    // customer data. Any other read failure has been reported by the time it returns from here.
    TRY(found_or_reported(db::find(customer, PartyKey::by_code, bill.customer), DBCFRecord::archive_code));
    values.due = bill.due_date;
    values.amount = bill.amount;
    values.customer = bill.customer;
    values.debtor_abi = debtor_bank.abi;
    values.debtor_cab = debtor_bank.cab;
    values.debtor_bank = debtor_bank.description;
    values.name_block = postal_data_of(customer);
    values.main_block = main_postal_data_of(customer);
    values.vat_number = customer.vat_number;
    values.tax_code = customer.tax_code;
    values.account = customer.bank_account;
    values.cin = customer.bank_check_letter;
    // The bound is the size of the target array, so the bill must hold at least as many invoices.
    for (std::size_t i = 0; i < values.invoices.size(); ++i)
        values.invoices[i] = {bill.invoices[i].number, bill.invoices[i].date};
    values.traceability = bill.traceability;
    return ok;
}

/// A record, and with "Includi fine blocco" its line end.
ErrorCode write_record(Run& state, std::string_view record) {
    TRY(FAWriteExact(state.file.file(), record));
    return state.options.line_ends ? FAWriteExact(state.file.file(), std::string_view("\r\n")) : ok;
}

/// The first failed write gives up the file: nothing of the run may then remain.
ErrorCode write_records(Run& state, std::span<const std::string> records) {
    for (const std::string& record : records)
        if (const ErrorCode written = write_record(state, record); written.failed()) {
            report_error(written, state.tag);
            // Kept so that write_bill refuses further bills and close returns this error without
            // showing it again.
            state.failure = written;
            state.file.discard();
            return written;
        }
    return ok;
}

} // namespace

BankCollectionFile::BankCollectionFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
BankCollectionFile::~BankCollectionFile() = default;

std::unique_ptr<BankCollectionFile> BankCollectionFile::open(CollectionFileKind kind, Options options) {
    const bool receipts = kind == CollectionFileKind::BankReceipts;
    FileTypeList types;
    GXAddFileType(types, "TEXT"_cc, "File di testo", "txt");
    FileReply reply;
    if (!GXPutFile(reply, types, program_text(receipts ? "BFRB"_cc : "BFRD"_cc),
                   session().company_name + (receipts ? "RIB" : "RID")))
        return nullptr;

    auto state = std::make_unique<State>();
    state->format = format_of(kind, options);
    state->options = options;
    state->tag = receipts ? "RIBA"_cc : "RID_"_cc;
    const CompanyRules rules = company_rules();
    // Settled once, so that all amounts added to the total are in the same coding.
    state->euro = rules.currency_of(rules.selected_year) == AccountCurrency::Euro;
    // Done before the file is opened, so a failure here leaves nothing on disk to clean up.
    if (read_company_data(state->company).failed())
        return nullptr;
    if (const ErrorCode opened = state->file.open(reply.spec); opened.failed()) {
        report_error(opened, "firi"_cc);
        return nullptr;
    }
    // The constructor is private, out of reach of make_unique, hence the plain new.
    return std::unique_ptr<BankCollectionFile>(new BankCollectionFile(std::move(state)));
}

BillWrite BankCollectionFile::write_bill(const DBEFRecord& bill, const DBBARecord& debtor_bank,
                                         const DBBZRecord& company_bank, const DBBARecord& company_branch) {
    State& state = *state_;
    if (state.failure.failed())
        return BillWrite::Failed;
    // The bank checks come before anything is built or written, so a bill refused here leaves the
    // file and the counters untouched and the caller may go on with the next. When both banks are
    // incomplete, the company's is the one named.
    if (company_branch.abi.is_blank() || company_branch.cab.is_blank())
        return BillWrite::CompanyBankIncomplete;
    if (debtor_bank.abi.is_blank() || debtor_bank.cab.is_blank())
        return BillWrite::DebtorBankIncomplete;

    CollectionBill values;
    if (bill_values(bill, debtor_bank, values).failed())
        return BillWrite::Failed;
    const CollectionSender sender = sender_of(state, company_bank, company_branch);
    std::vector<std::string> records;
    // The header waits for the first bill because it needs the company bank. It goes into the same
    // batch as that bill: if the bill cannot be built, neither is written, bills stays 0 and the
    // next bill tries the header again.
    if (state.bills == 0) {
        const DateTime now = DTNow();
        // The trailer reuses this stamp, so the two agree even when the run passes midnight.
        state.stamp = {now.day, now.time.get()};
        records.push_back(collection_header(state.format, sender, state.stamp));
    }
    std::int64_t amount = 0;
    ErrorCode built = collection_amount(state.format, sender, values, amount);
    // Bills are numbered from 1 by those already written, so one that fails to build leaves no gap
    // in the numbering.
    if (built.succeeded())
        built = collection_bill_records(state.format, sender, values, state.bills + 1, records);
    if (built.failed()) {
        (void)show_message_box(TXFormat(program_text("BFEF"_cc), bill.head.number.get(), message_text(built)), 1,
                               ButtonSet::Error);
        return BillWrite::Failed;
    }

    if (write_records(state, records).failed())
        return BillWrite::Failed;
    // The counters move only after the whole batch is written. If each bill gave 3 records, the
    // first would add 4 with the header and the second 3, leaving records at 7.
    ++state.bills;
    state.total += amount;
    state.records += static_cast<std::int64_t>(records.size());
    return BillWrite::Written;
}

ErrorCode BankCollectionFile::close(bool failed, const DBBZRecord& company_bank, const DBBARecord& company_branch) {
    State& state = *state_;
    // A run the caller calls failed returns ER_CANCELLED, even if a write had failed as well.
    if (failed || state.failure.failed()) {
        state.file.discard();
        return failed ? ER_CANCELLED : state.failure;
    }
    if (state.bills > 0) {
        std::string trailer;
        // The record count passed on includes the trailer itself, hence the + 1: 7 records written
        // before it give 8.
        const ErrorCode built = collection_trailer(state.format, sender_of(state, company_bank, company_branch),
                                                   state.stamp, state.bills, state.total, state.records + 1, trailer);
        if (built.failed()) {
            (void)show_message_by_code(built);
            state.file.discard();
            return built;
        }
        // write_records has already reported the failure and discarded the file when this returns
        // early.
        TRY(write_records(state, std::span(&trailer, 1)));
    }
    if (const ErrorCode committed = state.file.commit(); committed.failed()) {
        report_error(committed, state.tag);
        return committed;
    }
    return ok;
}

int BankCollectionFile::bills() const { return static_cast<int>(state_->bills); }

// Written and Failed show nothing, the latter because write_bill's failures have already been
// told. A debtor bank with a code is named by it; without one, the bill's number is all there is
// to point to.
void show_bank_data_error(BillWrite result, const Text<6>& debtor_bank, const Text<6>& company_bank,
                          std::int32_t bill_number) {
    std::string text;
    if (result == BillWrite::CompanyBankIncomplete)
        text = TXFormat(program_text("BFCD"_cc), company_bank.trimmed());
    else if (result == BillWrite::DebtorBankIncomplete && !debtor_bank.is_blank())
        text = TXFormat(program_text("BFCD"_cc), debtor_bank.trimmed());
    else if (result == BillWrite::DebtorBankIncomplete)
        text = TXFormat(program_text("BFMB"_cc), bill_number);
    else
        return;
    (void)show_message_box(text, 1, ButtonSet::Error);
}
