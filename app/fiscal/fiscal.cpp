#include "app/fiscal/fiscal.h"

#include "app/fiscal/ledgers/account_ledgers.h"

void register_fiscal() { register_account_ledgers(); }
