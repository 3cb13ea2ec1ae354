#include "database/database.h"
#include "database/posting/company.h"
#include "database/posting/ledger/accounts.h"
#include "database/posting/ledger/progressives.h"
#include "records/core/syst.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "resources/ledger/accounts.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <span>

namespace db {

namespace {

using WholeParty = WithRows<DBCFRecord>;

constexpr std::string_view automatic_code_mark = "CFAUTO";

bool asks_automatic_code(const RuleContext& context) { return context.carries(automatic_code_mark); }

/// Five digits follow the letter of an automatic code.
constexpr int last_automatic_number = 99999;

Text<6> automatic_code(char letter, int number) {
    char code[8];
    std::snprintf(code, sizeof code, "%c%05d", letter, number);
    return Text<6>(std::string_view(code, 6));
}

/// The next number whose code is free, the first letter kept. A check only proposes it; an insert takes it, inside its
/// own transaction, so that two workstations that proposed the same code store two.
ErrorCode give_automatic_code(const RuleContext& context, WholeParty& party) {
    if (!asks_automatic_code(context))
        return ok;
    const char letter = party.record.code.view().front();
    if (letter != 'C' && letter != 'F')
        return msg::not_a_party_code;
    int number = TRY_VALUE(last_given_number(context.company, AutomaticCode::Customers)) + 1;
    while (number <= last_automatic_number && TRY_VALUE(exists(PartyKey::by_code, automatic_code(letter, number))))
        ++number;
    // A sixth digit would not fit, and cutting it would give another party's code.
    if (number > last_automatic_number)
        return msg::automatic_codes_exhausted;
    party.record.code = automatic_code(letter, number);
    if (context.is_storing)
        TRY(QRMUpdateULXX(number, AutomaticCode::Customers));
    return ok;
}

ErrorCode check_party_code(const RuleContext&, const WholeParty*, const WholeParty& party) {
    return is_party_code(party.record.code.view()) ? ok : msg::not_a_party_code;
}

/// A customer's control account is 1 to 5 of the fixed codes, a supplier's 6 to 10; any other number means the first.
ErrorCode keep_summary_account_in_range(const RuleContext&, const WholeParty*, WholeParty& party) {
    party.record.summary_account = static_cast<std::int16_t>(control_account_position(party.record));
    return ok;
}

ErrorCode balance_party_progressives(const RuleContext&, const WholeParty*, WholeParty& party) {
    return balance_years(party.record.totals);
}

/// The control account at a position of the fixed codes, or blank.
ErrorCode control_account(int company, int position, Text<10>& code) {
    CompanyFixedData fixed;
    TRY(read(fixed, company));
    code = fixed_control_account(fixed, position);
    return ok;
}

/// The figures of one company, from the control account at one position of its fixed codes to that at another.
ErrorCode move_figures(int company, int from_position, int to_position, std::span<const YearTotals> figures) {
    if (!has_figures(figures))
        return ok;
    Text<10> from, to;
    TRY(control_account(company, from_position, from));
    TRY(control_account(company, to_position, to));
    DBSKRecord target;
    const ErrorCode target_id = to.is_blank() ? ErrorCode(ER_NO_KEY) : required(find(target, AccountKey::by_code, to));
    if (target_id == ER_NO_KEY)
        return msg::no_control_account;
    TRY(target_id);
    if (from == to)
        return ok;
    DBSKRecord source;
    const ErrorCode source_id =
        from.is_blank() ? ErrorCode(ER_NO_KEY) : required(find(source, AccountKey::by_code, from));
    if (source_id != ER_NO_KEY) {
        TRY(source_id);
        TRY(take_figures(figures, source.totals));
        TRY(put(source, source_id.value()));
    }
    TRY(add_figures(figures, target.totals));
    return put(target, target_id.value());
}

/// While it lives, reads and raw writes see another company's part of the records.
class AsCompany {
public:
    explicit AsCompany(int company) : before_(current_company()) { result = QRMClientSetCurrentAzienda(company); }
    ~AsCompany() { (void)QRMClientSetCurrentAzienda(before_); }
    AsCompany(const AsCompany&) = delete;
    AsCompany& operator=(const AsCompany&) = delete;

    ErrorCode result;

private:
    int before_;
};

/// A party's figures are also in its control account, so moving it to another moves them too, in every company that
/// shares the party: each keeps its own figures and its own fixed codes.
ErrorCode move_to_new_control_account(const RuleContext& context, const WholeParty* old, const WholeParty* now) {
    if (!old || !now || old->record.summary_account == now->record.summary_account)
        return ok;
    const int from = old->record.summary_account.get();
    const int to = now->record.summary_account.get();
    TRY(move_figures(context.company, from, to, now->record.totals));
    std::vector<int> companies;
    TRY(companies_seeing(DBCFRecord::archive_code, DBPARecord::archive_code, companies));
    for (const int company : companies) {
        if (company == context.company)
            continue;
        const AsCompany other(company);
        TRY(other.result);
        DBCFRecord party;
        TRY(read(party, now->record.head.number.get()));
        TRY(move_figures(company, from, to, party.totals));
    }
    return ok;
}

/// Its figures, in any company that shares it, are in the journal and the control accounts.
ErrorCode keep_party_with_figures(const RuleContext&, const WholeParty& party) {
    const auto key = PartyKey::by_code(party.record.code);
    const int found = TRY_VALUE(figures_in_any_company(DBCFRecord::archive_code, key, offsetof(DBCFRecord, totals)));
    return found ? msg::party_has_figures : ok;
}

} // namespace

ErrorCode check_control_account_changes(const CompanyFixedData& stored, const CompanyFixedData& changed) {
    constexpr int positions = 10;
    for (int position = 1; position <= positions; ++position) {
        const Text<10> before = fixed_control_account(stored, position);
        const Text<10> after = fixed_control_account(changed, position);
        if (before == after)
            continue;
        for (const Text<10>& code : {before, after}) {
            if (code.is_blank())
                continue;
            DBSKRecord account;
            const ErrorCode found = required(find(account, AccountKey::by_code, code));
            if (found == ER_NO_KEY)
                continue;
            TRY(found);
            if (has_figures(account.totals))
                return msg::control_account_with_figures;
        }
    }
    return ok;
}

RequestOptions automatic_party_code() { return marked_options(automatic_code_mark); }

void add_party_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Parties);
    rules.give_code(give_automatic_code);
    rules.check(check_party_code);
    rules.prepare(keep_summary_account_in_range);
    rules.prepare(balance_party_progressives);
    rules.post(move_to_new_control_account);
    rules.may_delete(keep_party_with_figures);
}

} // namespace db
