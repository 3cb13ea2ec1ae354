/*
 * Keeps two maps from name to procedure, one for members and one for windows, behind a single set
 * of slot numbers. Adding claims the slot first and then stores under the name. Lookups go by name
 * alone, as do the resources that are checked against the maps.
 */
#include "framework/ui/members/procedure_table.h"

#include "framework/runtime/app_resources.h"
#include "framework/ui/members/member_defs.h"

namespace {

template <class Procedure>
Procedure find_in(const std::map<std::string, Procedure, std::less<>>& procedures, std::string_view name) {
    const auto found = procedures.find(name);
    return found == procedures.end() ? Procedure() : found->second;
}

} // namespace

void ProcedureTable::add_member_proc(int slot, std::string_view name, MemberProc procedure) {
    take_slot(slot, name);
    // Emplace does not replace: a name added again under another slot takes that slot but keeps
    // its first procedure.
    member_procs_.emplace(name, std::move(procedure));
}

void ProcedureTable::add_window_proc(int slot, std::string_view name, DialogProc procedure) {
    take_slot(slot, name);
    window_procs_.emplace(name, std::move(procedure));
}

MemberProc ProcedureTable::member_proc(std::string_view name) const { return find_in(member_procs_, name); }

DialogProc ProcedureTable::window_proc(std::string_view name) const { return find_in(window_procs_, name); }

std::vector<std::string> ProcedureTable::missing_procedures() const {
    std::vector<std::string> missing;
    // An empty name asks for no procedure, so it does not count as missing.
    for (const int tree : app_resource_numbers(MemberTreeDef::resource_type))
        for (const MemberDef& member : RFGetAppResource<MemberTreeDef>(tree)->members)
            if (!member.procedure.empty() && !member_proc(member.procedure))
                missing.push_back(std::string(member.procedure) + " of member " + std::to_string(member.number));

    for (const int number : app_resource_numbers(WindowCreateData::resource_type))
        if (const auto name = RFGetAppResource<WindowCreateData>(number)->procedure;
            !name.empty() && !window_proc(name))
            missing.push_back(std::string(name) + " of window " + std::to_string(number));
    return missing;
}

void ProcedureTable::take_slot(int slot, std::string_view name) {
    // A failed emplace points at the entry already there, whose name goes into the message.
    if (const auto [holder, was_free] = names_by_slot_.emplace(slot, name); !was_free)
        report_fatal("Reality Check: " + std::string(name) + " in the slot of " + holder->second);
}
