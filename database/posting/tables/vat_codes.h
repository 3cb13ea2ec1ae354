// The rules of the VAT codes: what a rate may be, and the question before the rate of a code in use changes.
#pragma once

#include "database/posting/rules.h"

namespace db {

void add_vat_code_rules(Rules& rules);

} // namespace db
