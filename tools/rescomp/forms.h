// Field forms: one line per field, laid out in columns when the program runs. See resources/README.md.
#pragma once

#include "tools/rescomp/compilation.h"

namespace rescomp {

class Forms : public Kind {
public:
    void read(const source::Node& node, Compilation& compilation) override;
};

} // namespace rescomp
