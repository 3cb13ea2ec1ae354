// Item lists: one block of numbered texts with ids, the same in memory and in the dictionary's message lists.
#pragma once

#include "framework/runtime/memory.h"
#include "framework/runtime/resources/resource_id.h"

#include <string>

class ResFile;

inline constexpr FourCharCode item_list_type = "cstr"_cc;

/// An item's number, from 1, or its id. The first item with an id answers for it.
using ItemKey = ResourceId;

// A block is checked whenever it is used: a damaged one is ER_PARAM. What finds or adds an item gives its number.

/// `max_items` 0 asks for 100.
ErrorCode TXListInit(ByteSpan block, int max_items = 0);
ErrorCode TXListReset(ByteSpan block);
ErrorCode TXListCount(ByteView block);
ErrorCode TXListFind(ByteView block, ItemKey item);

/// Copies as much as fits, and adds no terminator.
ErrorCode TXListGetText(ByteView block, ItemKey item, int* length, std::span<char> buffer);
/// The text lies inside the block.
ErrorCode TXListGetItem(ByteView block, ItemKey item, std::string_view& text);
ErrorCode TXListGetId(ByteView block, int number, ResourceId& id);

/// An id is there only once, except any_id.
ErrorCode TXListAdd(ByteSpan block, ResourceId id, std::string_view text);
ErrorCode TXListDelete(ByteSpan block, ItemKey item);

enum class TextMatch { Exact = 0, IgnoreCase = 0x1 };

/// The first item that begins with `start`; ER_PARAM when none does.
ErrorCode TXListFindText(ByteView block, std::string_view start, std::string_view* text = nullptr,
                         TextMatch match = TextMatch::Exact);

/// In a value list an item is 32 bits, as a rule the handle of another list.
ErrorCode TXListAddValue(ByteSpan block, ResourceId id, std::uint32_t value);
ErrorCode TXListGetHandle(ByteView block, ItemKey item, std::uint32_t& value);
ErrorCode TXListAddValue(ByteSpan block, ResourceId id, MemHandle handle);
ErrorCode TXListGetHandle(ByteView block, ItemKey item, MemHandle& handle);

struct ListItem {
    ResourceId id;
    std::string text;
};

/// Makes a block that holds these items and has no room to spare. Ids may repeat.
ErrorCode build_item_list(ByteVector& block, std::span<const ListItem> items);

/// A list that owns its block.
struct ListRef {
    FourCharCode code = FourCharCode::None;
    ByteVector block;
};

ErrorCode TXLoadListResource(ListRef& list, ResFile& file, FourCharCode type, ResourceId id);
ErrorCode TXListRefNew(ListRef& list, FourCharCode code, int average_item_size, int max_items);
ErrorCode TXListRefReset(ListRef& list);
void TXListRefDispose(ListRef& list);
/// The block, for the operations on blocks. It stays in place until the list is made, loaded or disposed of again.
ByteSpan TXListRefLock(ListRef& list);

ErrorCode TXListRefGetText(const ListRef& list, ItemKey item, std::string& text);
ErrorCode TXListRefGetId(const ListRef& list, int number, ResourceId& id);
ErrorCode TXListRefAdd(ListRef& list, ResourceId id, std::string_view text);
ErrorCode TXListRefDelete(ListRef& list, ItemKey item);
ErrorCode TXListRefCount(const ListRef& list);
