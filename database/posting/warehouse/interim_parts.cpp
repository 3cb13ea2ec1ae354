// Interim: each definition goes when its own file defines it.
#include "database/posting/warehouse/movement_parts.h"

namespace db {

ErrorCode post_movement_lots(const RuleContext&, const WholeMovement*, const WholeMovement*) { return ok; }

} // namespace db
