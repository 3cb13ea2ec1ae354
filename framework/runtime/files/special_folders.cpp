// The folders that the environment chooses: the user's own, and that of the files that come with the program.
#include "framework/runtime/files/folders.h"
#include "framework/runtime/files/system_calls.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using files::remember;

namespace {

// An unset variable and one set to nothing both come back as an empty path, so callers have one
// case to test.
fs::path variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// HOME comes before the account's entry in the user database, so a changed environment moves every
// folder derived from it. The root is the last resort, which keeps the result from being empty.
fs::path home() {
    if (const fs::path folder = variable("HOME"); !folder.empty())
        return folder;
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_dir : "/";
}

// A relative value counts as unset, as does an empty one, since an empty path is not absolute.
// With HOME=/home/u and XDG_CONFIG_HOME=conf the result is /home/u/.config.
fs::path xdg_folder(const char* name, const char* usual) {
    const fs::path folder = variable(name);
    return folder.is_absolute() ? folder : home() / usual;
}

fs::path config_home() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }

fs::path program_path() {
    std::error_code ignored;
    const fs::path chosen = variable("MOXAL_HOME");
    return chosen.empty() ? xdg_folder("XDG_DATA_HOME", ".local/share") / "moxal" : fs::absolute(chosen, ignored);
}

/// The desktop names it in a line such as XDG_DOCUMENTS_DIR="$HOME/Documenti".
fs::path documents_path() {
    constexpr std::string_view setting = "XDG_DOCUMENTS_DIR=\"";
    constexpr std::string_view home_mark = "$HOME";
    std::ifstream settings(config_home() / "user-dirs.dirs");
    for (std::string line; std::getline(settings, line);) {
        if (!line.starts_with(setting))
            continue;
        // For the line XDG_DOCUMENTS_DIR="$HOME/Documenti" the value starts at 19 and the last
        // quote is at 34, so 15 characters are taken. Without a closing quote, rfind finds the
        // opening one at 18; the length 18 - 19 wraps to npos, and substr takes the rest of the
        // line.
        std::string folder = line.substr(setting.size(), line.rfind('"') - setting.size());
        if (folder.starts_with(home_mark))
            folder.replace(0, home_mark.size(), home());
        // A folder that does not exist is passed over. The search then goes on to later lines and
        // ends at the home folder.
        if (std::error_code ignored; fs::is_directory(folder, ignored))
            return folder;
    }
    return home();
}

// The order of the tests decides when several bits are set: Documents wins over the rest,
// Preferences over Logs, Shared over Common. Without Shared or Common the folder is the user's
// own, such as ~/.config/moxal/Prefs or ~/.local/state/moxal/Logs.
fs::path special_path(SpecialFolder kind) {
    if (has(kind, SpecialFolder::Documents))
        return documents_path();
    const bool is_preferences = has(kind, SpecialFolder::Preferences);
    const char* name = is_preferences ? "Prefs" : "Logs";
    if (has(kind, SpecialFolder::Shared))
        return program_path() / "Shared" / name;
    if (has(kind, SpecialFolder::Common))
        return program_path() / "Common" / name;
    return (is_preferences ? config_home() : xdg_folder("XDG_STATE_HOME", ".local/state")) / "moxal" / name;
}

// Joining with an empty name adds the final slash, /a/b becoming /a/b/, so that the last part is
// read as a folder and not as a file name.
FileSpec folder_spec(const fs::path& folder) { return spec_from_native_path((folder / "").native()); }

ErrorCode executable_path(fs::path& path) {
    std::error_code failure;
    path = fs::read_symlink("/proc/self/exe", failure);
    return failure ? error_from_errno(failure.value()) : ok;
}

} // namespace

FileSpec program_folder() {
    const fs::path folder = program_path();
    // If it cannot be made, the first use of a file in it says so.
    static_cast<void>(files::make_folders(folder));
    return folder_spec(folder);
}

ErrorCode FAGetProgramSpec(FileSpec& spec) {
    fs::path executable;
    TRY(remember(executable_path(executable)));
    spec = spec_from_native_path(executable.native());
    return remember(spec.status());
}

ErrorCode FAGetSharedResFolder(FileSpec& folder) {
    fs::path executable;
    TRY(remember(executable_path(executable)));
    // For /work/build/moxal the first candidate is /work/build/share/moxal. For /usr/bin/moxal the
    // second is /usr/share/moxal, which is also the answer when neither exists.
    const fs::path built = executable.parent_path() / "share/moxal";
    const fs::path installed = executable.parent_path().parent_path() / "share/moxal";
    std::error_code ignored;
    folder = folder_spec(fs::is_directory(built, ignored) ? built : installed);
    return remember(folder.status());
}

// A file in the program folder takes precedence over the shipped one of the same name. If the
// shipped folder cannot be determined, the path in the program folder is returned all the same,
// and using it shows the error.
FileSpec shipped_file(std::string_view name) {
    const FileSpec own = program_folder().with_name(name);
    FileSpec shipped;
    if (FAGetItemKind(own) > item_is_absent || FAGetSharedResFolder(shipped).failed())
        return own;
    return shipped.with_name(name);
}

ErrorCode FAGetSpecialFolder(SpecialFolder kind, FileSpec& folder) {
    if (!has(kind, SpecialFolder::Documents | SpecialFolder::Preferences | SpecialFolder::Logs))
        return remember(ER_PARAM);
    const fs::path path = special_path(kind);
    // Making the folder must precede the test below, or the first request for a folder would find
    // nothing. OnlyTest leaves the disk as it is.
    if (!has(kind, SpecialFolder::OnlyTest))
        TRY(remember(files::make_folders(path)));
    return FAFolderExists(folder_spec(path), &folder);
}
