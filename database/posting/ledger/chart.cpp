#include "database/database.h"
#include "database/posting/ledger/accounts.h"
#include "database/posting/ledger/progressives.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/schema.h"
#include "records/tables/tbxe.h"
#include "resources/ledger/accounts.h"
#include "resources/tables/accounting.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace db {

namespace {

using WholeAccount = WithRows<DBSKRecord>;

AccountCodeKind kind_of_level(AccountLevel level) {
    switch (level) {
        case AccountLevel::Group: return AccountCodeKind::Group;
        case AccountLevel::Account: return AccountCodeKind::Account;
        case AccountLevel::SubAccount: return AccountCodeKind::SubAccount;
    }
    return AccountCodeKind::None;
}

int depth_of(AccountCodeKind kind) {
    return kind == AccountCodeKind::SubAccount ? 3 : kind == AccountCodeKind::Account ? 2 : 1;
}

Text<10> code_up_to(const Text<10>& code, int level) { return Text<10>(copy_code_level(code.view(), 10, level)); }

/// A group's code has no dot, an account's one and a sub-account's two; and every card lies under its parents.
ErrorCode check_card_code(const RuleContext&, const WholeAccount*, const WholeAccount& card) {
    const AccountCodeKind kind = classify_account_code(card.record.code.view());
    if (kind == AccountCodeKind::None || kind != kind_of_level(card.record.level))
        return msg::account_code_wrong_level;
    for (int level = depth_of(kind) - 1; level >= 1; --level)
        if (!TRY_VALUE(exists(AccountKey::by_code, code_up_to(card.record.code, level))))
            return msg::eec_parent_missing;
    return ok;
}

/// Balance sheet lines add up from their details, so a card goes to a detail line; one not in the table yet is let be.
ErrorCode check_eec_groupings(const RuleContext&, const WholeAccount*, const WholeAccount& card) {
    for (const Text<12>& grouping : {card.record.eec_grouping, card.record.other_eec_grouping}) {
        if (grouping.is_blank())
            continue;
        TBXERecord line;
        const ErrorCode found = required(find(line, EecGroupingKey::by_code, grouping));
        if (found == ER_NO_KEY)
            continue;
        TRY(found);
        if (line.level != EecLevel::Detail)
            return msg::eec_grouping_not_detail;
    }
    return ok;
}

ErrorCode balance_card_progressives(const RuleContext&, const WholeAccount*, WholeAccount& card) {
    return balance_years(card.record.totals);
}

ErrorCode keep_card_with_figures(const RuleContext&, const WholeAccount& card) {
    if (card.record.level != AccountLevel::SubAccount)
        return ok;
    const auto key = AccountKey::by_code(card.record.code);
    const int found = TRY_VALUE(figures_in_any_company(DBSKRecord::archive_code, key, offsetof(DBSKRecord, totals)));
    return found ? msg::account_has_figures : ok;
}

/// The cards below begin with this card's code and a dot.
ErrorCode keep_card_with_cards_below(const RuleContext&, const WholeAccount& card) {
    if (card.record.level == AccountLevel::SubAccount)
        return ok;
    const std::string below = std::string(card.record.code.trimmed()) + ".";
    ByteScan cards(DBSKRecord::archive_code, 1);
    cards.from(bytes_of(below));
    DBSKRecord found;
    const bool has_cards_below = cards.next(writable_bytes_of(found)) && found.code.view().starts_with(below);
    TRY(cards.status());
    return has_cards_below ? msg::account_has_cards_below : ok;
}

bool names_card(const ArchiveSchema& fixed_codes, const CompanyFixedData& fixed, const Text<10>& code) {
    const std::string_view bytes(reinterpret_cast<const char*>(&fixed), sizeof fixed);
    for (const CodeLookup& lookup : fixed_codes.lookups) {
        const ArchiveField* field = fixed_codes.find_field(lookup.field);
        if (lookup.archive == DBSKRecord::archive_code && field && field->size == code.view().size() &&
            bytes.substr(field->offset, field->size) == code.view())
            return true;
    }
    return false;
}

/// The fixed codes name the accounts that procedures post to by themselves, in every company that shares the chart.
ErrorCode keep_card_in_fixed_codes(const RuleContext&, const WholeAccount& card) {
    const ArchiveSchema* fixed_codes = program_schema().find(CompanyFixedData::archive_code);
    if (!fixed_codes)
        return ok;
    // The fixed codes are one record for each company; open items are a store for each, so this lists every company
    // that shares the chart, each once.
    std::vector<int> companies;
    TRY(companies_seeing(DBSKRecord::archive_code, DBPARecord::archive_code, companies));
    for (const int company : companies) {
        CompanyFixedData fixed;
        const ErrorCode found = read(fixed, company);
        if (found == ER_NO_KEY)
            continue;
        TRY(found);
        if (names_card(*fixed_codes, fixed, card.record.code))
            return msg::account_in_fixed_codes;
    }
    return ok;
}

} // namespace

void add_chart_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Chart);
    rules.check(check_card_code);
    rules.check(check_eec_groupings);
    rules.prepare(balance_card_progressives);
    rules.may_delete(keep_card_with_figures);
    rules.may_delete(keep_card_with_cards_below);
    rules.may_delete(keep_card_in_fixed_codes);
}

} // namespace db
