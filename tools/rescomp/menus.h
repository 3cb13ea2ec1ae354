// `menu` and `items`: the program's menus, and the lists of items that are appended to them at run time.
#pragma once

#include "framework/ui/menus/menu_resources.h"
#include "tools/rescomp/compilation.h"

namespace rescomp {

class Menus : public Kind {
public:
    void read(const source::Node& node, Compilation& compilation) override;
    void resolve(Compilation& compilation) override;
    void emit(Compilation& compilation) override;

private:
    struct Item {
        MenuItemDef definition;
        source::Location where;
        int order = 0;
    };

    /// A menu or a list of items. One line declares it; others may only add to it.
    struct Menu {
        source::Location where;
        bool is_declared = false;
        FourCharCode code = FourCharCode::None;
        std::string title;
        std::optional<int> begins_with; ///< the menu whose items come first
        std::vector<Item> items;
    };

    void check_reference(int menu, const source::Location& where) const;
    void check_shortcuts() const;
    std::string cpp_items(const Menu& menu) const;

    std::map<int, Menu> menus_;
    std::map<int, Menu> lists_;
};

} // namespace rescomp
