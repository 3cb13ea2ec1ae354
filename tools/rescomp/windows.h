// The declarations around windows: `window`, `layout`, `controls`, `entries` and `picture`.
#pragma once

#include "tools/rescomp/compilation.h"
#include "tools/rescomp/window_items.h"

namespace rescomp {

/// `name=`, or else the code, as the name of a generated constant. Fails if another `what` has that name.
std::string claim_constant(std::string_view what, source::LineReader& line, FourCharCode code,
                           Compilation& compilation);

class Windows : public Kind {
public:
    void read(const source::Node& node, Compilation& compilation) override;
    void resolve(Compilation& compilation) override;
    void emit(Compilation& compilation) override;

private:
    struct Layout {
        std::set<FourCharCode> codes;
        bool grows = false;
    };

    struct Window {
        source::Location where;
        int number = 0;
        FourCharCode code = FourCharCode::None;
        std::string title;
        std::string procedure;
        int layout = 0;
        std::optional<int> background;
        std::vector<std::string> flags;
        /// None: if anything in it grows.
        std::optional<bool> resizable;
    };

    /// An item that a control list names, in one of those windows or layouts.
    struct ControlledItem {
        source::Location where;
        std::vector<int> windows;
        FourCharCode code;
    };

    void read_window(source::LineReader& line, Compilation& compilation);
    void read_layout(source::LineReader& line, int number, FourCharCode code, const std::string& name,
                     Compilation& compilation);
    void read_controls(source::LineReader& line, Compilation& compilation);
    const Layout& layout_of(int window, const source::Location& where) const;

    std::map<int, Window> windows_;
    std::map<int, Layout> layouts_;
    std::vector<Reference> references_;
    std::vector<ControlledItem> controlled_items_;
};

} // namespace rescomp
