// Interim: the distribution dialog until its own files replace this one.
#include "app/ledger/cost_centres/distribution.h"

ErrorCode open_cost_centre_dialog(ArchiveDesc&, std::shared_ptr<CostDistribution>) { return ok; }
