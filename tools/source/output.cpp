#include "tools/source/output.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace source {

namespace {

std::optional<std::string> content_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file || std::filesystem::is_directory(path))
        return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    return std::move(content).str();
}

void replace_file(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(std::filesystem::absolute(path).parent_path());
    const std::string temporary = path.string() + ".new";
    std::ofstream file(temporary, std::ios::binary);
    file << content;
    file.close();
    if (!file)
        fail({temporary}, "cannot be written");
    std::filesystem::rename(temporary, path);
}

std::string banner(std::string_view origin) { return "// Generated from " + std::string(origin) + "; do not edit.\n"; }

} // namespace

std::string cpp_text(std::string_view text) {
    std::string literal = "\"";
    for (const unsigned char byte : text) {
        if (byte == '"' || byte == '\\' || (byte == '?' && literal.back() == '?')) {
            literal += {'\\', static_cast<char>(byte)};
        } else if (byte >= ' ' && byte <= '~') {
            literal += static_cast<char>(byte);
        } else {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            literal += octal;
        }
    }
    return literal + '"';
}

std::string cpp_code(FourCharCode code) {
    return code == FourCharCode::None ? "FourCharCode::None" : cpp_text(code_to_text(code)) + "_cc";
}

std::string cpp_hex(std::uint32_t value) {
    char digits[11];
    std::snprintf(digits, sizeof digits, "0x%X", value);
    return digits;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (const std::string& part : parts) {
        if (&part != &parts.front())
            joined += separator;
        joined += part;
    }
    return joined;
}

void CppFile::include(std::string_view header) { includes_.emplace(header); }

void CppFile::add(std::string_view lines) {
    body_ += lines;
    if (!lines.ends_with('\n'))
        body_ += '\n';
}

std::string CppFile::as_header(std::string_view origin) const {
    return banner(origin) + "#pragma once\n" + includes_and_body();
}

std::string CppFile::as_source(std::string_view origin) const { return banner(origin) + includes_and_body(); }

std::string CppFile::includes_and_body() const {
    std::string text = "\n";
    for (const std::string& header : includes_)
        text += "#include " + (header.starts_with('<') ? header : '"' + header + '"') + "\n";
    return text + "\n" + body_;
}

void write_files(const OutputFiles& files) {
    for (const auto& [path, content] : files)
        if (content_of(path) != content)
            replace_file(path, content);
}

std::string read_file(const std::string& path, const Location& wanted_at) {
    std::optional<std::string> content = content_of(path);
    if (!content)
        throw Error(wanted_at.text() + ": cannot read " + path);
    return std::move(*content);
}

std::vector<std::string> find_files(const std::string& folder, std::string_view extension) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == extension)
            paths.push_back(entry.path().string());
    std::ranges::sort(paths);
    return paths;
}

std::string with_extension(const std::string& path, std::string_view extension) {
    return std::filesystem::path(path).replace_extension(extension).string();
}

int run_compiler(int argc, char** argv, const std::function<void(const Node& arguments)>& compile) {
    Node arguments{.where = {argv[0]}};
    for (const std::string& argument : std::vector<std::string>(argv + 1, argv + argc)) {
        const std::size_t sign = argument.find('=');
        arguments.tokens.push_back(sign == std::string::npos
                                       ? Token{.value = argument}
                                       : Token{.key = argument.substr(0, sign), .value = argument.substr(sign + 1)});
    }
    try {
        compile(arguments);
        return 0;
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

} // namespace source
