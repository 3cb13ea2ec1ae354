// The prints of the movement open in its window: the movement itself (LIMV) and the summary of its values by
// counter-entry account and VAT code (PTMV).
#pragma once

#include "app/shell/archive_desc.h"

/// With `counterpart`, the summary follows in the same job.
void print_movement(ArchiveDesc& movements, bool counterpart);
void print_movement_counterpart(ArchiveDesc& movements);
