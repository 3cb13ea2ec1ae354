// The ledgers ("Partitari") of the account cards, customers and suppliers: for each account with journal rows in a
// period, its heading, a line with the balance carried into the period, a line for each row with the account on the
// other side, each line naming its account, and its totals, which the layout adds up itself.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "resources/fiscal/ledgers.h"

#include <string>
#include <string_view>

/// What the window "Stampa dei Partitari" asks for.
struct AccountLedgerOptions {
    bool definitive = false; ///< the definitive layouts; nothing is written back either way
    bool continuous = false; ///< "Senza salto pagina": the accounts follow one another on the same pages
    /// The one range of codes serves the account cards, then the customers and suppliers over their six
    /// characters; an empty to date is no limit.
    AccountLedgerSelectionForm range{};
    /// Straight to this tab-separated file, without the print dialog.
    std::string tab_separated_file;
};

/// Every account card, then every customer and supplier, of the range, through the print dialog. The conditions
/// choose accounts and entries; they never change the balance carried in.
void print_account_ledgers(const AccountLedgerOptions& options, ByteView conditions);

/// The ledger of one customer or supplier (`DBCF`) or account card (`DBSK`) to the preview, as its window asks:
/// every row of the year, from the balance carried forward.
ErrorCode print_single_account_ledger(FourCharCode archive, std::string_view code);

/// The window `PART` and the "Partitari" button of the customers' and the account cards' windows.
void register_account_ledgers();
