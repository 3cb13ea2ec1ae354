// What the record declarations put into the dictionary: layouts, titles, index lists, choices and import columns.
#pragma once

#include "tools/rescomp/compilation.h"

namespace rescomp {

class RecordResources : public Kind {
public:
    void read(const source::Node&, Compilation&) override {}
    void resolve(Compilation& compilation) override;
};

} // namespace rescomp
