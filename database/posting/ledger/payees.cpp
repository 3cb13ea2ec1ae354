#include "database/posting/ledger/accounts.h"
#include "records/ledger/dbpe.h"
#include "records/rules/account_codes.h"
#include "resources/ledger/accounts.h"

namespace db {

namespace {

/// A payee's code begins with P; the party it is linked to, if any, is a supplier.
ErrorCode check_payee_codes(const RuleContext&, const WithRows<DBPERecord>*, const WithRows<DBPERecord>& payee) {
    if (!payee.record.code.view().starts_with('P'))
        return msg::not_a_payee_code;
    const AccountCodeKind linked = classify_account_code(payee.record.supplier.view());
    return linked == AccountCodeKind::None || linked == AccountCodeKind::Supplier ? ok
                                                                                  : msg::payee_not_linked_to_supplier;
}

} // namespace

void add_payee_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Payees);
    rules.check(check_payee_codes);
}

} // namespace db
