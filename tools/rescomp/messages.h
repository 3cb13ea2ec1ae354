// `message`: the text of an error or a warning, and its constant in `msg::`; below -5999, only the constant of a number
// that an error report gives, whose texts are its explanations. Each number has one name, whatever file declares it.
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
        int code = 0;
        std::string name;
        std::string text;
        std::vector<source::Location> places;
    };

    static Message read_message(source::LineReader& line);

    std::map<int, Message, std::greater<>> by_code_;
    std::map<std::string, int> code_by_name_;
};

} // namespace rescomp
