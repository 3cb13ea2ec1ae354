// A temporary folder of the benchmark process, which outlives the sandboxes and goes with the process.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class RunFolder {
public:
    /// Named by the prefix and the process's id.
    explicit RunFolder(std::string_view prefix);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    /// The name in the folder, which is made when first asked for.
    std::filesystem::path operator/(std::string_view name) const;

private:
    std::filesystem::path path_;
};
