/*
 * The constructor only works out the path; the folder appears at the operator's first use and goes
 * with the destructor.
 */
#include "benchmarks/harness/run_folder.h"

#include <unistd.h>

RunFolder::RunFolder(std::string_view prefix)
    : path_(std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(getpid()))) {}

RunFolder::~RunFolder() { std::filesystem::remove_all(path_); }

std::filesystem::path RunFolder::operator/(std::string_view name) const {
    std::filesystem::create_directories(path_);
    return path_ / name;
}
