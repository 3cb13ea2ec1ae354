// The rules of the sample archives, and entries to feed them with.
#pragma once

#include "tests/database/support/sample/books.h"
#include "tests/database/support/test_database.h"

namespace sample {

using Account = DBXARecord;
using Entry = DBXNRecord;
using EntryRow = DBXRRow;
using Article = DBXMRecord;
using Measure = TBXZRecord;

inline constexpr ErrorCode entry_has_no_rows = -2040;
inline constexpr ErrorCode entry_has_no_description = -4010;
inline constexpr ErrorCode limit_exceeded = -2041;
inline constexpr ErrorCode account_has_balance = -2042;

/// An entry's rows must name accounts, get its date, and move their balances, within any limit that an account has.
/// An account with a balance cannot be deleted, and one with rows only marked.
db::Definition definition_with_rules();
const db::Definition& definition();

inline constexpr std::string_view two_accounts = "DBXA code=CASSA name=Cassa\nDBXA code=BANCA name=\"Banca Alfa\"\n";

/// Three rows of that amount, from BANCA to CASSA.
db::Request<Entry> withdrawal(DecimalView amount, DayNumber date = DayNumber(46000));

Amount balance_of(std::string_view account);

} // namespace sample
