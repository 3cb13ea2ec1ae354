// The dictionary resources that are one block of bytes each: `explanation`, `pict` and `data`.
#pragma once

#include "tools/rescomp/compilation.h"

namespace rescomp {

class DataBlocks : public Kind {
public:
    void read(const source::Node& node, Compilation& compilation) override;
};

} // namespace rescomp
