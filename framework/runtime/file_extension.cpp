/*
 * Splits the extension from the last part of a file name, packs it into a code and can build a
 * name with another extension. The two forms that give a result differ in whether the new
 * extension comes as a code or as text, and meet in replace_extension.
 */
#include "framework/runtime/file_extension.h"

#include "framework/runtime/text_tools.h"

namespace {

/// Where the extension's full stop is, or the name's length.
std::size_t extension_start(std::string_view name) {
    // Whichever of these characters comes last decides: "x.tar.gz" gives 5, while "a.b/c" has its
    // slash last and so no extension.
    const std::size_t position = name.find_last_of(".:\\/");
    return position != name.npos && name[position] == '.' ? position : name.size();
}

// Returns the code of the old extension, even when it is removed. With "a.txt" and "bak", Append
// alone gives "a.txt.bak", and with Remove "a.bak".
FourCharCode replace_extension(std::string_view name, ExtensionFlags flags, FourCharCode removable,
                               std::string_view extension, std::string& result) {
    const FourCharCode code = FAExtensionCode(name, flags);
    if (has(flags, ExtensionFlags::Remove) || (has(flags, ExtensionFlags::RemoveIfEqual) && code == removable))
        name = name.substr(0, extension_start(name));
    std::string changed(name);
    if (has(flags, ExtensionFlags::Append))
        changed.append(".").append(extension);
    // Assigned last, so `name` may be a view of `result` itself.
    result = std::move(changed);
    return code;
}

FourCharCode code_of_extension(std::string_view extension, ExtensionFlags flags) {
    // Neither "a." nor "a.html5" has a code: one extension is empty, the other too long.
    if (extension.empty() || extension.size() > sizeof(FourCharCode))
        return FourCharCode::None;
    return TXTextToCode(extension,
                        has(flags, ExtensionFlags::PadWithBlanks) ? CodePadding::Blanks : CodePadding::Zeros);
}

} // namespace

FourCharCode FAExtensionCode(std::string_view name, ExtensionFlags flags) {
    const std::size_t start = extension_start(name);
    return start < name.size() ? code_of_extension(name.substr(start + 1), flags) : FourCharCode::None;
}

FourCharCode FAExtensionCode(std::string_view name, ExtensionFlags flags, FourCharCode extension, std::string& result,
                             std::span<const ExtensionName> table) {
    return replace_extension(name, flags, extension, FAExtensionText(extension, flags, table), result);
}

FourCharCode FAExtensionCode(std::string_view name, ExtensionFlags flags, std::string_view extension,
                             std::string& result) {
    return replace_extension(name, flags, code_of_extension(extension, flags), extension, result);
}

// The first entry of the table with this code wins and is given in full; only a code's own
// characters are cut, "text" to "tex" without FourCharacters.
std::string FAExtensionText(FourCharCode code, ExtensionFlags flags, std::span<const ExtensionName> table) {
    for (const ExtensionName& entry : table)
        if (entry.code == code)
            return std::string(entry.name);
    return TXCodeToText(code).substr(0, has(flags, ExtensionFlags::FourCharacters) ? 4 : 3);
}
