/*
 * Wraps the system's file calls so that their failures come back as ErrorCode values. Most of the
 * functions turn errno into a result through failure_at, which has to run before another call
 * changes errno. Paths are opened through open_descriptor, whose Descriptor owns the number.
 */
#include "framework/runtime/files/system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

ErrorCode Descriptor::close() {
    if (!is_open())
        return ok;
    // The number is given up before the call, so a failed close is not tried again on a number
    // that the system may have handed out anew.
    return ::close(std::exchange(number_, -1)) == 0 ? ok : error_from_errno(errno);
}

namespace files {

ErrorCode failure_at(const std::string& path) {
    if (errno != ENOENT)
        return error_from_errno(errno);
    const std::size_t slash = path.rfind('/');
    // The slash stays in the tested part, so for /x the folder is / and not an empty path. A bare
    // name lies in the current folder, which is taken to exist.
    const bool folder_exists = slash == std::string::npos || access(path.substr(0, slash + 1).c_str(), F_OK) == 0;
    return folder_exists ? ER_FILE_NOT_FOUND : ER_FOLDER_NOT_FOUND;
}

ErrorCode list_folder(const std::string& path, std::vector<std::string>& names) {
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return failure_at(path);
    errno = 0;
    // readdir returns null both at the end and on failure; only errno tells them apart. It is
    // cleared before each call because storing a name may change it.
    for (; const dirent* entry = readdir(folder); errno = 0) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    // The result is taken before closedir, which may set errno itself. Names read before a failure
    // stay in the list.
    const ErrorCode result = errno == 0 ? ok : error_from_errno(errno);
    closedir(folder);
    return result;
}

ErrorCode make_folders(const std::string& path) {
    std::error_code failure;
    std::filesystem::create_directories(path, failure);
    return failure ? error_from_errno(failure.value()) : ok;
}

ErrorCode sync(const std::string& path) {
    const Descriptor item = open_descriptor(path, O_RDONLY);
    // EINVAL from fsync means that this kind of item cannot be synchronised, which counts as
    // success.
    return item.is_open() && (fsync(item.get()) == 0 || errno == EINVAL) ? ok : failure_at(path);
}

ErrorCode rename_to_new(const std::string& source, const std::string& target) {
    if (access(source.c_str(), F_OK) != 0)
        return failure_at(source);
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return ok;
    if (errno != EINVAL)
        return failure_at(target);

    // Network file systems do not know the flag.
    if (access(target.c_str(), F_OK) == 0)
        return ER_FILE_EXISTS;
    return rename(source.c_str(), target.c_str()) == 0 ? ok : failure_at(target);
}

// The shared lock conflicts only with an exclusive one and goes away with the descriptor on
// return. A file that cannot be opened gives ok, leaving the caller's next operation to report
// why.
ErrorCode check_no_writer(const std::string& path) {
    const Descriptor file = open_descriptor(path, O_RDONLY);
    const bool locked = file.is_open() && flock(file.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    return locked ? ER_FILE_IN_USE : ok;
}

Descriptor open_descriptor(const std::string& path, int flags) {
    // The mode matters only when the flags include O_CREAT, and the process's umask is then taken
    // from it.
    return Descriptor(open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, DEFFILEMODE));
}

} // namespace files
