// The prints that a customer's, a supplier's or an account card's window starts for its record and that belong to
// another subsystem, which installs each. Until it does, the window's button for it stays dimmed. The customer's own
// schedule ("Scadenzario") is the ledger's, and the window prints it itself.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <functional>
#include <string_view>

/// "Partitari": the ledger statement of one account, a customer or supplier (`DBCF`) or a sub-account (`DBSK`).
using AccountLedgerPrint = std::function<ErrorCode(FourCharCode archive, std::string_view code)>;
/// The order situation and the movement card of one customer or supplier; the code's first letter says which of
/// the two it is.
using PartyPrint = std::function<ErrorCode(std::string_view code)>;

struct AccountReports {
    AccountLedgerPrint ledger_statement; ///< "Partitari"
    PartyPrint order_situation;          ///< "Situazione Ordini"
    PartyPrint movement_card;            ///< "Scheda"
};

/// Each installs one print; an empty function takes it away again.
void set_account_ledger_print(AccountLedgerPrint print);
void set_order_situation_print(PartyPrint print);
void set_movement_card_print(PartyPrint print);

/// What is installed now; a window asks before it lights a button, and again when it is pressed.
const AccountReports& account_reports();
