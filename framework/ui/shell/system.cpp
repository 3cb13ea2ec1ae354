/*
 * Answers questions about the host and its memory, and opens documents. SHOpenDocument starts a
 * file directly when is_program accepts it, and otherwise hands it to xdg-open, without the
 * arguments.
 */
#include "framework/ui/shell/system.h"

#include "framework/platform/application.h"
#include "framework/runtime/windows_1252.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

namespace {

/// Files on a stick or a share often all carry the permission to execute, so the content has to agree.
bool is_program(const std::string& path) {
    if (access(path.c_str(), X_OK) != 0 || !std::filesystem::is_regular_file(path))
        return false;
    // Four zero bytes to begin with: a shorter or unreadable file leaves the rest zero and cannot
    // pass for an ELF header.
    std::string start(4, '\0');
    std::ifstream(path, std::ios::binary).read(start.data(), std::ssize(start));
    return start.starts_with("#!") || start == "\177ELF";
}

} // namespace

std::optional<std::string> SHGetComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The size given is one less than the zeroed array's, so the name stays terminated even when
    // it fills the space.
    if (gethostname(name, HOST_NAME_MAX) != 0)
        return std::nullopt;
    return from_utf8_lossy(name);
}

std::optional<std::string> SHGetUserName() {
    const passwd* const user = getpwuid(geteuid());
    if (!user)
        return std::nullopt;
    return from_utf8_lossy(user->pw_name);
}

MemoryStatus SHGetMemoryStatus() {
    const std::int64_t page = sysconf(_SC_PAGESIZE);
    return {sysconf(_SC_PHYS_PAGES) * page, sysconf(_SC_AVPHYS_PAGES) * page};
}

ErrorCode SHOpenDocument(const FileSpec& document, const std::vector<std::string>& arguments,
                         const FileSpec* working_folder) {
    std::string path;
    TRY(native_path(document, path));
    if (access(path.c_str(), F_OK) != 0)
        return error_from_errno(errno);
    // A relative path would change its meaning in another working folder. An absolute one also
    // starts with a slash, so it cannot be taken for an option.
    path = std::filesystem::absolute(path);

    std::string folder;
    if (working_folder)
        TRY(native_path(*working_folder, folder));
    if (!is_program(path))
        return platform::host().start_program("xdg-open", {path}, folder);

    std::vector<std::string> utf8_arguments;
    for (const std::string& argument : arguments)
        utf8_arguments.push_back(to_utf8(argument));
    return platform::host().start_program(path, utf8_arguments, folder);
}
