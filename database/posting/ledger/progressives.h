// What a customer, a supplier or a sub-account has been debited and credited, as the rules move and check it.
#pragma once

#include "database/errors.h"
#include "records/ledger/balances.h"

#include <span>

namespace db {

/// A balance is always debit minus credit: the previous year's is shown beside it, never added into it.
ErrorCode balance_years(std::span<YearTotals> years);

bool has_figures(std::span<const YearTotals> years);

/// Takes a party's figures out of its control account, or adds them in, group by group.
ErrorCode take_figures(std::span<const YearTotals> party, std::span<YearTotals> account);
ErrorCode add_figures(std::span<const YearTotals> party, std::span<YearTotals> account);

/// 1 when a record with this key 1 has figures in any company that sees its store, else 0.
ErrorCode figures_in_any_company(FourCharCode archive, ByteView code_key, std::size_t totals_offset);

} // namespace db
