#include "app/fiscal/fiscal.h"

#include "app/fiscal/ledgers/account_ledgers.h"
#include "app/fiscal/trial_balance/trial_balance.h"

void register_fiscal() {
    register_trial_balance();
    register_account_ledgers();
}
