#include "app/fiscal/fiscal.h"

#include "app/fiscal/cost_centre_balance/cost_centre_balance.h"

void register_fiscal() { register_cost_centre_balance(); }
