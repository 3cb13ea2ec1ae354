// What the tests of files and resource files share.
#pragma once

#include "framework/runtime/files/file_spec.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/testing.h"

inline void PrintTo(const FileSpec& spec, std::ostream* out) { *out << to_utf8(FASpecToPath(spec)); }

/// In the sandbox, which is the current folder.
inline FileSpec local(std::string_view path) { return spec_from_native_path(path); }
