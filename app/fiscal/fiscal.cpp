#include "app/fiscal/fiscal.h"

#include "app/fiscal/trial_balance/trial_balance.h"

void register_fiscal() { register_trial_balance(); }
