// The border between a FileSpec and the paths of this system.
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/files/system_calls.h"
#include "framework/runtime/windows_1252.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

std::string joined(const std::string& folder, std::string_view name) {
    return folder + (folder.empty() || folder.ends_with('/') ? "" : "/") + std::string(name);
}

/// Knows every letter of Windows-1252, which TXToUpper does not.
std::string in_capitals(std::string_view text) {
    constexpr std::string_view small = "abcdefghijklmnopqrstuvwxyzàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿšœž"_w;
    constexpr std::string_view capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞŸŠŒŽ"_w;
    std::string result(text);
    for (char& character : result)
        if (const std::size_t letter = small.find(character); letter != std::string_view::npos)
            character = capitals[letter];
    return result;
}

bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

/// The component as it is written, unless that is missing and exactly one entry differs from it only in case.
std::string path_of_component(const std::string& folder, std::string_view component) {
    const std::string exact = joined(folder, to_utf8(component));
    std::vector<std::string> names;
    if (exists(exact) || files::list_folder(folder.empty() ? "." : folder, names).failed())
        return exact;

    const std::string wanted = in_capitals(component);
    std::erase_if(names, [&](const std::string& name) {
        const std::optional<std::string> text = from_utf8(name);
        return !text || in_capitals(*text) != wanted;
    });
    return names.size() == 1 ? joined(folder, names.front()) : exact;
}

void append_components(std::string& path, std::string_view text) {
    while (!text.empty()) {
        const std::string_view component = text.substr(0, text.find('\\'));
        text.remove_prefix(std::min(component.size() + 1, text.size()));
        if (!component.empty())
            path = path_of_component(path, component);
    }
}

ErrorCode drive_path(char letter, std::string& path) {
    TRY(native_path(program_folder(), path));
    append_components(path, "drives\\" + in_capitals({&letter, 1}));
    return files::make_folders(path);
}

} // namespace

ErrorCode native_path(const FileSpec& spec, std::string& path) {
    TRY(spec.status());
    if (spec.folder().starts_with("\\\\"))
        return ER_FOLDER_NOT_FOUND;

    path = spec.folder().starts_with('\\') ? "/" : "";
    if (spec.drive() != 0)
        TRY(drive_path(spec.drive(), path));
    append_components(path, spec.folder());
    append_components(path, spec.name());
    if (path.empty())
        path = ".";
    return ok;
}

FileSpec spec_from_native_path(std::string_view path) {
    while (path.starts_with("//"))
        path.remove_prefix(1);
    std::string text = from_utf8_lossy(path, files::refused_character);
    std::ranges::replace(text, '\\', files::refused_character);
    if (text == ".." || text.ends_with("/.."))
        text += '/';

    const std::size_t name_start = text.rfind('/') + 1;
    FileSpec spec;
    spec.set_folder(text.substr(0, name_start));
    spec.set_name(text.substr(name_start));
    return spec;
}
