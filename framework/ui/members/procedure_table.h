// The procedures that resources refer to by name. Each subsystem adds its own.
#pragma once

#include "framework/ui/dialogs/dialog_object.h"

#include <map>

/// Values from 1024 up are the application's own.
enum class MemberMessage : std::uint32_t {
    Start = 32, ///< to a member, then to its descendants
    Open = 35,  ///< (OpenFlags, window number or WindowCreateData)
    Close = 36, ///< (-, value for WMayClose); to the descendants first. The answer is a refusal
    ToFront = 39,
    Move = 62,       ///< (-, Rect: the new client area on the desk)
    MayClose = 70,   ///< to the descendants first
    Broadcast = 503, ///< to a member, then to its descendants
    FirstPrivate = 1024,
};

/// An answer with any of its low 28 bits set means "handled", and ends a walk of the tree.
using MemberProc = std::function<ErrorCode(int member, MemberMessage message, Arg a, Arg b)>;

class ProcedureTable {
public:
    /// A slot that is taken is fatal. One procedure may stand in several.
    void add_member_proc(int slot, std::string_view name, MemberProc procedure);
    void add_window_proc(int slot, std::string_view name, DialogProc procedure);

    /// Empty when nobody has added it.
    MemberProc member_proc(std::string_view name) const;
    DialogProc window_proc(std::string_view name) const;

    /// The names in the registered members and windows that this table lacks, each with who wants it.
    std::vector<std::string> missing_procedures() const;

private:
    void take_slot(int slot, std::string_view name);

    std::map<int, std::string> names_by_slot_;
    std::map<std::string, MemberProc, std::less<>> member_procs_;
    std::map<std::string, DialogProc, std::less<>> window_procs_;
};
