// What the bank files take from the archives: a customer's or supplier's name and address, the codes of a branch and
// of a company bank, and the company's own data, as the plain values of their records.
#pragma once

#include "database/types.h"
#include "framework/runtime/error.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "records/rules/bank_records.h"

namespace bank_files {

/// 1 when a read found its record, 0 when there is none; any other failure as it is.
ErrorCode found(ErrorCode read);
/// As found, with any other failure reported under the code of the archive that could not be read.
ErrorCode found_or_reported(ErrorCode read, FourCharCode archive);
/// The same for a read by key.
ErrorCode found_or_reported(const ErrorOr<RecordId>& find, FourCharCode archive);

/// The correspondence block when the party has a correspondence name, otherwise the main one.
BankFileAddress postal_data_of(const DBCFRecord& party);
BankFileAddress main_postal_data_of(const DBCFRecord& party);

/// The branch's ABI, CAB and country.
void take_branch(const DBBARecord& branch, BankAccountData& account);
/// The company bank's account number, check digits and CIN.
void take_company_bank(const DBBZRecord& bank, BankAccountData& account);

/// The current company's name, address and identifiers; blanks when it has no record. A failed read is reported.
ErrorCode read_company_data(BankFileCompany& company);

} // namespace bank_files
