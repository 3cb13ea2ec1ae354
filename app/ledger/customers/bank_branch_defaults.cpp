// Weak definitions of the branch calls that the customers' window makes: the banks' own definitions replace them
// wherever the banks' window is linked in. Without it, an IBAN is looked up by ABI, CAB and country, and the IBAN
// dialog cannot open.
#include "app/ledger/banks/bank_branches.h"
#include "database/database.h"
#include "database/scan.h"

[[gnu::weak]] bool find_bank_of_iban(std::string_view iban, DBBARecord& found) {
    if (iban.size() < 27 || iban.find_last_not_of(' ') + 1 != 27)
        return false;
    const Text<6> abi(iban.substr(5, 5));
    db::Scan<DBBARecord> branches(BankKey::by_abi, abi);
    for (const DBBARecord& branch : branches)
        if (branch.abi == abi && branch.cab == iban.substr(10, 5) && branch.iban_country == iban.substr(0, 2)) {
            found = branch;
            return true;
        }
    (void)branches.status();
    return false;
}

[[gnu::weak]] ErrorCode open_iban_dialog(ArchiveDesc&, IbanDialogRecord&, const Text<6>&) { return ER_UNSUPPORTED; }
