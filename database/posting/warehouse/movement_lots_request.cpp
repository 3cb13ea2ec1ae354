// Interim until the lots' rules land: the request's mark and layout are theirs.
#include "database/posting/warehouse/movements.h"

namespace db {

RequestOptions movement_lots(const MovementLots&) { return {}; }

} // namespace db
