// What the tests of files and resource files share.
#pragma once

#include "framework/runtime/files/file_spec.h"
#include "tests/support/testing.h"

#include <sys/resource.h>

#include <csignal>

inline void PrintTo(const FileSpec& spec, std::ostream* out) { *out << to_utf8(FASpecToPath(spec)); }

/// In the sandbox, which is the current folder.
inline FileSpec local(std::string_view path) { return spec_from_native_path(path); }

/// While it lives, the disk seems full to a file that would grow beyond that size.
class DiskLimit {
public:
    explicit DiskLimit(rlim_t size) : previous_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        const rlimit limit{size, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit previous_;
    void (*previous_handler_)(int);
};
