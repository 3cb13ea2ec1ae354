// Field forms: one line per field, laid out in columns when the program runs. See resources/README.md.
#pragma once

#include "tools/rescomp/compilation.h"

namespace rescomp {

class Forms : public Kind {
public:
    void read(const source::Node& node, Compilation& compilation) override;

    /// The record that a form takes its fields from; None for a form of its own fields, or none at all.
    FourCharCode record_of(int form) const;

private:
    std::map<int, FourCharCode> records_;
};

/// The selection form of an archive: one condition text for each field of a list, of those that the archive's record
/// declares, titled as there; the fields it does not declare yet are left out.
class SelectionForms : public Kind {
public:
    void read(const source::Node& node, Compilation& compilation) override;

    /// The number of the archive's selection form; 0 when it has none.
    int form_of(FourCharCode archive) const;

private:
    std::map<std::uint32_t, int> numbers_;
};

} // namespace rescomp
