// The private folder of a test or benchmark, and the files and programs around it. Needs no test framework.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

/// A fresh temporary folder that holds HOME, MOXAL_HOME and the XDG folders and is the current folder while it lives.
/// Every test runs inside one.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

private:
    std::filesystem::path previous_folder_;
};

std::filesystem::path sandbox_path(std::string_view relative = {});
std::filesystem::path source_path(std::string_view relative);
std::filesystem::path build_path(std::string_view relative);

std::string read_file(const std::filesystem::path& path);
/// Creates the missing folders.
void write_file(const std::filesystem::path& path, std::string_view content);

struct ProgramResult {
    int exit_code; ///< 128 + the signal when one ended it
    std::string output;
    std::string errors;
};

/// Runs a program to its end, without a shell.
ProgramResult run_program(const std::vector<std::string>& arguments, std::string_view input = {});

/// Runs a script of the source tree with Debian's Python, which has the packages of packages.txt.
ProgramResult run_python(std::string_view script, std::vector<std::string> arguments = {}, std::string_view input = {});
