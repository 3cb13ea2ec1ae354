// What the record declarations put into the dictionary: layouts, titles, index lists, choices and import columns.
#pragma once

#include "tools/rescomp/compilation.h"

#include <string>

namespace rescomp {

/// The resource of an archive named by a prefix and the last two letters of its code: `KS` and `DBCF` give `KSCF`.
FourCharCode archive_resource(const std::string& prefix, FourCharCode archive);

class RecordResources : public Kind {
public:
    void read(const source::Node&, Compilation&) override {}
    void resolve(Compilation& compilation) override;
};

} // namespace rescomp
