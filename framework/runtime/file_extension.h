// The extension of a file name as a four-character code.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/four_char_code.h"

enum class ExtensionFlags {
    None = 0,
    Remove = 1,
    RemoveIfEqual = 2,
    Append = 4,
    PadWithBlanks = 8,  ///< a short extension's code ends in blanks, not in zeros
    FourCharacters = 16 ///< a code's text has up to four characters, not three
};
FLAG_ENUM(ExtensionFlags);

/// A code whose extension is not its own characters.
struct ExtensionName {
    FourCharCode code;
    std::string_view name;
};

/// None unless the last part of the name has an extension of one to four characters.
FourCharCode FAExtensionCode(std::string_view name, ExtensionFlags flags = ExtensionFlags::None);
/// Also gives the name with its extension removed and the new one appended, as the flags ask.
FourCharCode FAExtensionCode(std::string_view name, ExtensionFlags flags, FourCharCode extension, std::string& result,
                             std::span<const ExtensionName> table = {});
FourCharCode FAExtensionCode(std::string_view name, ExtensionFlags flags, std::string_view extension,
                             std::string& result);

std::string FAExtensionText(FourCharCode code, ExtensionFlags flags = ExtensionFlags::None,
                            std::span<const ExtensionName> table = {});
