/*
 * Judges account cards purely from the values passed in: callers look up the cards and grouping
 * lines first, and hand over null for what they didn't find. Codes are checked by turning the
 * card's level into the kind of code it needs, and balances are built on one subtraction that
 * yields nothing on failure.
 */
#include "app/ledger/chart/card_rules.h"

#include "resources/ledger/accounts.h"

AccountCodeKind card_code_kind(AccountLevel level) {
    switch (level) {
        case AccountLevel::Group: return AccountCodeKind::Group;
        case AccountLevel::Account: return AccountCodeKind::Account;
        case AccountLevel::SubAccount: return AccountCodeKind::SubAccount;
    }
    return AccountCodeKind::None;
}

ErrorCode check_card_code_class(std::string_view code, AccountLevel level) {
    const AccountCodeKind kind = card_code_kind(level);
    // None is refused outright, so an unknown level can't match a code that is itself classed as
    // None.
    return kind != AccountCodeKind::None && classify_account_code(code) == kind ? ok : msg::account_code_wrong_level;
}

ErrorCode judge_eec_grouping(const TBXERecord* line, const DBSKRecord* group, const TBXERecord* heading) {
    if (!line)
        return ok;
    if (line->level != EecLevel::Detail)
        return msg::eec_grouping_not_detail;
    if (group && heading && heading->nature.get() != group->nature.get())
        return msg::eec_nature_differs;
    return ok;
}

bool carries_previous_balance(AccountNature kind) {
    return kind == AccountNature::Assets || kind == AccountNature::Liabilities || kind == AccountNature::Memorandum;
}

std::optional<Amount> card_balance(const Amount& debit, const Amount& credit) {
    // The subtraction works in place on this copy: debit 100 and credit 130 give -30.
    Amount balance = debit;
    if (DNSubtract(ScaleRule::Larger, Rounding::Cut, credit, balance).failed())
        return std::nullopt;
    return balance;
}

std::optional<Amount> shown_card_balance(const Amount& debit, const Amount& credit, const Amount& previous_year) {
    std::optional<Amount> balance = card_balance(debit, credit);
    if (!balance || DNAdd(ScaleRule::Larger, Rounding::Cut, previous_year, *balance).failed())
        return std::nullopt;
    return balance;
}
