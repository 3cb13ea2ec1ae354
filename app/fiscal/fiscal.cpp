#include "app/fiscal/fiscal.h"

#include "app/fiscal/cost_centre_ledgers/cost_centre_ledgers.h"

void register_fiscal() { register_cost_centre_ledgers(); }
