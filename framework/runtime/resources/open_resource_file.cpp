#include "framework/runtime/resources/open_resource_file.h"

#include <algorithm>
#include <utility>

namespace resources {
namespace {

constexpr int map_growth_step = 1024;

ResourceHeader deleted_header(FourCharCode former_type, ResourceId id, int size) {
    return {deleted_resource_type, id, ResourceId(former_type).value(), size};
}

bool belongs_in_map(const ResourceHeader& header) {
    const FourCharCode type = header.type == deleted_resource_type ? ResourceId(header.extra).code() : header.type;
    return type != file_header_type && type != resource_map_type;
}

MapEntry entry_for(const ResourceHeader& header, int position) {
    return {header.type, header.id, position, header.size};
}

bool fits(int position, int size, int file_size) {
    return position >= 0 && size >= 0 && std::int64_t{position} + header_size + size <= file_size;
}

} // namespace

void OpenResourceFile::convert_words(ByteSpan words) const {
    if (is_big_endian())
        for (std::size_t at = 0; at < words.size(); at += sizeof(std::uint32_t))
            std::ranges::reverse(words.subspan(at, sizeof(std::uint32_t)));
}

ErrorCode OpenResourceFile::read_header(int position, ResourceHeader& header) {
    if (!fits(position, 0, TRY_VALUE(FIObjSize(object_))))
        return ER_END_OF_FILE;
    TRY(FIObjReadAll(object_, writable_bytes_of(header), SeekFrom::Start, position));
    convert_words(writable_bytes_of(header));
    return ok;
}

ErrorCode OpenResourceFile::write_header(int position, ResourceHeader header) {
    convert_words(writable_bytes_of(header));
    return FIObjWriteAll(object_, bytes_of(header), SeekFrom::Start, position);
}

/// Gives the position. The rest of the header's size after `data` is zeros.
ErrorCode OpenResourceFile::append(const ResourceHeader& header, ByteView data) {
    ByteVector block(std::size_t{header_size} + header.size);
    std::ranges::copy(data, std::ranges::copy(bytes_of(header), block.begin()).out);
    convert_words(ByteSpan(block).first(header_size));
    const int position = TRY_VALUE(FIObjSize(object_));
    TRY(FIObjWriteAll(object_, block, SeekFrom::Start, position));
    return position;
}

ErrorCode OpenResourceFile::read_map() {
    ResourceHeader start;
    if (const ErrorCode read = read_header(0, start); read.failed())
        return read == ER_END_OF_FILE ? ER_PARAM : read;
    if (start.type != file_header_type || start.extra < 0)
        return ER_PARAM;

    // A position that leads to no map leaves a file that is scanned, like one made without a map.
    ResourceHeader map;
    if (const ErrorCode read = read_header(start.extra, map); read != ER_END_OF_FILE)
        TRY(read);
    if (start.extra > 0 && map.type == resource_map_type && map.id == any_id) {
        const int count = map.extra;
        if (!fits(start.extra, map.size, TRY_VALUE(FIObjSize(object_))) || count < 0 || count > map.size / header_size)
            return ER_RANGE;
        has_map_ = true;
        map_position_ = start.extra;
        map_room_ = map.size;
        for (int slot = 0; slot < count; ++slot) {
            MapEntry entry;
            TRY(FIObjReadAll(object_, writable_bytes_of(entry)));
            convert_words(writable_bytes_of(entry));
            map_.append(entry);
        }
    }
    return FIObjSeek(object_, SeekFrom::Start, 0);
}

/// ER_NOT_FOUND when the entry does not lead to the resource that it describes.
ErrorCode OpenResourceFile::read_entry_header(const MapEntry& entry, ResourceHeader& header) {
    if (!fits(entry.position, entry.size, TRY_VALUE(FIObjSize(object_))))
        return ER_NOT_FOUND;
    ResourceHeader found;
    TRY(read_header(entry.position, found));
    if (entry_for(found, entry.position) != entry)
        return ER_NOT_FOUND;
    header = found;
    return ok;
}

ErrorCode OpenResourceFile::find_in_map(ResourceHeader& header) {
    if (const std::optional<int> slot = map_.find(header.type, header.id)) {
        if (const ErrorCode read = read_entry_header(map_.entries()[*slot], header); read != ER_NOT_FOUND)
            return read;
    } else if (map_is_complete_) {
        return ER_NOT_FOUND;
    }
    TRY(rebuild_map());
    const std::optional<int> slot = map_.find(header.type, header.id);
    return slot ? read_entry_header(map_.entries()[*slot], header) : ER_NOT_FOUND;
}

ErrorCode OpenResourceFile::find_by_scan(ResourceHeader& header) {
    ResourceCursor cursor{header.type, header.id};
    if (TRY_VALUE(next(cursor)) == no_more_entries)
        return cursor.next_position < TRY_VALUE(FIObjSize(object_)) ? ER_END_OF_FILE : ER_NOT_FOUND;
    header = cursor.header;
    return ok;
}

ErrorCode OpenResourceFile::find(ResourceHeader& header) {
    if (!has_map_)
        return find_by_scan(header);
    const ErrorCode found = find_in_map(header);
    if (found != ER_NOT_FOUND)
        return found;
    if (header.type == any_type || is_reserved_type(header.type))
        return find_by_scan(header);
    return is_damaged_ ? ER_RANGE : ER_NOT_FOUND;
}

ErrorCode OpenResourceFile::next(ResourceCursor& cursor) {
    const int file_size = TRY_VALUE(FIObjSize(object_));
    do {
        if (!fits(cursor.next_position, 0, file_size))
            return no_more_entries;
        cursor.position = cursor.next_position;
        TRY(read_header(cursor.position, cursor.header));
        cursor.header.size = std::max(cursor.header.size, 0);
        if (!fits(cursor.position, cursor.header.size, file_size))
            return ER_RANGE;
        cursor.next_position += header_size + cursor.header.size;
    } while (!matches_resource(cursor.header.type, cursor.header.id, cursor.type, cursor.id));
    return ok;
}

/// The headers by position, as far as their sizes make sense. Gives where that ends.
ErrorCode OpenResourceFile::read_chain(Chain& chain) {
    const int file_size = TRY_VALUE(FIObjSize(object_));
    int position = 0;
    for (ResourceHeader header; fits(position, 0, file_size); position += header_size + header.size) {
        TRY(read_header(position, header));
        if (!fits(position, header.size, file_size))
            break;
        chain.emplace_hint(chain.end(), position, header);
    }
    return position;
}

/// Keeps, in their order, the entries that are still true, and adds what they leave out.
ErrorCode OpenResourceFile::rebuild_map() {
    Chain unmapped;
    chain_end_ = TRY_VALUE(read_chain(unmapped));
    is_damaged_ |= !unmapped.contains(map_position_);

    ResourceMap rebuilt;
    for (const MapEntry& entry : map_.entries()) {
        const auto link = unmapped.find(entry.position);
        if (link == unmapped.end()) {
            // No stop leaves an entry beside the chain. What can still be reached through it stays readable.
            is_damaged_ = true;
            if (ResourceHeader header; read_entry_header(entry, header).succeeded())
                rebuilt.append(entry);
        } else if (entry_for(link->second, link->first) == entry && belongs_in_map(link->second)) {
            rebuilt.append(entry);
            unmapped.erase(link);
        }
    }

    abandoned_.clear();
    for (const auto& [position, header] : unmapped) {
        if (!belongs_in_map(header))
            continue;
        if (header.type != deleted_resource_type && rebuilt.find_exact(header.type, header.id))
            abandoned_.push_back(entry_for(header, position));
        else
            rebuilt.append(entry_for(header, position));
    }

    map_changed_ |= rebuilt.entries() != map_.entries();
    map_ = std::move(rebuilt);
    map_is_complete_ = true;
    return ok;
}

/// Clears away what a stop has left, so that it can neither hide nor outlive what is written from now on.
ErrorCode OpenResourceFile::prepare_for_change() {
    if (!has(flags_, ResOpen::Write))
        return ER_ACCESS_DENIED;
    if (is_changing_)
        return ok;
    if (has_map_) {
        TRY(rebuild_map());
    } else {
        Chain chain;
        chain_end_ = TRY_VALUE(read_chain(chain));
    }
    if (is_damaged_)
        return ER_RANGE;
    TRY(cover_torn_end());
    for (const MapEntry& entry : std::exchange(abandoned_, {})) {
        map_.append(entry);
        TRY(free_slot(static_cast<int>(map_.entries().size()) - 1));
    }
    is_changing_ = true;
    return ok;
}

/// Turns the start of a resource that was never finished into a free slot, so that what is appended after it can be
/// reached header by header.
ErrorCode OpenResourceFile::cover_torn_end() {
    const int torn_size = TRY_VALUE(FIObjSize(object_)) - chain_end_;
    if (torn_size == 0)
        return ok;
    // A stop cuts the last resource short. A negative size was never written here, and the scan steps over it.
    if (ResourceHeader torn; torn_size >= header_size) {
        TRY(read_header(chain_end_, torn));
        if (torn.size < 0)
            return ER_RANGE;
    }
    const ResourceHeader cover = deleted_header(FourCharCode::None, 0, std::max(torn_size - header_size, 0));
    TRY(write_header(chain_end_, cover));
    if (has_map_) {
        map_.append(entry_for(cover, chain_end_));
        map_changed_ = true;
    }
    return ok;
}

ErrorCode OpenResourceFile::free_slot(int slot) {
    const MapEntry entry = map_.entries()[slot];
    const ResourceHeader deleted = deleted_header(entry.type, entry.id, entry.size);
    TRY(write_header(entry.position, deleted));
    map_.replace(slot, entry_for(deleted, entry.position));
    map_changed_ = true;
    return ok;
}

ErrorCode OpenResourceFile::write(const ResourceHeader& header, std::optional<ByteView> data) {
    TRY(prepare_for_change());
    const std::optional<int> old_slot = map_.find_exact(header.type, header.id);
    const std::optional<int> slot = old_slot ? old_slot : map_.find_free(header.size);

    int position = 0;
    if (slot && map_.entries()[*slot].size == header.size) {
        // The data first: a free slot stays free until it holds all of them.
        position = map_.entries()[*slot].position;
        if (data)
            TRY(FIObjWriteAll(object_, *data, SeekFrom::Start, position + header_size));
        TRY(write_header(position, header));
        map_.replace(*slot, entry_for(header, position));
        map_changed_ |= !old_slot;
    } else {
        position = TRY_VALUE(append(header, data.value_or(ByteView())));
        if (has_map_) {
            map_.append(entry_for(header, position));
            map_changed_ = true;
        }
        if (old_slot)
            TRY(free_slot(*old_slot));
    }
    return FIObjSeek(object_, SeekFrom::Start, position + header_size);
}

ErrorCode OpenResourceFile::remove(FourCharCode type, ResourceId id) {
    TRY(prepare_for_change());
    const std::optional<int> slot = map_.find(type, id);
    return slot ? free_slot(*slot) : ER_NOT_FOUND;
}

ErrorCode OpenResourceFile::write_map() {
    ByteVector entries;
    for (const MapEntry& entry : map_.entries())
        entries.insert(entries.end(), bytes_of(entry).begin(), bytes_of(entry).end());
    convert_words(entries);
    ResourceHeader header{resource_map_type, any_id, static_cast<int>(map_.entries().size()), map_room_};

    if (std::ssize(entries) <= map_room_) {
        entries.resize(map_room_);
        TRY(FIObjWriteAll(object_, entries, SeekFrom::Start, map_position_ + header_size));
        return write_header(map_position_, header);
    }

    while (header.size < std::ssize(entries))
        header.size += map_growth_step;
    const int position = TRY_VALUE(append(header, entries));
    TRY(FIObjFlush(object_));
    TRY(write_header(0, {file_header_type, any_id, position, 0}));
    return write_header(map_position_, deleted_header(resource_map_type, any_id, map_room_));
}

ErrorCode OpenResourceFile::close() {
    ErrorCode result = ok;
    if (std::exchange(is_changing_, false)) {
        // The resources reach the disk before a map that tells of them.
        result = FIObjFlush(object_);
        if (result.succeeded() && map_changed_)
            result = write_map();
        if (result.succeeded())
            result = FIObjFlush(object_);
    }
    const ErrorCode closed = FIObjClose(object_);
    return result.failed() ? result : closed;
}

} // namespace resources
