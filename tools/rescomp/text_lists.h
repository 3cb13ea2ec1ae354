// The `cstr` lists of the dictionary: `texts`, and what messages and record declarations add to them.
#pragma once

#include "tools/rescomp/compilation.h"

namespace rescomp {

class TextLists : public Kind {
public:
    /// Item `position` (from 1) of a list; the positions that nobody fills are empty. Add before `emit`.
    void put(FourCharCode list, int position, FourCharCode id, const std::string& text, const source::Location& where);

    /// An item that follows those with a position. Lower `order` comes first, then the order of adding.
    void append(FourCharCode list, FourCharCode id, const std::string& text, const source::Location& where,
                int order = 0);

    /// The texts of a list in their order; none if there is no such list. Ask in `resolve`.
    std::optional<std::vector<std::string>> texts(FourCharCode list) const;

    void read(const source::Node& node, Compilation& compilation) override;
    void emit(Compilation& compilation) override;

private:
    struct Item {
        FourCharCode id = FourCharCode::None;
        std::string text;
        source::Location where;
        int order = 0;
    };

    struct List {
        std::map<int, Item> positioned;
        std::vector<Item> appended;
        std::map<FourCharCode, std::size_t> appended_by_id;

        std::vector<Item> items() const;
    };

    std::map<FourCharCode, List> lists_;
};

} // namespace rescomp
