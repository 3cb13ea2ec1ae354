// Interim: each definition goes when its own file defines it.
#include "database/posting/rules.h"
#include "database/posting/warehouse/movement_parts.h"

namespace db {

ErrorCode post_order_links(const RuleContext&, const WholeMovement*, const WholeMovement*) { return ok; }

} // namespace db
