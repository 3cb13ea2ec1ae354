/*
 * Builds the bank file in two passes, so that the user's answers come before any output. The first
 * runs check_supplier and check_company_bank for each entry and collects what they find in a
 * CheckedTransfer, with gaps left blank when the user goes on. The second, build_records, reads
 * each supplier again, drops the transfers whose supplier is missing and gathers the records in
 * memory. The file is touched last, so a cancelled check or a failed record ends the run before
 * anything is written.
 */
#include "app/ledger/payments/cbi_transfers.h"

#include "app/ledger/bills/bank_master_data.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/atomic_file.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "records/rules/bank_records.h"

#include <vector>

namespace {

using namespace bank_files;

/// True when the user chose "Correggi".
bool stopped_at_warning(FourCharCode text, std::string_view code) {
    // Only answer 1 stops the run; any other goes on with the gap left as it is.
    return show_message_box(TXFormat(program_text(text), code), 1, ButtonSet::Warning) == 1;
}

/// The check pass's account of one transfer: the supplier's account and branch, and the paying company bank's.
/// What could not be found stays blank.
struct CheckedTransfer {
    CbiTransferEntry entry;
    BankAccountData beneficiary_account;
    Text<40> beneficiary_bank;
    Text<6> sia;
    BankAccountData company_account;
};

/// Steps 1 to 4: the supplier, its account and its branch. A missing supplier or branch ends them.
ErrorCode check_supplier(const CbiTransferEntry& entry, CheckedTransfer& checked) {
    DBCFRecord supplier;
    // When the user goes on, the beneficiary stays blank, but no record is made from it as long as
    // the supplier is missing: build_records looks it up again and leaves the transfer out.
    if (!TRY_VALUE(found_or_reported(db::find(supplier, PartyKey::by_code, entry.supplier), DBCFRecord::archive_code)))
        return stopped_at_warning("BFW1"_cc, entry.supplier.trimmed()) ? ER_CANCELLED : ok;

    // One warning covers the three fields, however many are blank; if the user goes on, whatever
    // is there is still copied.
    if (supplier.bank_account.is_blank() || supplier.iban_check_digits.is_blank() ||
        supplier.bank_check_letter.is_blank())
        if (stopped_at_warning("BFW2"_cc, supplier.code.trimmed()))
            return ER_CANCELLED;
    checked.beneficiary_account.account = supplier.bank_account;
    checked.beneficiary_account.check_digits = supplier.iban_check_digits;
    checked.beneficiary_account.cin = supplier.bank_check_letter;

    DBBARecord branch;
    // Going on without the branch keeps the account fields set above, while the bank's description
    // stays blank.
    if (!TRY_VALUE(found_or_reported(db::find(branch, BankKey::by_code, supplier.bank), DBBARecord::archive_code)))
        return stopped_at_warning("BFW3"_cc, supplier.code.trimmed()) ? ER_CANCELLED : ok;
    if (branch.abi.is_blank() || branch.cab.is_blank())
        if (stopped_at_warning("BFW4"_cc, supplier.bank.trimmed()))
            return ER_CANCELLED;
    take_branch(branch, checked.beneficiary_account);
    checked.beneficiary_bank = branch.description;
    return ok;
}

/// Steps 5 to 8: the company bank that pays, and its branch. Read again for every transfer, so that each one carries
/// the account it is paid from. A branch without its codes cannot make a valid file at all.
ErrorCode check_company_bank(const Text<6>& code, CheckedTransfer& checked) {
    // The code is the same for each entry, so a gap in the company bank is asked about again at
    // each transfer.
    DBBZRecord bank;
    if (!TRY_VALUE(found_or_reported(db::find(bank, CompanyBankKey::by_code, code), DBBZRecord::archive_code)))
        return stopped_at_warning("BFW5"_cc, code.trimmed()) ? ER_CANCELLED : ok;
    if (bank.sia_code.is_blank() || bank.account_number.is_blank() || bank.iban_check_digits.is_blank() ||
        bank.check_letter.is_blank())
        if (stopped_at_warning("BFW6"_cc, bank.code.trimmed()))
            return ER_CANCELLED;
    checked.sia = bank.sia_code;
    take_company_bank(bank, checked.company_account);

    DBBARecord branch;
    if (!TRY_VALUE(found_or_reported(db::find(branch, BankKey::by_code, bank.branch), DBBARecord::archive_code)))
        return stopped_at_warning("BFW5"_cc, bank.branch.trimmed()) ? ER_CANCELLED : ok;
    // The one gap in these checks that offers no way on: the box only informs, and the whole run
    // is cancelled. The country is required here, though not of the supplier's branch.
    if (branch.abi.is_blank() || branch.cab.is_blank() || branch.iban_country.is_blank()) {
        (void)show_message_box(TXFormat(program_text("BFW8"_cc), bank.branch.trimmed()), 1, ButtonSet::Error);
        return ER_CANCELLED;
    }
    take_branch(branch, checked.company_account);
    return ok;
}

/// The records of the transfers whose supplier still exists, numbered from 1 in the order given, between the header
/// and the trailer. Nothing when no transfer is written.
ErrorCode build_records(std::span<const CheckedTransfer> checked, DayNumber execution, DayNumber value_date,
                        std::vector<std::string>& records) {
    BankFileCompany company;
    TRY(read_company_data(company));
    // Taken once, so that the header and the trailer carry the same stamp even if the clock moves
    // on between them.
    const DateTime now = DTNow();
    const BankFileStamp stamp{now.day, now.time.get()};

    std::int64_t written = 0;
    std::int64_t total = 0;
    // Null until a transfer is written; after that it supplies the trailer's SIA and ABI codes.
    const CheckedTransfer* last = nullptr;
    for (const CheckedTransfer& transfer : checked) {
        DBCFRecord supplier;
        if (!TRY_VALUE(found_or_reported(db::find(supplier, PartyKey::by_code, transfer.entry.supplier),
                                         DBCFRecord::archive_code)))
            continue;
        // The header waits for the first transfer that gets this far, since it takes its codes
        // from it. When every supplier is missing, records stays empty.
        if (written == 0)
            records.push_back(cbi_header(transfer.sia, transfer.company_account.abi, stamp));
        const CbiTransfer values{.amount = transfer.entry.amount,
                                 .supplier = transfer.entry.supplier,
                                 .description = transfer.entry.description,
                                 .execution = execution,
                                 .value_date = value_date,
                                 .beneficiary_account = transfer.beneficiary_account,
                                 .beneficiary_bank = transfer.beneficiary_bank,
                                 .beneficiary = postal_data_of(supplier),
                                 .beneficiary_tax_code = supplier.tax_code,
                                 .sia = transfer.sia,
                                 .company_account = transfer.company_account,
                                 .company = company};
        // Filled by amount_in_file, so that 12.50 becomes 1250, and added to the trailer's total
        // only after the transfer's records have been built as well.
        std::int64_t cents = 0;
        ErrorCode result = amount_in_file(transfer.entry.amount, AmountCoding::Cents, cents);
        // The number follows the transfers written, not the entries: with three entries and the
        // second supplier gone, the numbers are 1 and 2.
        if (result.succeeded())
            result = cbi_transfer_records(values, written + 1, records);
        if (result.failed()) {
            (void)show_message_box(
                TXFormat(program_text("BFTR"_cc), transfer.entry.supplier.trimmed(), message_text(result)), 1,
                ButtonSet::Error);
            return result;
        }
        ++written;
        total += cents;
        last = &transfer;
    }
    if (last == nullptr)
        return ok;
    std::string trailer;
    // The record count includes the trailer, which is not in the list yet: one transfer of eight
    // records gives 1 + 8 + 1 = 10.
    const ErrorCode result = cbi_trailer(last->sia, last->company_account.abi, stamp, written, total,
                                         static_cast<std::int64_t>(records.size()) + 1, trailer);
    if (result.failed()) {
        (void)show_message_by_code(result);
        return result;
    }
    records.push_back(std::move(trailer));
    return ok;
}

} // namespace

ErrorCode write_cbi_transfer_file(const FileSpec& file, const Text<6>& company_bank, DayNumber execution,
                                  DayNumber value_date, std::span<const CbiTransferEntry> entries) {
    std::vector<CheckedTransfer> checked;
    checked.reserve(entries.size());
    for (const CbiTransferEntry& entry : entries) {
        CheckedTransfer& transfer = checked.emplace_back(CheckedTransfer{.entry = entry});
        TRY(check_supplier(entry, transfer));
        TRY(check_company_bank(company_bank, transfer));
    }

    std::vector<std::string> records;
    TRY(build_records(checked, execution, value_date, records));
    std::string bytes;
    for (const std::string& record : records)
        bytes += record;
    // A failed write is shown here, so the caller gets the code of an error the user has already
    // seen.
    if (const ErrorCode result = write_whole_file(file, bytes_of(bytes)); result.failed()) {
        report_error(result, "filc"_cc);
        return result;
    }
    return ok;
}
