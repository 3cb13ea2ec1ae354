// The bank file of the credit transfers that a run of payment orders pays: fixed records of 120 characters in the
// CBI flow "Bonifici", one header, eight or more records for each transfer and a trailer, with no line ends.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/text.h"

#include <span>
#include <string>

/// One transfer: what one supplier is paid, and why.
struct CbiTransferEntry {
    Amount amount;           ///< in euro, with at most two decimals
    Text<6> supplier;        ///< its `DBCF` code
    std::string description; ///< at most 450 characters, Windows-1252
};

/// Checks the master data that the records need, warning of each gap with "Prosegui" and "Correggi", then writes
/// the whole file under a temporary name in the file's folder and puts it in the file's place. ok once the file is
/// whole; ER_CANCELLED when the user chose "Correggi" or the company bank's branch lacks its codes (nothing is
/// written, an existing file of that name stays as it was); any other failure has been shown, and leaves no file.
ErrorCode write_cbi_transfer_file(const FileSpec& file, const Text<6>& company_bank, DayNumber execution,
                                  DayNumber value_date, std::span<const CbiTransferEntry> entries);
