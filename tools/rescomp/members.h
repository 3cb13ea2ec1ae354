// `member` declarations, from all files, make up the one member tree.
#pragma once

#include "tools/rescomp/compilation.h"

namespace rescomp {

class Members : public Kind {
public:
    void read(const source::Node& node, Compilation& compilation) override;
    void resolve(Compilation& compilation) override;
    void emit(Compilation& compilation) override;

private:
    struct Member {
        source::Location where;
        FourCharCode code = FourCharCode::None;
        std::string parent_name; ///< a code or a number, as written
        int parent = 0;
        std::string procedure;
        std::string member_class;
    };

    int find_parent(const Member& member) const;

    std::map<int, Member> members_;
};

} // namespace rescomp
