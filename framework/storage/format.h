// The bytes of a store: its pages, their kinds and the numbers in them, which are big-endian.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <array>
#include <cstdint>

namespace fi {

inline constexpr std::uint32_t page_size = 1024;
inline constexpr std::uint32_t no_page = 0xFFFFFFFF;
/// The store's main index set, whose tree 0 is the object directory.
inline constexpr std::uint32_t main_set_page = 1024;
/// Every page begins with kind, own offset, link, and three kind-specific fields.
inline constexpr std::size_t page_head_size = 20;

using PageImage = std::array<std::uint8_t, page_size>;

inline std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
inline std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
inline void put32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 24);
    p[1] = static_cast<std::uint8_t>(value >> 16);
    p[2] = static_cast<std::uint8_t>(value >> 8);
    p[3] = static_cast<std::uint8_t>(value);
}
inline void put16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value);
}
inline std::uint32_t get32_little(const std::uint8_t* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}
inline void put32_little(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
/// Big-endian or little-endian, as `big` says.
inline void put32(std::uint8_t* p, std::uint32_t value, bool big) {
    if (big)
        put32(p, value);
    else
        put32_little(p, value);
}

/// The kinds of page, by the code in their first four bytes.
enum class PageKind : std::uint32_t {
    NamedStore = code_value("*BJM"_cc),  ///< header of a store of named objects
    DirectStore = code_value("*CLU"_cc), ///< header of a store used directly, as a card index
    IndexSet = code_value("*CHK"_cc),
    Free = code_value("*FRE"_cc),
    Empty = code_value("*NUL"_cc),
    TreeRoot = code_value("*BRO"_cc),
    TreeNode = code_value("*BTR"_cc),
    ListRoot = code_value("*LSR"_cc),
    ListPage = code_value("*LSA"_cc),
    Data = code_value("*DAT"_cc),
};

/// The number by which the checks report a kind; -1 for an unknown one.
int page_kind_number(std::uint32_t kind);

/// Every page begins with its kind, its own offset and a link whose meaning its kind gives.
inline constexpr std::size_t page_kind_at = 0;
inline constexpr std::size_t page_own_offset_at = 4;
inline constexpr std::size_t page_link_at = 8;

inline std::uint32_t page_kind(const std::uint8_t* page) { return get32(page + page_kind_at); }
inline std::uint32_t page_own_offset(const std::uint8_t* page) { return get32(page + page_own_offset_at); }
inline std::uint32_t page_link(const std::uint8_t* page) { return get32(page + page_link_at); }
inline void set_page_head(std::uint8_t* page, PageKind kind, std::uint32_t own_offset) {
    put32(page + page_kind_at, static_cast<std::uint32_t>(kind));
    put32(page + page_own_offset_at, own_offset);
}
inline bool is_page_offset(std::uint32_t offset) { return offset % page_size == 0; }

// The File Index Package's own failures.
inline constexpr ErrorCode FI_KEY_NOT_FOUND = package_error(ErrorPackage::FileIndex, 1);
inline constexpr ErrorCode FI_END_OF_TREE = package_error(ErrorPackage::FileIndex, 2);
inline constexpr ErrorCode FI_NO_TREE = package_error(ErrorPackage::FileIndex, 3);
inline constexpr ErrorCode FI_TREE_IN_USE = package_error(ErrorPackage::FileIndex, 4);
inline constexpr ErrorCode FI_DUPLICATE_KEY = package_error(ErrorPackage::FileIndex, 5);
inline constexpr ErrorCode FI_BAD_PAGE_OFFSET = package_error(ErrorPackage::FileIndex, 6);
inline constexpr ErrorCode FI_BAD_ENTRY_LENGTH = package_error(ErrorPackage::FileIndex, 7);
inline constexpr ErrorCode FI_WRONG_PAGE_KIND = package_error(ErrorPackage::FileIndex, 8);
inline constexpr ErrorCode FI_OFFSET_MISMATCH = package_error(ErrorPackage::FileIndex, 9);
inline constexpr ErrorCode FI_RECOUNT_FAILED = package_error(ErrorPackage::FileIndex, 11);
inline constexpr ErrorCode FI_NO_PAGE = package_error(ErrorPackage::FileIndex, 12);

// General numbers that the package gives a meaning of its own.
inline constexpr ErrorCode FI_NAME_EXISTS = package_error(ErrorPackage::General, 10);
inline constexpr ErrorCode FI_BEYOND_END = package_error(ErrorPackage::General, 11);
inline constexpr ErrorCode FI_NO_JOURNAL = package_error(ErrorPackage::General, 24);
/// The end of a stream.
inline constexpr ErrorCode FI_END_OF_FILE = -38;
/// A name that the directory does not hold.
inline constexpr ErrorCode FI_NO_SUCH_OBJECT = -2;

} // namespace fi
