/*
 * Turns archive records into the plain structures the bank files are built from, and sorts read
 * outcomes so that a missing record is not treated as an error. The found functions return an
 * ErrorCode that doubles as a yes or no, so callers test for failure first and then look at 0 or
 * 1.
 */
#include "app/ledger/bills/bank_master_data.h"

#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "records/core/tbut.h"

namespace bank_files {

ErrorCode found(ErrorCode read) {
    if (read == ER_NO_KEY)
        return 0;
    TRY(read);
    return 1;
}

ErrorCode found_or_reported(ErrorCode read, FourCharCode archive) {
    const ErrorCode result = found(read);
    if (result.failed())
        report_error(result, archive);
    return result;
}

ErrorCode found_or_reported(const ErrorOr<RecordId>& find, FourCharCode archive) {
    return found_or_reported(db::required(find), archive);
}

// Only the first correspondence name decides: a party with a correspondence address but no such
// name gets the main block whole, and the two are never mixed field by field.
BankFileAddress postal_data_of(const DBCFRecord& party) {
    if (party.mail_name.is_blank())
        return main_postal_data_of(party);
    return {party.mail_name,     party.mail_name_2, party.mail_address,
            party.mail_postcode, party.mail_town,   party.mail_province};
}

BankFileAddress main_postal_data_of(const DBCFRecord& party) {
    return {party.name, party.name_2, party.address, party.postcode, party.town, party.province};
}

void take_branch(const DBBARecord& branch, BankAccountData& account) {
    account.abi = branch.abi;
    account.cab = branch.cab;
    account.country = branch.iban_country;
}

void take_company_bank(const DBBZRecord& bank, BankAccountData& account) {
    account.account = bank.account_number;
    account.check_digits = bank.iban_check_digits;
    account.cin = bank.check_letter;
}

ErrorCode read_company_data(BankFileCompany& company) {
    TBUTRecord record;
    // Without a record the caller's structure stays untouched, so it must come in blank.
    if (!TRY_VALUE(found_or_reported(db::read(record, session().company_number()), TBUTRecord::archive_code)))
        return ok;
    company = {record.name, record.address, record.town, record.vat_number, record.tax_code};
    return ok;
}

} // namespace bank_files
