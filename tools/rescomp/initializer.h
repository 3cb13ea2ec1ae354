// Writes the designated initializer of a structure, leaving out what keeps its default.
#pragma once

#include "tools/source/output.h"

#include <optional>

namespace rescomp {

/// Members are added in the order of their declaration.
class Initializer {
public:
    /// `cpp` is an expression; nothing is added for an empty one, or for `{}`.
    Initializer& add(std::string_view member, const std::string& cpp) {
        if (!cpp.empty() && cpp != "{}")
            members_.push_back("." + std::string(member) + " = " + cpp);
        return *this;
    }
    Initializer& number(std::string_view member, std::optional<int> value) {
        return add(member, value ? std::to_string(*value) : "");
    }
    Initializer& flag(std::string_view member, bool set) { return add(member, set ? "true" : ""); }
    Initializer& text(std::string_view member, std::string_view value) {
        return add(member, value.empty() ? "" : source::cpp_text(value));
    }

    std::string cpp(std::string_view type = {}) const { return std::string(type) + "{" + source::join(members_) + "}"; }

private:
    std::vector<std::string> members_;
};

/// Adds a constant array to generated statements and gives its name, or nothing when there are no elements.
inline std::string add_array(source::CppFile& program, std::string_view type, const std::string& name,
                             const std::vector<std::string>& elements) {
    if (elements.empty())
        return {};
    program.add("    static constexpr " + std::string(type) + " " + name + "[] = {\n        " +
                source::join(elements, ",\n        ") + "};");
    return name;
}

/// Adds the statement that registers the resource, an expression, under its number.
inline void add_resource(source::CppFile& program, int number, const std::string& resource) {
    program.include("framework/runtime/app_resources.h");
    program.add("    register_app_resource(" + std::to_string(number) + ", " + resource + ");");
}

} // namespace rescomp
