// The rules of an account card that need no window: which code each kind of card takes, whether its EEC grouping
// fits, and the balance that its form shows.
#pragma once

#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/tables/tbxe.h"

#include <optional>
#include <string_view>

/// A group's code has no dot, an account's one and a sub-account's two.
AccountCodeKind card_code_kind(AccountLevel level);

/// ok, or msg::account_code_wrong_level when the code is not of the card's kind.
ErrorCode check_card_code_class(std::string_view code, AccountLevel level);

/// What a sub-account's EEC grouping says, from what the tables hold: the grouping's own line (null when the table
/// lacks it, which is accepted), the sub-account's group card and the heading of the grouping's first level (null
/// when either is missing). msg::eec_grouping_not_detail when the line is not a detail, the warning
/// msg::eec_nature_differs when the heading's nature is not the group's kind.
ErrorCode judge_eec_grouping(const TBXERecord* line, const DBSKRecord* group, const TBXERecord* heading);

/// The groups whose sub-accounts show the previous year's balance beside their own: assets, liabilities and
/// memorandum accounts, which carry their balance over from one year to the next.
bool carries_previous_balance(AccountNature kind);

/// Debit minus credit; a balance that would not fit is none.
std::optional<Amount> card_balance(const Amount& debit, const Amount& credit);

/// The shown balance: the card's own and, beside it, what the previous year left.
std::optional<Amount> shown_card_balance(const Amount& debit, const Amount& credit, const Amount& previous_year);
