/*
 * Gathers `member` lines into one map by number and writes it as an array registered in the shared
 * program. A parent may be declared later or in another file, so read keeps it only as written;
 * resolve turns it into a number and refuses circles, and emit relies on both. Parent 0 means none
 * throughout, which works because member numbers start at 1.
 */
#include "tools/rescomp/members.h"

#include "framework/ui/members/member_defs.h"
#include "tools/rescomp/windows.h"

namespace rescomp {

void Members::read(const source::Node& node, Compilation& compilation) {
    source::LineReader line(node);
    line.accept("member");
    const int number = line.number("the member's number", {1, last_fixed_member});
    compilation.claim("member " + std::to_string(number), node.where);

    Member member{.where = node.where, .code = line.code("the member's code")};
    // The root takes no `under`: its parent stays 0, which is where each walk up the tree ends.
    if (number != root_member) {
        if (!line.accept("under"))
            line.fail("expected under and the member's parent");
        member.parent_name = line.word("the parent's code or number");
    }
    if (const auto procedure = line.option("proc"))
        member.procedure = source::to_name(*procedure, node.where);
    member.member_class = number == root_member ? "None" : line.flag("plain") ? "Plain" : "Window";

    const std::string name = claim_constant("member", line, member.code, compilation);
    compilation.header(node.where)
        .add("namespace members { inline constexpr int " + name + " = " + std::to_string(number) + "; }");
    line.finish();
    members_.emplace(number, member);
}

int Members::find_parent(const Member& member) const {
    // A parent that reads as a number is compared only with numbers, so a member whose code is all
    // digits must be named by its number.
    const std::optional<std::int64_t> wanted_number = source::as_number(member.parent_name);
    int parent = 0;
    for (const auto& [number, candidate] : members_) {
        if (wanted_number ? number != *wanted_number
                          : candidate.code != source::to_code(member.parent_name, member.where))
            continue;
        // Members may share a code; that is an error only when such a code is used to name a
        // parent. A number cannot be ambiguous, being the map's key.
        if (parent != 0)
            source::fail(member.where, "several members are " + member.parent_name + "; name the parent by its number");
        parent = number;
    }
    if (parent == 0)
        source::fail(member.where, "there is no member " + member.parent_name);
    return parent;
}

void Members::resolve(Compilation&) {
    for (auto& [number, member] : members_)
        if (number != root_member)
            member.parent = find_parent(member);

    for (const auto& [number, member] : members_) {
        // Without a circle, a member has fewer ancestors than there are members. With two members
        // under each other, the third step exceeds 2 and fails; without the count the walk would
        // not end.
        std::size_t steps = 0;
        for (int above = member.parent; above != 0; above = members_.at(above).parent)
            if (++steps > members_.size())
                source::fail(member.where, "its parents go round in a circle");
    }
}

void Members::emit(Compilation& compilation) {
    if (members_.empty())
        return;
    std::vector<std::string> nodes;
    // The map yields the members in ascending order of number, whatever order the files were read
    // in.
    for (const auto& [number, member] : members_)
        nodes.push_back(
            "{" +
            source::join({std::to_string(number), std::to_string(member.parent), source::cpp_code(member.code),
                          "MemberClass::" + member.member_class, source::cpp_text(member.procedure)}) +
            "}");

    source::CppFile& program = compilation.shared_program();
    program.include("framework/runtime/app_resources.h");
    program.include("framework/ui/members/member_defs.h");
    program.add("    register_app_resource(program_members, MemberTreeDef{" +
                add_array(program, "MemberDef", "member_tree", nodes) + "});");
}

} // namespace rescomp
