/*
 * Each of the three setters replaces one member of the AccountReports part held by the program
 * registry, through to_fill and a text that names the print. account_reports hands out a constant
 * reference to that part, not a copy.
 */
#include "app/ledger/accounts/account_reports.h"

#include "framework/runtime/program_registry.h"

#include <string_view>
#include <utility>

namespace {

AccountReports& installed() { return program_registry().part<AccountReports>(); }

AccountReports& to_install(std::string_view what) { return program_registry().to_fill<AccountReports>(what); }

} // namespace

void set_account_ledger_print(AccountLedgerPrint print) {
    to_install("the ledger statement's print").ledger_statement = std::move(print);
}
void set_order_situation_print(PartyPrint print) {
    to_install("the order situation's print").order_situation = std::move(print);
}
void set_movement_card_print(PartyPrint print) {
    to_install("the movement card's print").movement_card = std::move(print);
}

const AccountReports& account_reports() { return installed(); }
