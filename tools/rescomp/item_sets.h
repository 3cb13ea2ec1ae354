// `itemset`: the columns of a delimited text file.
#pragma once

#include "framework/runtime/fields/item_set.h"
#include "tools/rescomp/compilation.h"

namespace rescomp {

/// The rest of a line, as field paths: `CFCD RATE[2].IMPO`.
ColumnList read_columns(source::LineReader& line);

class ItemSets : public Kind {
public:
    bool has(FourCharCode id) const { return ids_.contains(id); }

    void read(const source::Node& node, Compilation& compilation) override;

private:
    std::set<FourCharCode> ids_;
};

} // namespace rescomp
