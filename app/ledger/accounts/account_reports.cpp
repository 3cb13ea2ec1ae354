#include "app/ledger/accounts/account_reports.h"

#include <utility>

namespace {

AccountReports& installed() {
    static AccountReports reports;
    return reports;
}

} // namespace

void set_account_ledger_print(AccountLedgerPrint print) { installed().ledger_statement = std::move(print); }
void set_order_situation_print(PartyPrint print) { installed().order_situation = std::move(print); }
void set_movement_card_print(PartyPrint print) { installed().movement_card = std::move(print); }

const AccountReports& account_reports() { return installed(); }
