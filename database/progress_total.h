// The number of records of an archive as the length of a progress bar.
#pragma once

#include "database/database.h"

#include <algorithm>

namespace db {

/// At least 1, and 1 when the count fails, so that a bar with nothing to count still starts and ends.
inline int progress_total(FourCharCode archive) {
    const ErrorCode counted = count(archive);
    return counted.succeeded() ? std::max(1, static_cast<int>(counted.value())) : 1;
}

} // namespace db
