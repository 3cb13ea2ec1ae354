// The warehouse's archives in the simulator: articles with their automatic codes and kits, the price lists with the
// price rows that a list makes for every article, and the stock movements with the blocks they post, around one plain
// model.
#pragma once

#include "tests/database/simulator.h"

namespace simulator {

/// On any books: they make their own articles. The subjects share one model.
std::vector<std::unique_ptr<Subject>> warehouse_subjects();

} // namespace simulator
