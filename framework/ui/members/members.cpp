/*
 * Keeps the members in one registry, links them into a tree by their numbers, and carries messages
 * through that tree. SHRegistryInit must run first, as it creates the slots for the fixed numbers
 * and the built-in classes. Lookups go through SHMemberEntry, which hides removed members and
 * forgets windows that have closed. Messages run from SHMemberSend down to a member's procedure,
 * and a handled answer stops them on the way. Procedures may add or remove members during a call,
 * so lists of children are copied and members are looked up again afterwards.
 */
#include "framework/ui/members/members.h"

#include "framework/runtime/app_resources.h"
#include "framework/ui/dialogs/dialog.h"

#include <algorithm>
#include <bit>
#include <set>
#include <utility>

namespace {

// The top four bits do not count: an answer with only those set is unhandled, and the message goes
// on.
constexpr std::int32_t handled_bits = 0x0FFFFFFF;
constexpr std::uint32_t window_class_flags = 0x40000000;

struct ClassEntry {
    FourCharCode code;
    std::uint32_t flags;
    MemberProc procedure;
};

struct Registry {
    ProcedureTable procedures;
    UserItemProc window_filter;
    // Class n is at n - 1, so entries are only ever added at the end.
    std::vector<ClassEntry> classes;
    /// Member n is at n - 1. A gap among the fixed numbers has no parent.
    std::deque<Member> members;
    // Numbers whose slots are empty but still in the deque. Those above last_fixed_member are
    // given out again; the fixed ones come back only through SHMemberPlace.
    std::set<int> removed;
};

/// Never destroyed: dialogs that are still open at exit must not outlive the toolkit only to call it.
Registry& registry() {
    static Registry& instance = *new Registry;
    return instance;
}

bool is_handled(std::int32_t answer) { return (answer & handled_bits) != 0; }

// The root has parent 0 just as a gap does, so it is told apart by its number.
bool is_in_tree(const Member& member) { return member.parent != 0 || member.number == root_member; }

MemberProc class_proc(MemberClass member_class) {
    // MemberClass::None is -1 and falls out of the range, which gives no procedure.
    const int number = to_underlying(member_class);
    return number >= 1 && number <= std::ssize(registry().classes) ? registry().classes[number - 1].procedure : nullptr;
}

/// The procedure is a copy, as the call may remove its member.
std::int32_t call(const MemberProc procedure, int member, MemberMessage message, Arg a, Arg b) {
    return procedure ? procedure(member, message, a, b).value() : 0;
}

// Pointers to members taken before this are invalid afterwards. Windows are not closed here.
void clear_tree() {
    Registry& all = registry();
    all.removed.clear();
    all.members.clear();
    for (int number = 1; number <= last_fixed_member; ++number)
        all.members.push_back({.number = number});
    all.members.front().code = "APPL"_cc;
}

int take_free_number() {
    Registry& all = registry();
    // The lowest removed number above the fixed ones: from 5, 1003 and 1007 it takes 1003.
    // Extracting it also makes the slot visible to SHMemberEntry again.
    if (const auto reusable = all.removed.upper_bound(last_fixed_member); reusable != all.removed.end())
        return all.removed.extract(reusable).value();
    // Growing a deque at its end leaves pointers to its elements valid, which SHMemberInsert
    // relies on for the parent. The first number given out here is 1001.
    all.members.emplace_back();
    return static_cast<int>(all.members.size());
}

} // namespace

void SHRegistryInit(ProcedureTable procedures) {
    Registry& all = registry();
    all.procedures = std::move(procedures);
    all.window_filter = {};
    // The order must match MemberClass: Plain is 1 and has no procedure, Window is 2. The first
    // class registered later becomes 3.
    all.classes = {{"____"_cc, 0, {}}, {"MBBW"_cc, window_class_flags, SHWindowMemberProc}};
    clear_tree();
}

const ProcedureTable& SHProcedureTable() { return registry().procedures; }

ErrorCode SHLoadMembers(int resource) {
    // Looked up before the tree is cleared, so a missing resource leaves the present tree as it
    // is.
    const MemberTreeDef* tree = RFGetAppResource<MemberTreeDef>(resource);
    if (!tree)
        return ER_NO_RESOURCE;
    clear_tree();
    std::deque<Member>& members = registry().members;
    for (const MemberDef& def : tree->members) {
        // All the fixed slots exist by now, so a parent may come later in the list than its child.
        // A number outside them makes at() throw.
        Member& member = members.at(def.number - 1);
        member.parent = def.parent;
        member.code = def.code;
        member.member_class = def.member_class;
        member.procedure = registry().procedures.member_proc(def.procedure);
        if (!member.procedure)
            member.procedure = class_proc(def.member_class);
        if (def.parent != 0)
            members.at(def.parent - 1).children.push_back(def.number);
    }
    return ok;
}

UserItemProc SHSetWindowFilterProc(UserItemProc procedure) {
    return std::exchange(registry().window_filter, std::move(procedure));
}

const UserItemProc& SHGetWindowFilterProc() { return registry().window_filter; }

MemberClass SHRegisterClassProc(FourCharCode code, std::uint32_t flags, MemberProc procedure) {
    registry().classes.push_back({code, flags, std::move(procedure)});
    return static_cast<MemberClass>(registry().classes.size());
}

ErrorCode SHMemberAdd(int parent, FourCharCode code, Arg value, MemberClass member_class, MemberFlags flags,
                      MemberProc procedure, Arg data) {
    return SHMemberInsert(parent, {.code = code,
                                   .value = value,
                                   .member_class = member_class,
                                   .flags = flags,
                                   .procedure = std::move(procedure),
                                   .data = data});
}

ErrorCode SHMemberAddLike(int model, int parent, FourCharCode code, Arg data) {
    const Member* like = SHMemberEntry(model);
    if (!like)
        return ER_NOT_FOUND;
    // The copy starts without a window of its own, so it must not claim to be open or modified.
    const MemberFlags flags = like->flags & ~(MemberFlags::Open | MemberFlags::Modified);
    return SHMemberAdd(parent, code, like->value, like->member_class, flags, like->procedure, data);
}

ErrorCode SHMemberInsert(int parent, Member member) {
    Member* above = SHMemberEntry(parent);
    if (!above)
        return ER_NOT_FOUND;
    // Everything that can be refused is settled before a number is taken, so a failure leaves the
    // registry unchanged.
    member.code = SHMemberUniqueCode(member.code);
    if (member.code == FourCharCode::None)
        return ER_DUPLICATE;
    if (!member.procedure)
        member.procedure = class_proc(member.member_class);

    const int number = take_free_number();
    member.number = number;
    member.parent = parent;
    // A record copied from another member would bring along children that belong to that one.
    member.children.clear();
    registry().members[number - 1] = std::move(member);
    above->children.push_back(number);
    return number;
}

ErrorCode SHMemberPlace(int number, int parent, FourCharCode code, MemberClass member_class, MemberProc procedure) {
    if (number < 1 || number > last_fixed_member || number == parent)
        return ER_PARAM;
    // Taken straight from the deque, since SHMemberEntry gives null for a removed number, and such
    // a number may be filled again here.
    Member& entry = registry().members[number - 1];
    // For the same parent and code the member stays as it is; the class and procedure passed in
    // are ignored.
    if (is_in_tree(entry))
        return entry.parent == parent && entry.code == code ? ok : ER_DUPLICATE;
    Member* above = SHMemberEntry(parent);
    // A gap has an entry too, but a member hung under it could not be reached from the root.
    if (!above || !is_in_tree(*above))
        return ER_NOT_FOUND;
    registry().removed.erase(number);
    entry = {.number = number,
             .parent = parent,
             .code = code,
             .member_class = member_class,
             .procedure = procedure ? std::move(procedure) : class_proc(member_class)};
    above->children.push_back(number);
    return ok;
}

ErrorCode SHMemberRemove(int member) {
    Member* entry = SHMemberEntry(member);
    if (!entry || !is_in_tree(*entry))
        return ER_NOT_FOUND;
    // A copy, because each child erases itself from the list as it goes.
    for (const int child : std::vector(entry->children))
        (void)SHMemberRemove(child);
    if (Member* parent = SHMemberEntry(entry->parent))
        std::erase(parent->children, member);

    // The slot is emptied and marked as removed before the window closes, so a lookup made during
    // the closing finds no member. The local copy keeps the dialog alive until then.
    const Member gone = std::exchange(*entry, {.number = member});
    registry().removed.insert(member);
    if (gone.dialog)
        WMCloseDialog(*gone.dialog);
    else if (gone.window != WindowId::None)
        WMDisposeWindow(gone.window);
    return ok;
}

FourCharCode SHMemberUniqueCode(FourCharCode code) {
    // For 0x41420000 there are 17 zero bits, which gives 2 free bytes; the first candidate is
    // 0x41420001 and the last 0x4142FFFF. At most three bytes are filled, so a serial never
    // reaches the top one.
    const int free_bytes = std::min(std::countr_zero(code_value(code)) / 8, 3);
    // A full code comes back without a search, so two members may share it.
    if (free_bytes == 0)
        return code;
    for (std::uint32_t serial = 1; serial < 1u << 8 * free_bytes; ++serial) {
        const FourCharCode candidate{code_value(code) | serial};
        if (std::ranges::count(registry().members, candidate, &Member::code) == 0)
            return candidate;
    }
    return FourCharCode::None;
}

Member* SHMemberEntry(int member) {
    Registry& all = registry();
    // A removed member keeps its slot, so the size alone does not tell whether it exists. A gap
    // passes this test; callers that need a member in the tree must also ask is_in_tree.
    if (member < 1 || member > std::ssize(all.members) || all.removed.contains(member))
        return nullptr;
    Member& entry = all.members[member - 1];
    // Its window may have been closed without a word to the member.
    if (entry.window != WindowId::None && !WMWindowExists(entry.window)) {
        entry.window = WindowId::None;
        entry.dialog.reset();
        entry.flags &= ~MemberFlags::Open;
    }
    return &entry;
}

DialogObject* SHMemberDialog(int member) {
    const Member* entry = SHMemberEntry(member);
    // The member keeps ownership, so the pointer may not outlive its hold on the dialog.
    return entry ? entry->dialog.get() : nullptr;
}

bool SHMemberTestFlags(int member, MemberFlags mask) {
    const Member* entry = SHMemberEntry(member);
    return entry && has(entry->flags, mask);
}

MemberProc SHMemberSetProc(int member, MemberProc procedure) {
    Member* entry = SHMemberEntry(member);
    return entry ? std::exchange(entry->procedure, std::move(procedure)) : nullptr;
}

void SHForEachMember(const std::function<void(int ordinal, Member& member)>& visit) {
    int ordinal = 0;
    // The size is read again each time, so members that the visitor adds at the end are visited as
    // well. Gaps and removed members use up no ordinal.
    for (int number = 1; number <= std::ssize(registry().members); ++number)
        if (Member* member = SHMemberEntry(number); member && is_in_tree(*member))
            visit(++ordinal, *member);
}

std::int32_t SHMemberSend(int member, MemberMessage message, Arg a, Arg b) {
    using enum MemberMessage;
    if (!SHMemberEntry(member))
        return ER_NOT_FOUND.value();
    // Closing goes from the bottom up: a descendant that handles the message keeps it from the
    // members above.
    if (message == Close || message == MayClose) {
        const std::int32_t answer = SHMemberSendToChildren(member, message, a, b);
        // The children may have removed this member, so it is looked up again before its own turn.
        return is_handled(answer) || !SHMemberEntry(member) ? answer : SHMemberCallProc(member, message, a, b);
    }
    const std::int32_t answer = SHMemberCallProc(member, message, a, b);
    // These two go from the top down, and a member that handles one keeps it from its children.
    // Other messages stop at the member itself.
    const bool goes_down = message == Start || message == Broadcast;
    return goes_down && !is_handled(answer) ? SHMemberSendToChildren(member, message, a, b) : answer;
}

std::int32_t SHMemberSendToChildren(int member, MemberMessage message, Arg a, Arg b) {
    const Member* parent = SHMemberEntry(member);
    if (!parent)
        return ER_NOT_FOUND.value();
    std::int32_t answer = 0;
    // A copy, as a child's procedure may change the list while it is being walked.
    for (const int number : std::vector(parent->children)) {
        const Member* child = SHMemberEntry(number);
        // An earlier sibling may have removed this child, and its number may already belong to a
        // member elsewhere.
        if (!child || child->parent != member)
            continue;
        // From the first child with children of its own, Close carries an empty b, to later
        // siblings too.
        if (!child->children.empty() && message == MemberMessage::Close)
            b = {};
        answer =
            child->children.empty() ? SHMemberCallProc(number, message, a, b) : SHMemberSend(number, message, a, b);
        if (is_handled(answer))
            break;
    }
    // The answer of the last child called, or 0 if there was none.
    return answer;
}

std::int32_t SHMemberCallProc(int member, MemberMessage message, Arg a, Arg b) {
    const Member* entry = SHMemberEntry(member);
    return entry ? call(entry->procedure, member, message, a, b) : ER_NOT_FOUND.value();
}

std::int32_t SHMemberCallClassProc(int member, MemberMessage message, Arg a, Arg b) {
    const Member* entry = SHMemberEntry(member);
    // Passes over the member's own procedure, so that one can hand a message on to its class
    // without calling itself.
    return entry ? call(class_proc(entry->member_class), member, message, a, b) : ER_NOT_FOUND.value();
}
