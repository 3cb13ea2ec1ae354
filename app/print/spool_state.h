// What the spool's writer and reader share: the spool in memory, and the small helpers of its byte layout.
#pragma once

#include "app/print/spool.h"
#include "app/print/spool_format.h"
#include "framework/runtime/files/file.h"

#include <algorithm>
#include <cstring>

/// A band of the current page, read back: its stored items, its record and where it was printed.
struct StoredBand {
    PrintBand band;
    Placement placement = Placement::AtItsPlace;
};

struct Spool::State {
    SpoolHeader header{};
    std::string path;
    FileSpec spec;
    FileHandle file;
    SpoolFlag flags = SpoolFlag::None;
    std::uint32_t file_size = 0;
    /// Where the next page goes: in the file, or in `pages` without one.
    std::uint32_t write_at = 0;
    int current_page = 0;
    std::vector<SpoolIndexEntry> index;
    /// The page being written; without a file, all pages written so far.
    ByteVector pages;
    std::size_t page_start = 0;
    std::uint32_t page_bands = 0;
    /// The character spacing that a replay of the page has reached so far.
    std::int32_t spacing = 0;
    bool page_open = false;
    bool job_written = false;
    /// The current page, read back.
    std::vector<StoredBand> replay;
    LayoutHandle layout;
    OutputDriver* driver = nullptr;
};

namespace spool_bytes {

/// "__CS" as the first four bytes of a variable marker, read as a number.
inline constexpr std::int32_t spacing_marker = 0x5343'5F5F;

template <std::size_t N>
void copy_terminated(std::array<char, N>& target, std::string_view text) {
    target.fill('\0');
    std::memcpy(target.data(), text.data(), std::min(text.size(), N - 1));
}

template <std::size_t N>
std::string terminated(const std::array<char, N>& text) {
    return {text.data(), static_cast<std::size_t>(std::find(text.begin(), text.end(), '\0') - text.begin())};
}

template <PlainBytes T>
void append(ByteVector& buffer, const T& value) {
    const ByteView bytes = bytes_of(value);
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
}

inline void append(ByteVector& buffer, ByteView bytes) { buffer.insert(buffer.end(), bytes.begin(), bytes.end()); }

/// Reads a T at `offset` of `bytes`; false when it does not lie within.
template <PlainBytes T>
bool read_at(ByteView bytes, std::size_t offset, T& value) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return true;
}

inline bool writes_file(const Spool::State& state) { return has(state.flags, SpoolFlag::WriteFile); }
inline bool is_open(const Spool& spool) { return has(spool.state->flags, SpoolFlag::Open); }

} // namespace spool_bytes
