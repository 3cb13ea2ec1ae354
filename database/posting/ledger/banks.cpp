#include "database/database.h"
#include "database/posting/ledger/accounts.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "resources/ledger/accounts.h"

namespace db {

namespace {

/// 1 when a record of `Record`, in any company that sees the branches, names the branch in its `branch_of` field.
template <class Record>
ErrorCode branch_named_by(const DBBARecord& branch, Text<6> Record::*branch_of) {
    std::vector<int> companies;
    TRY(companies_seeing(DBBARecord::archive_code, Record::archive_code, companies));
    for (const int company : companies) {
        ByteScan records(Record::archive_code, 1, {}, Warehouse::Reference, company);
        Record record;
        bool named = false;
        while (!named && records.next(writable_bytes_of(record)))
            named = record.*branch_of == branch.code;
        TRY(records.status());
        if (named)
            return 1;
    }
    return 0;
}

/// A customer or supplier whose bank is this branch would lose its bank coordinates.
ErrorCode keep_branch_that_parties_name(const RuleContext&, const WithRows<DBBARecord>& branch) {
    const int named = TRY_VALUE(branch_named_by(branch.record, &DBCFRecord::bank));
    return named ? msg::bank_in_use : ok;
}

/// A company bank account on this branch would lose its address, ABI, CAB and country.
ErrorCode keep_branch_that_company_banks_name(const RuleContext&, const WithRows<DBBARecord>& branch) {
    const int named = TRY_VALUE(branch_named_by(branch.record, &DBBZRecord::branch));
    return named ? msg::bank_in_company_account : ok;
}

/// A bank without a code could not be chosen, and a blank bank field would seem to name it.
template <class Record>
ErrorCode check_bank_code(const RuleContext&, const WithRows<Record>*, const WithRows<Record>& bank) {
    return bank.record.code.is_blank() ? msg::bank_code_missing : ok;
}

} // namespace

void add_bank_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Banks);
    rules.check(check_bank_code<DBBARecord>);
    rules.check(check_bank_code<DBBZRecord>);
    rules.may_delete(keep_branch_that_parties_name);
    rules.may_delete(keep_branch_that_company_banks_name);
}

} // namespace db
