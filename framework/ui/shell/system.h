// Small questions about the machine, and opening a document on it.
#pragma once

#include "framework/runtime/files/file_spec.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

std::optional<std::string> SHGetComputerName();
std::optional<std::string> SHGetUserName();

/// Of physical memory, in bytes.
struct MemoryStatus {
    std::int64_t total = 0;
    std::int64_t available = 0;
};
MemoryStatus SHGetMemoryStatus();

struct SystemVersion {
    int code = 0;
    int major = 0;
    int minor = 0;
};
/// What the program reports of its system wherever a record asks for it: always the newest kind that it knows.
constexpr SystemVersion SHGetWindowsVersion() { return {8, 6, 1}; }

enum class DisplayFeatures { Color = 0xC000 };
constexpr DisplayFeatures SHGetDisplayFeatures() { return DisplayFeatures::Color; }

/// Starts an executable file with those arguments, or opens any other with the desktop's program for it.
ErrorCode SHOpenDocument(const FileSpec& document, const std::vector<std::string>& arguments = {},
                         const FileSpec* working_folder = nullptr);
