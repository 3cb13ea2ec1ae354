// What stands behind a ResFile.
//
// The file is a chain of headers, each followed by its data. The map is only a short cut: it is written at the close,
// so after a stop it is out of date. The headers are the truth, and the map is checked against them before it is
// trusted.
#pragma once

#include "framework/runtime/resources/resource_map.h"

#include <map>

namespace resources {

/// A header and a map entry are both four 32-bit words.
inline constexpr int header_size = 16;
static_assert(sizeof(ResourceHeader) == header_size && sizeof(MapEntry) == header_size);

class OpenResourceFile {
public:
    OpenResourceFile(ObjHandle object, ResOpen flags) : object_(std::move(object)), flags_(flags) {}
    ~OpenResourceFile() { static_cast<void>(close()); }

    ErrorCode read_map();
    ErrorCode close();

    ObjHandle& object() { return object_; }
    bool is_big_endian() const { return has(flags_, ResOpen::BigEndian); }

    /// These leave the file at the data.
    ErrorCode find(ResourceHeader& header);
    ErrorCode next(ResourceCursor& cursor);

    /// Without data, what is in the resource's place stays.
    ErrorCode write(const ResourceHeader& header, std::optional<ByteView> data);
    ErrorCode remove(FourCharCode type, ResourceId id);
    ErrorCode prepare_for_change();

private:
    using Chain = std::map<int, ResourceHeader>;

    void convert_words(ByteSpan words) const;
    ErrorCode read_header(int position, ResourceHeader& header);
    ErrorCode write_header(int position, ResourceHeader header);
    ErrorCode append(const ResourceHeader& header, ByteView data);

    ErrorCode read_entry_header(const MapEntry& entry, ResourceHeader& header);
    ErrorCode find_in_map(ResourceHeader& header);
    ErrorCode find_by_scan(ResourceHeader& header);
    ErrorCode read_chain(Chain& chain);
    ErrorCode rebuild_map();

    ErrorCode free_slot(int slot);
    ErrorCode cover_torn_end();
    ErrorCode write_map();

    ObjHandle object_;
    ResOpen flags_;

    bool has_map_ = false;
    ResourceMap map_;
    int map_position_ = 0;
    int map_room_ = 0;
    bool map_changed_ = false;

    /// What rebuild_map has found.
    bool map_is_complete_ = false;
    bool is_damaged_ = false;
    int chain_end_ = 0;
    std::vector<MapEntry> abandoned_; ///< new copies whose old one a stop left alive

    bool is_changing_ = false;
};

} // namespace resources
