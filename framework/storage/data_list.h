// Streams of bytes in data pages of 1004 bytes, and the data lists that say which page holds which part: append-only
// trees of list pages with 247 entries each.
#pragma once

#include "framework/runtime/dates.h"
#include "framework/storage/index_set.h"

struct CacheBuffer;

/// Kept in the object info.
struct FIListRoot {
    std::uint32_t root = 0; ///< 0: no stream
    std::uint32_t element_size = 0;
    std::uint32_t unused = fi::no_page;
    std::uint32_t per_page = 0;
    std::uint32_t capacity = 0;
    std::uint32_t elements = 0;
    std::uint32_t tail = 0;

    static constexpr std::size_t stored_size = 28;
    void read(const std::uint8_t* bytes);
    void write(std::uint8_t* bytes) const;
};

/// What a named object says of itself, at the start of its index set's data.
struct FIObjectInfo {
    FourCharCode type = FourCharCode::None;
    std::uint32_t size = 0;
    std::uint16_t version = 0;
    DateTime created{};
    DateTime modified{};
    FIListRoot list;

    static constexpr std::size_t stored_size = 54;
    void read(const std::uint8_t* bytes);
    void write(std::uint8_t* bytes) const;
};

inline constexpr std::uint32_t stream_page_bytes = 1004;
inline constexpr std::uint32_t list_entries = 247;

ErrorCode FIListCreate(FIStore& store, FIListRoot& root, std::uint32_t element_size);
/// The element at an index from 0.
ErrorCode FIListLookup(FIStore& store, const FIListRoot& root, std::uint32_t index, std::uint32_t& element);
ErrorCode FIListAppend(FIStore& store, FIListRoot& root, std::uint32_t element);
/// Frees the list's pages and, in a stream's list, its data pages.
ErrorCode FIListFree(FIStore& store, std::uint32_t root_page, bool free_elements = true);
/// ER_NO_RESOURCE when a page of the list or a data page is not what it should be.
ErrorCode FIListCheck(FIStore& store, const FIListRoot& root, FIWalkReport& report);

/// The part of an object handle that reaches its stream.
struct FIStream {
    bool active = false;
    bool info_changed = false;
    bool page_changed = false;
    bool list_changed = false;
    std::uint32_t position = 0;
    std::uint32_t size = 0;
    std::uint32_t page_offset = 0;
    std::int64_t page_index = -1;
    std::uint32_t in_page = 0;
    std::uint32_t left_in_page = 0;
    CacheBuffer* page = nullptr; ///< pinned while it is current
};

struct FIObjectHandle;

ErrorCode FIStreamPosition(FIObjectHandle& handle, std::int64_t position, bool writing);
/// The bytes written; the handle's last error says why fewer.
ErrorCode FIStreamWrite(FIObjectHandle& handle, ByteView data, SeekFrom from, std::int64_t offset);
ErrorCode FIStreamRead(FIObjectHandle& handle, ByteSpan buffer, SeekFrom from, std::int64_t offset);
/// With `flush`, the store's pages, the journal and the file as well.
ErrorCode FIStreamSync(FIObjectHandle& handle, bool flush);
ErrorCode FIStreamWriteInfo(FIObjectHandle& handle);
void FIStreamRelease(FIObjectHandle& handle);
