#include "framework/runtime/resources/item_list.h"

#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text_tools.h"

#include <algorithm>

namespace {

constexpr int usual_max_items = 100;
constexpr std::ptrdiff_t max_item_length = INT16_MAX;

struct ListHeader {
    Int32 reserve1;
    Int32 reserve2;
    Int32 block_size;
    Int32 count;
    Int32 max_items;
    Int32 data_offset;
    Int32 data_used;
    Int32 data_capacity;
    Int32 spare_count;
};

/// The items come first, in order. The spares, which keep the storage of deleted items, come last.
struct Slot {
    Int32 id;
    Int32 offset; ///< in the data; in a value list, the value
    Int16 length;
};

static_assert(sizeof(ListHeader) == 36 && sizeof(Slot) == 10);

constexpr std::int64_t data_offset_for(std::int64_t max_items) {
    return static_cast<std::int64_t>(sizeof(ListHeader)) + max_items * static_cast<std::int64_t>(sizeof(Slot));
}

/// The parts of a block whose header agrees with its size.
template <class Byte>
struct List {
    template <class T>
    using Part = std::conditional_t<std::is_const_v<Byte>, const T, T>;

    Part<ListHeader>* header = nullptr;
    std::span<Part<Slot>> slots;
    std::span<Byte> data;

    ErrorCode attach(std::span<Byte> block) {
        if (block.size() < sizeof(ListHeader))
            return ER_PARAM;
        header = reinterpret_cast<Part<ListHeader>*>(block.data());
        const ListHeader& sizes = *header;
        if (sizes.count < 0 || sizes.spare_count < 0 || std::int64_t{sizes.count} + sizes.spare_count > sizes.max_items)
            return ER_PARAM;
        if (sizes.data_offset != data_offset_for(sizes.max_items) || sizes.data_used < 0 ||
            sizes.data_used > sizes.data_capacity ||
            std::int64_t{sizes.data_offset} + sizes.data_capacity > std::ssize(block))
            return ER_PARAM;
        slots = {reinterpret_cast<Part<Slot>*>(header + 1), static_cast<std::size_t>(sizes.max_items)};
        data = block.subspan(sizes.data_offset, sizes.data_capacity);
        return ok;
    }

    ErrorCode find_id(ResourceId id) const {
        for (int number = 1; number <= header->count; ++number)
            if (slots[number - 1].id == id.value())
                return number;
        return ER_NOT_FOUND;
    }

    ErrorCode find(ItemKey item) const {
        if (item.is_code())
            return find_id(item);
        return item.value() >= 1 && item.value() <= header->count ? item.value() : ER_NOT_FOUND;
    }

    ErrorCode get_text(const Slot& slot, std::string_view& text) const {
        if (slot.length == 0) {
            text = {};
            return ok;
        }
        if (slot.offset < 0 || slot.length < 0 || slot.offset > std::ssize(data) - slot.length)
            return ER_RANGE;
        text = text_of(data.subspan(slot.offset, slot.length));
        return ok;
    }
};

using ReadList = List<const std::uint8_t>;
using WriteList = List<std::uint8_t>;

/// Gives the next item's slot the storage for `length` bytes.
ErrorCode find_storage(WriteList& list, std::ptrdiff_t length) {
    ListHeader& header = *list.header;
    const std::span<Slot> unused = list.slots.subspan(header.count);
    if (std::ssize(unused) > header.spare_count) {
        if (length > header.data_capacity - header.data_used)
            return ER_FULL;
        unused.front().offset = header.data_used;
        header.data_used += static_cast<int>(length);
        return ok;
    }

    const auto spare = std::ranges::find_if(unused, [&](const Slot& slot) { return slot.length >= length; });
    if (spare == unused.end())
        return ER_FULL;
    std::string_view former_text;
    TRY(list.get_text(*spare, former_text));
    std::swap(*spare, unused.front());
    --header.spare_count;
    return ok;
}

ErrorCode append_item(WriteList& list, ResourceId id, std::string_view text) {
    if (std::ssize(text) > max_item_length)
        return ER_PARAM;
    TRY(find_storage(list, std::ssize(text)));
    Slot& slot = list.slots[list.header->count];
    slot.id = id.value();
    slot.length = static_cast<std::int16_t>(text.size());
    if (!text.empty())
        std::ranges::copy(text, &list.data[slot.offset]);
    return (++list.header->count).get();
}

ErrorCode make_block(ByteVector& block, std::int64_t max_items, std::int64_t data_size) {
    const std::int64_t size = data_offset_for(max_items) + data_size;
    if (size > INT32_MAX)
        return ER_NO_MEMORY;
    block.assign(size, 0);
    return ok;
}

void lay_out(ByteSpan block, int max_items) {
    const int size = static_cast<int>(block.size());
    const int data_offset = static_cast<int>(data_offset_for(max_items));
    const ListHeader header{
        .block_size = size, .max_items = max_items, .data_offset = data_offset, .data_capacity = size - data_offset};
    std::ranges::copy(bytes_of(header), block.begin());
}

} // namespace

ErrorCode TXListInit(ByteSpan block, int max_items) {
    if (max_items == 0)
        max_items = usual_max_items;
    if (max_items < 0 || std::ssize(block) < data_offset_for(max_items))
        return ER_PARAM;
    lay_out(block, max_items);
    return ok;
}

ErrorCode TXListReset(ByteSpan block) {
    WriteList list;
    TRY(list.attach(block));
    list.header->count = 0;
    list.header->spare_count = 0;
    list.header->data_used = 0;
    return ok;
}

ErrorCode TXListCount(ByteView block) {
    ReadList list;
    TRY(list.attach(block));
    return list.header->count.get();
}

ErrorCode TXListFind(ByteView block, ItemKey item) {
    ReadList list;
    TRY(list.attach(block));
    return list.find(item);
}

ErrorCode TXListGetText(ByteView block, ItemKey item, int* length, std::span<char> buffer) {
    std::string_view text;
    const int number = TRY_VALUE(TXListGetItem(block, item, text));
    text.copy(buffer.data(), buffer.size());
    if (length)
        *length = static_cast<int>(text.size());
    return number;
}

ErrorCode TXListGetItem(ByteView block, ItemKey item, std::string_view& text) {
    ReadList list;
    TRY(list.attach(block));
    const int number = TRY_VALUE(list.find(item));
    TRY(list.get_text(list.slots[number - 1], text));
    return number;
}

ErrorCode TXListGetId(ByteView block, int number, ResourceId& id) {
    ReadList list;
    TRY(list.attach(block));
    if (number < 1 || number > list.header->count)
        return ER_PARAM;
    id = list.slots[number - 1].id.get();
    return number;
}

ErrorCode TXListAdd(ByteSpan block, ResourceId id, std::string_view text) {
    WriteList list;
    TRY(list.attach(block));
    if (id != any_id && list.find_id(id).succeeded())
        return ER_DUPLICATE;
    return append_item(list, id, text);
}

ErrorCode TXListDelete(ByteSpan block, ItemKey item) {
    WriteList list;
    TRY(list.attach(block));
    const int number = TRY_VALUE(list.find(item));
    Slot spare = list.slots[number - 1];
    spare.id = 0;
    std::shift_left(list.slots.begin() + (number - 1), list.slots.begin() + list.header->count.get(), 1);
    --list.header->count;
    ++list.header->spare_count;
    list.slots[list.header->max_items - list.header->spare_count] = spare;
    return number;
}

ErrorCode TXListFindText(ByteView block, std::string_view start, std::string_view* text, TextMatch match) {
    const auto compared = [&](char character) { return match == TextMatch::Exact ? character : TXToUpper(character); };
    ReadList list;
    TRY(list.attach(block));
    for (int number = 1; number <= list.header->count; ++number) {
        std::string_view item;
        TRY(list.get_text(list.slots[number - 1], item));
        if (std::ranges::equal(item.substr(0, start.size()), start, {}, compared, compared)) {
            if (text)
                *text = item;
            return number;
        }
    }
    return ER_PARAM;
}

ErrorCode TXListAddValue(ByteSpan block, ResourceId id, std::uint32_t value) {
    WriteList list;
    TRY(list.attach(block));
    if (list.find_id(id).succeeded())
        return ER_PARAM;
    const int number = TRY_VALUE(append_item(list, id, {}));
    list.slots[number - 1].offset = static_cast<std::int32_t>(value);
    return number;
}

ErrorCode TXListGetHandle(ByteView block, ItemKey item, std::uint32_t& value) {
    ReadList list;
    TRY(list.attach(block));
    const int number = TRY_VALUE(list.find(item));
    value = static_cast<std::uint32_t>(list.slots[number - 1].offset);
    return number;
}

ErrorCode TXListAddValue(ByteSpan block, ResourceId id, MemHandle handle) {
    return TXListAddValue(block, id, to_underlying(handle));
}

ErrorCode TXListGetHandle(ByteView block, ItemKey item, MemHandle& handle) {
    std::uint32_t value = 0;
    const int number = TRY_VALUE(TXListGetHandle(block, item, value));
    handle = MemHandle{value};
    return number;
}

ErrorCode build_item_list(ByteVector& block, std::span<const ListItem> items) {
    std::int64_t data_size = 0;
    for (const ListItem& item : items)
        data_size += std::ssize(item.text);
    TRY(make_block(block, std::ssize(items), data_size));
    lay_out(block, static_cast<int>(items.size()));

    WriteList list;
    TRY(list.attach(block));
    for (const ListItem& item : items)
        TRY(append_item(list, item.id, item.text));
    return ok;
}

ErrorCode TXLoadListResource(ListRef& list, ResFile& file, FourCharCode type, ResourceId id) {
    list = {.code = type};
    TRY(RFLoadIntoBuffer(file, type, id, list.block));
    TRY(TXListCount(list.block));
    return ok;
}

ErrorCode TXListRefNew(ListRef& list, FourCharCode code, int average_item_size, int max_items) {
    if (average_item_size < 0 || max_items < 0)
        return ER_PARAM;
    list.code = code;
    TRY(make_block(list.block, max_items, std::int64_t{max_items} * average_item_size));
    return TXListInit(list.block, max_items);
}

ErrorCode TXListRefReset(ListRef& list) { return TXListReset(list.block); }

void TXListRefDispose(ListRef& list) { list.block = ByteVector(); }

ByteSpan TXListRefLock(ListRef& list) { return list.block; }

ErrorCode TXListRefGetText(const ListRef& list, ItemKey item, std::string& text) {
    std::string_view found;
    const int number = TRY_VALUE(TXListGetItem(list.block, item, found));
    text = found;
    return number;
}

ErrorCode TXListRefGetId(const ListRef& list, int number, ResourceId& id) {
    return TXListGetId(list.block, number, id);
}

ErrorCode TXListRefAdd(ListRef& list, ResourceId id, std::string_view text) { return TXListAdd(list.block, id, text); }
ErrorCode TXListRefDelete(ListRef& list, ItemKey item) { return TXListDelete(list.block, item); }
ErrorCode TXListRefCount(const ListRef& list) { return TXListCount(list.block); }
