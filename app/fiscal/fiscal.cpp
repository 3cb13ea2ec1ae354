#include "app/fiscal/fiscal.h"

#include "app/fiscal/archive_lists/archive_lists.h"
#include "app/fiscal/cost_centre_ledgers/cost_centre_ledgers.h"
#include "app/fiscal/trial_balance/trial_balance.h"

void register_fiscal() {
    register_archive_lists();
    register_cost_centre_ledgers();
    register_trial_balance();
}
