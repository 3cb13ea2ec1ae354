// What the compilers write: generated C++, and files that are touched only when their content changes.
#pragma once

#include "framework/runtime/four_char_code.h"
#include "tools/source/source.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace source {

/// Windows-1252 as a C++ string literal, quotes included.
std::string cpp_text(std::string_view text);

/// `"DBCF"_cc`, or `FourCharCode::None`.
std::string cpp_code(FourCharCode code);

/// `0x1F`
std::string cpp_hex(std::uint32_t value);

std::string join(const std::vector<std::string>& parts, std::string_view separator = ", ");

/// A generated header or source file.
class CppFile {
public:
    /// A path from the root, or `<array>`.
    void include(std::string_view header);

    /// Appends one or more lines; the last needs no line end.
    void add(std::string_view lines);

    const std::set<std::string>& includes() const { return includes_; }
    const std::string& body() const { return body_; }

    std::string as_header(std::string_view origin) const;
    std::string as_source(std::string_view origin) const;

private:
    std::string includes_and_body() const;

    std::set<std::string> includes_;
    std::string body_;
};

/// Contents by path. A compiler collects all of them before it writes one, so that a fault leaves no partial output.
using OutputFiles = std::map<std::string, std::string>;

/// Leaves alone each file that already has its content, so that what depends on it is not built again.
void write_files(const OutputFiles& files);

/// `wanted_at` is blamed when the file cannot be read.
std::string read_file(const std::string& path, const Location& wanted_at);

/// The files in a folder and below that end in `extension`, sorted.
std::vector<std::string> find_files(const std::string& folder, std::string_view extension);

/// `records/core/syst.rec` and `.h` give `records/core/syst.h`.
std::string with_extension(const std::string& path, std::string_view extension);

/// A compiler's `main`. The arguments are read like a line of source: `name=program resources`. Prints the error.
int run_compiler(int argc, char** argv, const std::function<void(const Node& arguments)>& compile);

} // namespace source
