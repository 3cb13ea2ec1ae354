// The tree of members: the named handlers through which the application opens and closes its windows.
// A number that names no member gives ER_NOT_FOUND. A gap among the fixed numbers is a member that does nothing.
#pragma once

#include "framework/ui/members/member_defs.h"
#include "framework/ui/members/procedure_table.h"

/// It never moves, though its number is used again once it is removed.
struct Member {
    int number = 0;
    int parent = 0;
    std::vector<int> children;

    FourCharCode code = FourCharCode::None;
    Arg value;
    MemberClass member_class = MemberClass::None;
    MemberFlags flags = MemberFlags::None;
    MemberProc procedure;
    Arg data;

    WindowId window = WindowId::None;
    std::shared_ptr<DialogObject> dialog;
};

/// Leaves a tree of only the root.
void SHRegistryInit(ProcedureTable procedures);
const ProcedureTable& SHProcedureTable();
/// Replaces the tree with a MemberTreeDef.
ErrorCode SHLoadMembers(int resource);
/// For the user items of the members' windows. Gives the one that it replaces.
UserItemProc SHSetWindowFilterProc(UserItemProc procedure);
const UserItemProc& SHGetWindowFilterProc();
MemberClass SHRegisterClassProc(FourCharCode code, std::uint32_t flags, MemberProc procedure);

// These three give the new member's number. With no procedure it gets that of its class.
ErrorCode SHMemberAdd(int parent, FourCharCode code, Arg value, MemberClass member_class, MemberFlags flags,
                      MemberProc procedure, Arg data = {});
ErrorCode SHMemberAddLike(int model, int parent, FourCharCode code, Arg data = {});
ErrorCode SHMemberInsert(int parent, Member member);
/// Puts a member at one of the fixed numbers that the tree leaves free, under a member that is in it. Answers ok when
/// that number holds the same member already, ER_DUPLICATE when it holds another. With no procedure it gets that of
/// its class.
ErrorCode SHMemberPlace(int number, int parent, FourCharCode code, MemberClass member_class, MemberProc procedure = {});
/// With all its descendants. Windows that they still have are closed without asking.
ErrorCode SHMemberRemove(int member);
/// Fills the zero bytes at the end of a code with the first serial number that no member has; None when all are taken.
FourCharCode SHMemberUniqueCode(FourCharCode code);

/// Null when there is no such member.
Member* SHMemberEntry(int member);
/// Null while it has none. WMItemOp takes that too.
DialogObject* SHMemberDialog(int member);
/// Whether it has any of the flags.
bool SHMemberTestFlags(int member, MemberFlags mask);
/// Gives the one that it replaces.
MemberProc SHMemberSetProc(int member, MemberProc procedure);
/// By rising number; the ordinal counts from 1.
void SHForEachMember(const std::function<void(int ordinal, Member& member)>& visit);

std::int32_t SHMemberSend(int member, MemberMessage message, Arg a = {}, Arg b = {});
std::int32_t SHMemberSendToChildren(int member, MemberMessage message, Arg a = {}, Arg b = {});
std::int32_t SHMemberCallProc(int member, MemberMessage message, Arg a = {}, Arg b = {});
std::int32_t SHMemberCallClassProc(int member, MemberMessage message, Arg a = {}, Arg b = {});

enum class OpenFlags : std::uint32_t {
    ByNumber = 0,
    FromRecord = 2,
    Direct = 0x8000, ///< for a member procedure that otherwise gives Open a meaning of its own
};
FLAG_ENUM(OpenFlags);

/// The procedure of MemberClass::Window.
ErrorCode SHWindowMemberProc(int member, MemberMessage message, Arg a, Arg b);

enum class OpenResult { Failed = -1, WasOpen = 0, Opened = 1 };
/// Makes the bare window, and gives the record that it was made from.
OpenResult SHMemberOpenWindow(int member, OpenFlags flags, Arg data, WindowCreateData& record);
/// The rectangle is filled in: the window's natural size, in the middle of the desk.
std::optional<WindowCreateData> SHReadWindowCreationData(int window_number);
