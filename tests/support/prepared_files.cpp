/*
 * Keeps folders of made files under prepared/ in the build folder. A folder's name holds the
 * program, the kind, a hash of the build and a hash of the inputs, so that finding the name is the
 * whole test of whether it can be used again. A missing folder is filled as a draft and renamed
 * into place, after which those of other builds are removed. standing_clock() gives callers the
 * part of the inputs that depends on the time.
 */
#include "tests/support/prepared_files.h"

#include "framework/runtime/dates.h"
#include "tests/support/sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Pads to 16 digits, so 255 gives 00000000000000ff; the 17th character is the terminating zero.
std::string hex(std::size_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016zx", value);
    return text;
}

/// A file as the build left it: a file that is made again gets another inode or time, even with the same bytes.
std::string identity_of(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return path.string() + " absent\n";
    return path.string() + ' ' + std::to_string(status.st_dev) + ' ' + std::to_string(status.st_ino) + ' ' +
           std::to_string(status.st_size) + ' ' + std::to_string(status.st_mtim.tv_sec) + '.' +
           std::to_string(status.st_mtim.tv_nsec) + '\n';
}

/// The program that runs, and the files that it ships beside it, which it reads as it makes books.
std::string build_identity(const fs::path& executable) {
    std::string identity = identity_of(executable);
    const fs::path shipped = executable.parent_path() / "share";
    std::vector<fs::path> files;
    if (std::error_code missing; fs::is_directory(shipped, missing))
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(shipped))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    // The folders are walked in no fixed order; unsorted, the same build could get another hash
    // and make everything again.
    std::ranges::sort(files);
    for (const fs::path& file : files)
        identity += identity_of(file);
    return identity;
}

/// Another build's folders of the same kind are of no use to anyone once this build has its own.
void remove_older_builds(const fs::path& root, const std::string& kind_prefix, const std::string& own_prefix) {
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        // A draft's name begins with a dot before the program's name, so it does not match, and
        // one that another process is still filling stays.
        if (name.starts_with(kind_prefix) && !name.starts_with(own_prefix)) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

} // namespace

fs::path prepared_folder(std::string_view kind, std::string_view inputs,
                         const std::function<void(const fs::path&)>& make) {
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    const std::string kind_prefix = executable.filename().string() + '-' + std::string(kind) + '-';
    const std::string own_prefix = kind_prefix + hex(std::hash<std::string>{}(build_identity(executable))) + '-';
    const fs::path root = build_path("prepared");
    const fs::path folder = root / (own_prefix + hex(std::hash<std::string_view>{}(inputs)));
    if (std::error_code absent; fs::is_directory(folder, absent))
        return folder;

    fs::create_directories(root);
    // The process number and a random number keep two drafts of the same folder apart. A draft
    // lies in the same root as its folder, so the rename stays within one file system and happens
    // in one step.
    const fs::path draft =
        root / ('.' + folder.filename().string() + '.' + std::to_string(getpid()) + '.' + hex(std::random_device{}()));
    fs::create_directory(draft);
    try {
        make(draft);
    } catch (...) {
        // A failure to remove the draft must not take the place of what `make` threw, which is
        // passed on.
        std::error_code ignored;
        fs::remove_all(draft, ignored);
        throw;
    }
    // Another process may have been quicker: its folder holds the same, and this one goes.
    std::error_code taken;
    // Renaming fails when the target already holds files, but replaces an empty folder.
    fs::rename(draft, folder, taken);
    if (taken) {
        std::error_code ignored;
        fs::remove_all(draft, ignored);
        // With no folder there, the rename failed for another reason than a quicker process, and
        // that reason is thrown.
        if (!fs::is_directory(folder))
            throw std::system_error(taken, "cannot make " + folder.string());
        return folder;
    }
    remove_older_builds(root, kind_prefix, own_prefix);
    return folder;
}

// Files of the same name in `to` are replaced; others there stay.
void copy_prepared(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::optional<std::string> standing_clock() {
    // set_clock_source() hands back the source that it replaces, so the source is taken out, asked
    // and put back. Between the two calls none is installed.
    ClockSource source = set_clock_source({});
    std::optional<ClockFields> now;
    if (source)
        now = source();
    set_clock_source(std::move(source));
    if (!now)
        return std::nullopt;
    // The numbers are not padded, as in 2024-3-5 9:7:0.0; the separators keep them apart.
    return std::to_string(now->year) + '-' + std::to_string(now->month) + '-' + std::to_string(now->day) + ' ' +
           std::to_string(now->hour) + ':' + std::to_string(now->minute) + ':' + std::to_string(now->second) + '.' +
           std::to_string(now->millisecond);
}
