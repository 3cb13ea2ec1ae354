// `message`: the text of an error or a warning, and its constant in `msg::`.
#pragma once

#include "tools/rescomp/compilation.h"

namespace rescomp {

class Messages : public Kind {
public:
    /// The code of the message with that name. Ask in `resolve`.
    std::optional<int> find(const std::string& name) const;

    void read(const source::Node& node, Compilation& compilation) override;
    void emit(Compilation& compilation) override;

private:
    struct Message {
        std::string name;
        std::string text;
        std::vector<source::Location> places;
    };

    std::map<int, Message, std::greater<>> by_code_;
    std::map<std::string, int> code_by_name_;
};

} // namespace rescomp
