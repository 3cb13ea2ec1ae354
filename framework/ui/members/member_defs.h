// Members and the windows that they open, as the resource compiler links them into the program.
#pragma once

#include "framework/ui/graphics/colors.h"
#include "framework/ui/windows/windows.h"

#include <span>

/// The number of the MemberTreeDef that the resource compiler makes.
inline constexpr int program_members = 1;

inline constexpr int root_member = 1;
inline constexpr int main_member = 2;
/// Resources number their members up to here; those added while the program runs come after.
inline constexpr int last_fixed_member = 1000;

enum class MemberClass : std::int32_t { None = -1, Plain = 1, Window = 2 };

enum class MemberFlags : std::uint32_t {
    None = 0,
    Temporary = 0x10000000, ///< removed when its window closes
    Open = 0x20000000,
    Modified = 0x80000000, ///< the user has changed something in its dialog
};
FLAG_ENUM(MemberFlags);

struct MemberDef {
    int number = 0;
    int parent = 0;
    FourCharCode code = FourCharCode::None;
    MemberClass member_class = MemberClass::Window;
    std::string_view procedure; ///< a name in the procedure table; empty for that of its class
};

struct MemberTreeDef {
    static constexpr FourCharCode resource_type = "MEMB"_cc;

    /// By rising number, which is also the order of siblings.
    std::span<const MemberDef> members;
};

struct WindowCreateData {
    static constexpr FourCharCode resource_type = "WCDA"_cc;

    /// The client area on the desk. Empty: its natural size, in the middle.
    Rect rect;
    FourCharCode code = FourCharCode::None;
    NewWindowFlags flags = NewWindowFlags::None;
    int layout = 0; ///< the number of its WindowDef; 0 for a window without items
    ColorNumber background = ColorNumber::None;
    std::string_view procedure; ///< a name in the procedure table
    std::string title;
};
