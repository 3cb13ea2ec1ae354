// `device`: a printer on a port, with its line settings, control sequences and character translations.
#pragma once

#include "tools/rescomp/compilation.h"

namespace rescomp {

class PrintDevices : public Kind {
public:
    void read(const source::Node& node, Compilation& compilation) override;
};

} // namespace rescomp
