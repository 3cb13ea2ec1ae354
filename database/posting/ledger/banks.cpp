#include "database/database.h"
#include "database/posting/ledger/accounts.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "resources/ledger/accounts.h"

namespace db {

namespace {

/// A customer or supplier whose bank is this branch, in any company, would lose its bank coordinates.
ErrorCode keep_branch_that_parties_name(const RuleContext&, const WithRows<DBBARecord>& branch) {
    std::vector<int> companies;
    TRY(companies_seeing(DBBARecord::archive_code, DBCFRecord::archive_code, companies));
    for (const int company : companies) {
        ByteScan parties(DBCFRecord::archive_code, 1, {}, Warehouse::Reference, company);
        DBCFRecord party;
        bool named = false;
        while (!named && parties.next(writable_bytes_of(party)))
            named = party.bank == branch.record.code;
        TRY(parties.status());
        if (named)
            return msg::bank_in_use;
    }
    return ok;
}

/// A company bank account on this branch, in any company, would lose its address, ABI, CAB and country.
ErrorCode keep_branch_that_company_banks_name(const RuleContext&, const WithRows<DBBARecord>& branch) {
    std::vector<int> companies;
    TRY(companies_seeing(DBBARecord::archive_code, DBBZRecord::archive_code, companies));
    for (const int company : companies) {
        ByteScan accounts(DBBZRecord::archive_code, 1, {}, Warehouse::Reference, company);
        DBBZRecord account;
        bool named = false;
        while (!named && accounts.next(writable_bytes_of(account)))
            named = account.branch == branch.record.code;
        TRY(accounts.status());
        if (named)
            return msg::bank_in_company_account;
    }
    return ok;
}

} // namespace

void add_bank_rules(Rules& rules) {
    rules.may_delete(keep_branch_that_parties_name);
    rules.may_delete(keep_branch_that_company_banks_name);
}

} // namespace db
